#include "common/record_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "common/control_record.h"
#include "common/file_system.h"
#include "common/program.h"

namespace voldrin {

namespace {

// Locations reported with a file system failure.
constexpr const char* kReadFailed = "1A00:0010";
constexpr const char* kWriteFailed = "1A00:0020";
constexpr const char* kCommitFailed = "1A00:0030";
constexpr const char* kRemoveFailed = "1A00:0040";
constexpr const char* kRecoveryFailed = "1A00:0050";

// The only files a journal may name.
constexpr std::array<const char*, 11> kPlannerFiles = [] {
    std::array<const char*, 11> all{kControlFileName};
    std::copy(kDataFileNames.begin(), kDataFileNames.end(), all.begin() + 1);
    return all;
}();

// Journal layout: magic, file count (u32, its top bit set for a set of
// removals), per file its name length (u8), name, record length (u32) and
// record (empty for a removal), then a CRC-32 of everything before it.
// Integers are little-endian.
constexpr char kJournalMagic[8] = {'V', 'O', 'L', 'J', 'N', 'L', '0', '1'};
constexpr uint64_t kJournalLimit = 64 * 1024;

// The file system failures a user can meet: disk full, write protected.
[[noreturn]] void fail(FileError error, const char* location) {
    throw FatalError{error == FileError::no_space ? "Disk full" : "Path/File access error",
                     location};
}

void check(FileError error, const char* location) {
    if (error != FileError::none) fail(error, location);
}

// Writes done without waiting for the disk since the last durable set write.
struct Unsynced {
    std::set<std::string> files;
    bool directory = false;  // a file was created
};
Unsynced& unsynced() {
    static Unsynced state;
    return state;
}

// An open file, closed when it goes out of scope (only on the way out of a
// failure: the ordinary path closes it with close() and checks).
class Open {
  public:
    Open() = default;
    explicit Open(FileHandle file) : file_(file), open_(true) {}
    Open(Open&& other) noexcept : file_(other.file_), open_(std::exchange(other.open_, false)) {}
    Open& operator=(Open&& other) noexcept {
        std::swap(file_, other.file_);
        std::swap(open_, other.open_);
        return *this;
    }
    ~Open() {
        if (open_) (void)file_system().close(file_);
    }
    FileHandle file() const { return file_; }
    bool is_open() const { return open_; }
    FileError close() {
        open_ = false;
        return file_system().close(file_);
    }

  private:
    FileHandle file_ = 0;
    bool open_ = false;
};

void close_or_fail(Open& file, const char* location) {
    check(file.close(), location);
}

// Only a regular file is read or written.
void require_regular(const Open& file, const char* location) {
    FileStatus status;
    check(file_system().status(file.file(), status), location);
    if (status.type != FileType::regular) fail(FileError::access_denied, location);
}

// Opens an existing file (following a symlink to it) for `intent`, checked to
// be a regular file; an Open that is not open when the file is missing.
Open open_existing(const std::string& name, OpenIntent intent, const char* location) {
    FileHandle handle = 0;
    FileError e = file_system().open(name, intent, handle);
    if (e == FileError::not_found) return Open{};
    check(e, location);
    Open file(handle);
    require_regular(file, location);
    return file;
}

// Creates a missing file, never through a symlink.
Open create_new(const std::string& name, const char* location) {
    FileHandle handle = 0;
    check(file_system().open(name, OpenIntent::create, handle), location);
    return Open(handle);
}

// Reads from offset 0 until `into` is full or the file ends; the number of
// bytes read in `done`.
FileError read_at_start(const Open& file, std::string& into, size_t& done) {
    done = 0;
    while (done < into.size()) {
        size_t n = 0;
        FileError e =
            file_system().read_at(file.file(), done, into.data() + done, into.size() - done, n);
        if (e != FileError::none) return e;
        if (n == 0) break;
        done += n;
    }
    return FileError::none;
}

// Writes the bytes at offset 0.
FileError write_at_start(const Open& file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t n = 0;
        FileError e =
            file_system().write_at(file.file(), done, bytes.data() + done, bytes.size() - done, n);
        if (e != FileError::none) return e;
        if (n == 0) return FileError::io;
        done += n;
    }
    return FileError::none;
}

// One file of a set being written.
struct Target {
    const RecordWrite* write;
    Open file;
    bool created = false;
};

// Opens every existing target for writing: nothing has changed yet if it throws.
std::vector<Target> open_targets(const std::vector<RecordWrite>& set, const char* location) {
    std::vector<Target> targets;
    for (const RecordWrite& write : set) {
        targets.push_back({&write, open_existing(write.path, OpenIntent::write, location)});
        if (!targets.back().file.is_open()) {
            // Missing: it will be created, which a dangling symlink in its
            // place would refuse.
            FileStatus status;
            FileError e = file_system().entry_status(write.path, status);
            if (e == FileError::none) fail(FileError::access_denied, location);
            if (e != FileError::not_found) fail(e, location);
        }
    }
    return targets;
}

// Writes each record in place, creating the missing targets, in order.
void write_targets(std::vector<Target>& targets, const char* location) {
    for (Target& t : targets) {
        if (!t.file.is_open()) {
            t.file = create_new(t.write->path, location);
            t.created = true;
        }
        check(write_at_start(t.file, t.write->record), location);
    }
}

// Makes the targets durable, with every file written earlier without waiting
// for the disk, and the directory when a file was created; closes the targets.
void make_durable(std::vector<Target>& targets, const char* location) {
    FileSystem& fs = file_system();
    // A target is made durable as a target, not opened again as a file
    // written earlier.
    for (const Target& t : targets) unsynced().files.erase(t.write->path);
    bool directory = unsynced().directory;
    for (Target& t : targets) {
        check(fs.sync_data(t.file.file()), location);
        close_or_fail(t.file, location);
        directory = directory || t.created;
    }
    for (const std::string& name : unsynced().files) {
        Open file = open_existing(name, OpenIntent::read, location);
        if (!file.is_open()) continue;
        check(fs.sync_data(file.file()), location);
        close_or_fail(file, location);
    }
    if (directory) check(fs.sync_directory(), location);
    unsynced() = {};
}

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_u32(std::string& out, uint32_t value) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

constexpr uint32_t kRemovalSet = 0x80000000u;

std::string encode_journal(const std::vector<RecordWrite>& set, bool removal) {
    std::string out(kJournalMagic, sizeof kJournalMagic);
    put_u32(out, static_cast<uint32_t>(set.size()) | (removal ? kRemovalSet : 0));
    for (const RecordWrite& write : set) {
        out += static_cast<char>(write.path.size());
        out += write.path;
        put_u32(out, static_cast<uint32_t>(write.record.size()));
        out += write.record;
    }
    put_u32(out, crc32(out));
    return out;
}

bool is_planner_file(const std::string& name) {
    return std::any_of(kPlannerFiles.begin(), kPlannerFiles.end(),
                       [&](const char* own) { return name == own; });
}

// The set a journal holds; false when it is torn, damaged or names a file
// that is not the planner's own.
bool decode_journal(const std::string& bytes, std::vector<RecordWrite>& set, bool& removal) {
    size_t at = 0;
    auto take = [&](size_t n, std::string& out) {
        if (bytes.size() - at < n) return false;
        out.assign(bytes, at, n);
        at += n;
        return true;
    };
    auto take_u32 = [&](uint32_t& value) {
        std::string raw;
        if (!take(4, raw)) return false;
        value = 0;
        for (int k = 3; k >= 0; --k)
            value = (value << 8) | static_cast<uint8_t>(raw[static_cast<size_t>(k)]);
        return true;
    };
    if (bytes.size() < sizeof kJournalMagic + 8) return false;
    if (bytes.compare(0, sizeof kJournalMagic, kJournalMagic, sizeof kJournalMagic) != 0)
        return false;
    std::string body = bytes.substr(0, bytes.size() - 4);
    at = bytes.size() - 4;
    uint32_t stored_crc = 0;
    if (!take_u32(stored_crc) || stored_crc != crc32(body)) return false;
    at = sizeof kJournalMagic;
    uint32_t count = 0;
    if (!take_u32(count)) return false;
    removal = (count & kRemovalSet) != 0;
    count &= ~kRemovalSet;
    if (count == 0 || count > kPlannerFiles.size()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string length_byte;
        RecordWrite write;
        uint32_t record_length = 0;
        if (!take(1, length_byte) || !take(static_cast<uint8_t>(length_byte[0]), write.path) ||
            !take_u32(record_length) || !take(record_length, write.record)) {
            return false;
        }
        if (!is_planner_file(write.path) || (removal && !write.record.empty())) return false;
        set.push_back(std::move(write));
    }
    return at == bytes.size() - 4;
}

// Writes and commits the journal of the set. False when the directory does not
// let the journal be created: the set is then written without it.
bool commit_journal(const std::vector<RecordWrite>& set, const std::vector<Target>& targets,
                    bool removal = false) {
    FileSystem& fs = file_system();
    FileHandle handle = 0;
    FileError e = fs.open(kJournalFileName, OpenIntent::create_private, handle);
    if (e == FileError::exists) {
        // Not a journal of ours (start-up recovery has run): a planted file
        // or link is removed, never written through.
        check(fs.remove(kJournalFileName), kCommitFailed);
        e = fs.open(kJournalFileName, OpenIntent::create_private, handle);
    }
    if (e == FileError::access_denied) {
        // A directory the user may not write: a missing file could not be
        // created, nor a file removed, so that fails here, before anything
        // has changed.
        if (removal) fail(e, kCommitFailed);
        for (const Target& t : targets) {
            if (!t.file.is_open()) fail(e, kCommitFailed);
        }
        return false;
    }
    check(e, kCommitFailed);
    Open journal(handle);
    auto abandon = [&](FileError error) {
        if (journal.is_open()) (void)journal.close();
        (void)fs.remove(kJournalFileName);
        fail(error, kCommitFailed);
    };
    // The journal's data and then its entry reach the disk: the commit point.
    if ((e = write_at_start(journal, encode_journal(set, removal))) != FileError::none) abandon(e);
    if ((e = fs.sync_data(journal.file())) != FileError::none) abandon(e);
    if ((e = journal.close()) != FileError::none) abandon(e);
    if ((e = fs.sync_directory()) != FileError::none) abandon(e);
    return true;
}

// Removes the files in order (a missing one is skipped) and makes the removals
// durable.
void remove_in_order(const std::vector<RecordWrite>& set, const char* location) {
    FileSystem& fs = file_system();
    for (const RecordWrite& file : set) {
        FileError e = fs.remove(file.path);
        if (e != FileError::not_found) check(e, location);
    }
    check(fs.sync_directory(), location);
}

// The journal's set, or an empty set when it is not a valid journal of ours.
std::vector<RecordWrite> read_journal(bool& removal) {
    std::vector<RecordWrite> set;
    Open journal = open_existing(kJournalFileName, OpenIntent::read, kRecoveryFailed);
    if (!journal.is_open()) return set;
    FileStatus status;
    check(file_system().status(journal.file(), status), kRecoveryFailed);
    if (status.size > kJournalLimit) return set;
    std::string bytes(static_cast<size_t>(status.size), '\0');
    size_t n = 0;
    check(read_at_start(journal, bytes, n), kRecoveryFailed);
    bytes.resize(n);
    close_or_fail(journal, kRecoveryFailed);
    if (!decode_journal(bytes, set, removal)) set.clear();
    return set;
}

}  // namespace

std::string read_record(const std::string& path, size_t length) {
    Open file = open_existing(path, OpenIntent::read, kReadFailed);
    std::string record(length, '\0');
    if (!file.is_open()) {
        // A missing file is created, empty.
        Open created = create_new(path, kReadFailed);
        close_or_fail(created, kReadFailed);
        return record;
    }
    size_t n = 0;  // missing bytes stay zero
    check(read_at_start(file, record, n), kReadFailed);
    close_or_fail(file, kReadFailed);
    return record;
}

void write_records(const std::vector<RecordWrite>& set) {
    if (set.empty()) return;
    std::vector<Target> targets = open_targets(set, kWriteFailed);
    if (set.size() == 1) {
        write_targets(targets, kWriteFailed);
        Target& t = targets.front();
        close_or_fail(t.file, kWriteFailed);
        unsynced().files.insert(t.write->path);
        unsynced().directory = unsynced().directory || t.created;
        return;
    }
    bool journaled = commit_journal(set, targets);
    write_targets(targets, kWriteFailed);
    make_durable(targets, kWriteFailed);
    if (journaled) check(file_system().remove(kJournalFileName), kCommitFailed);
}

void remove_files(const std::vector<std::string>& paths) {
    FileSystem& fs = file_system();
    std::vector<RecordWrite> set;
    for (const std::string& path : paths) {
        FileStatus status;
        FileError e = fs.entry_status(path, status);
        if (e == FileError::not_found) continue;
        check(e, kRemoveFailed);
        if (status.type != FileType::regular && status.type != FileType::symlink) {
            fail(FileError::access_denied, kRemoveFailed);
        }
        set.push_back({path, {}});
    }
    if (set.empty()) return;
    commit_journal(set, {}, true);
    remove_in_order(set, kRemoveFailed);
    check(fs.remove(kJournalFileName), kCommitFailed);
}

void recover_files() {
    FileSystem& fs = file_system();
    unsynced() = {};
    // Temporaries of the earlier save scheme: never read, removed when they
    // are files or links (a failure to remove one is harmless).
    for (const char* name : kPlannerFiles) {
        std::string temporary = std::string(name) + ".tmp";
        FileStatus status;
        if (fs.entry_status(temporary, status) == FileError::none &&
            (status.type == FileType::regular || status.type == FileType::symlink)) {
            (void)fs.remove(temporary);
        }
    }
    FileStatus status;
    FileError e = fs.entry_status(kJournalFileName, status);
    if (e == FileError::not_found) return;
    check(e, kRecoveryFailed);
    // A directory there is not ours and cannot be removed; the next set write
    // reports it.
    if (status.type == FileType::directory) return;
    if (status.type == FileType::regular) {
        bool removal = false;
        std::vector<RecordWrite> set = read_journal(removal);
        if (removal && !set.empty()) {
            remove_in_order(set, kRecoveryFailed);
        } else if (!set.empty()) {
            std::vector<Target> targets = open_targets(set, kRecoveryFailed);
            write_targets(targets, kRecoveryFailed);
            make_durable(targets, kRecoveryFailed);
        }
    }
    e = fs.remove(kJournalFileName);
    if (e != FileError::not_found) check(e, kRecoveryFailed);
}

}  // namespace voldrin
