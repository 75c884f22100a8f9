/*
 * Chooses the file system at each call: the override's if one is set, else the platform's.
 * Overrides nest, so they must end in reverse order.
 */
#include "platform/file_system.h"

namespace voldrin {

namespace {
FileSystem* g_current = nullptr;
}  // namespace

FileSystem& file_system() {
    return g_current ? *g_current : platform_file_system();
}

FileSystemOverride::FileSystemOverride(FileSystem& replacement) : previous_(g_current) {
    g_current = &replacement;
}

FileSystemOverride::~FileSystemOverride() {
    g_current = previous_;
}

}  // namespace voldrin
