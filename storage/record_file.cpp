#include "storage/record_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/clean_end.h"
#include "platform/fatal_locations.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "storage/control_record.h"
#include "storage/journal_codec.h"

namespace voldrin {

namespace {

// Locations reported with a file system failure.
using fatal_location::kCommitFailed;
using fatal_location::kReadFailed;
using fatal_location::kRecoveryFailed;
using fatal_location::kRemoveFailed;
using fatal_location::kWriteFailed;

// The file system failures a user can meet: disk full, write protected.
[[noreturn]] void fail(FileError error, const char* location) {
    throw FatalError{error == FileError::no_space ? "Disk full" : "Path/File access error",
                     location};
}

void check(FileError error, const char* location) {
    if (error != FileError::none) fail(error, location);
}

// The names as strings made before any signal can come, so that the end of
// the session passes them to the file system without allocating.
const std::string& planner_file_string(size_t index) {
    static const std::string* names = [] {
        static std::string all[kPlannerFileCount];
        for (size_t i = 0; i < kPlannerFileCount; ++i) all[i] = planner_file_name(i);
        return all;
    }();
    return names[index];
}

const std::string& journal_name() {
    static const std::string name = kJournalFileName;
    return name;
}

uint32_t next_generation(uint32_t generation) {
    return generation + 1 == 0 ? 1 : generation + 1;
}

// The journal as this program knows it: read at its start, or made by one
// of its commits.
struct KnownJournal {
    bool present = false;  // VOLDRIN.JNL is a journal of ours, its entry durable
    uint32_t generation = 0;
    uint32_t next_sequence = 1;
    uint64_t end = kJournalHeaderSize;  // where the next block goes
    // Each file the live blocks name, with its newest record there (nullopt:
    // removed).
    std::map<std::string, std::optional<std::string>> newest;
};

// What this program has written since the last checkpoint that no journal
// block covers (no journal yet, or a directory without one): each file with
// the length of its record; and whether it made an entry in the directory
// since the directory was last made durable.
struct UncoveredWrites {
    std::map<std::string, size_t> files;
    bool directory = false;
};

KnownJournal g_journal;
UncoveredWrites g_uncovered;

// The uncovered writes a hand-over passes on to the next program, which
// makes them durable with its own at the end of the session (or logs them
// with its first commit), instead of a flush of each at the hand-over:
// "index:length" of each file, comma-separated, then ";d" when the directory
// has an entry to make durable.
constexpr const char* kUncoveredWritesName = "VOLDRIN_UNCOVERED_WRITES";
// No planner file's record is near this long.
constexpr size_t kLongestRecord = 1 << 16;

std::string describe_uncovered() {
    std::string text;
    for (const auto& [name, length] : g_uncovered.files) {
        if (!text.empty()) text += ',';
        text += std::to_string(planner_file_index(name)) + ':' + std::to_string(length);
    }
    if (g_uncovered.directory) text += ";d";
    return text;
}

// What describe_uncovered() made; nullopt for any other text.
std::optional<UncoveredWrites> parse_uncovered(std::string_view text) {
    UncoveredWrites writes;
    if (text.size() >= 2 && text.substr(text.size() - 2) == ";d") {
        writes.directory = true;
        text.remove_suffix(2);
    }
    while (!text.empty()) {
        const size_t comma = std::min(text.find(','), text.size());
        const std::string_view item = text.substr(0, comma);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos || comma + 1 == text.size()) return std::nullopt;
        size_t index = 0;
        size_t length = 0;
        const char* first = item.data();
        const char* middle = first + colon;
        const char* last = first + item.size();
        auto [index_end, index_error] = std::from_chars(first, middle, index);
        auto [length_end, length_error] = std::from_chars(middle + 1, last, length);
        if (index_error != std::errc{} || index_end != middle || length_error != std::errc{} ||
            length_end != last || index >= kPlannerFileCount || length > kLongestRecord) {
            return std::nullopt;
        }
        writes.files[planner_file_name(index)] = length;
        text.remove_prefix(comma == text.size() ? comma : comma + 1);
    }
    return writes;
}

// What the end of the session has to make durable, in a form a signal
// handler can read: a bit per planner file (planner_file_index()) written
// since the last checkpoint, whether the directory has an entry to make
// durable, and the generation whose blocks are live (0: none).
std::atomic<uint32_t> g_pending_files{0};
std::atomic<bool> g_pending_directory{false};
std::atomic<uint32_t> g_live_generation{0};

// A set write, a removal or a start under way, or the end of the session
// under way: the end does nothing while a write is under way (the next start
// finishes it, as after a crash), and no write begins while the end runs
// (on Windows the console's close runs it on a thread of its own).
enum Activity : int { idle, writing, ended };
std::atomic<int> g_activity{idle};

// A set write or removal that a failure stopped once its commit was under
// way: its blocks may be live, and must stay so for the next start to finish
// the set, so the end empties nothing.
std::atomic<bool> g_set_unfinished{false};

// Whether this program has handed the session over: the end is then the
// next program's.
bool g_handed_over = false;

// Makes the pending state what the known state says.
void publish() {
    uint32_t files = 0;
    for (const auto& [name, record] : g_journal.newest) files |= 1u << planner_file_index(name);
    for (const auto& [name, length] : g_uncovered.files) files |= 1u << planner_file_index(name);
    const bool live = g_journal.present && !g_journal.newest.empty();
    g_pending_files.store(g_handed_over ? 0 : files);
    g_pending_directory.store(!g_handed_over && g_uncovered.directory);
    g_live_generation.store(!g_handed_over && live ? g_journal.generation : 0);
}

// Marks a write under way for as long as it lives, and publishes what it
// changed at its end, however it ends.
class WriteUnderWay {
  public:
    explicit WriteUnderWay(const char* location) {
        int expected = idle;
        if (!g_activity.compare_exchange_strong(expected, writing)) {
            // The session is ending (a termination request on another thread).
            fail(FileError::access_denied, location);
        }
    }
    // A program start: whatever an earlier program in this process left.
    struct Start {};
    explicit WriteUnderWay(Start) { g_activity.store(writing); }
    ~WriteUnderWay() {
        publish();
        g_activity.store(idle);
    }
    WriteUnderWay(const WriteUnderWay&) = delete;
    WriteUnderWay& operator=(const WriteUnderWay&) = delete;

  private:
    // A termination signal waits for the write's end, and is then a clean
    // end like any other (it would otherwise find the write under way and
    // leave its blocks live).
    TerminationHeld held_;
};

// An open file, closed when it goes out of scope (only on the way out of a
// failure: the ordinary path closes it with close() and checks).
class OpenFile {
  public:
    OpenFile() = default;
    explicit OpenFile(FileHandle file) : file_(file), open_(true) {}
    OpenFile(OpenFile&& other) noexcept
        : file_(other.file_), open_(std::exchange(other.open_, false)) {}
    OpenFile& operator=(OpenFile&& other) noexcept {
        std::swap(file_, other.file_);
        std::swap(open_, other.open_);
        return *this;
    }
    ~OpenFile() {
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

void close_or_fail(OpenFile& file, const char* location) {
    check(file.close(), location);
}

// Opens an existing file (following a symlink to it) for `intent`, checked to
// be a regular file, its status in `status`; an OpenFile that is not open
// when the file is missing.
OpenFile open_existing(const std::string& name, OpenIntent intent, const char* location,
                       FileStatus& status) {
    FileHandle handle = 0;
    FileError e = file_system().open(name, intent, handle);
    if (e == FileError::not_found) return OpenFile{};
    check(e, location);
    OpenFile file(handle);
    check(file_system().status(file.file(), status), location);
    if (status.type != FileType::regular) fail(FileError::access_denied, location);
    return file;
}

OpenFile open_existing(const std::string& name, OpenIntent intent, const char* location) {
    FileStatus status;
    return open_existing(name, intent, location, status);
}

// Creates a missing file, never through a symlink.
OpenFile create_new(const std::string& name, const char* location) {
    FileHandle handle = 0;
    check(file_system().open(name, OpenIntent::create, handle), location);
    g_uncovered.directory = true;
    return OpenFile(handle);
}

// Reads from offset 0 until `into` is full or the file ends; the number of
// bytes read in `done`.
FileError read_at_start(const OpenFile& file, std::string& into, size_t& done) {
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
FileError write_bytes(FileHandle file, uint64_t offset, const char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        size_t n = 0;
        FileError e = file_system().write_at(file, offset + done, bytes + done, length - done, n);
        if (e != FileError::none) return e;
        if (n == 0) return FileError::io;
        done += n;
    }
    return FileError::none;
}

FileError write_bytes(const OpenFile& file, uint64_t offset, const std::string& bytes) {
    return write_bytes(file.file(), offset, bytes.data(), bytes.size());
}

// One file of a set being written.
struct FileToWrite {
    const RecordWrite* write;
    OpenFile file;
    bool created = false;
};

bool same_file(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.file_number == b.file_number;
}

// Refuses a file of the planner (open, its status given) that has another
// name among the planner's files (OPNS.CTR, the data files, the journal): a
// write through one name would change what the other holds. Only a file with
// more than one link can: the others are not looked at.
void refuse_second_name(const std::string& name, const FileStatus& status, const char* location) {
    if (status.links <= 1) return;
    FileSystem& fs = file_system();
    for (size_t i = 0; i <= kPlannerFileCount; ++i) {
        const std::string& other = i < kPlannerFileCount ? planner_file_string(i) : journal_name();
        if (other == name) continue;
        FileHandle handle = 0;
        if (fs.open(other, OpenIntent::read, handle) != FileError::none) continue;
        OpenFile file(handle);
        FileStatus found;
        check(fs.status(file.file(), found), location);
        close_or_fail(file, location);
        if (found.type == FileType::regular && same_file(found, status)) {
            fail(FileError::access_denied, location);
        }
    }
}

// Opens every existing target for writing: nothing has changed yet if it throws.
std::vector<FileToWrite> open_targets(const std::vector<RecordWrite>& set, const char* location) {
    std::vector<FileToWrite> targets;
    for (const RecordWrite& write : set) {
        FileStatus status;
        targets.push_back({&write, open_existing(write.path, OpenIntent::write, location, status)});
        if (targets.back().file.is_open()) refuse_second_name(write.path, status, location);
        if (!targets.back().file.is_open()) {
            // Missing: it will be created, which a dangling symlink in its
            // place would refuse.
            FileStatus entry;
            FileError e = file_system().entry_status(write.path, entry);
            if (e == FileError::none) fail(FileError::access_denied, location);
            if (e != FileError::not_found) fail(e, location);
        }
    }
    return targets;
}

// How soon a record written goes on its way to the disk.
enum class WriteBack {
    now,       // a set's files, seldom written again: the checkpoint finds them written
    with_end,  // a set of one (the control record is written at every screen
               // change): started with the others when the checkpoint comes
};

// Writes each record in place, creating the missing targets, in order.
void write_targets(std::vector<FileToWrite>& targets, const char* location, WriteBack write_back) {
    for (FileToWrite& t : targets) {
        if (!t.file.is_open()) {
            t.file = create_new(t.write->path, location);
            t.created = true;
        }
        check(write_bytes(t.file, 0, t.write->record), location);
        if (write_back == WriteBack::now) file_system().start_write_back(t.file.file());
    }
}

// Makes the files that no block covers durable, and the directory where an
// entry was made: the targets through their open files (closing them), the
// earlier writes opened again (sync_uncovered, the earlier writes alone).
void sync_uncovered(const char* location) {
    FileSystem& fs = file_system();
    for (const auto& [name, length] : g_uncovered.files) {
        OpenFile file = open_existing(name, OpenIntent::read, location);
        if (!file.is_open()) continue;
        check(fs.sync_data(file.file()), location);
        close_or_fail(file, location);
    }
    if (g_uncovered.directory) check(fs.sync_directory(), location);
    g_uncovered = {};
}

void make_uncovered_durable(std::vector<FileToWrite>& targets, const char* location) {
    for (const FileToWrite& t : targets) g_uncovered.files.erase(t.write->path);
    for (FileToWrite& t : targets) {
        check(file_system().sync_data(t.file.file()), location);
        close_or_fail(t.file, location);
    }
    sync_uncovered(location);
}

// Makes durable every file the pending state names (each one that exists and
// is a regular file), then the directory when it has an entry to make
// durable: the write-back of all of them is started first, so that their
// writes go to the disk side by side and each sync then finds its file
// written. Uses only what a signal handler may.
FileError sync_pending_files() {
    FileSystem& fs = file_system();
    const uint32_t files = g_pending_files.load();
    FileHandle handles[kPlannerFileCount] = {};
    bool open[kPlannerFileCount] = {};
    FileError e = FileError::none;
    for (size_t i = 0; i < kPlannerFileCount && e == FileError::none; ++i) {
        if ((files & (1u << i)) == 0) continue;
        e = fs.open(planner_file_string(i), OpenIntent::read, handles[i]);
        if (e == FileError::not_found) {
            e = FileError::none;
            continue;
        }
        if (e != FileError::none) break;
        open[i] = true;
        FileStatus status;
        e = fs.status(handles[i], status);
        if (e != FileError::none || status.type != FileType::regular) {
            open[i] = false;
            const FileError closed = fs.close(handles[i]);
            if (e == FileError::none) e = closed;
            continue;
        }
        fs.start_write_back(handles[i]);
    }
    for (size_t i = 0; i < kPlannerFileCount; ++i) {
        if (!open[i]) continue;
        if (e == FileError::none) e = fs.sync_data(handles[i]);
        const FileError closed = fs.close(handles[i]);
        if (e == FileError::none) e = closed;
    }
    if (e != FileError::none) return e;
    if (g_pending_directory.load()) return fs.sync_directory();
    return FileError::none;
}

// Empties the journal: a header of the next generation, made durable.
FileError write_next_header(FileHandle journal, uint32_t generation) {
    char header[kJournalHeaderSize];
    encode_journal_header(next_generation(generation), header);
    FileError e = write_bytes(journal, 0, header, sizeof header);
    if (e == FileError::none) e = file_system().sync_data(journal);
    return e;
}

void forget_since_checkpoint() {
    g_journal.next_sequence = 1;
    g_journal.end = kJournalHeaderSize;
    g_journal.newest.clear();
    g_uncovered = {};
}

// Checkpoint: the files written since the last one made durable, then the
// journal emptied in place by a header of the next generation, made durable
// before any block of the old one is written over (a crash must never find
// part of the old blocks live).
void checkpoint(const OpenFile& journal, const char* location) {
    publish();
    check(sync_pending_files(), location);
    check(write_next_header(journal.file(), g_journal.generation), location);
    g_journal.generation = next_generation(g_journal.generation);
    forget_since_checkpoint();
    publish();
}

void note_logged(const std::vector<LoggedSet>& sets) {
    g_journal.next_sequence += static_cast<uint32_t>(sets.size());
    for (const LoggedSet& set : sets) {
        for (const RecordWrite& write : set.files) {
            g_journal.newest[write.path] =
                set.removal ? std::nullopt : std::optional<std::string>(write.record);
        }
    }
}

// Appends the blocks of the sets to the open journal, after a checkpoint
// when they would pass its end; with `durable`, makes the journal durable
// (the commit point). A failure leaves the journal as it was: what was
// written of the blocks is spoilt, so that no start takes them for a commit.
FileError append(const OpenFile& journal, const std::vector<LoggedSet>& sets, bool durable,
                 const char* location) {
    std::string bytes = encode_journal_blocks(sets, g_journal.generation, g_journal.next_sequence);
    if (g_journal.end + bytes.size() > kJournalSize) {
        checkpoint(journal, location);
        bytes = encode_journal_blocks(sets, g_journal.generation, g_journal.next_sequence);
    }
    FileError e = write_bytes(journal, g_journal.end, bytes);
    if (e == FileError::none && durable) e = file_system().sync_data(journal.file());
    if (e != FileError::none) {
        (void)write_bytes(journal, g_journal.end, std::string(4, '\0'));
        return e;
    }
    g_journal.end += bytes.size();
    note_logged(sets);
    return FileError::none;
}

// The journal open for writing; an OpenFile that is not open when there is
// none (it was never made, or is gone or replaced since this program found it).
OpenFile open_journal(const char* location) {
    if (!g_journal.present) return {};
    FileStatus status;
    FileError e = file_system().entry_status(kJournalFileName, status);
    if (e == FileError::none && status.type == FileType::regular) {
        OpenFile journal = open_existing(kJournalFileName, OpenIntent::write, location, status);
        if (journal.is_open()) {
            refuse_second_name(kJournalFileName, status, location);
            return journal;
        }
    } else if (e != FileError::not_found) {
        check(e, location);
    }
    g_journal = {};
    return {};
}

enum class JournalCreation { created, refused };

// Makes the journal just created (open as `handle`, which this closes)
// begin with the sets: the header and their blocks, then zeros to its full
// size, written whole at once, so that later blocks are written over bytes
// that are already the file's and the file never changes size; made
// durable, and its entry in the directory too. A failure removes it again.
FileError fill_new_journal(FileHandle handle, const std::vector<LoggedSet>& sets) {
    FileSystem& fs = file_system();
    std::string image = encode_journal_header(1) + encode_journal_blocks(sets, 1, 1);
    const uint64_t end = image.size();
    image.resize(std::max<size_t>(image.size(), kJournalSize), '\0');
    FileError e = write_bytes(handle, 0, image.data(), image.size());
    if (e == FileError::none) e = fs.sync_data(handle);
    const FileError closed = fs.close(handle);
    if (e == FileError::none) e = closed;
    if (e == FileError::none) e = fs.sync_directory();
    if (e != FileError::none) {
        (void)fs.remove(kJournalFileName);
        return e;
    }
    g_journal = {true, 1, 1, end, {}};
    // The directory's entries made so far are durable with the journal's.
    g_uncovered.directory = false;
    note_logged(sets);
    return FileError::none;
}

// Begins the journal with the sets: it is created at its full size, made
// durable, and its entry in the directory too (the commit point). Refused
// when the directory does not let it be created.
JournalCreation create_journal(const std::vector<LoggedSet>& sets) {
    FileSystem& fs = file_system();
    FileHandle handle = 0;
    FileError e = fs.open(kJournalFileName, OpenIntent::create, handle);
    if (e == FileError::exists) {
        // Not a journal of ours (the start has read it): a planted file is
        // removed, never written through; a link is refused.
        FileStatus entry;
        check(fs.entry_status(kJournalFileName, entry), kCommitFailed);
        if (entry.type == FileType::symlink) fail(FileError::is_link, kCommitFailed);
        check(fs.remove(kJournalFileName), kCommitFailed);
        e = fs.open(kJournalFileName, OpenIntent::create, handle);
    }
    if (e == FileError::access_denied) return JournalCreation::refused;
    check(e, kCommitFailed);
    check(fill_new_journal(handle, sets), kCommitFailed);
    return JournalCreation::created;
}

// The sets of one no block covers, as they are now: logged with the next
// commit, ahead of it.
std::vector<RecordWrite> uncovered_records(const std::vector<RecordWrite>& set,
                                           const char* location) {
    std::vector<RecordWrite> records;
    for (const auto& uncovered : g_uncovered.files) {
        const std::string& name = uncovered.first;
        const size_t length = uncovered.second;
        if (std::any_of(set.begin(), set.end(),
                        [&](const RecordWrite& w) { return w.path == name; })) {
            continue;  // the commit writes it anew
        }
        OpenFile file = open_existing(name, OpenIntent::read, location);
        if (!file.is_open()) continue;
        RecordWrite write{name, std::string(length, '\0')};
        size_t n = 0;
        check(read_at_start(file, write.record, n), location);
        close_or_fail(file, location);
        // Only a whole record is logged; a file cut short from outside stays
        // uncovered, made durable at the end.
        if (n != planner_record_length(planner_file_index(name))) continue;
        records.push_back(std::move(write));
    }
    return records;
}

// Commits the set (records to write, or files to remove) through the journal:
// once this returns, the next start finishes the set whatever happens. False
// when the directory does not let the journal be created: the set is then
// written without it.
bool commit(const std::vector<RecordWrite>& set, const std::vector<FileToWrite>& targets,
            bool removal) {
    std::vector<LoggedSet> sets;
    std::vector<RecordWrite> carried = uncovered_records(set, kCommitFailed);
    std::vector<std::string> covered;
    for (const RecordWrite& w : carried) covered.push_back(w.path);
    for (const RecordWrite& w : set) covered.push_back(w.path);
    if (!carried.empty()) sets.push_back({false, std::move(carried)});
    sets.push_back({removal, set});
    OpenFile journal = open_journal(kCommitFailed);
    // From here on a failure may come after the commit point.
    g_set_unfinished.store(true);
    if (journal.is_open()) {
        check(append(journal, sets, true, kCommitFailed), kCommitFailed);
        close_or_fail(journal, kCommitFailed);
    } else if (create_journal(sets) == JournalCreation::refused) {
        // A directory the user may not write: a missing file could not be
        // created, nor a file removed, so that fails here, before anything
        // has changed.
        g_set_unfinished.store(false);
        if (removal) fail(FileError::access_denied, kCommitFailed);
        for (const FileToWrite& t : targets) {
            if (!t.file.is_open()) fail(FileError::access_denied, kCommitFailed);
        }
        return false;
    }
    for (const std::string& name : covered) g_uncovered.files.erase(name);
    return true;
}

// A set of one: its record goes to the end of the journal without waiting
// for the disk, then to the file, so that the journal's last word on the
// file is always its newest record and no start writes an older one over it.
// A record that is the journal's last word on the file already is not
// appended again.
void write_one(FileToWrite& t) {
    const RecordWrite& write = *t.write;
    bool covered = false;
    OpenFile journal = open_journal(kWriteFailed);
    if (journal.is_open()) {
        auto newest = g_journal.newest.find(write.path);
        if (newest == g_journal.newest.end() || newest->second != write.record) {
            check(append(journal, {{false, {write}}}, false, kWriteFailed), kWriteFailed);
        }
        close_or_fail(journal, kWriteFailed);
        covered = true;
    }
    std::vector<FileToWrite> one;
    one.push_back(std::move(t));
    write_targets(one, kWriteFailed, WriteBack::with_end);
    close_or_fail(one.front().file, kWriteFailed);
    if (!covered) g_uncovered.files[write.path] = write.record.size();
}

// Removes the files in order (a missing one is skipped).
void remove_in_order(const std::vector<RecordWrite>& set, const char* location) {
    for (const RecordWrite& file : set) {
        FileError e = file_system().remove(file.path);
        if (e != FileError::not_found) check(e, location);
        g_uncovered.directory = true;
    }
}

// The journal's bytes; nullopt when there is none, or none the planner could
// have written (anything but a regular file, larger than any journal).
// A directory in its place is left (it cannot be removed; the next set write
// reports it); anything else that is not ours is removed.
std::optional<std::string> read_journal(bool remove_if_not_ours) {
    FileSystem& fs = file_system();
    FileStatus entry;
    FileError e = fs.entry_status(kJournalFileName, entry);
    if (e == FileError::not_found) return std::nullopt;
    check(e, kRecoveryFailed);
    // Never read or replaced through a link: the user is told.
    if (entry.type == FileType::symlink) fail(FileError::is_link, kRecoveryFailed);
    if (entry.type == FileType::directory) return std::nullopt;
    if (entry.type == FileType::regular) {
        FileStatus status;
        OpenFile journal =
            open_existing(kJournalFileName, OpenIntent::read, kRecoveryFailed, status);
        if (journal.is_open() && status.size <= kJournalLimit) {
            std::string bytes(static_cast<size_t>(status.size), '\0');
            size_t n = 0;
            check(read_at_start(journal, bytes, n), kRecoveryFailed);
            bytes.resize(n);
            close_or_fail(journal, kRecoveryFailed);
            return bytes;
        }
    }
    if (remove_if_not_ours) {
        e = fs.remove(kJournalFileName);
        if (e != FileError::not_found) check(e, kRecoveryFailed);
    }
    return std::nullopt;
}

// Learns the journal's live blocks; false when it is not a journal of ours.
bool take_journal(const std::string& bytes, JournalContents& contents) {
    contents = decode_journal(bytes);
    if (!contents.ours) return false;
    g_journal = {true, contents.generation, contents.next_sequence, contents.end, {}};
    note_logged(contents.live);
    g_journal.next_sequence = contents.next_sequence;
    return true;
}

// Gives the file the record, where it holds another: a file that holds it
// already is not written. A file that is not a regular one is left to the
// read that follows, which reports it.
void bring_up_to_date(const std::string& name, const std::string& record) {
    FileSystem& fs = file_system();
    FileHandle handle = 0;
    FileError e = fs.open(name, OpenIntent::read, handle);
    if (e == FileError::not_found) {
        FileStatus status;
        if (fs.entry_status(name, status) != FileError::not_found) return;  // a dangling link
        OpenFile created = create_new(name, kRecoveryFailed);
        check(write_bytes(created, 0, record), kRecoveryFailed);
        close_or_fail(created, kRecoveryFailed);
        return;
    }
    if (e != FileError::none) return;
    OpenFile file(handle);
    FileStatus status;
    check(fs.status(file.file(), status), kRecoveryFailed);
    if (status.type != FileType::regular) return;
    std::string now(record.size(), '\0');
    size_t n = 0;
    check(read_at_start(file, now, n), kRecoveryFailed);
    close_or_fail(file, kRecoveryFailed);
    if (n == record.size() && now == record) return;
    OpenFile target = open_existing(name, OpenIntent::write, kRecoveryFailed);
    if (!target.is_open()) return;
    check(write_bytes(target, 0, record), kRecoveryFailed);
    close_or_fail(target, kRecoveryFailed);
}

// Redoes the live blocks: each file they name gets its last word there.
void redo_live_blocks() {
    // Nothing is written while a file it names is a link: the user is told,
    // and the journal stays for the start after the link is gone.
    for (const auto& [name, record] : g_journal.newest) {
        FileStatus entry;
        if (file_system().entry_status(name, entry) == FileError::none &&
            entry.type == FileType::symlink) {
            fail(FileError::is_link, kRecoveryFailed);
        }
    }
    for (const auto& [name, record] : g_journal.newest) {
        if (record) {
            bring_up_to_date(name, *record);
        } else {
            FileError e = file_system().remove(name);
            if (e != FileError::not_found && e != FileError::is_directory) {
                check(e, kRecoveryFailed);
            }
            g_uncovered.directory = true;
        }
    }
}

void forget_everything() {
    // Made now, at the start: the end may run in a signal handler.
    (void)planner_file_string(0);
    (void)journal_name();
    g_set_unfinished.store(false);
    g_journal = {};
    g_uncovered = {};
    g_handed_over = false;
}

}  // namespace

std::string read_record(const std::string& path, size_t length) {
    OpenFile file = open_existing(path, OpenIntent::read, kReadFailed);
    std::string record(length, '\0');
    if (!file.is_open()) {
        // A missing file is created, empty.
        WriteUnderWay under_way(kReadFailed);
        OpenFile created = create_new(path, kReadFailed);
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
    WriteUnderWay under_way(kWriteFailed);
    std::vector<FileToWrite> targets = open_targets(set, kWriteFailed);
    if (set.size() == 1) {
        write_one(targets.front());
        return;
    }
    const bool covered = commit(set, targets, false);
    if (!covered) {
        write_targets(targets, kWriteFailed, WriteBack::now);
        make_uncovered_durable(targets, kWriteFailed);
        return;
    }
    write_targets(targets, kWriteFailed, WriteBack::now);
    for (FileToWrite& t : targets) close_or_fail(t.file, kWriteFailed);
    g_set_unfinished.store(false);
}

void remove_files(const std::vector<std::string>& paths) {
    FileSystem& fs = file_system();
    WriteUnderWay under_way(kRemoveFailed);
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
    g_set_unfinished.store(false);
    // The removals reach the disk, and the journal is emptied: no block is
    // ever written after a removal in the same generation.
    OpenFile journal = open_journal(kRemoveFailed);
    if (journal.is_open()) {
        checkpoint(journal, kRemoveFailed);
        close_or_fail(journal, kRemoveFailed);
    } else {
        check(fs.sync_directory(), kRemoveFailed);
        g_uncovered = {};
    }
}

void recover_files() {
    WriteUnderWay under_way{WriteUnderWay::Start{}};
    forget_everything();
    // Only a program the session was handed over to takes writes passed on.
    (void)take_passed_on_value(kUncoveredWritesName);
    std::optional<std::string> bytes = read_journal(true);
    if (!bytes) return;
    JournalContents contents;
    if (!take_journal(*bytes, contents)) {
        FileError e = file_system().remove(kJournalFileName);
        if (e != FileError::not_found) check(e, kRecoveryFailed);
        return;
    }
    if (contents.live.empty()) return;
    // The last session crashed: its sets are finished, then made durable,
    // so that no later start redoes them; the entries of files it created,
    // too.
    redo_live_blocks();
    g_uncovered.directory = true;
    OpenFile journal = open_existing(kJournalFileName, OpenIntent::write, kRecoveryFailed);
    if (!journal.is_open()) return;
    checkpoint(journal, kRecoveryFailed);
    close_or_fail(journal, kRecoveryFailed);
}

void resume_files() {
    WriteUnderWay under_way{WriteUnderWay::Start{}};
    forget_everything();
    std::optional<std::string> bytes = read_journal(false);
    JournalContents contents;
    if (bytes) take_journal(*bytes, contents);
    if (std::optional<std::string> passed = take_passed_on_value(kUncoveredWritesName)) {
        if (std::optional<UncoveredWrites> writes = parse_uncovered(*passed)) {
            g_uncovered = std::move(*writes);
        }
    }
}

void note_new_entry() {
    g_uncovered.directory = true;
    publish();
}

void hand_over_files() {
    WriteUnderWay under_way(kWriteFailed);
    const bool uncovered = !g_uncovered.files.empty() || g_uncovered.directory;
    if (uncovered && !pass_on_value(kUncoveredWritesName, describe_uncovered())) {
        // The next program cannot learn of them: durable now.
        sync_uncovered(kWriteFailed);
    }
    g_handed_over = true;
}

void take_back_files() {
    withdraw_value(kUncoveredWritesName);
    g_handed_over = false;
    publish();
}

void prepare_journal() {
    if (g_activity.load() != idle || g_journal.present) return;
    FileSystem& fs = file_system();
    FileStatus entry;
    if (fs.entry_status(kJournalFileName, entry) != FileError::not_found) return;
    FileHandle handle = 0;
    if (fs.open(kJournalFileName, OpenIntent::create, handle) != FileError::none) return;
    if (fill_new_journal(handle, {}) == FileError::none) publish();
}

void end_session_files() {
    int expected = idle;
    if (!g_activity.compare_exchange_strong(expected, ended)) return;
    struct Done {
        ~Done() { g_activity.store(idle); }
    } done;
    if (g_set_unfinished.load()) return;
    if (sync_pending_files() != FileError::none) return;
    g_pending_files.store(0);
    g_pending_directory.store(false);
    const uint32_t generation = g_live_generation.load();
    if (generation == 0) return;
    // The journal itself, never a link planted in its place.
    FileSystem& fs = file_system();
    FileStatus status;
    if (fs.entry_status(journal_name(), status) != FileError::none ||
        status.type != FileType::regular) {
        return;
    }
    FileHandle journal = 0;
    if (fs.open(journal_name(), OpenIntent::write, journal) != FileError::none) return;
    FileError e = fs.status(journal, status);
    if (e == FileError::none && status.type == FileType::regular) {
        e = write_next_header(journal, generation);
    }
    (void)fs.close(journal);
    if (e == FileError::none) g_live_generation.store(0);
}

}  // namespace voldrin
