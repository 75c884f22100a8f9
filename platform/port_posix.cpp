/*
 * Wraps system calls that differ between POSIX systems, choosing the form at compile time by
 * feature macros. Where one call can create a descriptor with its flags already set, that call is
 * used; elsewhere the descriptor is made first and set_descriptor_flags() follows, with the
 * descriptor closed again if that fails. Functions that undo a half-finished step save errno
 * around the cleanup, so the caller sees the first error. The one piece of shared state is the
 * program name, which note_program_name() must store before executable_path() can fall back on it.
 */
#include "platform/port_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace voldrin::port {

namespace {

const char* g_program_name = nullptr;

// Not called where the atomic forms are compiled in, hence maybe_unused. F_SETFD overwrites the
// descriptor flags, while the status flags are read first so that O_NONBLOCK is added to them.
[[maybe_unused]] bool set_descriptor_flags(int fd, bool nonblocking) noexcept {
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return false;
    if (!nonblocking) return true;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool is_program_file(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

long long monotonic_ms() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, so a 32-bit time_t cannot overflow. 2 s and 500000000 ns give
    // 2000 + 500 = 2500.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool write_all(int fd, const void* data, size_t size) noexcept {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as failure; retrying it could loop forever. A size of 0
        // never gets here and succeeds.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool close_on_exec_pipe(int fds[2], bool nonblocking) noexcept {
#if defined(__linux__) && defined(_GNU_SOURCE)
    return ::pipe2(fds, O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0)) == 0;
#else
    // Another thread's exec between pipe() and fcntl() would inherit the
    // ends; the programs start no thread that execs.
    if (::pipe(fds) != 0) return false;
    if (set_descriptor_flags(fds[0], nonblocking) && set_descriptor_flags(fds[1], nonblocking)) {
        return true;
    }
    // close() may change errno, and the caller is to see why the flags failed.
    const int saved = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    errno = saved;
    return false;
#endif
}

int close_on_exec_socket(int domain, int type, int protocol) noexcept {
#ifdef SOCK_CLOEXEC
    return ::socket(domain, type | SOCK_CLOEXEC, protocol);
#else
    const int fd = ::socket(domain, type, protocol);
    if (fd < 0) return fd;
    if (!set_descriptor_flags(fd, false)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
#ifdef SO_NOSIGPIPE
    const int on = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return fd;
#endif
}

ssize_t send_without_sigpipe(int fd, const void* data, size_t size) noexcept {
#ifdef MSG_NOSIGNAL
    return ::send(fd, data, size, MSG_NOSIGNAL);
#else
    return ::send(fd, data, size, 0);  // the socket has SO_NOSIGPIPE
#endif
}

void close_others_on_exec() noexcept {
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
    rlimit limit{};
    long last = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        last = static_cast<long>(limit.rlim_cur);
    }
    // Bounds the number of calls when the limit is huge: 1048576 becomes 65536.
    if (last > 65536) last = 65536;
    // Numbers that are not open just fail with EBADF, so gaps need no check.
    for (int fd = 3; fd < last; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void spawn_with_standard_descriptors_only(posix_spawn_file_actions_t& actions) noexcept {
#if defined(__GLIBC__) && defined(_GNU_SOURCE) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0) return;
#else
    (void)actions;
#endif
    // Unlike the spawn action, this marks the descriptors of the calling process itself, so it
    // also affects whatever it executes later.
    close_others_on_exec();
}

int make_temporary_file(std::string& pattern) noexcept {
#if defined(__linux__) && defined(_GNU_SOURCE)
    return ::mkostemp(pattern.data(), O_CLOEXEC);
#else
    const int fd = ::mkstemp(pattern.data());
    // Returns either mkstemp's failure or the finished descriptor; only a failure to set the flag
    // goes on to the cleanup.
    if (fd < 0 || set_descriptor_flags(fd, false)) return fd;
    const int saved = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    errno = saved;
    return -1;
#endif
}

int sync_file_data(int fd) noexcept {
#if defined(F_FULLFSYNC)
    // Where the file system cannot (a network share), fsync is what there is.
    if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
    // An interrupted full sync is reported rather than replaced by the weaker fsync.
    if (errno == EINTR) return -1;
    return ::fsync(fd);
#elif defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    return ::fdatasync(fd);
#else
    return ::fsync(fd);
#endif
}

void start_write_back(int fd) noexcept {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

void note_program_name(const char* argv0) noexcept {
    g_program_name = argv0;
}

std::string executable_path() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink() adds no terminator, so the length comes from its result.
    if (n > 0) return std::string(path, static_cast<size_t>(n));
    if (g_program_name == nullptr || *g_program_name == '\0') return "";
    const std::string name = g_program_name;
    // A name with a slash is a path, relative to the directory the program
    // started in, which the planner never leaves.
    if (name.find('/') != std::string::npos) return name;
    const char* search = ::getenv("PATH");
    std::string directories = search != nullptr ? search : "/usr/bin:/bin";
    for (size_t start = 0;;) {
        const size_t end = directories.find(':', start);
        // For "/bin::/opt" the pieces are "/bin", "" (taken as ".") and "/opt". At the last one
        // end is npos, and substr() cuts the oversized count to what remains.
        std::string directory = directories.substr(start, end - start);
        if (directory.empty()) directory = ".";
        const std::string candidate = directory + "/" + name;
        if (is_program_file(candidate)) return candidate;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

bool program_finds_itself() noexcept {
    char path[1];
    // One byte is enough: readlink() truncates a longer target and still returns 1.
    return ::readlink("/proc/self/exe", path, sizeof path) > 0;
}

}  // namespace voldrin::port
