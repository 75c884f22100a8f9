#include "storage/record_store_core.h"

namespace voldrin {

// Makes the pending state what the known state says.
void RecordStore::Core::publish() {
    session_end::files_on.store(&fs);
    uint32_t files = 0;
    for (const auto& [name, record] : known_.newest) files |= 1u << planner_file_index(name);
    for (const auto& [name, length] : uncovered_.files) files |= 1u << planner_file_index(name);
    const bool live = known_.present && !known_.newest.empty();
    session_end::pending_files.store(handed_over_ ? 0 : files);
    session_end::pending_directory.store(!handed_over_ && uncovered_.directory);
    session_end::live_generation.store(!handed_over_ && live ? known_.generation : 0);
}

// Opens an existing file (never through a symlink) for `intent`, checked to
// be a regular file, its status in `status`; an OpenFile that is not open
// when the file is missing.
auto RecordStore::Core::open_existing(const std::string& name, OpenIntent intent,
                                      const FatalErrorKind& location, FileStatus& status)
    -> OpenFile {
    FileHandle handle = 0;
    FileError e = fs.open(name, intent, handle);
    if (e == FileError::not_found) return OpenFile{};
    check(e, location);
    OpenFile file(fs, handle);
    check(fs.status(file.file(), status), location);
    if (status.type != FileType::regular) fail(FileError::access_denied, location);
    return file;
}

auto RecordStore::Core::open_existing(const std::string& name, OpenIntent intent,
                                      const FatalErrorKind& location) -> OpenFile {
    FileStatus status;
    return open_existing(name, intent, location, status);
}

// Creates a missing file, never through a symlink.
auto RecordStore::Core::create_new(const std::string& name, const FatalErrorKind& location)
    -> OpenFile {
    FileHandle handle = 0;
    check(fs.open(name, OpenIntent::create, handle), location);
    uncovered_.directory = true;
    return OpenFile(fs, handle);
}

// Reads from offset 0 until `into` is full or the file ends; the number of
// bytes read in `done`.
FileError RecordStore::Core::read_at_start(const OpenFile& file, std::string& into, size_t& done) {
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
FileError RecordStore::Core::write_bytes(FileHandle file, uint64_t offset, const char* bytes,
                                         size_t length) {
    return session_end::write_all(fs, file, offset, bytes, length);
}

FileError RecordStore::Core::write_bytes(const OpenFile& file, uint64_t offset,
                                         const std::string& bytes) {
    return write_bytes(file.file(), offset, bytes.data(), bytes.size());
}

bool RecordStore::Core::is_data_file(const std::string& name) {
    const size_t index = planner_file_index(name);
    return index > 0 && index < kPlannerFileCount;
}

// Refuses a file of the planner (open, its status given) that has another
// name among the planner's files (OPNS.CTR, the data files, the journal): a
// write through one name would change what the other holds. Only a file with
// more than one link can: the others are not looked at.
void RecordStore::Core::refuse_second_name(const std::string& name, const FileStatus& status,
                                           const FatalErrorKind& location) {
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
auto RecordStore::Core::open_targets(const std::vector<RecordWrite>& set,
                                     const FatalErrorKind& location) -> std::vector<FileToWrite> {
    std::vector<FileToWrite> targets;
    for (const RecordWrite& write : set) {
        FileStatus status;
        targets.push_back({&write, open_existing(write.path, OpenIntent::write, location, status)});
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

// Writes each record in place, creating the missing targets, in order.
void RecordStore::Core::write_targets(std::vector<FileToWrite>& targets,
                                      const FatalErrorKind& location, WriteBack write_back) {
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
void RecordStore::Core::sync_uncovered(const FatalErrorKind& location) {
    for (const auto& [name, length] : uncovered_.files) {
        OpenFile file = open_existing(name, OpenIntent::read, location);
        if (!file.is_open()) continue;
        check(fs.sync_data(file.file()), location);
        close_or_fail(file, location);
    }
    if (uncovered_.directory) check(fs.sync_directory(), location);
    uncovered_ = {};
}

void RecordStore::Core::make_uncovered_durable(std::vector<FileToWrite>& targets,
                                               const FatalErrorKind& location) {
    for (const FileToWrite& t : targets) uncovered_.files.erase(t.write->path);
    for (FileToWrite& t : targets) {
        check(fs.sync_data(t.file.file()), location);
        close_or_fail(t.file, location);
    }
    sync_uncovered(location);
}

// The sets of one no block covers, as they are now: logged with the next
// commit, ahead of it (with no base: what the file held before them is not
// known).
std::vector<LoggedFile> RecordStore::Core::uncovered_records(const std::vector<RecordWrite>& set,
                                                             const FatalErrorKind& location) {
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
std::optional<std::string> RecordStore::Core::record_now(const std::string& name,
                                                         const FatalErrorKind& location) {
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
std::vector<LoggedFile> RecordStore::Core::logged_files(const std::vector<RecordWrite>& set) {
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
bool RecordStore::Core::commit(const std::vector<RecordWrite>& set,
                               const std::vector<FileToWrite>& targets, bool removal) {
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
void RecordStore::Core::write_one(FileToWrite& t) {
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
void RecordStore::Core::remove_in_order(const std::vector<RecordWrite>& set,
                                        const FatalErrorKind& location) {
    for (const RecordWrite& file : set) {
        FileError e = fs.remove(file.path);
        if (e != FileError::not_found) check(e, location);
        uncovered_.directory = true;
    }
}

std::string RecordStore::Core::read_record(const std::string& path, size_t length) {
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

void RecordStore::Core::write_records(const std::vector<RecordWrite>& set) {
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

void RecordStore::Core::remove_files(const std::vector<std::string>& paths) {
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

void RecordStore::Core::note_new_entry() {
    uncovered_.directory = true;
    publish();
}

void RecordStore::Core::forget_everything() {
    // Made now, at the start: the end may run in a signal handler.
    (void)session_end::planner_file_string(0);
    (void)session_end::journal_name();
    session_end::set_unfinished.store(false);
    forget_journal();
    uncovered_ = {};
    handed_over_ = false;
}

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
