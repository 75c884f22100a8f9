#include "common/record_file.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

constexpr int kOpenExisting = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kCreateNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// The file system failures a user can meet: disk full, write protected.
[[noreturn]] void fail(long error, const char* location) {
    long e = error < 0 ? -error : error;
    bool full = e == ENOSPC || e == EFBIG || e == EDQUOT;
    throw FatalError{full ? "Disk full" : "Path/File access error", location};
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

// An open descriptor, closed when it goes out of scope (only on the way out
// of a failure: the ordinary path closes it with close() and checks).
class Open {
  public:
    Open() = default;
    explicit Open(int fd) : fd_(fd) {}
    Open(Open&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Open& operator=(Open&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Open() {
        if (fd_ >= 0) file_system().close(fd_);
    }
    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    int close() { return file_system().close(std::exchange(fd_, -1)); }

  private:
    int fd_ = -1;
};

void close_or_fail(Open& file, const char* location) {
    int result = file.close();
    if (result < 0) fail(result, location);
}

// Only a regular file is read or written.
void require_regular(const Open& file, const char* location) {
    FileStatus status;
    int result = file_system().fstat(file.fd(), status);
    if (result < 0) fail(result, location);
    if (status.type != FileType::regular) fail(EACCES, location);
}

// Opens an existing file (following a symlink to it) for `access`, checked
// to be a regular file; an Open that is not open when the file is missing.
Open open_existing(const std::string& name, int access, const char* location) {
    int fd = file_system().open(name, access | kOpenExisting, 0);
    if (fd == -ENOENT) return Open{};
    if (fd < 0) fail(fd, location);
    Open file(fd);
    require_regular(file, location);
    return file;
}

// Creates a missing file, never through a symlink: 0666 less the umask.
Open create_new(const std::string& name, const char* location) {
    int fd = file_system().open(name, kCreateNew, 0666);
    if (fd < 0) fail(fd, location);
    return Open(fd);
}

// Reads from offset 0 until `into` is full or the file ends; the number of
// bytes read or -errno.
long read_at_start(const Open& file, std::string& into) {
    size_t done = 0;
    while (done < into.size()) {
        long n = file_system().pread(file.fd(), into.data() + done, into.size() - done, done);
        if (n < 0) return n;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// Writes the bytes at offset 0; 0 or -errno.
long write_at_start(const Open& file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        long n = file_system().pwrite(file.fd(), bytes.data() + done, bytes.size() - done, done);
        if (n < 0) return n;
        if (n == 0) return -EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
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
        targets.push_back({&write, open_existing(write.path, O_WRONLY, location)});
        if (!targets.back().file.is_open()) {
            // Missing: it will be created, which a dangling symlink in its
            // place would refuse.
            FileStatus status;
            int result = file_system().lstat(write.path, status);
            if (result == 0) fail(EACCES, location);
            if (result != -ENOENT) fail(result, location);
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
        long result = write_at_start(t.file, t.write->record);
        if (result < 0) fail(result, location);
    }
}

// Makes everything written durable in one commit per file system holding a
// target, a file written earlier without waiting for the disk, or the working
// directory (where files are created). False where the system cannot.
bool sync_file_systems(std::vector<Target>& targets, const char* location) {
    FileSystem& fs = file_system();
    std::vector<Open> others;
    for (const std::string& name : unsynced().files) {
        others.push_back(open_existing(name, O_RDONLY, location));
        if (!others.back().is_open()) others.pop_back();
    }
    std::vector<int> descriptors;
    for (const Target& t : targets) descriptors.push_back(t.file.fd());
    for (const Open& other : others) descriptors.push_back(other.fd());
    std::vector<dev_t> synced;
    for (int fd : descriptors) {
        FileStatus status;
        int result = fs.fstat(fd, status);
        if (result < 0) fail(result, location);
        if (std::find(synced.begin(), synced.end(), status.device) != synced.end()) continue;
        result = fs.sync_file_system(fd);
        if (result == -ENOSYS) return false;
        if (result < 0) fail(result, location);
        synced.push_back(status.device);
    }
    for (Open& other : others) close_or_fail(other, location);
    return true;
}

// Makes the targets durable, with every file written earlier without waiting
// for the disk, and the directory when a file was created; closes the targets.
void make_durable(std::vector<Target>& targets, const char* location) {
    FileSystem& fs = file_system();
    // A target is made durable as a target, not opened again as a file
    // written earlier.
    for (const Target& t : targets) unsynced().files.erase(t.write->path);
    if (sync_file_systems(targets, location)) {
        for (Target& t : targets) close_or_fail(t.file, location);
        unsynced() = {};
        return;
    }
    bool directory = unsynced().directory;
    for (Target& t : targets) {
        int result = fs.sync_data(t.file.fd());
        if (result < 0) fail(result, location);
        close_or_fail(t.file, location);
        directory = directory || t.created;
    }
    for (const std::string& name : unsynced().files) {
        Open file = open_existing(name, O_RDONLY, location);
        if (!file.is_open()) continue;
        int result = fs.sync_data(file.fd());
        if (result < 0) fail(result, location);
        close_or_fail(file, location);
    }
    if (directory) {
        int result = fs.sync_directory();
        if (result < 0) fail(result, location);
    }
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
    int fd = fs.open(kJournalFileName, kCreateNew, 0600);
    if (fd == -EEXIST) {
        // Not a journal of ours (start-up recovery has run): a planted file
        // or link is removed, never written through.
        int removed = fs.unlink(kJournalFileName);
        if (removed < 0) fail(removed, kCommitFailed);
        fd = fs.open(kJournalFileName, kCreateNew, 0600);
    }
    if (fd == -EACCES || fd == -EPERM) {
        // A directory the user may not write: a missing file could not be
        // created, nor a file removed, so that fails here, before anything
        // has changed.
        if (removal) fail(fd, kCommitFailed);
        for (const Target& t : targets) {
            if (!t.file.is_open()) fail(fd, kCommitFailed);
        }
        return false;
    }
    if (fd < 0) fail(fd, kCommitFailed);
    Open journal(fd);
    auto abandon = [&](long error) {
        if (journal.is_open()) journal.close();
        fs.unlink(kJournalFileName);
        fail(error, kCommitFailed);
    };
    long result = write_at_start(journal, encode_journal(set, removal));
    if (result < 0) abandon(result);
    // The journal's data and its entry reach the disk: one commit where the
    // system has it, the file and then the directory otherwise.
    result = fs.sync_file_system(journal.fd());
    if (result == -ENOSYS) {
        if ((result = fs.sync_data(journal.fd())) < 0) abandon(result);
        if ((result = journal.close()) < 0) abandon(result);
        if ((result = fs.sync_directory()) < 0) abandon(result);
        return true;
    }
    if (result < 0) abandon(result);
    // Committed: a close failing now leaves the journal for the next start.
    if ((result = journal.close()) < 0) fail(result, kCommitFailed);
    return true;
}

// Removes the files in order (a missing one is skipped) and makes the removals
// durable.
void remove_in_order(const std::vector<RecordWrite>& set, const char* location) {
    FileSystem& fs = file_system();
    for (const RecordWrite& file : set) {
        int result = fs.unlink(file.path);
        if (result < 0 && result != -ENOENT) fail(result, location);
    }
    int result = fs.sync_directory();
    if (result < 0) fail(result, location);
}

// The journal's set, or an empty set when it is not a valid journal of ours.
std::vector<RecordWrite> read_journal(bool& removal) {
    FileSystem& fs = file_system();
    std::vector<RecordWrite> set;
    int fd = fs.open(kJournalFileName, O_RDONLY | O_NOFOLLOW | kOpenExisting, 0);
    if (fd == -ELOOP || fd == -ENOENT) return set;
    if (fd < 0) fail(fd, kRecoveryFailed);
    Open journal(fd);
    FileStatus status;
    int result = fs.fstat(journal.fd(), status);
    if (result < 0) fail(result, kRecoveryFailed);
    if (status.type != FileType::regular || status.size > kJournalLimit) return set;
    std::string bytes(static_cast<size_t>(status.size), '\0');
    long n = read_at_start(journal, bytes);
    if (n < 0) fail(n, kRecoveryFailed);
    bytes.resize(static_cast<size_t>(n));
    close_or_fail(journal, kRecoveryFailed);
    if (!decode_journal(bytes, set, removal)) set.clear();
    return set;
}

}  // namespace

std::string read_record(const std::string& path, size_t length) {
    Open file = open_existing(path, O_RDONLY, kReadFailed);
    std::string record(length, '\0');
    if (!file.is_open()) {
        // A missing file is created, empty.
        Open created = create_new(path, kReadFailed);
        close_or_fail(created, kReadFailed);
        return record;
    }
    long n = read_at_start(file, record);  // missing bytes stay zero
    if (n < 0) fail(n, kReadFailed);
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
    if (journaled) {
        int result = file_system().unlink(kJournalFileName);
        if (result < 0) fail(result, kCommitFailed);
    }
}

void remove_files(const std::vector<std::string>& paths) {
    FileSystem& fs = file_system();
    std::vector<RecordWrite> set;
    for (const std::string& path : paths) {
        FileStatus status;
        int result = fs.lstat(path, status);
        if (result == -ENOENT) continue;
        if (result < 0) fail(result, kRemoveFailed);
        if (status.type != FileType::regular && status.type != FileType::symlink) {
            fail(EACCES, kRemoveFailed);
        }
        set.push_back({path, {}});
    }
    if (set.empty()) return;
    commit_journal(set, {}, true);
    remove_in_order(set, kRemoveFailed);
    int result = fs.unlink(kJournalFileName);
    if (result < 0) fail(result, kCommitFailed);
}

void recover_files() {
    FileSystem& fs = file_system();
    unsynced() = {};
    // Temporaries of the earlier save scheme: never read, removed when they
    // are files or links (a failure to remove one is harmless).
    for (const char* name : kPlannerFiles) {
        std::string temporary = std::string(name) + ".tmp";
        FileStatus status;
        if (fs.lstat(temporary, status) == 0 &&
            (status.type == FileType::regular || status.type == FileType::symlink)) {
            fs.unlink(temporary);
        }
    }
    FileStatus status;
    int result = fs.lstat(kJournalFileName, status);
    if (result == -ENOENT) return;
    if (result < 0) fail(result, kRecoveryFailed);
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
    result = fs.unlink(kJournalFileName);
    if (result < 0 && result != -ENOENT) fail(result, kRecoveryFailed);
}

}  // namespace voldrin
