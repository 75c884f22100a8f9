/*
 * Runs a program on pipes and lets a test drive it one prompt at a time. Sent text goes straight
 * to the input pipe, while output gathers in one growing string that wait_for searches from the
 * end of its last match and finish returns whole. A descriptor of -1 means that side is closed,
 * and reaped_ means the pid has been collected and must not be signalled again, as the system may
 * reuse it.
 */
#include "support/live_process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace voldrin::test {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Zero or negative once the deadline has passed. Callers must test for that before polling,
// because poll takes a negative timeout as no limit.
long milliseconds_left(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

}  // namespace

LiveProcess::LiveProcess(const TempDir& dir, const std::string& program) {
    const StartedProgram started = start_in(dir, program, dir.file(".no-spooler"));
    pid_ = started.pid;
    in_fd_ = started.input;
    out_fd_ = started.output;
}

LiveProcess::~LiveProcess() {
    if (in_fd_ >= 0) ::close(in_fd_);
    if (out_fd_ >= 0) ::close(out_fd_);
    // The negative pid reaches the whole process group, so programs started by this one end too.
    if (!reaped_ && pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void LiveProcess::send(const std::string& text) {
    size_t done = 0;
    while (in_fd_ >= 0 && done < text.size()) {
        ssize_t n = ::write(in_fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the program is gone
        }
        done += static_cast<size_t>(n);
    }
}

void LiveProcess::close_input() {
    if (in_fd_ >= 0) ::close(in_fd_);
    in_fd_ = -1;
}

// True means only that the output has not ended: a timeout or an interrupted call gives true with
// nothing read, so callers keep their own deadline.
bool LiveProcess::read_some(int timeout_ms) {
    if (out_fd_ < 0) return false;
    pollfd fd{out_fd_, POLLIN, 0};
    int ready = ::poll(&fd, 1, timeout_ms);
    if (ready < 0) {
        if (errno == EINTR) return true;
        fail("poll");
    }
    if (ready == 0) return true;
    char buf[4096];
    ssize_t n = ::read(out_fd_, buf, sizeof buf);
    if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    ::close(out_fd_);
    out_fd_ = -1;
    return false;
}

bool LiveProcess::blocked_reading() const {
    // While a process sleeps in a system call the kernel shows its number and
    // arguments; "read" on descriptor 0, or the poll before it, is the wait at
    // a prompt.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
    if (!in) {
        // No such view of the process here: give it a moment to get there.
        ::usleep(50 * 1000);
        return true;
    }
    long number = -1;
    std::string fd;
    if (!(in >> number >> fd)) return false;  // "running"
    // On x86-64 a read at the prompt shows as "0 0x0" and so on. The first argument of poll is a
    // pointer, so only its number can be compared.
    return (number == SYS_read && fd == "0x0") || number == SYS_poll;
}

bool LiveProcess::wait_for(const std::string& text, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t found;
    // The search restarts at matched_ after every read, so a text split over two reads is still
    // found.
    while ((found = output_.find(text, matched_)) == std::string::npos) {
        long left = milliseconds_left(deadline);
        if (left <= 0 || !read_some(static_cast<int>(left))) return false;
    }
    matched_ = found + text.size();
    while (!blocked_reading()) {
        if (milliseconds_left(deadline) <= 0) return false;
        // Output is drained while waiting, since a program blocked on a full pipe would never get
        // to its prompt.
        if (!read_some(2)) return false;
    }
    return true;
}

void LiveProcess::signal(int signal_number) {
    if (!reaped_) ::kill(pid_, signal_number);
}

RunResult LiveProcess::finish(int timeout_seconds) {
    RunResult result;
    auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
    auto kill_now = [&] {
        result.timed_out = true;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
    };
    // The output is read to its end before the wait, for the same reason. Input stays open, so a
    // program still at a prompt runs into the deadline and is killed.
    while (out_fd_ >= 0) {
        long left = milliseconds_left(deadline);
        if (left <= 0) {
            kill_now();
            break;
        }
        read_some(static_cast<int>(left));
    }
    int status = 0;
    for (;;) {
        // Without a timeout this only polls, to keep the deadline. After SIGKILL it can block, as
        // that signal cannot be ignored.
        pid_t done = ::waitpid(pid_, &status, result.timed_out ? 0 : WNOHANG);
        if (done == pid_) break;
        if (done < 0) {
            if (errno == EINTR) continue;
            fail("waitpid");
        }
        if (milliseconds_left(deadline) <= 0) {
            kill_now();
            continue;
        }
        ::usleep(2000);
    }
    reaped_ = true;
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exit_status = 128 + WTERMSIG(status);
    result.output = output_;
    return result;
}

std::map<std::string, std::string> directory_files(const TempDir& dir) {
    std::map<std::string, std::string> files;
    DIR* d = ::opendir(dir.path().c_str());
    if (!d) fail("opendir " + dir.path());
    while (dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        struct stat st;
        // lstat does not follow links, so symbolic links are left out along with directories.
        if (::lstat(dir.file(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files[name] = dir.read(name);
    }
    ::closedir(d);
    return files;
}

}  // namespace voldrin::test
