/*
 * Implements the platform-dependent helpers with direct POSIX calls.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "support/directory_entries.h"

namespace voldrin::test {

bool has_posix_entries() {
    return true;
}

bool make_fifo(const std::string& path) {
    // The umask can clear bits of 0644, and an entry already at path makes the call fail.
    return ::mkfifo(path.c_str(), 0644) == 0;
}

bool permissions_apply() {
    return ::geteuid() != 0;
}

unsigned set_creation_mask(unsigned mask) {
    return static_cast<unsigned>(::umask(static_cast<mode_t>(mask)));
}

}  // namespace voldrin::test
