// The real printer: each printout is one job piped to the spooler's `lp`.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/printer.h"
#include "common/program.h"

namespace voldrin {

namespace {

// Locations reported with a printer failure.
constexpr const char* kSpoolerNotStarted = "3C00:0010";
constexpr const char* kSpoolerFailed = "3C00:0020";

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

[[noreturn]] void device_timeout() {
    throw FatalError{"Device timeout", kSpoolerNotStarted};
}

// Every descriptor from 3 up is closed by an exec, whoever opened it, so that
// `lp` gets its standard ones only. (The planner itself needs none of them
// across its own program start either.)
void close_others_on_exec() {
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
    rlimit limit{};
    long last = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        last = static_cast<long>(limit.rlim_cur);
    }
    if (last > 65536) last = 65536;
    for (int fd = 3; fd < last; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Waits for the child; a wait that fails leaves a status that is no exit.
void reap(pid_t pid, int& wait_status) {
    while (::waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            wait_status = -1;
            return;
        }
    }
}

// Hands the whole job to the pipe to `lp`. The planner holds a reading end
// of its own, so a spooler that stops reading never makes a write fail:
// the write waits, and gives up when `lp` has ended (reaped is then set).
// False when the job could not be handed over whole.
bool hand_over(int fd, const std::string& job, pid_t pid, bool& reaped, int& wait_status) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    size_t done = 0;
    while (done < job.size()) {
        ssize_t n = ::write(fd, job.data() + done, job.size() - done);
        if (n >= 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return false;  // EIO, ...
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, 100) == 0) {
            pid_t ended = ::waitpid(pid, &wait_status, WNOHANG);
            if (ended == pid) {
                reaped = true;
                return false;
            }
        }
    }
    return true;
}

// Starts `lp` with the job's pipe as its standard input; false when it could
// not be started. posix_spawn rather than fork: the planner's memory is not
// copied for a program that replaces it at once.
bool spawn_lp(int job_input, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The job on standard input; the spooler's own messages ("request id is
    // ...") must not land on the screen.
    posix_spawn_file_actions_adddup2(&actions, job_input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    close_others_on_exec();
    // The planner ignores SIGPIPE and SIGXFSZ; the spooler gets the defaults.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Ctrl-C is for the planner, not for the spooler: a job being handed over
    // is finished. The spooler starts with SIGINT ignored; meanwhile the
    // planner holds it back, and takes it as soon as its handler is back.
    sigset_t interrupt;
    sigset_t mask;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_BLOCK, &interrupt, &mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previous);
    char lp[] = "lp";
    char* argv[] = {lp, nullptr};
    int error = posix_spawnp(&pid, "lp", &actions, &attributes, argv, environ);
    ::sigaction(SIGINT, &previous, nullptr);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0;
}

}  // namespace

void SpoolerPrinter::send(const std::string& job) {
    int data[2];
    if (::pipe2(data, O_CLOEXEC) != 0) device_timeout();
    pid_t pid = -1;
    if (!spawn_lp(data[0], pid)) {
        ::close(data[0]);
        ::close(data[1]);
        device_timeout();
    }

    bool reaped = false;
    int wait_status = 0;
    bool handed_over = hand_over(data[1], job, pid, reaped, wait_status);
    // A job that did not go over whole must not be printed in part.
    if (!handed_over && !reaped) ::kill(pid, SIGTERM);
    close_fd(data[1]);

    if (!reaped) reap(pid, wait_status);
    bool exited_0 = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
    // What `lp` ended without reading is still in the pipe.
    int left = 0;
    if (::ioctl(data[0], FIONREAD, &left) != 0) left = 0;
    close_fd(data[0]);

    if (handed_over && exited_0 && left == 0) return;
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 127) device_timeout();
    throw FatalError{"Device fault", kSpoolerFailed};
}

}  // namespace voldrin
