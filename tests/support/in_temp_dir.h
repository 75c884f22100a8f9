// Runs a test inside a fresh temporary directory: the planner keeps its files
// in the current directory.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

#include "support/process.h"

namespace voldrin::test {

class InTempDir {
  public:
    InTempDir() {
        char buf[PATH_MAX];
        if (::getcwd(buf, sizeof buf)) previous_ = buf;
        if (::chdir(dir_.path().c_str()) != 0) previous_.clear();
    }
    ~InTempDir() {
        if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) {
        }
    }
    InTempDir(const InTempDir&) = delete;
    InTempDir& operator=(const InTempDir&) = delete;

    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    std::string previous_;
};

}  // namespace voldrin::test
