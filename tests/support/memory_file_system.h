// An in-memory file system for tests: one directory of regular files, FIFOs,
// character devices, directories and symlinks, with what is durable kept apart
// from what is current, and faults injected at a chosen call.
//
// Each file's data and the directory's entries exist twice: as they are now
// and as they are on the disk. sync_data(fd) makes the file's data durable,
// sync_directory() makes the entries durable, sync_file_system() makes all of
// it durable (unless has_sync_file_system is false: then it is missing, as on
// systems without syncfs). crash() drops what is not
// durable, as a power cut does:
//   - CrashMode::lose_unsynced: data back to its durable data and entries back
//     to their durable entries;
//   - CrashMode::keep_entries: entries stay as they are now (some file systems
//     write them ahead of the data), data back to its durable data.
//   - CrashMode::kill: nothing is dropped (SIGKILL: the kernel keeps what
//     the program wrote).
//
// Calls are counted from 1, over all kinds and per kind. A fault set with
// fail_call() makes the n-th call (of a kind, or of any kind) return -errno
// without doing anything. crash_at_call() stops at the n-th call: the call is
// not made, the crash happens, and SimulatedCrash is thrown; from then on
// every call but close() throws SimulatedCrash until restart(). (A close has
// nothing to lose: a crash there returns 0 and the next call throws.)
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"

namespace voldrin::test {

// Thrown where a crashed program would have stopped.
struct SimulatedCrash {};

// Thrown where the real call would block for ever (opening a FIFO without
// O_NONBLOCK).
struct WouldHang {};

enum class CallKind {
    any,
    open,
    read,
    write,
    stat,
    sync,
    sync_directory,
    sync_file_system,
    close,
    unlink
};
enum class CrashMode { lose_unsynced, keep_entries, kill };

class MemoryFileSystem : public FileSystem {
  public:
    // Laying out the directory (durable at once, as after a finished run).
    void put(const std::string& name, const std::string& data, mode_t mode = 0644);
    void put_fifo(const std::string& name);
    void put_device(const std::string& name);  // reads zeros without end, like /dev/zero
    void put_directory(const std::string& name);
    void put_symlink(const std::string& name, const std::string& target);

    bool exists(const std::string& name) const;
    // Current data of a regular file (following symlinks); nullopt when none.
    std::optional<std::string> data(const std::string& name) const;
    mode_t mode_of(const std::string& name) const;
    // All entries with the data of the regular files ("<fifo>" and so on for the others).
    std::map<std::string, std::string> listing() const;

    // The user's rights: by default an ordinary user who may write only files
    // with an owner write bit and may create and remove entries.
    bool read_only_directory = false;
    bool read_only_file_system = false;
    mode_t umask = 022;
    bool has_sync_file_system = true;

    void fail_call(long n, int error, CallKind kind = CallKind::any);
    void crash_at_call(long n, CrashMode mode, CallKind kind = CallKind::any);
    void crash(CrashMode mode);
    // A new program start after a crash: no open descriptors, faults cleared.
    void restart();

    long calls(CallKind kind = CallKind::any) const;
    // The kinds of the calls made so far, in order (call n at index n - 1).
    const std::vector<CallKind>& log() const { return log_; }
    void reset_counts();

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

  private:
    struct Node {
        FileType type = FileType::regular;
        std::string data;
        std::string durable_data;
        std::string target;  // a symlink's
        mode_t mode = 0644;
    };
    using Entries = std::map<std::string, std::shared_ptr<Node>>;
    struct Descriptor {
        std::shared_ptr<Node> node;
        int flags = 0;
    };
    struct Fault {
        long at = 0;
        CallKind kind = CallKind::any;
        int error = 0;                   // fail_call
        std::optional<CrashMode> crash;  // crash_at_call
    };

    // Counts the call; returns -errno for an injected failure, 0 to go on.
    int enter(CallKind kind);
    void put_node(const std::string& name, Node node);
    std::shared_ptr<Node> resolve(const std::string& name, bool follow) const;
    Descriptor* descriptor(int fd);

    Entries entries_;
    Entries durable_entries_;
    std::map<int, Descriptor> descriptors_;
    int next_fd_ = 3;
    std::map<CallKind, long> counts_;
    std::vector<CallKind> log_;
    std::optional<Fault> fault_;
    bool crashed_ = false;
};

}  // namespace voldrin::test
