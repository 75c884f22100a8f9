// The real printer: each printout is one job piped to the spooler's `lp`.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "console/printer.h"
#include "platform/program.h"
#include "console/terminal.h"
#include "platform/terminal_posix.h"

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

using Clock = std::chrono::steady_clock;

// The longest single wait: a child's end or Ctrl-C wakes it at once where
// the terminal's handlers are installed, and this bounds it where not.
constexpr int kLongestWaitMs = 50;

// Ends `lp`: SIGTERM, and SIGKILL when it has not ended within a second;
// then it is reaped.
void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
    int wait_status;
    for (;;) {
        pid_t ended = ::waitpid(pid, &wait_status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) return;
        if (Clock::now() >= deadline) break;
        wait_for_descriptor_or_signal(-1, 0, kLongestWaitMs);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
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

// The job goes to `lp` through a pipe while the planner waits for it to
// take all of it and end, for Ctrl-C and for the time to run out, whichever
// comes first. The planner holds a reading end of its own, so a spooler that
// stops reading never makes a write fail: the write waits. Time stopped by
// Ctrl-Z does not count.
void SpoolerPrinter::send(const std::string& job) {
    int data[2];
    if (::pipe2(data, O_CLOEXEC) != 0) device_timeout();
    pid_t pid = -1;
    if (!spawn_lp(data[0], pid)) {
        ::close(data[0]);
        ::close(data[1]);
        device_timeout();
    }
    ::fcntl(data[1], F_SETFL, ::fcntl(data[1], F_GETFL) | O_NONBLOCK);

    // Ends `lp` before the job is printed, in part or at all.
    auto cancel = [&] {
        stop(pid);
        close_fd(data[0]);
        close_fd(data[1]);
    };
    unsigned long continued = times_continued();
    Clock::time_point deadline = Clock::now() + timeout_;
    size_t done = 0;
    int wait_status = 0;
    for (;;) {
        if (break_requested()) {
            cancel();
            take_break_request();
        }
        while (data[1] >= 0 && done < job.size()) {
            ssize_t n = ::write(data[1], job.data() + done, job.size() - done);
            if (n >= 0) {
                done += static_cast<size_t>(n);
            } else if (errno == EAGAIN) {
                break;
            } else if (errno != EINTR) {
                // EIO, ...: a job that did not go over whole must not be
                // printed in part.
                cancel();
                throw FatalError{"Device fault", kSpoolerFailed};
            }
        }
        // All of it handed over: `lp` sees the job's end.
        if (done == job.size()) close_fd(data[1]);
        const pid_t ended = ::waitpid(pid, &wait_status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) {
            wait_status = -1;
            break;
        }
        if (times_continued() != continued) {
            continued = times_continued();
            deadline = Clock::now() + timeout_;
        }
        const auto left_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left_ms <= 0) {
            cancel();
            device_timeout();
        }
        wait_for_descriptor_or_signal(
            data[1], POLLOUT, static_cast<int>(std::min<long long>(left_ms, kLongestWaitMs)));
    }

    const bool handed_over = done == job.size();
    close_fd(data[1]);
    const bool exited_0 = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
    // What `lp` ended without reading is still in the pipe.
    int left = 0;
    if (::ioctl(data[0], FIONREAD, &left) != 0) left = 0;
    close_fd(data[0]);

    if (handed_over && exited_0 && left == 0) return;
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 127) device_timeout();
    throw FatalError{"Device fault", kSpoolerFailed};
}

}  // namespace voldrin
