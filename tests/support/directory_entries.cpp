/*
 * Reads a real directory into a map from entry name to contents or kind, so a test can compare it
 * whole with another listing. Only the top level is read, and a sub-directory appears as a marker
 * without its contents. Permission bits are not part of the listing and are asked for separately,
 * one path at a time.
 */
#include "support/directory_entries.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace voldrin::test {

std::map<std::string, std::string> directory_listing(const std::string& directory) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> all;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().generic_string();
        // symlink_status does not follow links; status would report the target's type and the
        // symlink case would never be reached.
        switch (entry.symlink_status().type()) {
            case fs::file_type::regular: {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream data;
                // For an empty file this inserts nothing and sets the stream's failbit, but str()
                // still gives the empty string wanted.
                data << in.rdbuf();
                all[name] = data.str();
                break;
            }
            case fs::file_type::directory:
                all[name] = "<directory>";
                break;
            case fs::file_type::fifo:
                all[name] = "<fifo>";
                break;
            case fs::file_type::character:
            case fs::file_type::block:
                all[name] = "<device>";
                break;
            case fs::file_type::symlink:
                all[name] = "<symlink to " + fs::read_symlink(entry.path()).generic_string() + ">";
                break;
            default:
                all[name] = "<other>";
                break;
        }
    }
    return all;
}

unsigned permission_bits(const std::string& path) {
    return static_cast<unsigned>(std::filesystem::status(path).permissions() &
                                 std::filesystem::perms::mask);
}

}  // namespace voldrin::test
