// An in-memory file system for tests: one directory of regular files, FIFOs,
// character devices, directories and symlinks, with what is durable kept apart
// from what is current, and faults injected at a chosen call.
//
// What is on the disk is an image of the directory's entries and of each
// file's data; every change since is a pending operation, kept in order: a
// create or a removal of an entry, or a write of one 512-byte sector's part
// of a file (a write across sectors is one operation per sector, since a disk
// may keep some of them and not others). The record layer never shortens a
// file, so there is no truncation to keep. What the syncs cover:
//   - sync_data(file) (fdatasync, FlushFileBuffers): every pending write of
//     that file, and so its size; not its entry, which a new file may still
//     lose;
//   - sync_directory() (fsync of the directory): every pending create and
//     removal of an entry; no file's data.
// A crash keeps some of the pending operations and loses the rest, as a power
// cut does on a file system that writes back in any order:
//   - crash(CrashMode::lose_unsynced): none is kept;
//   - crash(CrashMode::keep_entries): the creates and removals are kept, the
//     writes lost (some file systems write entries ahead of data);
//   - crash(CrashMode::kill): all are kept (SIGKILL: the kernel keeps what the
//     program wrote);
//   - crash_keeping(keep): the operations i with keep[i], any subset of
//     pending() of them, applied in their order to what is on the disk.
//
// Calls are counted from 1, over all kinds and per kind. A fault set with
// fail_call() makes the n-th call (of a kind, or of any kind) fail with the
// given kind of failure without doing anything. stop_at_call() stops the
// program at the n-th call: the call is not made and SimulatedCrash is thrown;
// from then on every call but close() throws SimulatedCrash until restart().
// (A close has nothing to lose: a stop there returns none and the next call
// throws.) What survives is then chosen with crash() or crash_keeping(), on
// the file system or on copies of it. crash_at_call() is stop_at_call() with
// crash(mode) at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace voldrin::test {

// Thrown where a crashed program would have stopped.
struct SimulatedCrash {};

enum class CallKind { any, open, read, write, stat, sync, sync_directory, close, remove, rename };
enum class CrashMode { lose_unsynced, keep_entries, kill };

class MemoryFileSystem : public FileSystem {
  public:
    MemoryFileSystem() = default;
    // A copy shares no file with the original.
    MemoryFileSystem(const MemoryFileSystem& other);
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // Laying out the directory (durable at once, as after a finished run).
    void put(const std::string& name, const std::string& data, unsigned mode = 0644);
    void put_fifo(const std::string& name);
    void put_device(const std::string& name);  // reads zeros without end, like /dev/zero
    void put_directory(const std::string& name);
    void put_symlink(const std::string& name, const std::string& target);
    // A second name of an existing entry.
    void put_hard_link(const std::string& name, const std::string& existing);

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
    void stop_at_call(long n, CallKind kind = CallKind::any);
    void crash_at_call(long n, CrashMode mode, CallKind kind = CallKind::any);
    // The operations not yet durable, and one line for each ("write
    // LIFA.DAT 0+140", "create VOLDRIN.JNL", "remove VOLDRIN.JNL").
    size_t pending() const { return pending_.size(); }
    std::vector<std::string> pending_list() const;
    void crash(CrashMode mode);
    void crash_keeping(const std::vector<bool>& keep);
    // The operations of `keep` that decide what is on the disk after
    // crash_keeping(keep): all but the writes that a later one kept covers
    // whole. Two subsets with the same ones leave the same disk.
    std::vector<size_t> deciding(const std::vector<bool>& keep) const;
    // A new program start after a crash: no open files, faults cleared.
    void restart();

    long calls(CallKind kind = CallKind::any) const;
    // The kinds of the calls made so far, in order (call n at index n - 1).
    const std::vector<CallKind>& log() const { return log_; }
    void reset_counts();
    // The names opened so far, in order (reset_counts() clears them too).
    const std::vector<std::string>& opened() const { return opened_; }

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
    // A create of the new name and a removal of the old one, each kept or
    // lost by a crash on its own.
    FileError rename(const std::string& from, const std::string& to) override;
    FileError identify(const std::string& name, FileStatus& status) override;
    // Printout files: a path is "<folder>/<name>", an entry like any other
    // (in "." the name itself); the folder must be "." or one put_directory()
    // laid out. A temporary file is
    // one open to create (".<stem>.000001" and on), publishing one a rename
    // that never replaces, and unsupported where there are no hard links.
    std::string path_in(const std::string& folder, const std::string& name) override;
    FileError create_temporary(const std::string& folder, const std::string& stem, FileHandle& file,
                               std::string& path) override;
    FileError publish_file(const std::string& from, const std::string& to) override;
    // Whether the file system has hard links (FAT has none).
    bool hard_links = true;
    // Locks as the platforms' are: each belongs to an open file (a handle),
    // one byte of a file or the directory, shared or exclusive; a close lets
    // go of the handle's locks. Handles stand for open files across program
    // starts too (take_passed_on_file).
    LockResult lock_byte(FileHandle file, uint64_t offset, bool exclusive) override;
    LockResult confirm_byte_lock(FileHandle file, uint64_t offset, bool exclusive) override;
    FileError open_directory(FileHandle& directory) override;
    LockResult lock_directory(FileHandle directory, bool exclusive) override;
    void pass_on_open_file(FileHandle, bool) override {}
    bool take_passed_on_file(uint64_t number, FileHandle& file) override;
    // Whether file systems lock at all here (a network file system without
    // locks: every request unavailable).
    bool locks_available = true;

  private:
    enum class Kind { regular, directory, fifo, device, symlink };
    struct Node {
        Kind kind = Kind::regular;
        std::string data;
        std::string durable_data;
        std::string target;  // a symlink's
        unsigned mode = 0644;
    };
    using NodePtr = std::shared_ptr<Node>;
    using Entries = std::map<std::string, NodePtr>;
    struct Operation {
        enum Type { created, removed, written } type;
        std::string name;  // of the entry; for a write, the name written through
        NodePtr node;
        uint64_t offset = 0;  // a write's
        std::string bytes;
    };
    struct Descriptor {
        NodePtr node;
        std::string name;
        bool reads = false;
        bool writes = false;
    };
    struct Fault {
        long at = 0;
        CallKind kind = CallKind::any;
        FileError error = FileError::none;  // fail_call
        bool stop = false;                  // stop_at_call
        std::optional<CrashMode> crash;     // crash_at_call
    };

    static FileType type_of(Kind kind);
    // Counts the call; returns an injected failure, or none to go on.
    FileError enter(CallKind kind);
    void put_node(const std::string& name, Node node);
    NodePtr resolve(const std::string& name, bool follow) const;
    Descriptor* descriptor(FileHandle file);

    // A lock request of the handle on (the node, the byte; the directory's
    // is on byte 0 of directory_).
    LockResult lock(FileHandle file, const NodePtr& node, uint64_t offset, bool exclusive);
    struct Lock {
        Node* node;
        uint64_t offset;
        FileHandle holder;
        bool exclusive;
    };
    std::vector<Lock> locks_;
    NodePtr directory_ = std::make_shared<Node>(Node{Kind::directory, {}, {}, {}, 0755});

    Entries entries_;
    Entries durable_entries_;
    std::vector<Operation> pending_;
    std::map<FileHandle, Descriptor> descriptors_;
    FileHandle next_handle_ = 3;
    std::map<CallKind, long> counts_;
    std::vector<CallKind> log_;
    std::vector<std::string> opened_;
    std::optional<Fault> fault_;
    bool stopped_ = false;
};

// Crashes copies of a stopped file system in every way its pending operations
// allow: every subset of them when there are at most `every_up_to`, else
// `sample` subsets drawn by a generator seeded with `seed`. `check` gets each
// crashed copy (not yet restarted) with the subset kept, and returns false to
// stop; a subset that leaves the same disk as one checked already (see
// deciding()) is counted but not checked again. Returns the number of subsets
// run; `distinct`, when given, gets the number checked.
long crash_every_way(
    const MemoryFileSystem& stopped, uint64_t seed,
    const std::function<bool(MemoryFileSystem& crashed, const std::vector<bool>& kept)>& check,
    size_t every_up_to = 12, size_t sample = 20000, long* distinct = nullptr);

}  // namespace voldrin::test
