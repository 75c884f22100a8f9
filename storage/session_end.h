// The end of a session, in fixed storage: what a termination signal's
// handler needs to end the session cleanly, which the record store publishes
// at the end of every write (record_store.cpp). Nothing here allocates or
// takes a lock; the end uses only open, fstat, fdatasync, pwrite and close.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace voldrin::session_end {

// What the end of the session has to make durable: a bit per planner file
// (planner_file_index()) written since the last checkpoint, whether the
// directory has an entry to make durable, and the generation whose blocks
// are live (0: none); and the file system they are on.
extern std::atomic<uint32_t> pending_files;
extern std::atomic<bool> pending_directory;
extern std::atomic<uint32_t> live_generation;
extern std::atomic<FileSystem*> files_on;

// A set write, a removal or a start under way, or the end of the session
// under way: the end does nothing while a write is under way (the next start
// finishes it, as after a crash), and no write begins while the end runs
// (on Windows the console's close runs it on a thread of its own).
enum Activity : int { idle, writing, ended };
extern std::atomic<int> activity;

// A set write or removal that a failure stopped once its commit was under
// way: its blocks may be live, and must stay so for the next start to finish
// the set, so the end empties nothing.
extern std::atomic<bool> set_unfinished;

// The planner's file names and the journal's, made before any signal can
// come, so that the end passes them to the file system without allocating.
const std::string& planner_file_string(size_t index);
const std::string& journal_name();

uint32_t next_generation(uint32_t generation);

// Writes the bytes at the offset, all of them.
FileError write_all(FileSystem& fs, FileHandle file, uint64_t offset, const char* bytes,
                    size_t length);

// Makes durable every file the pending state names (each one that exists and
// is a regular file), then the directory when it has an entry to make
// durable.
FileError sync_pending_files();

// Empties the journal: a header of the next generation, made durable.
FileError write_next_header(FileHandle journal, uint32_t generation);

}  // namespace voldrin::session_end
