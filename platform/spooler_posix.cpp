// The real printer: each printout is one job piped to the spooler's `lp`, or
// one file in a folder.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/port_posix.h"
#include "platform/spooler.h"
#include "platform/terminal.h"
#include "platform/terminal_posix.h"

extern char** environ;

namespace voldrin {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest single wait: a child's end or Ctrl-C wakes it at once where
// the terminal's handlers are installed, and this bounds it where not.
constexpr int kLongestWaitMs = 50;

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Ends the spooler's process group, `lp` (its leader) and whatever it
// started: SIGTERM to all of them; SIGKILL to what is left once `lp` has
// ended or a second has passed; then `lp` is reaped. Async-signal-safe: the
// termination signals' handler calls it too.
void end_group(pid_t group) {
    ::kill(-group, SIGTERM);
    const long long deadline = port::monotonic_ms() + 1000;
    int wait_status;
    bool reaped = false;
    while (port::monotonic_ms() < deadline) {
        const pid_t ended = ::waitpid(group, &wait_status, WNOHANG);
        if (ended == group || (ended < 0 && errno != EINTR)) {
            reaped = true;
            break;
        }
        timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    // What the spooler started and left behind must not print later either.
    ::kill(-group, SIGKILL);
    if (!reaped) {
        while (::waitpid(group, &wait_status, 0) < 0 && errno == EINTR) {
        }
    }
}

// While a job is on its way: the spooler's group, so that a termination
// signal ends it before the program goes, and whether the terminal hung up.
volatile sig_atomic_t g_group = 0;
volatile sig_atomic_t g_hung_up = 0;

constexpr int kWatched[] = {SIGHUP, SIGTERM, SIGQUIT};
struct sigaction g_previous[3];

int watched_index(int signal_number) {
    for (int i = 0; i < 3; ++i) {
        if (kWatched[i] == signal_number) return i;
    }
    return 0;
}

// Hands the signal on to the handler that was there before the job.
void pass_on(int signal_number, siginfo_t* info, void* context) {
    const struct sigaction& previous = g_previous[watched_index(signal_number)];
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal_number, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
        ::sigaction(signal_number, &previous, nullptr);
        ::raise(signal_number);  // acts when this handler returns
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal_number);
    }
}

extern "C" void on_signal_while_spooling(int signal_number, siginfo_t* info, void* context) {
    const struct sigaction& previous = g_previous[watched_index(signal_number)];
    const bool ignored = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN;
    if (signal_number == SIGHUP) {
        if (!ignored) g_hung_up = 1;
    } else if (!ignored && g_group > 0) {
        // The program ends at once: the spooler's group goes first.
        const pid_t group = static_cast<pid_t>(g_group);
        g_group = 0;
        end_group(group);
    }
    pass_on(signal_number, info, context);
}

// Watches the hang-up and termination signals for as long as it lives.
class SignalWatch {
  public:
    SignalWatch() {
        g_hung_up = 0;
        g_group = 0;
        struct sigaction watch {};
        watch.sa_sigaction = on_signal_while_spooling;
        watch.sa_flags = SA_SIGINFO;
        sigemptyset(&watch.sa_mask);
        for (int s : kWatched) sigaddset(&watch.sa_mask, s);
        for (int i = 0; i < 3; ++i) ::sigaction(kWatched[i], &watch, &g_previous[i]);
    }
    ~SignalWatch() {
        for (int i = 0; i < 3; ++i) ::sigaction(kWatched[i], &g_previous[i], nullptr);
        g_group = 0;
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;
};

// Starts `lp` with the job's pipe as its standard input, as the leader of a
// process group of its own; false when it could not be started. posix_spawn
// rather than fork: the planner's memory is not copied for a program that
// replaces it at once.
bool spawn_lp(int job_input, const std::string& title, pid_t& pid) {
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
    // Every descriptor from 3 up is closed by the exec, whoever opened it, so
    // that `lp` gets its standard ones only. (The planner itself needs none
    // of them across its own program start either.)
    port::close_others_on_exec();
    // The planner ignores SIGPIPE and SIGXFSZ; the spooler gets the defaults.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A group of its own: the terminal's keys (Ctrl-C, Ctrl-Z) reach the
    // planner only, and the planner can end the spooler with all it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Ctrl-C is for the planner, not for the spooler: a job being handed over
    // is finished. The spooler starts with SIGINT ignored; meanwhile the
    // planner holds it back, and takes it as soon as its handler is back.
    // The termination signals wait too, until the spooler's group is noted
    // for their handler.
    sigset_t interrupt;
    sigset_t mask;
    sigemptyset(&interrupt);
    for (int s : {SIGINT, SIGHUP, SIGTERM, SIGQUIT}) sigaddset(&interrupt, s);
    ::sigprocmask(SIG_BLOCK, &interrupt, &mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previous);
    // The job's title, as the print queue lists it (`lp` names a job read
    // from its standard input "(stdin)" otherwise).
    char lp[] = "lp";
    char title_option[] = "-t";
    std::string title_value = title;
    char* argv[] = {lp, title_option, title_value.data(), nullptr};
    if (title.empty()) argv[1] = nullptr;
    int error = posix_spawnp(&pid, "lp", &actions, &attributes, argv, environ);
    if (error == 0) g_group = pid;
    ::sigaction(SIGINT, &previous, nullptr);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0;
}

// The time limit of a wait made of short slices, less the time the program
// spent stopped (Ctrl-Z); continued, the wait's screen is drawn again.
class WaitLimit {
  public:
    explicit WaitLimit(milliseconds limit) : left_(limit) {}
    // After one more slice: false once the limit has run out.
    bool time_remains() {
        const Clock::time_point now = Clock::now();
        const bool stopped = times_continued() != continued_;
        continued_ = times_continued();
        if (stopped) terminal::redraw_after_continue();
        left_ = time_left(left_, std::chrono::duration_cast<milliseconds>(now - last_), stopped,
                          milliseconds(kLongestWaitMs));
        last_ = now;
        return left_ > milliseconds(0);
    }
    int next_slice_ms() const {
        return static_cast<int>(std::min<long long>(left_.count(), kLongestWaitMs));
    }

  private:
    unsigned long continued_ = times_continued();
    milliseconds left_;
    Clock::time_point last_ = Clock::now();
};

// Hands on as much of the job as the pipe (not blocking) takes now; false
// when the pipe fails.
bool hand_on(int fd, const std::string& job, size_t& done) {
    while (fd >= 0 && done < job.size()) {
        const ssize_t n = ::write(fd, job.data() + done, job.size() - done);
        if (n >= 0) {
            done += static_cast<size_t>(n);
        } else if (errno == EAGAIN) {
            break;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Once `lp` has ended: sent when it took the whole job, read all of it and
// exited 0.
SpoolResult after_lp_ended(pid_t pid, int (&data)[2], bool handed_over, int wait_status) {
    close_fd(data[1]);
    const bool exited_0 = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
    // What `lp` ended without reading is still in the pipe.
    int unread = 0;
    if (::ioctl(data[0], FIONREAD, &unread) != 0) unread = 0;

    if (handed_over && exited_0 && unread == 0) {
        close_fd(data[0]);
        return SpoolResult::sent;
    }
    // A job `lp` did not take whole is never printed: what it left behind
    // in its group (a child still reading the pipe) is ended before the
    // failure is reported.
    end_group(pid);
    close_fd(data[0]);
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 127) return SpoolResult::not_started;
    return SpoolResult::failed;
}

}  // namespace

// The job goes to `lp` through a pipe while the planner waits for it to
// take all of it and end, for Ctrl-C, a hang-up and for the time to run
// out, whichever comes first. The planner holds a reading end of its own,
// so a spooler that stops reading never makes a write fail: the write waits.
SpoolResult spool_job(const SpoolJob& spool, milliseconds timeout, BreakCheck break_requested,
                      const std::function<void()>& while_printing) {
    const SignalWatch watch;
    int data[2];
    if (!port::close_on_exec_pipe(data, false)) return SpoolResult::not_started;
    pid_t pid = -1;
    if (!spawn_lp(data[0], spool.title, pid)) {
        ::close(data[0]);
        ::close(data[1]);
        return SpoolResult::not_started;
    }
    ::fcntl(data[1], F_SETFL, ::fcntl(data[1], F_GETFL) | O_NONBLOCK);

    // Ends `lp` and its group before the job is printed, in part or at all.
    auto cancel = [&](SpoolResult result) {
        g_group = 0;
        end_group(pid);
        close_fd(data[0]);
        close_fd(data[1]);
        return result;
    };
    std::string job;
    try {
        job = spool.bytes();
    } catch (...) {
        cancel(SpoolResult::failed);
        throw;
    }
    WaitLimit limit(timeout);
    size_t done = 0;
    int wait_status = 0;
    for (;;) {
        if (g_hung_up || input_hung_up()) return cancel(SpoolResult::hung_up);
        if (break_requested && break_requested()) return cancel(SpoolResult::interrupted);
        // EIO, ...: a job that did not go over whole must not be printed in
        // part.
        if (!hand_on(data[1], job, done)) return cancel(SpoolResult::failed);
        // All of it handed over: `lp` sees the job's end, and the program
        // has nothing to do but wait for it.
        if (done == job.size() && data[1] >= 0) {
            close_fd(data[1]);
            if (while_printing) while_printing();
        }
        const pid_t ended = ::waitpid(pid, &wait_status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) {
            wait_status = -1;
            break;
        }
        if (!limit.time_remains()) return cancel(SpoolResult::timed_out);
        wait_for_descriptor_or_signal(data[1], POLLOUT, limit.next_slice_ms());
    }
    g_group = 0;
    return after_lp_ended(pid, data, done == job.size(), wait_status);
}

std::string print_folder() {
    const char* folder = ::getenv("VOLDRIN_PRINT_TO");
    return folder ? folder : "";
}

void set_print_folder(const std::string& folder) {
    ::setenv("VOLDRIN_PRINT_TO", folder.c_str(), 1);
}

std::string print_folder_problem(const std::string& folder) {
    struct stat facts {};
    if (::stat(folder.c_str(), &facts) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? "does not exist" : "cannot be written";
    }
    if (!S_ISDIR(facts.st_mode)) return "is not a folder";
    // A new file needs write and search permission on the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "cannot be written";
    return "";
}

std::string local_time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    return text;
}

}  // namespace voldrin
