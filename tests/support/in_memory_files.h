// Runs a test with the planner's files in a memory file system: every file
// the code under test opens through the file seam is kept here while the
// object lives, and no real directory is touched.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "support/memory_file_system.h"

namespace voldrin::test {

class InMemoryFiles {
  public:
    InMemoryFiles() : use_(files_) {}
    InMemoryFiles(const InMemoryFiles&) = delete;
    InMemoryFiles& operator=(const InMemoryFiles&) = delete;

    MemoryFileSystem& files() { return files_; }
    // A file's bytes; empty when there is none.
    std::string read(const std::string& name) const { return files_.data(name).value_or(""); }

  private:
    MemoryFileSystem files_;
    FileSystemOverride use_;
};

}  // namespace voldrin::test
