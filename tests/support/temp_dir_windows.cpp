// TempDir for the Windows test binary: a fresh directory under the system's
// temporary directory, files read and written in binary mode.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/process.h"

namespace voldrin::test {

TempDir::TempDir() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path dir = base / ("voldrin-test-" + std::to_string(random()));
        std::error_code error;
        // False also when the name already exists, so only a directory made by this call is
        // adopted and later deleted; a collision or an error leads to another random name, up to
        // 100 times.
        if (std::filesystem::create_directory(dir, error)) {
            // Forward slashes, to match the "/" that file() joins names with.
            path_ = dir.generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error-code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

bool TempDir::exists(const std::string& name) const {
    std::error_code ignored;
    // The link itself is examined, not its target, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(file(name), ignored));
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    // Text mode on Windows would turn each "\n" into "\r\n" and change the bytes.
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + file(name));
}

}  // namespace voldrin::test
