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
    std::string path_in(const std::string& folder, const std::string& name) override {
        return file_system().path_in(folder, name);
    }
    FileError create_temporary(const std::string& folder, const std::string& stem, FileHandle& file,
                               std::string& path) override {
        return file_system().create_temporary(folder, stem, file, path);
    }
    FileError sync_file(FileHandle file) override { return file_system().sync_file(file); }
    FileError publish_file(const std::string& from, const std::string& to) override {
        return file_system().publish_file(from, to);
    }
    FileError identify(const std::string& name, FileStatus& status) override {
        return file_system().identify(name, status);
    }
    LockResult lock_byte(FileHandle file, uint64_t offset, bool exclusive) override {
        return file_system().lock_byte(file, offset, exclusive);
    }
    LockResult confirm_byte_lock(FileHandle file, uint64_t offset, bool exclusive) override {
        return file_system().confirm_byte_lock(file, offset, exclusive);
    }
    FileError open_directory(FileHandle& directory) override {
        return file_system().open_directory(directory);
    }
    LockResult lock_directory(FileHandle directory, bool exclusive) override {
        return file_system().lock_directory(directory, exclusive);
    }
    void pass_on_open_file(FileHandle file, bool pass) override {
        file_system().pass_on_open_file(file, pass);
    }
    bool take_passed_on_file(uint64_t number, FileHandle& file) override {
        return file_system().take_passed_on_file(number, file);
    }
};

inline RecordStore& test_records() {
    static FollowingFileSystem following;
    static RecordStore store(following);
    return store;
}

}  // namespace voldrin::test
