#include "storage/record_store.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <ctime>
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
#include "storage/session_end.h"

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

}  // namespace

// The record store's state and its work: the journal as this program knows
// it, the writes no journal block covers, and whether the session has been
// handed over. Its members are grouped as the concepts they serve: files
// opened and checked, the journal writer (append, checkpoint, the journal
// made), set writes and removals, recovery at a start, the hand-over's values.
struct RecordStore::Core {
    explicit Core(FileSystem& file_system) : fs(file_system) {}

    FileSystem& fs;

    // The journal as this program knows it: read at its start, or made by one
    // of its commits.
    struct KnownJournal {
        bool present = false;                // VOLDRIN.JNL is a journal of ours, its entry durable
        uint32_t version = kJournalVersion;  // of its header and blocks
        uint32_t generation = 0;
        uint32_t next_sequence = 1;
        uint64_t end = kJournalHeaderSize;  // where the next block goes
        // Each file the live blocks name, with its newest record there (nullopt:
        // removed).
        std::map<std::string, std::optional<std::string>> newest;
        // The session's token, which every block it appends carries.
        uint64_t token = 0;
    };

    // What this program has written since the last checkpoint that no journal
    // block covers (no journal yet, or a directory without one): each file with
    // the length of its record; and whether it made an entry in the directory
    // since the directory was last made durable.
    struct UncoveredWrites {
        std::map<std::string, size_t> files;
        bool directory = false;
    };

    // The uncovered writes a hand-over passes on to the next program, which
    // makes them durable with its own at the end of the session (or logs them
    // with its first commit), instead of a flush of each at the hand-over:
    // "index:length" of each file, comma-separated, then ";d" when the directory
    // has an entry to make durable.
    static constexpr const char* kUncoveredWritesName = "VOLDRIN_UNCOVERED_WRITES";
    // No planner file's record is near this long.
    static constexpr size_t kLongestRecord = 1 << 16;

    std::string describe_uncovered() {
        std::string text;
        for (const auto& [name, length] : uncovered_.files) {
            if (!text.empty()) text += ',';
            text += std::to_string(planner_file_index(name)) + ':' + std::to_string(length);
        }
        if (uncovered_.directory) text += ";d";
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

    // Makes the pending state what the known state says.
    void publish() {
        session_end::files_on.store(&fs);
        uint32_t files = 0;
        for (const auto& [name, record] : known_.newest) files |= 1u << planner_file_index(name);
        for (const auto& [name, length] : uncovered_.files) files |= 1u << planner_file_index(name);
        const bool live = known_.present && !known_.newest.empty();
        session_end::pending_files.store(handed_over_ ? 0 : files);
        session_end::pending_directory.store(!handed_over_ && uncovered_.directory);
        session_end::live_generation.store(!handed_over_ && live ? known_.generation : 0);
    }

    // Marks a write under way for as long as it lives, and publishes what it
    // changed at its end, however it ends.
    class WriteUnderWay {
      public:
        WriteUnderWay(Core& core, const char* location) : core_(core) {
            int expected = session_end::idle;
            if (!session_end::activity.compare_exchange_strong(expected, session_end::writing)) {
                // The session is ending (a termination request on another thread).
                fail(FileError::access_denied, location);
            }
        }
        // A program start: whatever an earlier program in this process left.
        struct Start {};
        WriteUnderWay(Core& core, Start) : core_(core) {
            session_end::activity.store(session_end::writing);
        }
        ~WriteUnderWay() {
            core_.publish();
            session_end::activity.store(session_end::idle);
        }
        WriteUnderWay(const WriteUnderWay&) = delete;
        WriteUnderWay& operator=(const WriteUnderWay&) = delete;

      private:
        Core& core_;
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
        OpenFile(FileSystem& fs, FileHandle file) : fs_(&fs), file_(file), open_(true) {}
        OpenFile(OpenFile&& other) noexcept
            : fs_(other.fs_), file_(other.file_), open_(std::exchange(other.open_, false)) {}
        OpenFile& operator=(OpenFile&& other) noexcept {
            std::swap(fs_, other.fs_);
            std::swap(file_, other.file_);
            std::swap(open_, other.open_);
            return *this;
        }
        ~OpenFile() {
            if (open_) (void)fs_->close(file_);
        }
        FileHandle file() const { return file_; }
        bool is_open() const { return open_; }
        FileError close() {
            open_ = false;
            return fs_->close(file_);
        }

      private:
        FileSystem* fs_ = nullptr;
        FileHandle file_ = 0;
        bool open_ = false;
    };

    void close_or_fail(OpenFile& file, const char* location) { check(file.close(), location); }

    // Opens an existing file (following a symlink to it) for `intent`, checked to
    // be a regular file, its status in `status`; an OpenFile that is not open
    // when the file is missing.
    OpenFile open_existing(const std::string& name, OpenIntent intent, const char* location,
                           FileStatus& status) {
        FileHandle handle = 0;
        FileError e = fs.open(name, intent, handle);
        if (e == FileError::not_found) return OpenFile{};
        check(e, location);
        OpenFile file(fs, handle);
        check(fs.status(file.file(), status), location);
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
        check(fs.open(name, OpenIntent::create, handle), location);
        uncovered_.directory = true;
        return OpenFile(fs, handle);
    }

    // Reads from offset 0 until `into` is full or the file ends; the number of
    // bytes read in `done`.
    FileError read_at_start(const OpenFile& file, std::string& into, size_t& done) {
        done = 0;
        while (done < into.size()) {
            size_t n = 0;
            FileError e = fs.read_at(file.file(), done, into.data() + done, into.size() - done, n);
            if (e != FileError::none) return e;
            if (n == 0) break;
            done += n;
        }
        return FileError::none;
    }

    // Writes the bytes at the offset.
    FileError write_bytes(FileHandle file, uint64_t offset, const char* bytes, size_t length) {
        return session_end::write_all(fs, file, offset, bytes, length);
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

    bool is_data_file(const std::string& name) {
        const size_t index = planner_file_index(name);
        return index > 0 && index < kPlannerFileCount;
    }

    bool same_file(const FileStatus& a, const FileStatus& b) {
        return a.device == b.device && a.file_number == b.file_number;
    }

    // Refuses a file of the planner (open, its status given) that has another
    // name among the planner's files (OPNS.CTR, the data files, the journal): a
    // write through one name would change what the other holds. Only a file with
    // more than one link can: the others are not looked at.
    void refuse_second_name(const std::string& name, const FileStatus& status,
                            const char* location) {
        if (status.links <= 1) return;
        for (size_t i = 0; i <= kPlannerFileCount; ++i) {
            const std::string& other = i < kPlannerFileCount ? session_end::planner_file_string(i)
                                                             : session_end::journal_name();
            if (other == name) continue;
            FileHandle handle = 0;
            if (fs.open(other, OpenIntent::read, handle) != FileError::none) continue;
            OpenFile file(fs, handle);
            FileStatus found;
            check(fs.status(file.file(), found), location);
            close_or_fail(file, location);
            if (found.type == FileType::regular && same_file(found, status)) {
                fail(FileError::access_denied, location);
            }
        }
    }

    // Opens every existing target for writing: nothing has changed yet if it throws.
    std::vector<FileToWrite> open_targets(const std::vector<RecordWrite>& set,
                                          const char* location) {
        std::vector<FileToWrite> targets;
        for (const RecordWrite& write : set) {
            FileStatus status;
            targets.push_back(
                {&write, open_existing(write.path, OpenIntent::write, location, status)});
            if (targets.back().file.is_open()) refuse_second_name(write.path, status, location);
            if (!targets.back().file.is_open()) {
                // Missing: it will be created, which a dangling symlink in its
                // place would refuse.
                FileStatus entry;
                FileError e = fs.entry_status(write.path, entry);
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
    void write_targets(std::vector<FileToWrite>& targets, const char* location,
                       WriteBack write_back) {
        for (FileToWrite& t : targets) {
            if (!t.file.is_open()) {
                t.file = create_new(t.write->path, location);
                t.created = true;
            }
            check(write_bytes(t.file, 0, t.write->record), location);
            if (write_back == WriteBack::now) fs.start_write_back(t.file.file());
        }
    }

    // Makes the files that no block covers durable, and the directory where an
    // entry was made: the targets through their open files (closing them), the
    // earlier writes opened again (sync_uncovered, the earlier writes alone).
    void sync_uncovered(const char* location) {
        for (const auto& [name, length] : uncovered_.files) {
            OpenFile file = open_existing(name, OpenIntent::read, location);
            if (!file.is_open()) continue;
            check(fs.sync_data(file.file()), location);
            close_or_fail(file, location);
        }
        if (uncovered_.directory) check(fs.sync_directory(), location);
        uncovered_ = {};
    }

    void make_uncovered_durable(std::vector<FileToWrite>& targets, const char* location) {
        for (const FileToWrite& t : targets) uncovered_.files.erase(t.write->path);
        for (FileToWrite& t : targets) {
            check(fs.sync_data(t.file.file()), location);
            close_or_fail(t.file, location);
        }
        sync_uncovered(location);
    }

    void forget_since_checkpoint() {
        known_.next_sequence = 1;
        known_.end = kJournalHeaderSize;
        known_.newest.clear();
        uncovered_ = {};
    }

    // Checkpoint: the files written since the last one made durable, then the
    // journal emptied in place by a header of the next generation, made durable
    // before any block of the old one is written over (a crash must never find
    // part of the old blocks live).
    void checkpoint(const OpenFile& journal, const char* location) {
        publish();
        check(session_end::sync_pending_files(), location);
        check(session_end::write_next_header(journal.file(), known_.generation), location);
        known_.generation = session_end::next_generation(known_.generation);
        known_.version = kJournalVersion;
        forget_since_checkpoint();
        publish();
    }

    // The sets as blocks of this session: its token, and each file's base only
    // where no earlier block of the generation names the file.
    std::vector<LoggedSet> blocks_of(std::vector<LoggedSet> sets) {
        std::set<std::string> named;
        for (const auto& [name, record] : known_.newest) named.insert(name);
        for (LoggedSet& set : sets) {
            set.token = known_.token;
            for (LoggedFile& file : set.files) {
                if (!named.insert(file.path).second) file.base.reset();
            }
        }
        return sets;
    }

    void note_logged(const std::vector<LoggedSet>& sets) {
        known_.next_sequence += static_cast<uint32_t>(sets.size());
        for (const LoggedSet& set : sets) {
            for (const LoggedFile& write : set.files) {
                known_.newest[write.path] =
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
        // A journal of an earlier version is emptied in its own format first:
        // the blocks appended then are of this one, under a header of this one.
        if (known_.version != kJournalVersion) checkpoint(journal, location);
        std::string bytes =
            encode_journal_blocks(blocks_of(sets), known_.generation, known_.next_sequence);
        if (known_.end + bytes.size() > kJournalSize) {
            // After the checkpoint each file holds, durable, its newest record
            // before it: the base of its first block in the new generation.
            const auto before = known_.newest;
            checkpoint(journal, location);
            std::vector<LoggedSet> again = sets;
            for (LoggedSet& set : again) {
                for (LoggedFile& file : set.files) {
                    auto it = before.find(file.path);
                    if (!file.base && it != before.end() && it->second) file.base = *it->second;
                }
            }
            bytes =
                encode_journal_blocks(blocks_of(again), known_.generation, known_.next_sequence);
        }
        FileError e = write_bytes(journal, known_.end, bytes);
        if (e == FileError::none && durable) e = fs.sync_data(journal.file());
        if (e != FileError::none) {
            (void)write_bytes(journal, known_.end, std::string(4, '\0'));
            return e;
        }
        known_.end += bytes.size();
        note_logged(sets);
        return FileError::none;
    }

    // The journal open for writing; an OpenFile that is not open when there is
    // none (it was never made, or is gone or replaced since this program found it).
    OpenFile open_journal(const char* location) {
        if (!known_.present) return {};
        FileStatus status;
        FileError e = fs.entry_status(kJournalFileName, status);
        if (e == FileError::none && status.type == FileType::regular) {
            OpenFile journal = open_existing(kJournalFileName, OpenIntent::write, location, status);
            if (journal.is_open()) {
                refuse_second_name(kJournalFileName, status, location);
                return journal;
            }
        } else if (e != FileError::not_found) {
            check(e, location);
        }
        forget_journal();
        return {};
    }

    void forget_journal() {
        const uint64_t token = known_.token;
        known_ = {};
        known_.token = token;
    }

    enum class JournalCreation { created, refused };

    // Makes the journal just created (open as `handle`, which this closes)
    // begin with the sets: the header and their blocks, then zeros to its full
    // size, written whole at once, so that later blocks are written over bytes
    // that are already the file's and the file never changes size; made
    // durable, and its entry in the directory too. A failure removes it again.
    FileError fill_new_journal(FileHandle handle, const std::vector<LoggedSet>& sets) {
        std::string image = encode_journal_header(1) + encode_journal_blocks(blocks_of(sets), 1, 1);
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
        forget_journal();
        known_.present = true;
        known_.generation = 1;
        known_.end = end;
        // The directory's entries made so far are durable with the journal's.
        uncovered_.directory = false;
        note_logged(sets);
        return FileError::none;
    }

    // Begins the journal with the sets: it is created at its full size, made
    // durable, and its entry in the directory too (the commit point). Refused
    // when the directory does not let it be created.
    JournalCreation create_journal(const std::vector<LoggedSet>& sets) {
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
    // commit, ahead of it (with no base: what the file held before them is not
    // known).
    std::vector<LoggedFile> uncovered_records(const std::vector<RecordWrite>& set,
                                              const char* location) {
        std::vector<LoggedFile> records;
        for (const auto& uncovered : uncovered_.files) {
            const std::string& name = uncovered.first;
            const size_t length = uncovered.second;
            if (std::any_of(set.begin(), set.end(),
                            [&](const RecordWrite& w) { return w.path == name; })) {
                continue;  // the commit writes it anew
            }
            OpenFile file = open_existing(name, OpenIntent::read, location);
            if (!file.is_open()) continue;
            LoggedFile write{name, std::string(length, '\0'), std::nullopt};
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

    // What a data file holds as its record now ("" when it is missing). The
    // targets of a set write have been checked to be regular files; a removal's
    // may be links, which have no base (nullopt).
    std::optional<std::string> record_now(const std::string& name, const char* location) {
        FileHandle handle = 0;
        FileError e = fs.open(name, OpenIntent::read, handle);
        if (e == FileError::not_found) return std::string();
        if (e == FileError::is_link) return std::nullopt;
        check(e, location);
        OpenFile file(fs, handle);
        FileStatus status;
        check(fs.status(file.file(), status), location);
        if (status.type != FileType::regular) return std::nullopt;
        std::string record(planner_record_length(planner_file_index(name)), '\0');
        size_t n = 0;
        check(read_at_start(file, record, n), location);
        close_or_fail(file, location);
        record.resize(n);
        return record;
    }

    // The files of a set as the journal logs them: each data file that no block
    // of the generation names yet with its base, the record it holds now, so that
    // a start can tell the files this set was written over from any others.
    std::vector<LoggedFile> logged_files(const std::vector<RecordWrite>& set) {
        std::vector<LoggedFile> files;
        for (const RecordWrite& write : set) {
            LoggedFile file{write.path, write.record, std::nullopt};
            if (is_data_file(write.path) && !known_.newest.count(write.path)) {
                file.base = record_now(write.path, kCommitFailed);
            }
            files.push_back(std::move(file));
        }
        return files;
    }

    // Commits the set (records to write, or files to remove) through the journal:
    // once this returns, the next start finishes the set whatever happens. False
    // when the directory does not let the journal be created: the set is then
    // written without it.
    bool commit(const std::vector<RecordWrite>& set, const std::vector<FileToWrite>& targets,
                bool removal) {
        std::vector<LoggedSet> sets;
        std::vector<LoggedFile> carried = uncovered_records(set, kCommitFailed);
        std::vector<std::string> covered;
        for (const LoggedFile& w : carried) covered.push_back(w.path);
        for (const RecordWrite& w : set) covered.push_back(w.path);
        if (!carried.empty()) sets.push_back({false, std::move(carried)});
        sets.push_back({removal, logged_files(set)});
        OpenFile journal = open_journal(kCommitFailed);
        // From here on a failure may come after the commit point.
        session_end::set_unfinished.store(true);
        if (journal.is_open()) {
            check(append(journal, sets, true, kCommitFailed), kCommitFailed);
            close_or_fail(journal, kCommitFailed);
        } else if (create_journal(sets) == JournalCreation::refused) {
            // A directory the user may not write: a missing file could not be
            // created, nor a file removed, so that fails here, before anything
            // has changed.
            session_end::set_unfinished.store(false);
            if (removal) fail(FileError::access_denied, kCommitFailed);
            for (const FileToWrite& t : targets) {
                if (!t.file.is_open()) fail(FileError::access_denied, kCommitFailed);
            }
            return false;
        }
        for (const std::string& name : covered) uncovered_.files.erase(name);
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
            auto newest = known_.newest.find(write.path);
            if (newest == known_.newest.end() || newest->second != write.record) {
                check(append(journal, {{false, {{write.path, write.record, std::nullopt}}}}, false,
                             kWriteFailed),
                      kWriteFailed);
            }
            close_or_fail(journal, kWriteFailed);
            covered = true;
        }
        std::vector<FileToWrite> one;
        one.push_back(std::move(t));
        write_targets(one, kWriteFailed, WriteBack::with_end);
        close_or_fail(one.front().file, kWriteFailed);
        if (!covered) uncovered_.files[write.path] = write.record.size();
    }

    // Removes the files in order (a missing one is skipped).
    void remove_in_order(const std::vector<RecordWrite>& set, const char* location) {
        for (const RecordWrite& file : set) {
            FileError e = fs.remove(file.path);
            if (e != FileError::not_found) check(e, location);
            uncovered_.directory = true;
        }
    }

    // What stands at the journal's name.
    struct FoundJournal {
        enum Kind {
            none,        // nothing
            left,        // a directory: left where it is (the next set write reports it)
            unreadable,  // nothing the planner could have written: not a regular
                         // file, or larger than any journal
            read,        // a regular file: its bytes
        } kind = none;
        std::string bytes;
    };

    // Reads what stands at the journal's name; a link there is refused.
    FoundJournal read_journal() {
        FileStatus entry;
        FileError e = fs.entry_status(kJournalFileName, entry);
        if (e == FileError::not_found) return {};
        check(e, kRecoveryFailed);
        // Never read or replaced through a link: the user is told.
        if (entry.type == FileType::symlink) fail(FileError::is_link, kRecoveryFailed);
        if (entry.type == FileType::directory) return {FoundJournal::left, {}};
        if (entry.type != FileType::regular) return {FoundJournal::unreadable, {}};
        FileStatus status;
        OpenFile journal =
            open_existing(kJournalFileName, OpenIntent::read, kRecoveryFailed, status);
        if (!journal.is_open()) return {};
        if (status.size > kJournalLimit) return {FoundJournal::unreadable, {}};
        std::string bytes(static_cast<size_t>(status.size), '\0');
        size_t n = 0;
        check(read_at_start(journal, bytes, n), kRecoveryFailed);
        bytes.resize(n);
        close_or_fail(journal, kRecoveryFailed);
        return {FoundJournal::read, std::move(bytes)};
    }

    // Learns the journal's live blocks (a journal of ours).
    void take_journal(const JournalContents& contents) {
        forget_journal();
        known_.present = true;
        known_.version = contents.version;
        known_.generation = contents.generation;
        known_.end = contents.end;
        note_logged(contents.live);
        known_.next_sequence = contents.next_sequence;
    }

    // The local time as YYYYMMDD-HHMMSS.
    std::string local_timestamp() {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        char text[32] = "00000000-000000";
        if (local) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", local);
        return text;
    }

    // Sets a journal that is not applied aside, never deleting it: it gets a
    // name that says so and when (-2, -3 added when that is taken), and the
    // start goes on with the folder's files as they are.
    void set_journal_aside() {
        const std::string aside =
            std::string(kJournalFileName) + ".not-applied-" + local_timestamp();
        for (int n = 1;; ++n) {
            const std::string name = n == 1 ? aside : aside + "-" + std::to_string(n);
            FileError e = fs.rename(kJournalFileName, name);
            if (e == FileError::exists && n < 1000) continue;
            if (e == FileError::not_found) return;
            check(e, kRecoveryFailed);
            break;
        }
        uncovered_.directory = true;
    }

    // What the live blocks say of one data file: its base (from the first block
    // that names it, where that has one), its records in order, whether it was
    // removed.
    struct FileHistory {
        std::optional<std::string> base;
        std::vector<std::string> records;
        bool removed = false;
    };

    // Whether what the file holds is what a crash can leave of the journal's
    // writes of it: at each byte of its record its base's byte or one of its
    // records'; past the end of its base (the file grew) also none or a zero (a
    // new size without its bytes); nothing at all where it was removed.
    bool fits(const std::string& now, bool missing, const FileHistory& history, size_t length) {
        if (missing && history.removed) return true;
        const std::string& base = *history.base;
        for (size_t i = 0; i < length; ++i) {
            const bool grown = i >= base.size();
            if (i >= now.size()) {
                if (!grown && !history.removed) return false;
                continue;
            }
            const char byte = now[i];
            if ((!grown && byte == base[i]) || (grown && byte == '\0')) continue;
            if (std::none_of(history.records.begin(), history.records.end(),
                             [&](const std::string& r) { return i < r.size() && r[i] == byte; })) {
                return false;
            }
        }
        return true;
    }

    // Whether the live blocks were written over the folder's files: every data
    // file they give a base is, byte for byte, its base, one of its new records
    // or a mix of them that a cut-short write can leave. Otherwise they were
    // written over other files (another folder's journal copied in, files put
    // back from a copy or replaced since the crash), and none of them applies.
    // A file that is a link, or not a regular file, is refused before anything
    // is written.
    bool journal_applies(const JournalContents& contents) {
        std::map<std::string, FileHistory> histories;
        for (const LoggedSet& set : contents.live) {
            for (const LoggedFile& file : set.files) {
                const bool first = !histories.count(file.path);
                FileHistory& history = histories[file.path];
                if (first) history.base = file.base;
                if (set.removal) {
                    history.removed = true;
                } else {
                    history.records.push_back(file.record);
                }
            }
        }
        for (const auto& [name, history] : histories) {
            if (!is_data_file(name) || !history.base) continue;
            FileHandle handle = 0;
            FileError e = fs.open(name, OpenIntent::read, handle);
            const bool missing = e == FileError::not_found;
            std::string now;
            if (!missing) {
                check(e, kRecoveryFailed);
                OpenFile file(fs, handle);
                FileStatus status;
                check(fs.status(file.file(), status), kRecoveryFailed);
                if (status.type != FileType::regular)
                    fail(FileError::access_denied, kRecoveryFailed);
                now.assign(planner_record_length(planner_file_index(name)), '\0');
                size_t n = 0;
                check(read_at_start(file, now, n), kRecoveryFailed);
                close_or_fail(file, kRecoveryFailed);
                now.resize(n);
            }
            if (!fits(now, missing, history, planner_record_length(planner_file_index(name)))) {
                return false;
            }
        }
        return true;
    }

    // Gives the file the record, where it holds another: a file that holds it
    // already is not written. A file that is not a regular one is left to the
    // read that follows, which reports it.
    void bring_up_to_date(const std::string& name, const std::string& record) {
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
        if (e == FileError::is_link) fail(e, kRecoveryFailed);
        if (e != FileError::none) return;
        OpenFile file(fs, handle);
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
        for (const auto& [name, record] : known_.newest) {
            FileStatus entry;
            if (fs.entry_status(name, entry) == FileError::none &&
                entry.type == FileType::symlink) {
                fail(FileError::is_link, kRecoveryFailed);
            }
        }
        for (const auto& [name, record] : known_.newest) {
            if (record) {
                bring_up_to_date(name, *record);
            } else {
                FileError e = fs.remove(name);
                if (e != FileError::not_found && e != FileError::is_directory) {
                    check(e, kRecoveryFailed);
                }
                uncovered_.directory = true;
            }
        }
    }

    // The journal at a start that recovers: a crashed session's sets are
    // finished, when they were written over the folder's files, then made
    // durable, so that no later start redoes them (the entries of files it
    // created, too); a journal that does not apply is set aside; one of a
    // version this build does not know is left as it is, and the start refused.
    void recover_journal() {
        const FoundJournal found = read_journal();
        if (found.kind == FoundJournal::none || found.kind == FoundJournal::left) return;
        if (found.kind == FoundJournal::unreadable) {
            set_journal_aside();
            return;
        }
        const JournalContents contents = decode_journal(found.bytes);
        if (contents.unknown_version) fail(FileError::access_denied, kRecoveryFailed);
        if (contents.blank) {
            // Its making was cut short: it holds nothing.
            FileError e = fs.remove(kJournalFileName);
            if (e != FileError::not_found) check(e, kRecoveryFailed);
            return;
        }
        if (!contents.ours || (!contents.live.empty() && !journal_applies(contents))) {
            set_journal_aside();
            return;
        }
        take_journal(contents);
        if (contents.live.empty()) return;
        redo_live_blocks();
        uncovered_.directory = true;
        OpenFile journal = open_existing(kJournalFileName, OpenIntent::write, kRecoveryFailed);
        if (!journal.is_open()) return;
        checkpoint(journal, kRecoveryFailed);
        close_or_fail(journal, kRecoveryFailed);
    }

    void forget_everything() {
        // Made now, at the start: the end may run in a signal handler.
        (void)session_end::planner_file_string(0);
        (void)session_end::journal_name();
        session_end::set_unfinished.store(false);
        forget_journal();
        uncovered_ = {};
        handed_over_ = false;
    }

    std::string read_record(const std::string& path, size_t length) {
        OpenFile file = open_existing(path, OpenIntent::read, kReadFailed);
        std::string record(length, '\0');
        if (!file.is_open()) {
            // A missing file is created, empty.
            WriteUnderWay under_way(*this, kReadFailed);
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
        WriteUnderWay under_way(*this, kWriteFailed);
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
        session_end::set_unfinished.store(false);
    }

    void remove_files(const std::vector<std::string>& paths) {
        WriteUnderWay under_way(*this, kRemoveFailed);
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
        session_end::set_unfinished.store(false);
        // The removals reach the disk, and the journal is emptied: no block is
        // ever written after a removal in the same generation.
        OpenFile journal = open_journal(kRemoveFailed);
        if (journal.is_open()) {
            checkpoint(journal, kRemoveFailed);
            close_or_fail(journal, kRemoveFailed);
        } else {
            check(fs.sync_directory(), kRemoveFailed);
            uncovered_ = {};
        }
    }

    void recover_files(uint64_t session_token) {
        WriteUnderWay under_way{*this, WriteUnderWay::Start{}};
        forget_everything();
        known_.token = session_token;
        // Only a program the session was handed over to takes writes passed on.
        (void)take_passed_on_value(kUncoveredWritesName);
        recover_journal();
    }

    void resume_files(uint64_t session_token) {
        WriteUnderWay under_way{*this, WriteUnderWay::Start{}};
        forget_everything();
        known_.token = session_token;
        const FoundJournal found = read_journal();
        JournalContents contents;
        if (found.kind == FoundJournal::read) contents = decode_journal(found.bytes);
        // Blocks of another session: this start did not come from the previous
        // program of the session that wrote them (a hand-over made by hand after
        // a crash), and recovers as any start does.
        if (std::any_of(contents.live.begin(), contents.live.end(),
                        [&](const LoggedSet& set) { return set.token != session_token; })) {
            (void)take_passed_on_value(kUncoveredWritesName);
            recover_journal();
            return;
        }
        if (contents.ours) take_journal(contents);
        if (std::optional<std::string> passed = take_passed_on_value(kUncoveredWritesName)) {
            if (std::optional<UncoveredWrites> writes = parse_uncovered(*passed)) {
                uncovered_ = std::move(*writes);
            }
        }
    }

    void note_new_entry() {
        uncovered_.directory = true;
        publish();
    }

    void hand_over_files() {
        WriteUnderWay under_way(*this, kWriteFailed);
        const bool uncovered = !uncovered_.files.empty() || uncovered_.directory;
        if (uncovered && !pass_on_value(kUncoveredWritesName, describe_uncovered())) {
            // The next program cannot learn of them: durable now.
            sync_uncovered(kWriteFailed);
        }
        handed_over_ = true;
    }

    void take_back_files() {
        withdraw_value(kUncoveredWritesName);
        handed_over_ = false;
        publish();
    }

    void prepare_journal() {
        if (session_end::activity.load() != session_end::idle || known_.present) return;
        FileStatus entry;
        if (fs.entry_status(kJournalFileName, entry) != FileError::not_found) return;
        FileHandle handle = 0;
        if (fs.open(kJournalFileName, OpenIntent::create, handle) != FileError::none) return;
        if (fill_new_journal(handle, {}) == FileError::none) publish();
    }

    KnownJournal known_;
    UncoveredWrites uncovered_;
    // Whether this program has handed the session over: the end is then the
    // next program's.
    bool handed_over_ = false;
};

RecordStore::RecordStore(FileSystem& fs) : core_(std::make_unique<Core>(fs)) {}

RecordStore::~RecordStore() {
    // The end of the session no longer finds this store's file system.
    FileSystem* mine = &core_->fs;
    session_end::files_on.compare_exchange_strong(mine, nullptr);
}

std::string RecordStore::read_record(const std::string& path, size_t length) {
    return core_->read_record(path, length);
}

void RecordStore::write_records(const std::vector<RecordWrite>& set) {
    core_->write_records(set);
}

void RecordStore::remove_files(const std::vector<std::string>& paths) {
    core_->remove_files(paths);
}

void RecordStore::recover_files(uint64_t session_token) {
    core_->recover_files(session_token);
}

void RecordStore::resume_files(uint64_t session_token) {
    core_->resume_files(session_token);
}

void RecordStore::note_new_entry() {
    core_->note_new_entry();
}

void RecordStore::hand_over_files() {
    core_->hand_over_files();
}

void RecordStore::take_back_files() {
    core_->take_back_files();
}

void RecordStore::prepare_journal() {
    core_->prepare_journal();
}

}  // namespace voldrin
