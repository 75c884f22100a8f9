#include "platform/file_system.h"

namespace voldrin {

namespace {
FileSystem* g_current = nullptr;
}  // namespace

FileError FileSystem::sync_together(const std::vector<FileHandle>& files, bool directory) {
    FileError first = FileError::none;
    for (FileHandle file : files) {
        const FileError e = sync_data(file);
        if (first == FileError::none) first = e;
    }
    if (directory) {
        const FileError e = sync_directory();
        if (first == FileError::none) first = e;
    }
    return first;
}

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
