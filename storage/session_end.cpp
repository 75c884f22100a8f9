#include "storage/session_end.h"

#include "storage/journal_codec.h"
#include "storage/record_store.h"

namespace voldrin {

namespace session_end {

std::atomic<uint32_t> pending_files{0};
std::atomic<bool> pending_directory{false};
std::atomic<uint32_t> live_generation{0};
std::atomic<FileSystem*> files_on{nullptr};
std::atomic<int> activity{idle};
std::atomic<bool> set_unfinished{false};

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

// Writes the bytes at the offset.
FileError write_all(FileSystem& fs, FileHandle file, uint64_t offset, const char* bytes,
                    size_t length) {
    size_t done = 0;
    while (done < length) {
        size_t n = 0;
        FileError e = fs.write_at(file, offset + done, bytes + done, length - done, n);
        if (e != FileError::none) return e;
        if (n == 0) return FileError::io;
        done += n;
    }
    return FileError::none;
}

// Makes durable every file the pending state names (each one that exists and
// is a regular file), then the directory when it has an entry to make
// durable: the write-back of all of them is started first, so that their
// writes go to the disk side by side and each sync then finds its file
// written. Uses only what a signal handler may.
FileError sync_pending_files() {
    FileSystem& fs = *files_on.load();
    const uint32_t files = pending_files.load();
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
    if (pending_directory.load()) return fs.sync_directory();
    return FileError::none;
}

// Empties the journal: a header of the next generation, made durable.
FileError write_next_header(FileHandle journal, uint32_t generation) {
    char header[kJournalHeaderSize];
    encode_journal_header(next_generation(generation), header);
    FileError e = write_all(*files_on.load(), journal, 0, header, sizeof header);
    if (e == FileError::none) e = files_on.load()->sync_data(journal);
    return e;
}

}  // namespace session_end

void end_session_files() {
    using namespace session_end;
    if (files_on.load() == nullptr) return;
    int expected = idle;
    if (!activity.compare_exchange_strong(expected, ended)) return;
    struct Done {
        ~Done() { activity.store(idle); }
    } done;
    if (set_unfinished.load()) return;
    if (sync_pending_files() != FileError::none) return;
    pending_files.store(0);
    pending_directory.store(false);
    const uint32_t generation = live_generation.load();
    if (generation == 0) return;
    // The journal itself, never a link planted in its place.
    FileSystem& fs = *files_on.load();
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
    if (e == FileError::none) live_generation.store(0);
}

}  // namespace voldrin
