// The session lock on POSIX: a lock of the open file description of OPNS.CTR
// (an OFD lock, or flock where the kernel has none). Such a lock belongs to
// the open file, not to the process: a descriptor kept open across execv
// carries it into the next program of the pair, and the kernel drops it when
// the last descriptor closes, at whatever end. The record layer's own opens
// and closes of the control file do not touch it (a classic fcntl lock would
// go with the first close).
//
// The descriptor crosses a hand-over open, its number in an environment
// variable that lives only from just before execv to the next program's
// start, so that nothing else the programs start (the print spooler) sees
// it, and the descriptor is close-on-exec at every other time. The next
// program checks that the descriptor is still the control file and takes the
// lock again on it: that succeeds on the same open file and fails for any
// other, so no other session can slip in between.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "storage/control_record.h"
#include "storage/session_lock.h"

namespace voldrin {

namespace {

// Names the descriptor that carries the lock across a hand-over.
constexpr const char* kHandOverVariable = "VOLDRIN_SESSION_LOCK_FD";

// The byte locked, far past the record: on a file system whose byte-range
// locks are mandatory (an SMB share) the session's own reads and writes of
// the record pass untouched.
constexpr off_t kLockedByte = 0x40000000;

// Never through a symlink in the control file's place.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;

// The descriptor holding the lock, -1 while none is held.
int held_descriptor = -1;

// Whether it was passed on by the previous program of the session.
bool taken_over = false;

// Whether this program created the control file to lock it.
bool made_control_file = false;

// Locks the open file: exclusive when it is open for writing, shared when
// the control file is write-protected (such a session cannot write it, and
// is still kept apart from one that can).
SessionLock lock_open_file(int fd, bool writable) {
#ifdef F_OFD_SETLK
    struct flock byte;
    std::memset(&byte, 0, sizeof byte);
    byte.l_type = writable ? F_WRLCK : F_RDLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = kLockedByte;
    byte.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &byte) == 0) return SessionLock::held;
    if (errno == EAGAIN || errno == EACCES) return SessionLock::taken;
    // ENOLCK (a network file system without a lock manager), EOPNOTSUPP and
    // the like: no lock here. EINVAL is a kernel without OFD locks.
    if (errno != EINVAL) return SessionLock::unavailable;
#endif
    if (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return SessionLock::held;
    if (errno == EWOULDBLOCK) return SessionLock::taken;
    return SessionLock::unavailable;
}

bool is_open_for_writing(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// The control file as a regular file: opened for reading and writing, for
// reading only where it is write-protected, created empty where it is
// missing; -1 where it cannot be opened or is not a regular file. A FIFO or
// device in its place is not opened at all.
int open_control_file() {
    struct stat named;
    if (::lstat(kControlFileName, &named) == 0 && !S_ISREG(named.st_mode)) return -1;
    int fd = -1;
    // A second try when another session creates the file between the two opens.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = ::open(kControlFileName, O_RDWR | kOpenFlags);
        if (fd < 0 && errno == ENOENT) {
            // Created as the record layer creates it: 0666 less the umask.
            fd = ::open(kControlFileName, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd >= 0) made_control_file = true;
        }
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            fd = ::open(kControlFileName, O_RDONLY | kOpenFlags);
        }
        break;
    }
    if (fd < 0) return -1;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The descriptor the previous program of the session passed on, when it is
// still the control file; -1 otherwise. The variable is gone afterwards.
int passed_on_descriptor() {
    const char* value = ::getenv(kHandOverVariable);
    if (value == nullptr) return -1;
    std::string text = value;
    ::unsetenv(kHandOverVariable);
    int fd = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (error != std::errc{} || end != text.data() + text.size() || fd <= STDERR_FILENO) return -1;
    struct stat held, named;
    if (::fstat(fd, &held) != 0 || ::lstat(kControlFileName, &named) != 0) return -1;
    if (!S_ISREG(held.st_mode) || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        return -1;  // not ours: left alone
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

}  // namespace

SessionLock lock_session() {
    if (held_descriptor >= 0) return SessionLock::held;
    int fd = passed_on_descriptor();
    const bool passed_on = fd >= 0;
    if (fd < 0) fd = open_control_file();
    if (fd < 0) return SessionLock::unavailable;
    SessionLock result = lock_open_file(fd, is_open_for_writing(fd));
    if (result == SessionLock::held) {
        held_descriptor = fd;
        taken_over = passed_on;
    } else {
        ::close(fd);
    }
    return result;
}

bool session_handed_over() {
    return taken_over;
}

bool session_lock_made_control_file() {
    return made_control_file;
}

void pass_session_lock_on() {
    if (held_descriptor < 0) return;
    ::fcntl(held_descriptor, F_SETFD, 0);
    ::setenv(kHandOverVariable, std::to_string(held_descriptor).c_str(), 1);
}

void keep_session_lock() {
    if (held_descriptor < 0) return;
    ::unsetenv(kHandOverVariable);
    ::fcntl(held_descriptor, F_SETFD, FD_CLOEXEC);
}

}  // namespace voldrin
