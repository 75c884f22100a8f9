// The journal writer: blocks appended, the checkpoint, the journal made.
#include "storage/record_store_core.h"

namespace voldrin {

void RecordStore::Core::forget_since_checkpoint() {
    known_.next_sequence = 1;
    known_.end = kJournalHeaderSize;
    known_.newest.clear();
    uncovered_ = {};
}

// Checkpoint: the files written since the last one made durable, then the
// journal emptied in place by a header of the next generation, made durable
// before any block of the old one is written over (a crash must never find
// part of the old blocks live).
void RecordStore::Core::checkpoint(const OpenFile& journal, const FatalErrorKind& location) {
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
std::vector<LoggedSet> RecordStore::Core::blocks_of(std::vector<LoggedSet> sets) {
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

void RecordStore::Core::note_logged(const std::vector<LoggedSet>& sets) {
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
FileError RecordStore::Core::append(const OpenFile& journal, const std::vector<LoggedSet>& sets,
                                    bool durable, const FatalErrorKind& location) {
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
        bytes = encode_journal_blocks(blocks_of(again), known_.generation, known_.next_sequence);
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
auto RecordStore::Core::open_journal(const FatalErrorKind& location) -> OpenFile {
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

void RecordStore::Core::forget_journal() {
    const uint64_t token = known_.token;
    known_ = {};
    known_.token = token;
}

// Makes the journal just created (open as `handle`, which this closes)
// begin with the sets: the header and their blocks, then zeros to its full
// size, written whole at once, so that later blocks are written over bytes
// that are already the file's and the file never changes size; made
// durable, and its entry in the directory too. A failure removes it again.
FileError RecordStore::Core::fill_new_journal(FileHandle handle,
                                              const std::vector<LoggedSet>& sets) {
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
auto RecordStore::Core::create_journal(const std::vector<LoggedSet>& sets) -> JournalCreation {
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

void RecordStore::Core::prepare_journal() {
    if (session_end::activity.load() != session_end::idle || known_.present) return;
    FileStatus entry;
    if (fs.entry_status(kJournalFileName, entry) != FileError::not_found) return;
    FileHandle handle = 0;
    if (fs.open(kJournalFileName, OpenIntent::create, handle) != FileError::none) return;
    if (fill_new_journal(handle, {}) == FileError::none) publish();
}

}  // namespace voldrin
