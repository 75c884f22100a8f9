// A start: the journal read and checked, its sets finished where they apply,
// set aside where they do not.
#include "storage/record_store_core.h"

namespace voldrin {

// Reads what stands at the journal's name; a link there is refused.
auto RecordStore::Core::read_journal() -> FoundJournal {
    FileStatus entry;
    FileError e = fs.entry_status(kJournalFileName, entry);
    if (e == FileError::not_found) return {};
    check(e, kRecoveryFailed);
    // Never read or replaced through a link: the user is told.
    if (entry.type == FileType::symlink) fail(FileError::is_link, kRecoveryFailed);
    if (entry.type == FileType::directory) return {FoundJournal::left, {}};
    if (entry.type != FileType::regular) return {FoundJournal::unreadable, {}};
    FileStatus status;
    OpenFile journal = open_existing(kJournalFileName, OpenIntent::read, kRecoveryFailed, status);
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
void RecordStore::Core::take_journal(const JournalContents& contents) {
    forget_journal();
    known_.present = true;
    known_.version = contents.version;
    known_.generation = contents.generation;
    known_.end = contents.end;
    note_logged(contents.live);
    known_.next_sequence = contents.next_sequence;
}

// The local time as YYYYMMDD-HHMMSS.
std::string RecordStore::Core::local_timestamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[32] = "00000000-000000";
    if (local) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", local);
    return text;
}

// Sets a journal that is not applied aside, never deleting it: it gets a
// name that says so and when (-2, -3 added when that is taken), and the
// start goes on with the folder's files as they are.
void RecordStore::Core::set_journal_aside() {
    const std::string aside = std::string(kJournalFileName) + ".not-applied-" + local_timestamp();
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

// Whether what the file holds is what a crash can leave of the journal's
// writes of it: at each byte of its record its base's byte or one of its
// records'; past the end of its base (the file grew) also none or a zero (a
// new size without its bytes); nothing at all where it was removed.
bool RecordStore::Core::fits(const std::string& now, bool missing, const FileHistory& history,
                             size_t length) {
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
bool RecordStore::Core::journal_applies(const JournalContents& contents) {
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
            if (status.type != FileType::regular) fail(FileError::access_denied, kRecoveryFailed);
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
void RecordStore::Core::bring_up_to_date(const std::string& name, const std::string& record) {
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
void RecordStore::Core::redo_live_blocks() {
    // Nothing is written while a file it names is a link: the user is told,
    // and the journal stays for the start after the link is gone.
    for (const auto& [name, record] : known_.newest) {
        FileStatus entry;
        if (fs.entry_status(name, entry) == FileError::none && entry.type == FileType::symlink) {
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
void RecordStore::Core::recover_journal() {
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

void RecordStore::Core::recover_files(uint64_t session_token) {
    WriteUnderWay under_way{*this, WriteUnderWay::Start{}};
    forget_everything();
    known_.token = session_token;
    // Only a program the session was handed over to takes writes passed on.
    (void)take_passed_on_value(kUncoveredWritesName);
    recover_journal();
}

void RecordStore::Core::resume_files(uint64_t session_token) {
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

}  // namespace voldrin
