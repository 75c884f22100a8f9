// The record store of the in-process tests: one for the test program, on
// whatever file_system() is at each call (the platform's in a test's
// temporary directory, or the memory file system a FileSystemOverride puts
// in its place), as the programs' own store is on the platform's. Each
// program start a test makes (recover_files(), resume_files()) begins its
// state afresh, as a program's start does.
#pragma once

#include "platform/file_system.h"
#include "storage/record_store.h"

namespace voldrin::test {

// Every call passed on to file_system() as it is at the time.
class FollowingFileSystem : public FileSystem {
  public:
    FileError open(const std::string& name, OpenIntent intent, FileHandle& file) override {
        return file_system().open(name, intent, file);
    }
    FileError read_at(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t& done) override {
        return file_system().read_at(file, offset, buffer, count, done);
    }
    FileError write_at(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                       size_t& done) override {
        return file_system().write_at(file, offset, buffer, count, done);
    }
    FileError status(FileHandle file, FileStatus& status) override {
        return file_system().status(file, status);
    }
    FileError entry_status(const std::string& name, FileStatus& status) override {
        return file_system().entry_status(name, status);
    }
    FileError sync_data(FileHandle file) override { return file_system().sync_data(file); }
    void start_write_back(FileHandle file) override { file_system().start_write_back(file); }
    FileError sync_directory() override { return file_system().sync_directory(); }
    FileError close(FileHandle file) override { return file_system().close(file); }
    FileError remove(const std::string& name) override { return file_system().remove(name); }
    FileError rename(const std::string& from, const std::string& to) override {
        return file_system().rename(from, to);
    }
};

inline RecordStore& test_records() {
    static FollowingFileSystem following;
    static RecordStore store(following);
    return store;
}

}  // namespace voldrin::test
