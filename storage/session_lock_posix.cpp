// The session lock on POSIX: two locks of open file descriptions, taken
// together.
//
// - A lock of the folder itself (flock of the open directory), which a copy,
//   a rename or a removal of OPNS.CTR cannot replace: while a session holds
//   it no second session runs on the folder's figures, whatever happens to
//   the control file's name (an editor or a sync tool that writes a copy and
//   renames it over the file).
// - A lock of a byte of OPNS.CTR (an OFD lock, or flock where the kernel has
//   none), the byte the Windows build locks (session_lock_windows.cpp), so
//   that a session of the Windows build under Wine or on a Samba share and a
//   session of this build refuse each other.
//
// Such locks belong to the open file, not to the process: descriptors kept
// open across execv carry them into the next program of the pair, and the
// kernel drops them when the last descriptor closes, at whatever end. The
// record layer's own opens and closes of the control file do not touch them
// (a classic fcntl lock would go with the first close). Where the folder
// cannot be locked (a network file system whose flock is no lock of a
// directory), the control file's lock alone keeps sessions apart, as long as
// its name stays.
//
// The descriptors cross a hand-over open, their numbers and the session's
// token in an environment variable that lives only from just before execv to
// the next program's start, so that nothing else the programs start (the
// print spooler) sees it, and the descriptors are close-on-exec at every
// other time. The next program checks that the descriptors are still the
// folder and the control file and takes the locks again on them: that
// succeeds on the same open files and fails for any other, so no other
// session can slip in between. A control file replaced meanwhile is locked
// anew.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "storage/control_record.h"
#include "storage/session_lock.h"

namespace voldrin {

namespace {

// Names the descriptors and the token that cross a hand-over:
// "<control file>,<folder or -1>,<token>".
constexpr const char* kHandOverVariable = "VOLDRIN_SESSION_LOCK_FD";

// The byte locked, far past the record: on a file system whose byte-range
// locks are mandatory (an SMB share) the session's own reads and writes of
// the record pass untouched.
constexpr off_t kLockedByte = 0x40000000;

// Never through a symlink in the control file's place.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;

// What this program holds of the session.
struct HeldLock {
    int file = -1;                   // the control file's descriptor, -1 while no lock is held
    int directory = -1;              // the folder's, -1 where it is not locked
    bool taken_over = false;         // passed on by the previous program of the session
    bool made_control_file = false;  // this program created the control file to lock it
    uint64_t token = 0;              // the session's; 0 until known
};
HeldLock held;

// A new session's token: a number no other session of the folder has.
uint64_t new_token() {
    uint64_t token = 0;
    try {
        std::random_device device;
        token = (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
    }
    token ^= static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) *
             0x9E3779B97F4A7C15u;
    token ^= static_cast<uint64_t>(::getpid()) << 20;
    return token == 0 ? 1 : token;
}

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

// Locks the open folder as the control file is locked: exclusive, or shared.
SessionLock lock_directory(int fd, bool exclusive) {
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return SessionLock::held;
    return errno == EWOULDBLOCK ? SessionLock::taken : SessionLock::unavailable;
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
            if (fd >= 0) held.made_control_file = true;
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

// Whether the open descriptor is the entry of that name (a regular file or
// the folder itself).
bool is_entry(int fd, const char* name, bool directory) {
    struct stat open_file, entry;
    if (fd <= STDERR_FILENO || ::fstat(fd, &open_file) != 0 || ::lstat(name, &entry) != 0) {
        return false;
    }
    const bool right_type = directory ? S_ISDIR(open_file.st_mode) : S_ISREG(open_file.st_mode);
    return right_type && open_file.st_dev == entry.st_dev && open_file.st_ino == entry.st_ino;
}

struct PassedOn {
    int file = -1;
    int directory = -1;
    uint64_t token = 0;
};

// What the previous program of the session passed on, the descriptors still
// the control file and the folder (-1 for one that is not); nothing when no
// value was passed on or neither is. The variable is gone afterwards.
PassedOn passed_on() {
    const char* value = ::getenv(kHandOverVariable);
    if (value == nullptr) return {};
    std::string text = value;
    ::unsetenv(kHandOverVariable);
    PassedOn passed;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    auto number = [&](auto& out, bool last) {
        auto [next, error] = std::from_chars(at, end, out);
        if (error != std::errc{} || (last ? next != end : (next == end || *next != ','))) {
            return false;
        }
        at = last ? next : next + 1;
        return true;
    };
    if (!number(passed.file, false) || !number(passed.directory, false) ||
        !number(passed.token, true) || passed.token == 0) {
        return {};
    }
    // Descriptors that are not ours are left alone.
    if (passed.directory >= 0 && !is_entry(passed.directory, ".", true)) passed.directory = -1;
    if (!is_entry(passed.file, kControlFileName, false)) {
        // The folder is ours, and so was this control file, replaced since.
        if (passed.directory >= 0 && passed.file > STDERR_FILENO) ::close(passed.file);
        passed.file = -1;
    }
    if (passed.file < 0 && passed.directory < 0) return {};
    for (int fd : {passed.file, passed.directory}) {
        if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return passed;
}

// Takes the folder's lock besides the control file's; false when another
// session holds it. A folder that cannot be locked is left unlocked.
bool lock_folder(bool exclusive) {
    int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const SessionLock result = lock_directory(fd, exclusive);
    if (result == SessionLock::held) {
        held.directory = fd;
        return true;
    }
    ::close(fd);
    return result != SessionLock::taken;
}

// Takes the locks of a session's first program.
SessionLock lock_afresh() {
    int fd = open_control_file();
    if (fd < 0) return SessionLock::unavailable;
    const bool writable = is_open_for_writing(fd);
    SessionLock result = lock_open_file(fd, writable);
    if (result == SessionLock::held && !lock_folder(writable)) result = SessionLock::taken;
    if (result == SessionLock::held) {
        held.file = fd;
    } else {
        ::close(fd);
    }
    return result;
}

// Takes over the locks passed on: the folder's and the control file's again
// on the same open files; a control file whose name leads to another file
// now is locked anew.
SessionLock take_over(const PassedOn& passed) {
    if (passed.directory >= 0) {
        const bool exclusive = passed.file < 0 || is_open_for_writing(passed.file);
        if (lock_directory(passed.directory, exclusive) != SessionLock::held) {
            ::close(passed.directory);
            if (passed.file >= 0) ::close(passed.file);
            return SessionLock::taken;
        }
        held.directory = passed.directory;
    }
    int fd = passed.file;
    if (fd < 0) {
        fd = open_control_file();
        if (fd < 0) {
            // The folder's lock holds the session on its own.
            held.taken_over = true;
            held.token = passed.token;
            return SessionLock::held;
        }
    }
    SessionLock result = lock_open_file(fd, is_open_for_writing(fd));
    if (result == SessionLock::unavailable && held.directory >= 0) result = SessionLock::held;
    if (result != SessionLock::held) {
        ::close(fd);
        if (held.directory >= 0) ::close(held.directory);
        held.directory = -1;
        return result;
    }
    held.file = fd;
    held.taken_over = true;
    held.token = passed.token;
    return SessionLock::held;
}

}  // namespace

SessionLock lock_session() {
    if (held.file >= 0 || held.directory >= 0) return SessionLock::held;
    const PassedOn passed = passed_on();
    if (passed.file >= 0 || passed.directory >= 0) return take_over(passed);
    return lock_afresh();
}

bool session_handed_over() {
    return held.taken_over;
}

bool session_lock_made_control_file() {
    return held.made_control_file;
}

uint64_t session_token() {
    if (held.token == 0) held.token = new_token();
    return held.token;
}

void pass_session_lock_on() {
    if (held.file < 0 && held.directory < 0) return;
    for (int fd : {held.file, held.directory}) {
        if (fd >= 0) ::fcntl(fd, F_SETFD, 0);
    }
    const std::string value = std::to_string(held.file) + "," + std::to_string(held.directory) +
                              "," + std::to_string(session_token());
    ::setenv(kHandOverVariable, value.c_str(), 1);
}

void keep_session_lock() {
    if (held.file < 0 && held.directory < 0) return;
    ::unsetenv(kHandOverVariable);
    for (int fd : {held.file, held.directory}) {
        if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

}  // namespace voldrin
