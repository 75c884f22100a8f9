#include "storage/record_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "storage/control_record.h"
#include "platform/file_system.h"
#include "platform/program.h"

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

// The journal VOLDRIN.JNL is a log of fixed size, kept in the directory and
// reused in place: a header (magic, generation, CRC-32 of both), then records
// one after another, each its size, the generation, its sequence number (1 for
// the first after the header), whether it removes files, the number of files,
// per file its name length (u8), name, record length (u32) and record, then a
// CRC-32 of all its bytes before it. The valid prefix (records of the header's
// generation numbered 1, 2, ... whose CRC holds) is what the log says; the
// rest of the file (zeros, a torn record, records of an older generation) is
// ignored. Integers are little-endian.
//
// The format of earlier versions, one set created and removed per commit:
// magic, file count (u32, its top bit set for a set of removals), the files
// as above, a CRC-32 of all before it. Redone at start-up, then removed.
constexpr char kOldJournalMagic[8] = {'V', 'O', 'L', 'J', 'N', 'L', '0', '1'};
constexpr char kLogMagic[8] = {'V', 'O', 'L', 'J', 'N', 'L', '0', '2'};
constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kJournalLimit = 64 * 1024;  // a larger file is not ours

// The file system failures a user can meet: disk full, write protected.
[[noreturn]] void fail(FileError error, const char* location) {
    throw FatalError{error == FileError::no_space ? "Disk full" : "Path/File access error",
                     location};
}

void check(FileError error, const char* location) {
    if (error != FileError::none) fail(error, location);
}

// The log as this program knows it: found by recover_files() or begun by a
// commit of this program.
struct Log {
    bool present = false;  // VOLDRIN.JNL is a log of ours, its entry durable
    uint32_t generation = 0;
    uint32_t next_sequence = 1;
    uint64_t end = kHeaderSize;   // where the next record goes
    std::set<std::string> named;  // the files its records name
};
Log& the_log() {
    static Log log;
    return log;
}

// Sets of one written while no record could cover them (no log yet, or a
// directory without one): each file with the length of its record. The
// next commit logs them, or makes them durable where there is no log.
struct Unlogged {
    std::map<std::string, size_t> files;
    bool directory = false;  // a file was created
};
Unlogged& unlogged() {
    static Unlogged state;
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

// Writes the bytes at the offset.
FileError write_bytes(const Open& file, uint64_t offset, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t n = 0;
        FileError e = file_system().write_at(file.file(), offset + done, bytes.data() + done,
                                             bytes.size() - done, n);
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
        check(write_bytes(t.file, 0, t.write->record), location);
    }
}

// Makes the targets durable, with every file written earlier without waiting
// for the disk, and the directory when a file was created; closes the targets.
void make_durable(std::vector<Target>& targets, const char* location) {
    FileSystem& fs = file_system();
    // A target is made durable as a target, not opened again as a file
    // written earlier.
    for (const Target& t : targets) unlogged().files.erase(t.write->path);
    bool directory = unlogged().directory;
    for (Target& t : targets) {
        check(fs.sync_data(t.file.file()), location);
        close_or_fail(t.file, location);
        directory = directory || t.created;
    }
    for (const auto& [name, length] : unlogged().files) {
        Open file = open_existing(name, OpenIntent::read, location);
        if (!file.is_open()) continue;
        check(fs.sync_data(file.file()), location);
        close_or_fail(file, location);
    }
    if (directory) check(fs.sync_directory(), location);
    unlogged() = {};
}

// CRC-32 (the polynomial of zip and Ethernet), a byte at a time: every start
// checks the records of a journal that may be full.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t crc = n;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        table[n] = crc;
    }
    return table;
}();

uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<uint8_t>(c)) & 0xFFu];
    return ~crc;
}

void put_u32(std::string& out, uint32_t value) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// The u32 at `at`, which the caller has checked lies within the bytes.
uint32_t get_u32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
    }
    return value;
}

bool is_planner_file(const std::string& name) {
    return std::any_of(kPlannerFiles.begin(), kPlannerFiles.end(),
                       [&](const char* own) { return name == own; });
}

// One commit of the log: records written, or files removed.
struct Entry {
    bool removal = false;
    std::vector<RecordWrite> files;
};

// Reads the files of an entry from `bytes` at `at` on; false when they run
// past the end, name a file that is not the planner's own, or give a removal
// a record.
bool take_files(std::string_view bytes, size_t& at, uint32_t count, Entry& entry) {
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < 1) return false;
        const size_t name_length = static_cast<uint8_t>(bytes[at++]);
        if (bytes.size() - at < name_length + 4) return false;
        RecordWrite write{std::string(bytes.substr(at, name_length)), {}};
        at += name_length;
        const uint32_t record_length = get_u32(bytes, at);
        at += 4;
        if (bytes.size() - at < record_length) return false;
        write.record.assign(bytes.substr(at, record_length));
        at += record_length;
        if (!is_planner_file(write.path) || (entry.removal && !write.record.empty())) return false;
        entry.files.push_back(std::move(write));
    }
    return true;
}

void put_files(std::string& out, const std::vector<RecordWrite>& files) {
    for (const RecordWrite& write : files) {
        out += static_cast<char>(write.path.size());
        out += write.path;
        put_u32(out, static_cast<uint32_t>(write.record.size()));
        out += write.record;
    }
}

constexpr uint32_t kRemovalSet = 0x80000000u;

// The set of a journal in the earlier format; false when it is torn, damaged
// or names a file that is not the planner's own.
bool decode_old_journal(std::string_view bytes, Entry& entry) {
    if (bytes.size() < sizeof kOldJournalMagic + 8) return false;
    if (bytes.substr(0, sizeof kOldJournalMagic) !=
        std::string_view(kOldJournalMagic, sizeof kOldJournalMagic)) {
        return false;
    }
    if (get_u32(bytes, bytes.size() - 4) != crc32(bytes.substr(0, bytes.size() - 4))) return false;
    uint32_t count = get_u32(bytes, sizeof kOldJournalMagic);
    entry.removal = (count & kRemovalSet) != 0;
    count &= ~kRemovalSet;
    if (count == 0 || count > kPlannerFiles.size()) return false;
    size_t at = sizeof kOldJournalMagic + 4;
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    return take_files(body, at, count, entry) && at == body.size();
}

std::string encode_header(uint32_t generation) {
    std::string out(kLogMagic, sizeof kLogMagic);
    put_u32(out, generation);
    put_u32(out, crc32(out));
    return out;
}

// The generation of a valid header; 0 when there is none.
uint32_t decode_header(std::string_view bytes) {
    if (bytes.size() < kHeaderSize ||
        bytes.substr(0, sizeof kLogMagic) != std::string_view(kLogMagic, sizeof kLogMagic) ||
        get_u32(bytes, 12) != crc32(bytes.substr(0, 12))) {
        return 0;
    }
    return get_u32(bytes, 8);
}

// The records of the entries, numbered on from `sequence`.
std::string encode_entries(const std::vector<Entry>& entries, uint32_t generation,
                           uint32_t sequence) {
    std::string out;
    for (const Entry& entry : entries) {
        std::string record;
        put_u32(record, 0);  // the size, filled in below
        put_u32(record, generation);
        put_u32(record, sequence++);
        record += static_cast<char>(entry.removal ? 1 : 0);
        record += static_cast<char>(entry.files.size());
        put_files(record, entry.files);
        const uint32_t size = static_cast<uint32_t>(record.size() + 4);
        for (int k = 0; k < 4; ++k) record[static_cast<size_t>(k)] = static_cast<char>((size >> (8 * k)) & 0xFF);
        put_u32(record, crc32(record));
        out += record;
    }
    return out;
}

// The record at `at` when it is the one expected there: its size, else 0;
// `foreign` when it is whole but names a file that is not the planner's own.
size_t decode_record(std::string_view bytes, size_t at, uint32_t generation, uint32_t sequence,
                     Entry& entry, bool& foreign) {
    constexpr size_t kFixed = 4 + 4 + 4 + 1 + 1 + 4;
    if (bytes.size() - at < kFixed) return 0;
    const uint32_t size = get_u32(bytes, at);
    if (size < kFixed || size > bytes.size() - at) return 0;
    std::string_view record = bytes.substr(at, size);
    if (get_u32(record, 4) != generation || get_u32(record, 8) != sequence ||
        get_u32(record, size - 4) != crc32(record.substr(0, size - 4))) {
        return 0;
    }
    const uint8_t kind = static_cast<uint8_t>(record[12]);
    const uint8_t count = static_cast<uint8_t>(record[13]);
    if (kind > 1 || count == 0 || count > kPlannerFiles.size()) return 0;
    entry.removal = kind == 1;
    size_t in = 14;
    std::string_view body = record.substr(0, size - 4);
    if (!take_files(body, in, count, entry) || in != body.size()) {
        foreign = true;
        return 0;
    }
    return size;
}

// Makes durable every file the log's records name and every set of one no
// record covers (each one that exists), and the directory's entries: what
// the log covers is then on the disk without it.
void make_logged_files_durable(const char* location) {
    FileSystem& fs = file_system();
    std::set<std::string> names = the_log().named;
    for (const auto& [name, length] : unlogged().files) names.insert(name);
    for (const std::string& name : names) {
        Open file = open_existing(name, OpenIntent::read, location);
        if (!file.is_open()) continue;
        check(fs.sync_data(file.file()), location);
        close_or_fail(file, location);
    }
    check(fs.sync_directory(), location);
    unlogged() = {};
}

// Checkpoint: the files the log covers made durable, then the log emptied in
// place by a header of a new generation, made durable before any record of the
// old one is written over (a crash must never find part of the old records).
void checkpoint(const Open& journal, const char* location) {
    make_logged_files_durable(location);
    Log& log = the_log();
    check(write_bytes(journal, 0, encode_header(log.generation + 1)), location);
    check(file_system().sync_data(journal.file()), location);
    ++log.generation;
    log.next_sequence = 1;
    log.end = kHeaderSize;
    log.named.clear();
}

void note_logged(const std::vector<Entry>& entries) {
    Log& log = the_log();
    log.next_sequence += static_cast<uint32_t>(entries.size());
    for (const Entry& entry : entries) {
        for (const RecordWrite& write : entry.files) log.named.insert(write.path);
    }
}

// Appends the records of the entries to the open log, after a checkpoint
// when they would pass its end; with `durable`, makes the log durable (the
// commit point). A failure leaves the log as it was: what was written of the
// records is spoilt, so that no start takes them for a commit.
FileError append(const Open& journal, const std::vector<Entry>& entries, bool durable,
                 const char* location) {
    Log& log = the_log();
    std::string bytes = encode_entries(entries, log.generation, log.next_sequence);
    if (log.end + bytes.size() > kJournalSize) {
        checkpoint(journal, location);
        bytes = encode_entries(entries, log.generation, log.next_sequence);
    }
    FileError e = write_bytes(journal, log.end, bytes);
    if (e == FileError::none && durable) e = file_system().sync_data(journal.file());
    if (e != FileError::none) {
        (void)write_bytes(journal, log.end, std::string(4, '\0'));
        return e;
    }
    log.end += bytes.size();
    note_logged(entries);
    return FileError::none;
}

// The log open for writing; an Open that is not open when there is none (it
// was never made, or is gone or replaced since this program found it).
Open open_log(const char* location) {
    Log& log = the_log();
    if (!log.present) return {};
    FileStatus status;
    FileError e = file_system().entry_status(kJournalFileName, status);
    if (e == FileError::none && status.type == FileType::regular) {
        Open journal = open_existing(kJournalFileName, OpenIntent::write, location);
        if (journal.is_open()) return journal;
    } else if (e != FileError::not_found) {
        check(e, location);
    }
    log = {};
    return {};
}

enum class Made { made, refused };

// Begins the log with the entries: the journal is created at its full size,
// made durable, and its entry in the directory too (the commit point).
// Refused when the directory does not let it be created.
Made create_log(const std::vector<Entry>& entries) {
    FileSystem& fs = file_system();
    FileHandle handle = 0;
    FileError e = fs.open(kJournalFileName, OpenIntent::create_private, handle);
    if (e == FileError::exists) {
        // Not a log of ours (start-up recovery has run): a planted file or
        // link is removed, never written through.
        check(fs.remove(kJournalFileName), kCommitFailed);
        e = fs.open(kJournalFileName, OpenIntent::create_private, handle);
    }
    if (e == FileError::access_denied) return Made::refused;
    check(e, kCommitFailed);
    Open journal(handle);
    auto abandon = [&](FileError error) {
        if (journal.is_open()) (void)journal.close();
        (void)fs.remove(kJournalFileName);
        fail(error, kCommitFailed);
    };
    // Written whole at once, so that later records are written over bytes
    // that are already the file's and the file never changes size.
    std::string image = encode_header(1) + encode_entries(entries, 1, 1);
    const uint64_t end = image.size();
    image.resize(std::max<size_t>(image.size(), kJournalSize), '\0');
    if ((e = write_bytes(journal, 0, image)) != FileError::none) abandon(e);
    if ((e = fs.sync_data(journal.file())) != FileError::none) abandon(e);
    if ((e = journal.close()) != FileError::none) abandon(e);
    if ((e = fs.sync_directory()) != FileError::none) abandon(e);
    Log& log = the_log();
    log = {true, 1, 1, end, {}};
    note_logged(entries);
    return Made::made;
}

// The sets of one no record covers, as they are now: logged with the next
// commit, ahead of it.
std::vector<RecordWrite> unlogged_records(const std::vector<RecordWrite>& set,
                                          const char* location) {
    std::vector<RecordWrite> records;
    for (const auto& unlogged_file : unlogged().files) {
        const std::string& name = unlogged_file.first;
        if (std::any_of(set.begin(), set.end(),
                        [&](const RecordWrite& w) { return w.path == name; })) {
            continue;  // the commit writes it anew
        }
        Open file = open_existing(name, OpenIntent::read, location);
        if (!file.is_open()) continue;
        RecordWrite write{name, std::string(unlogged_file.second, '\0')};
        size_t n = 0;
        check(read_at_start(file, write.record, n), location);
        close_or_fail(file, location);
        write.record.resize(n);
        records.push_back(std::move(write));
    }
    return records;
}

// Commits the set (records to write, or files to remove) through the log: once
// this returns, the next start finishes the set whatever happens. False when
// the directory does not let the log be created: the set is then written
// without it.
bool commit(const std::vector<RecordWrite>& set, const std::vector<Target>& targets,
            bool removal) {
    std::vector<Entry> entries;
    std::vector<RecordWrite> carried = unlogged_records(set, kCommitFailed);
    if (!carried.empty()) entries.push_back({false, std::move(carried)});
    entries.push_back({removal, set});
    Open journal = open_log(kCommitFailed);
    if (journal.is_open()) {
        check(append(journal, entries, true, kCommitFailed), kCommitFailed);
        close_or_fail(journal, kCommitFailed);
    } else if (create_log(entries) == Made::refused) {
        // A directory the user may not write: a missing file could not be
        // created, nor a file removed, so that fails here, before anything
        // has changed.
        if (removal) fail(FileError::access_denied, kCommitFailed);
        for (const Target& t : targets) {
            if (!t.file.is_open()) fail(FileError::access_denied, kCommitFailed);
        }
        return false;
    }
    unlogged() = {};
    return true;
}

// A set of one: its record goes to the end of the log without waiting for the
// disk, then to the file, so that the log's last word on the file is always
// its newest record and no start writes an older one over it.
void write_one(Target& t) {
    bool logged = false;
    Open journal = open_log(kWriteFailed);
    if (journal.is_open()) {
        check(append(journal, {{false, {*t.write}}}, false, kWriteFailed), kWriteFailed);
        close_or_fail(journal, kWriteFailed);
        logged = true;
    }
    std::vector<Target> one;
    one.push_back(std::move(t));
    write_targets(one, kWriteFailed);
    close_or_fail(one.front().file, kWriteFailed);
    if (!logged) {
        unlogged().files[one.front().write->path] = one.front().write->record.size();
        unlogged().directory = unlogged().directory || one.front().created;
    }
}

// Removes the files in order (a missing one is skipped).
void remove_in_order(const std::vector<RecordWrite>& set, const char* location) {
    for (const RecordWrite& file : set) {
        FileError e = file_system().remove(file.path);
        if (e != FileError::not_found) check(e, location);
    }
}

// Reads the journal whole; false when it cannot be ours (larger than any).
bool read_journal(std::string& bytes) {
    Open journal = open_existing(kJournalFileName, OpenIntent::read, kRecoveryFailed);
    if (!journal.is_open()) return false;
    FileStatus status;
    check(file_system().status(journal.file(), status), kRecoveryFailed);
    if (status.size > kJournalLimit) return false;
    bytes.assign(static_cast<size_t>(status.size), '\0');
    size_t n = 0;
    check(read_at_start(journal, bytes, n), kRecoveryFailed);
    bytes.resize(n);
    close_or_fail(journal, kRecoveryFailed);
    return true;
}

// Gives the file the record, where it holds another: a clean start writes
// nothing. A file that is not a regular one is left to the read that follows,
// which reports it.
void bring_up_to_date(const std::string& name, const std::string& record) {
    FileSystem& fs = file_system();
    FileHandle handle = 0;
    FileError e = fs.open(name, OpenIntent::read, handle);
    if (e == FileError::not_found) {
        FileStatus status;
        if (fs.entry_status(name, status) != FileError::not_found) return;  // a dangling link
        Open created = create_new(name, kRecoveryFailed);
        check(write_bytes(created, 0, record), kRecoveryFailed);
        close_or_fail(created, kRecoveryFailed);
        return;
    }
    if (e != FileError::none) return;
    Open file(handle);
    FileStatus status;
    check(fs.status(file.file(), status), kRecoveryFailed);
    if (status.type != FileType::regular) return;
    std::string now(record.size(), '\0');
    size_t n = 0;
    check(read_at_start(file, now, n), kRecoveryFailed);
    close_or_fail(file, kRecoveryFailed);
    if (n == record.size() && now == record) return;
    Open target = open_existing(name, OpenIntent::write, kRecoveryFailed);
    if (!target.is_open()) return;
    check(write_bytes(target, 0, record), kRecoveryFailed);
    close_or_fail(target, kRecoveryFailed);
}

// Redoes the log's valid prefix: each file it names gets the last word the
// prefix has on it. A removal is the last record of its generation (its
// commit ends with a checkpoint), finished here when a crash came first.
// False, with nothing done, when a record names a file that is not the
// planner's own: the journal is not ours.
bool redo_log(const std::string& bytes, uint32_t generation) {
    Log& log = the_log();
    log = {true, generation, 1, kHeaderSize, {}};
    std::map<std::string, std::optional<std::string>> last;  // nullopt: removed
    bool removal = false;
    for (;;) {
        Entry entry;
        bool foreign = false;
        const size_t size =
            decode_record(bytes, log.end, generation, log.next_sequence, entry, foreign);
        if (foreign) {
            log = {};
            return false;
        }
        if (size == 0) break;
        log.end += size;
        note_logged({entry});
        removal = removal || entry.removal;
        for (const RecordWrite& write : entry.files) {
            last[write.path] = entry.removal ? std::nullopt : std::optional(write.record);
        }
    }
    for (const auto& [name, record] : last) {
        if (record) {
            bring_up_to_date(name, *record);
        } else {
            FileError e = file_system().remove(name);
            if (e != FileError::not_found && e != FileError::is_directory) check(e, kRecoveryFailed);
        }
    }
    if (removal) {
        Open journal = open_existing(kJournalFileName, OpenIntent::write, kRecoveryFailed);
        if (journal.is_open()) {
            checkpoint(journal, kRecoveryFailed);
            close_or_fail(journal, kRecoveryFailed);
        }
    }
    return true;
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
        write_one(targets.front());
        return;
    }
    const bool logged = commit(set, targets, false);
    write_targets(targets, kWriteFailed);
    if (!logged) {
        make_durable(targets, kWriteFailed);
        return;
    }
    for (Target& t : targets) close_or_fail(t.file, kWriteFailed);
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
    commit(set, {}, true);
    remove_in_order(set, kRemoveFailed);
    // The removals reach the disk, and the log is emptied: no record is ever
    // written after a removal in the same generation.
    Open journal = open_log(kRemoveFailed);
    if (journal.is_open()) {
        checkpoint(journal, kRemoveFailed);
        close_or_fail(journal, kRemoveFailed);
    } else {
        check(fs.sync_directory(), kRemoveFailed);
    }
}

void recover_files() {
    FileSystem& fs = file_system();
    the_log() = {};
    unlogged() = {};
    // Temporaries of an earlier save scheme: never read, removed when they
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
    std::string bytes;
    if (status.type == FileType::regular && read_journal(bytes)) {
        Entry old;
        if (uint32_t generation = decode_header(bytes)) {
            if (redo_log(bytes, generation)) return;
        } else if (decode_old_journal(bytes, old)) {
            // A commit of the earlier format: finished and made durable, then
            // the journal makes way for a log.
            if (old.removal) {
                remove_in_order(old.files, kRecoveryFailed);
                check(fs.sync_directory(), kRecoveryFailed);
            } else {
                std::vector<Target> targets = open_targets(old.files, kRecoveryFailed);
                write_targets(targets, kRecoveryFailed);
                make_durable(targets, kRecoveryFailed);
            }
        }
    }
    e = fs.remove(kJournalFileName);
    if (e != FileError::not_found) check(e, kRecoveryFailed);
}

}  // namespace voldrin
