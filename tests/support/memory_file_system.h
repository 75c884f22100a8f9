// An in-memory file system for tests: one directory of regular files, FIFOs,
// character devices, directories and symlinks, with what is durable kept apart
// from what is current, and faults injected at a chosen call.
//
// Each file's data and the directory's entries exist twice: as they are now
// and as they are on the disk. sync_data(file) makes the file's data durable,
// sync_directory() makes the entries durable. crash() drops what is not
// durable, as a power cut does:
//   - CrashMode::lose_unsynced: data back to its durable data and entries back
//     to their durable entries;
//   - CrashMode::keep_entries: entries stay as they are now (some file systems
//     write them ahead of the data), data back to its durable data.
//   - CrashMode::kill: nothing is dropped (SIGKILL: the kernel keeps what
//     the program wrote).
//
// Calls are counted from 1, over all kinds and per kind. A fault set with
// fail_call() makes the n-th call (of a kind, or of any kind) fail with the
// given kind of failure without doing anything. crash_at_call() stops at the n-th call: the call is
// not made, the crash happens, and SimulatedCrash is thrown; from then on
// every call but close() throws SimulatedCrash until restart(). (A close has
// nothing to lose: a crash there returns 0 and the next call throws.)
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"

namespace voldrin::test {

// Thrown where a crashed program would have stopped.
struct SimulatedCrash {};

enum class CallKind { any, open, read, write, stat, sync, sync_directory, close, remove };
enum class CrashMode { lose_unsynced, keep_entries, kill };

class MemoryFileSystem : public FileSystem {
  public:
    // Laying out the directory (durable at once, as after a finished run).
    void put(const std::string& name, const std::string& data, unsigned mode = 0644);
    void put_fifo(const std::string& name);
    void put_device(const std::string& name);  // reads zeros without end, like /dev/zero
    void put_directory(const std::string& name);
    void put_symlink(const std::string& name, const std::string& target);

    bool exists(const std::string& name) const;
    // Current data of a regular file (following symlinks); nullopt when none.
    std::optional<std::string> data(const std::string& name) const;
    unsigned mode_of(const std::string& name) const;
    // All entries with the data of the regular files ("<fifo>" and so on for the others).
    std::map<std::string, std::string> listing() const;

    // The user's rights: by default an ordinary user who may write only files
    // with an owner write bit and may create and remove entries.
    bool read_only_directory = false;
    bool read_only_file_system = false;
    unsigned umask = 022;

    void fail_call(long n, FileError error, CallKind kind = CallKind::any);
    void crash_at_call(long n, CrashMode mode, CallKind kind = CallKind::any);
    void crash(CrashMode mode);
    // A new program start after a crash: no open descriptors, faults cleared.
    void restart();

    long calls(CallKind kind = CallKind::any) const;
    // The kinds of the calls made so far, in order (call n at index n - 1).
    const std::vector<CallKind>& log() const { return log_; }
    void reset_counts();

    FileError open(const std::string& name, OpenIntent intent, FileHandle& file) override;
    FileError read_at(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t& done) override;
    FileError write_at(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                       size_t& done) override;
    FileError status(FileHandle file, FileStatus& status) override;
    FileError entry_status(const std::string& name, FileStatus& status) override;
    FileError sync_data(FileHandle file) override;
    FileError sync_directory() override;
    FileError close(FileHandle file) override;
    FileError remove(const std::string& name) override;

  private:
    enum class Kind { regular, directory, fifo, device, symlink };
    struct Node {
        Kind kind = Kind::regular;
        std::string data;
        std::string durable_data;
        std::string target;  // a symlink's
        unsigned mode = 0644;
    };
    using Entries = std::map<std::string, std::shared_ptr<Node>>;
    struct Descriptor {
        std::shared_ptr<Node> node;
        bool reads = false;
        bool writes = false;
    };
    struct Fault {
        long at = 0;
        CallKind kind = CallKind::any;
        FileError error = FileError::none;  // fail_call
        std::optional<CrashMode> crash;     // crash_at_call
    };

    static FileType type_of(Kind kind);
    // Counts the call; returns an injected failure, or none to go on.
    FileError enter(CallKind kind);
    void put_node(const std::string& name, Node node);
    std::shared_ptr<Node> resolve(const std::string& name, bool follow) const;
    Descriptor* descriptor(FileHandle file);

    Entries entries_;
    Entries durable_entries_;
    std::map<FileHandle, Descriptor> descriptors_;
    FileHandle next_handle_ = 3;
    std::map<CallKind, long> counts_;
    std::vector<CallKind> log_;
    std::optional<Fault> fault_;
    bool crashed_ = false;
};

}  // namespace voldrin::test
