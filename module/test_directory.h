// Tests of the module's file handling run in a fresh temporary directory that
// is made the current directory for the test's lifetime (the module keeps its
// files in the current directory).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace voldrin::module::testing {

class InTempDirectory {
  public:
    InTempDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "voldrinm-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) std::abort();
        path_ = made;
        std::filesystem::current_path(path_);
    }
    ~InTempDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    InTempDirectory(const InTempDirectory&) = delete;
    InTempDirectory& operator=(const InTempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    static bool exists(const std::string& name) { return std::filesystem::exists(name); }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace voldrin::module::testing
