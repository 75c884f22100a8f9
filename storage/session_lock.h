// One session per directory. A session is everything from the user's start
// of a program of the pair to the end of the last one, across every hand-over
// between the shell and the module. It holds a lock on the planner files of
// the working directory for all that time, so that a second session started
// there (another window, a colleague on a shared folder) is refused before it
// reads or writes any file, instead of overwriting the first one's figures
// unseen.
//
// The lock is the operating system's, held through the open folder and
// control file (OPNS.CTR), so that it holds whatever happens to the control
// file's name: it ends with the session's last program however that ends, a
// kill included, and leaves nothing behind to clean up. Where the file system
// cannot lock, or the control file cannot be opened (the record layer then
// reports it at the first read), the session runs without a lock.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace voldrin {

enum class SessionLock {
    held,         // this session holds the lock
    unavailable,  // no lock can be had here: the session runs without one
    taken,        // another session holds it: this one must not go on
};

// Takes the lock, or takes over the one the previous program of this session
// passed on. Call before any planner file is read or written.
// Reads and writes no file's contents; creates OPNS.CTR, empty, where it is missing.
SessionLock lock_session(FileSystem& fs);

// Whether lock_session() took over the lock from the previous program of
// this session (a hand-over), rather than starting a session.
bool session_handed_over();

// Whether lock_session() created OPNS.CTR (it was missing): its entry in the
// directory is then to be made durable by the end of the session.
bool session_lock_made_control_file();

// The session's token: made by its first program, passed on with the lock
// at every hand-over; never 0. The journal's blocks carry it, so that a start
// can tell its own session's blocks from a crashed one's.
uint64_t session_token();

// Lets the lock pass to the program about to replace this one: call just before starting it.
// Does nothing when no lock is held.
void pass_session_lock_on();

// Lets go of the lock, as the end of the program does (tests).
void release_session_lock();

// The start failed: the lock stays with this program, and no program started later gets it.
void keep_session_lock();

}  // namespace voldrin
