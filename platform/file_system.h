// The file system as the record layer sees it: a handful of primitives on
// names in the working directory (the planner keeps all its files there), in
// the planner's own terms: what a file is opened for, what kind of failure
// stopped a call, what a file is and how large. Each platform implements them
// in file_system_<platform>.cpp; tests put an in-memory file system with fault
// injection and simulated crashes in its place.
//
// The program code reaches the file system through one process-wide setting,
// file_system() (the platform's unless a test overrides it with a
// FileSystemOverride), so that no screen needs a file system parameter.
//
// Every primitive returns FileError::none on success and the kind of failure
// otherwise; none of them throws (a test file system may throw its own crash
// exception). A call interrupted by a signal is made again, never reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace voldrin {

// What a file is opened for. No open ever blocks: a FIFO in a file's place
// is opened without waiting (or refused) and is then found not to be a
// regular file.
enum class OpenIntent {
    read,            // an existing file, for reading; never through a symlink
                     // (FileError::is_link), so that nothing in the folder can send
                     // the planner to a file elsewhere (a symlinked folder on the way
                     // to it is followed: only the last name is checked)
    write,           // an existing file, written in place; never through a symlink
    lock,            // an existing file, for reading and writing, to hold a session's
                     // lock: on Windows with delete access and deleting not shared,
                     // so that while it is open no other program can open it so,
                     // nor remove or rename it
    lock_read_only,  // the same where the file is write-protected: reading only
                     // (on Windows sharing reading and writing, not deleting)
    create,          // a new file, for writing, with the user's default permissions
                     // (0666 less the umask; the folder's inherited ones on
                     // Windows); FileError::exists when the name is taken by
                     // anything, a symlink included (never created through a link)
};

// Why a call failed.
enum class [[nodiscard]] FileError{
    none,           // it did not: success
    not_found,      // no such entry (a dangling symlink opened to read or write, too)
    exists,         // the name is taken (create)
    access_denied,  // the user may not: permissions, a read-only file or file system
    no_space,       // the disk or the user's quota is full, or the file would grow too large
    is_directory,   // a directory where a file was meant
    is_link,        // a symbolic link (or a Windows link) where a file was meant
    busy,           // another program holds the file (a sharing violation)
    io,             // the device failed
    unsupported,    // the file system cannot do it here (publish_file: no hard links)
    other,
};

enum class FileType { regular, directory, symlink, other };

// What a lock request found. No request waits.
enum class LockResult {
    held,         // this open file holds it now
    taken,        // another open file holds it
    unavailable,  // the file system cannot lock here
};

struct FileStatus {
    FileType type = FileType::other;
    uint64_t size = 0;
    // Which file it is: two names with the same device and file number are
    // one file (a hard link, or symlinks to one target). Set by status().
    uint64_t device = 0;
    uint64_t file_number = 0;
    // The number of names the file has (1 for a file with no hard link).
    // Set by status().
    uint64_t links = 1;
};

// Whether the two statuses are of one file.
inline bool same_file(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.file_number == b.file_number;
}

// An open file: a descriptor, a handle or a test file system's number.
using FileHandle = std::intptr_t;

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual FileError open(const std::string& name, OpenIntent intent, FileHandle& file) = 0;
    // `done` is the number of bytes transferred (a short count is no failure;
    // 0 from read_at at the end of the file).
    virtual FileError read_at(FileHandle file, uint64_t offset, void* buffer, size_t count,
                              size_t& done) = 0;
    virtual FileError write_at(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                               size_t& done) = 0;
    // The open file, with its device, file number and number of links.
    virtual FileError status(FileHandle file, FileStatus& status) = 0;
    // The entry itself: a symlink is reported as a symlink.
    virtual FileError entry_status(const std::string& name, FileStatus& status) = 0;
    // Makes the file's data, and its size, durable; not its entry in the
    // directory (fdatasync, FlushFileBuffers).
    virtual FileError sync_data(FileHandle file) = 0;
    // Starts writing the file's data to the disk without waiting for it, so
    // that a later sync_data finds it written (sync_file_range on Linux;
    // nothing elsewhere). No failure is reported: the sync reports any.
    virtual void start_write_back(FileHandle /*file*/) {}
    // Makes the entries of the working directory durable: the files created
    // and removed in it (fsync of the directory).
    virtual FileError sync_directory() = 0;
    // Releases the file, even when it reports a failure.
    virtual FileError close(FileHandle file) = 0;
    // Removes the entry; never follows a symlink.
    virtual FileError remove(const std::string& name) = 0;
    // Gives the entry `from` the name `to` instead; FileError::exists when
    // `to` is taken (nothing is replaced).
    virtual FileError rename(const std::string& from, const std::string& to) = 0;

    // Printout files, kept in a folder of the user's choosing (a path, not a
    // name in the working directory); a path given to open(), remove() and
    // publish_file() names a file there.
    //
    // The path of the entry `name` in `folder`.
    virtual std::string path_in(const std::string& folder, const std::string& name) = 0;
    // A new file in the folder, made exclusively for writing with the user's
    // default permissions, under a name that starts ".<stem>." and that no
    // other entry has (POSIX: six random characters; Windows: the process id
    // and ".tmp"); its path in `path`. Fails where the folder is no folder.
    virtual FileError create_temporary(const std::string& folder, const std::string& stem,
                                       FileHandle& file, std::string& path) = 0;
    // Makes the file durable, its data and the rest of what the system keeps
    // of it (fsync, FlushFileBuffers); where the file system cannot sync a
    // file at all, what was written is all there is and no failure.
    virtual FileError sync_file(FileHandle file) { return sync_data(file); }
    // Gives the file at `from`, written whole and closed, the path `to`
    // instead, in one step that fails when `to` is taken (FileError::exists):
    // nothing is ever replaced, and the file appears under `to` whole or not
    // at all (POSIX: link(2), then `from` unlinked; Windows: MoveFileExW
    // without replacing, written through). FileError::unsupported where the
    // folder's file system has no hard links (POSIX: FAT).
    virtual FileError publish_file(const std::string& from, const std::string& to) = 0;

    // The entry itself, with its device and file number (a symlink is
    // reported as one): which file a name leads to now.
    virtual FileError identify(const std::string& name, FileStatus& status) = 0;

    // Session locks. A lock belongs to the open file and lasts until its last
    // handle is closed, whatever ends the programs that hold it.
    //
    // Locks one byte of the open file, shared or exclusive (POSIX: an open
    // file description lock, or flock where the kernel has none; Windows:
    // LockFileEx, where a file opened for OpenIntent::lock that cannot lock a
    // byte is held by its sharing alone).
    virtual LockResult lock_byte(FileHandle file, uint64_t offset, bool exclusive) = 0;
    // The same lock again in a program the open file was passed on to: POSIX
    // takes it again on the same open file, which succeeds for the open file
    // that holds it and for no other; on Windows the byte stays locked by the
    // session's first program, and the handle is confirmed by its sharing.
    virtual LockResult confirm_byte_lock(FileHandle file, uint64_t offset, bool exclusive) = 0;
    // Opens the working directory itself to lock it (FileError::other where
    // a folder cannot be locked: Windows), and locks it, shared or exclusive.
    virtual FileError open_directory(FileHandle& directory) = 0;
    virtual LockResult lock_directory(FileHandle directory, bool exclusive) = 0;
    // Whether the open file passes to the program started next (POSIX: kept
    // open across exec; Windows: inherited), or not (the default).
    virtual void pass_on_open_file(FileHandle file, bool pass) = 0;
    // The open file a previous program passed on under that number; false
    // when the number names no open file.
    virtual bool take_passed_on_file(uint64_t number, FileHandle& file) = 0;
};

// The platform's file system (file_system_<platform>.cpp).
FileSystem& platform_file_system();

// The file system the program uses: the platform's unless overridden.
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
