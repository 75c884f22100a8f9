// The record store's inside, shared by the files that implement it, one
// concept each: record_store.cpp (files opened and checked, set writes and
// removals), journal_writer.cpp (append, checkpoint, the journal made),
// recovery.cpp (the start), handover_values.cpp (what a hand-over passes on);
// the end of a session is session_end.cpp, in fixed storage.
#pragma once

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
#include "platform/fatal_errors.h"
#include "platform/file_system.h"
#include "platform/hand_over_values.h"
#include "platform/program.h"
#include "storage/control_record.h"
#include "storage/journal_codec.h"
#include "storage/record_store.h"
#include "storage/session_end.h"

namespace voldrin {

// The record store's state and its work: the journal as this program knows
// it, the writes no journal block covers, and whether the session has been
// handed over.
struct RecordStore::Core {
    // Locations reported with a file system failure.
    static constexpr const FatalErrorKind& kCommitFailed = fatal::kCommitFailed;
    static constexpr const FatalErrorKind& kReadFailed = fatal::kReadFailed;
    static constexpr const FatalErrorKind& kRecoveryFailed = fatal::kRecoveryFailed;
    static constexpr const FatalErrorKind& kRemoveFailed = fatal::kRemoveFailed;
    static constexpr const FatalErrorKind& kWriteFailed = fatal::kWriteFailed;

    // The file system failures a user can meet: disk full (reported at the
    // same location), write protected.
    [[noreturn]] static void fail(FileError error, const FatalErrorKind& where) {
        throw FatalError(error == FileError::no_space ? fatal::kDiskFull : where.text,
                         where.location);
    }

    static void check(FileError error, const FatalErrorKind& where) {
        if (error != FileError::none) fail(error, where);
    }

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
    static constexpr const char* kUncoveredWritesName = hand_over::kUncoveredWrites;
    // No planner file's record is near this long.
    static constexpr size_t kLongestRecord = 1 << 16;

    std::string describe_uncovered();

    // What describe_uncovered() made; nullopt for any other text.
    std::optional<UncoveredWrites> parse_uncovered(std::string_view text);

    // Makes the pending state what the known state says.
    void publish();

    // Marks a write under way for as long as it lives, and publishes what it
    // changed at its end, however it ends.
    class WriteUnderWay {
      public:
        WriteUnderWay(Core& core, const FatalErrorKind& location) : core_(core) {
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

    void close_or_fail(OpenFile& file, const FatalErrorKind& location) {
        check(file.close(), location);
    }

    // Opens an existing file (never through a symlink) for `intent`, checked to
    // be a regular file, its status in `status`; an OpenFile that is not open
    // when the file is missing.
    OpenFile open_existing(const std::string& name, OpenIntent intent,
                           const FatalErrorKind& location, FileStatus& status);

    OpenFile open_existing(const std::string& name, OpenIntent intent,
                           const FatalErrorKind& location);

    // Creates a missing file, never through a symlink.
    OpenFile create_new(const std::string& name, const FatalErrorKind& location);

    // Reads from offset 0 until `into` is full or the file ends; the number of
    // bytes read in `done`.
    FileError read_at_start(const OpenFile& file, std::string& into, size_t& done);

    // Writes the bytes at the offset.
    FileError write_bytes(FileHandle file, uint64_t offset, const char* bytes, size_t length);

    FileError write_bytes(const OpenFile& file, uint64_t offset, const std::string& bytes);

    // One file of a set being written.
    struct FileToWrite {
        const RecordWrite* write;
        OpenFile file;
        bool created = false;
    };

    bool is_data_file(const std::string& name);

    // Refuses a file of the planner (open, its status given) that has another
    // name among the planner's files (OPNS.CTR, the data files, the journal): a
    // write through one name would change what the other holds. Only a file with
    // more than one link can: the others are not looked at.
    void refuse_second_name(const std::string& name, const FileStatus& status,
                            const FatalErrorKind& location);

    // Opens every existing target for writing: nothing has changed yet if it throws.
    std::vector<FileToWrite> open_targets(const std::vector<RecordWrite>& set,
                                          const FatalErrorKind& location);

    // How soon a record written goes on its way to the disk.
    enum class WriteBack {
        now,       // a set's files, seldom written again: the checkpoint finds them written
        with_end,  // a set of one (the control record is written at every screen
                   // change): started with the others when the checkpoint comes
    };

    // Writes each record in place, creating the missing targets, in order.
    void write_targets(std::vector<FileToWrite>& targets, const FatalErrorKind& location,
                       WriteBack write_back);

    // Makes the files that no block covers durable, and the directory where an
    // entry was made: the targets through their open files (closing them), the
    // earlier writes opened again (sync_uncovered, the earlier writes alone).
    void sync_uncovered(const FatalErrorKind& location);

    void make_uncovered_durable(std::vector<FileToWrite>& targets, const FatalErrorKind& location);

    void forget_since_checkpoint();

    // Checkpoint: the files written since the last one made durable, then the
    // journal emptied in place by a header of the next generation, made durable
    // before any block of the old one is written over (a crash must never find
    // part of the old blocks live).
    void checkpoint(const OpenFile& journal, const FatalErrorKind& location);

    // The sets as blocks of this session: its token, and each file's base only
    // where no earlier block of the generation names the file.
    std::vector<LoggedSet> blocks_of(std::vector<LoggedSet> sets);

    void note_logged(const std::vector<LoggedSet>& sets);

    // Appends the blocks of the sets to the open journal, after a checkpoint
    // when they would pass its end; with `durable`, makes the journal durable
    // (the commit point). A failure leaves the journal as it was: what was
    // written of the blocks is spoilt, so that no start takes them for a commit.
    FileError append(const OpenFile& journal, const std::vector<LoggedSet>& sets, bool durable,
                     const FatalErrorKind& location);

    // The journal open for writing; an OpenFile that is not open when there is
    // none (it was never made, or is gone or replaced since this program found it).
    OpenFile open_journal(const FatalErrorKind& location);

    void forget_journal();

    enum class JournalCreation { created, refused };

    // Makes the journal just created (open as `handle`, which this closes)
    // begin with the sets: the header and their blocks, then zeros to its full
    // size, written whole at once, so that later blocks are written over bytes
    // that are already the file's and the file never changes size; made
    // durable, and its entry in the directory too. A failure removes it again.
    FileError fill_new_journal(FileHandle handle, const std::vector<LoggedSet>& sets);

    // Begins the journal with the sets: it is created at its full size, made
    // durable, and its entry in the directory too (the commit point). Refused
    // when the directory does not let it be created.
    JournalCreation create_journal(const std::vector<LoggedSet>& sets);

    // The sets of one no block covers, as they are now: logged with the next
    // commit, ahead of it (with no base: what the file held before them is not
    // known).
    std::vector<LoggedFile> uncovered_records(const std::vector<RecordWrite>& set,
                                              const FatalErrorKind& location);

    // What a data file holds as its record now ("" when it is missing). The
    // targets of a set write have been checked to be regular files; a removal's
    // may be links, which have no base (nullopt).
    std::optional<std::string> record_now(const std::string& name, const FatalErrorKind& location);

    // The files of a set as the journal logs them: each data file that no block
    // of the generation names yet with its base, the record it holds now, so that
    // a start can tell the files this set was written over from any others.
    std::vector<LoggedFile> logged_files(const std::vector<RecordWrite>& set);

    // Commits the set (records to write, or files to remove) through the journal:
    // once this returns, the next start finishes the set whatever happens. False
    // when the directory does not let the journal be created: the set is then
    // written without it.
    bool commit(const std::vector<RecordWrite>& set, const std::vector<FileToWrite>& targets,
                bool removal);

    // A set of one: its record goes to the end of the journal without waiting
    // for the disk, then to the file, so that the journal's last word on the
    // file is always its newest record and no start writes an older one over it.
    // A record that is the journal's last word on the file already is not
    // appended again.
    void write_one(FileToWrite& t);

    // Removes the files in order (a missing one is skipped).
    void remove_in_order(const std::vector<RecordWrite>& set, const FatalErrorKind& location);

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
    FoundJournal read_journal();

    // Learns the journal's live blocks (a journal of ours).
    void take_journal(const JournalContents& contents);

    // The local time as YYYYMMDD-HHMMSS.
    std::string local_timestamp();

    // Sets a journal that is not applied aside, never deleting it: it gets a
    // name that says so and when (-2, -3 added when that is taken), and the
    // start goes on with the folder's files as they are.
    void set_journal_aside();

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
    bool fits(const std::string& now, bool missing, const FileHistory& history, size_t length);

    // Whether the live blocks were written over the folder's files: every data
    // file they give a base is, byte for byte, its base, one of its new records
    // or a mix of them that a cut-short write can leave. Otherwise they were
    // written over other files (another folder's journal copied in, files put
    // back from a copy or replaced since the crash), and none of them applies.
    // A file that is a link, or not a regular file, is refused before anything
    // is written.
    bool journal_applies(const JournalContents& contents);

    // Gives the file the record, where it holds another: a file that holds it
    // already is not written. A file that is not a regular one is left to the
    // read that follows, which reports it.
    void bring_up_to_date(const std::string& name, const std::string& record);

    // Redoes the live blocks: each file they name gets its last word there.
    void redo_live_blocks();

    // The journal at a start that recovers: a crashed session's sets are
    // finished, when they were written over the folder's files, then made
    // durable, so that no later start redoes them (the entries of files it
    // created, too); a journal that does not apply is set aside; one of a
    // version this build does not know is left as it is, and the start refused.
    void recover_journal();

    void forget_everything();

    std::string read_record(const std::string& path, size_t length);

    void write_records(const std::vector<RecordWrite>& set);

    void remove_files(const std::vector<std::string>& paths);

    void recover_files(uint64_t session_token);

    void resume_files(uint64_t session_token);

    void note_new_entry();

    void hand_over_files();

    void take_back_files();

    void prepare_journal();

    KnownJournal known_;
    UncoveredWrites uncovered_;
    // Whether this program has handed the session over: the end is then the
    // next program's.
    bool handed_over_ = false;
};

}  // namespace voldrin
