/*
 * Gives fixed answers where there are no POSIX entries, touching neither the disk nor the process.
 */
#include "support/directory_entries.h"

namespace voldrin::test {

bool has_posix_entries() {
    return false;
}

bool make_fifo(const std::string& /*path*/) {
    return false;
}

bool permissions_apply() {
    return true;
}

unsigned set_creation_mask(unsigned /*mask*/) {
    return 0;
}

}  // namespace voldrin::test
