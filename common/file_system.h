// The file system as the record layer sees it: a handful of POSIX-like
// primitives on names in the working directory (the planner keeps all its
// files there). PosixFileSystem passes them straight to the kernel; tests put
// an in-memory file system with fault injection and simulated crashes in its
// place.
//
// The program code reaches the file system through one process-wide setting,
// file_system() (the POSIX one unless a test overrides it with a
// FileSystemOverride), so that no screen needs a file system parameter.
//
// Every primitive returns a value >= 0 on success and -errno on failure;
// none of them throws (a test file system may throw its own crash exception).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace voldrin {

enum class FileType {
    regular,
    directory,
    fifo,
    character_device,
    block_device,
    socket,
    symlink,
    other
};

struct FileStatus {
    FileType type = FileType::other;
    uint64_t size = 0;
    mode_t mode = 0;  // permission bits only
    uid_t uid = 0;
    gid_t gid = 0;
    dev_t device = 0;  // the file system that holds it
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // open(2) flags and mode; returns a descriptor.
    virtual int open(const std::string& name, int flags, mode_t mode) = 0;
    // Bytes transferred (short counts allowed; 0 at the end of a file).
    virtual long pread(int fd, void* buffer, size_t count, uint64_t offset) = 0;
    virtual long pwrite(int fd, const void* buffer, size_t count, uint64_t offset) = 0;
    virtual int fstat(int fd, FileStatus& status) = 0;
    // The entry itself: a symlink is reported as a symlink.
    virtual int lstat(const std::string& name, FileStatus& status) = 0;
    // Makes the file's data durable (fdatasync).
    virtual int sync_data(int fd) = 0;
    // Makes the entries of the working directory durable (fsync of ".").
    virtual int sync_directory() = 0;
    // Makes everything written to the file system that holds fd durable, data
    // and entries, in one commit (syncfs); -ENOSYS where the system has no
    // such call, and the caller syncs file by file instead.
    virtual int sync_file_system(int fd) = 0;
    virtual int close(int fd) = 0;
    // Removes the entry; never follows a symlink.
    virtual int unlink(const std::string& name) = 0;
};

// The kernel's file system.
class PosixFileSystem : public FileSystem {
  public:
    int open(const std::string& name, int flags, mode_t mode) override;
    long pread(int fd, void* buffer, size_t count, uint64_t offset) override;
    long pwrite(int fd, const void* buffer, size_t count, uint64_t offset) override;
    int fstat(int fd, FileStatus& status) override;
    int lstat(const std::string& name, FileStatus& status) override;
    int sync_data(int fd) override;
    int sync_directory() override;
    int sync_file_system(int fd) override;
    int close(int fd) override;
    int unlink(const std::string& name) override;
};

// The file system the program uses: the POSIX one unless overridden.
FileSystem& file_system();

// Makes file_system() return `replacement` while it lives (tests only).
class FileSystemOverride {
  public:
    explicit FileSystemOverride(FileSystem& replacement);
    ~FileSystemOverride();
    FileSystemOverride(const FileSystemOverride&) = delete;
    FileSystemOverride& operator=(const FileSystemOverride&) = delete;

  private:
    FileSystem* previous_;
};

}  // namespace voldrin
