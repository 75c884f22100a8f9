/*
 * Runs a program as a child process in a temporary directory, feeds it prepared input and collects
 * its output and exit status under one deadline. run_in first puts a fake lp into the directory,
 * then start_in forks with that lp's directory first on PATH, and run_in moves bytes through the
 * two pipes until the output ends, after which it reaps the child. Print jobs the fake lp recorded
 * stay in the same directory as numbered files, so lp_jobs can read them back until the TempDir is
 * destroyed.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace voldrin::test {

namespace {

// Kept out of the programs' way: they only touch OPNS.CTR and LIF?.DAT.
constexpr const char* kFakeBin = ".fake-bin";
constexpr const char* kJobsDir = "lp-jobs";

// Reads errno on entry, so it has to be called before anything else can overwrite the value.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The inner block closes the stream before chmod runs, and the explicit chmod gives the exact mode
// whatever the umask or the mode of a file already there.
void write_file(const std::string& path, const std::string& bytes, mode_t mode) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) fail("cannot write " + path);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
}

// Puts the fake spooler for this run into <dir>/.fake-bin and returns the PATH
// the program runs with.
std::string prepare_fake_lp(const TempDir& dir, FakeLp lp, const std::string& lp_program) {
    std::string bin = dir.file(kFakeBin);
    ::mkdir(bin.c_str(), 0755);
    // An lp left by an earlier run in the same directory has to go first: symlink would fail on
    // it, write_file would write through an old link into its target, and the missing case would
    // still find it.
    std::string script_path = bin + "/lp";
    ::unlink(script_path.c_str());
    const char* original = ::getenv("PATH");
    std::string original_path = original ? original : "/usr/bin:/bin";
    if (!lp_program.empty()) {
        if (::symlink(lp_program.c_str(), script_path.c_str()) != 0) fail("symlink " + script_path);
        return bin + ":" + original_path;
    }
    switch (lp) {
        case FakeLp::records:
            write_file(script_path,
                       "#!/bin/sh\n"
                       "jobs='" +
                           dir.file(kJobsDir) +
                           "'\n"
                           "mkdir -p \"$jobs\" || exit 1\n"
                           "n=1\n"
                           "while [ -e \"$jobs/job-$n\" ]; do n=$((n + 1)); done\n"
                           "cat > \"$jobs/job-$n\"\n",
                       0755);
            return bin + ":" + original_path;
        case FakeLp::fails:
            // Reads all its input before failing, so the writer learns of the failure from the
            // exit status and not from a broken pipe.
            write_file(script_path, "#!/bin/sh\ncat > /dev/null\nexit 1\n", 0755);
            return bin + ":" + original_path;
        case FakeLp::closes_input:
            write_file(script_path, "#!/bin/sh\nexec <&-\nexit 0\n", 0755);
            return bin + ":" + original_path;
        case FakeLp::missing:
            break;
    }
    // Nothing at all on PATH but the empty fake-bin: no lp anywhere.
    return bin;
}

// found tells a missing file from an empty one, as both give an empty string.
std::string read_fd_file(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    if (!found) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TempDir::TempDir() {
    const char* base = ::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/voldrin-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) fail("mkdtemp " + pattern);
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Make everything writable again first, in case a test took rights away.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Runs before the increment that descends into this directory, so a locked one is opened
        // in time to be walked.
        if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ignored);
}

// lstat does not follow links, so a dangling symlink counts as existing.
bool TempDir::exists(const std::string& name) const {
    struct stat st;
    return ::lstat(file(name).c_str(), &st) == 0;
}

std::string TempDir::read(const std::string& name) const {
    bool found = false;
    return read_fd_file(file(name), found);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    write_file(file(name), bytes, 0644);
}

// SIGPIPE stays ignored in the test process, so writing to a program that has closed its input
// gives EPIPE instead of ending the tests. The child sets it back to the default, because an
// ignored signal stays ignored across exec.
StartedProgram start_in(const TempDir& dir, const std::string& program,
                        const std::string& path_value, bool input_closed, long file_size_limit) {
    ::signal(SIGPIPE, SIG_IGN);
    // The tests compare the printed bytes: plain text jobs, unless a test
    // asks for another format.
    ::setenv("VOLDRIN_PRINT_FORMAT", "text", 0);
    // Close-on-exec leaves the program only the dup2 copies; holding the write end of its own
    // input, it would never see end of file there.
    int in_pipe[2];
    int out_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) fail("pipe");
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe");

    std::string name = program.substr(program.rfind('/') + 1);
    std::vector<char> argv0(name.begin(), name.end());
    argv0.push_back('\0');
    char* argv[] = {argv0.data(), nullptr};

    pid_t pid = ::fork();
    if (pid < 0) fail("fork");
    // The child leads its own process group, so a timeout can kill what it started too. Parent and
    // child both call setpgid, so the group exists whichever runs first.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(out_pipe[1], STDERR_FILENO);
        if (input_closed)
            ::close(STDIN_FILENO);
        else
            ::dup2(in_pipe[0], STDIN_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        // _exit skips the destructors and stream buffers copied from the test process; 126 and 127
        // reach the caller as exit statuses.
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        ::setenv("PATH", path_value.c_str(), 1);
        if (file_size_limit >= 0) {
            rlimit limit{static_cast<rlim_t>(file_size_limit),
                         static_cast<rlim_t>(file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    if (input_closed) {
        ::close(in_pipe[1]);
        in_pipe[1] = -1;
    }
    return {pid, in_pipe[1], out_pipe[0]};
}

RunResult run_in(const TempDir& dir, const std::string& program, const RunOptions& options) {
    const StartedProgram started =
        start_in(dir, program, prepare_fake_lp(dir, options.lp, options.lp_program),
                 options.input_closed, options.file_size_limit);
    const pid_t pid = started.pid;
    int in_fd = started.input;
    int out_fd = started.output;

    RunResult result;
    size_t written = 0;
    // A blocking write could deadlock: the program stuck on a full output pipe while this side
    // waits for it to read.
    if (in_fd >= 0) ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
    if (options.input.empty() && in_fd >= 0) {
        ::close(in_fd);
        in_fd = -1;
    }
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    // Ends only when every holder of the output pipe's write end has closed it, including
    // processes the program started, or at the deadline.
    while (out_fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timed_out = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2];
        int count = 0;
        // Output is always fds[0]; input takes fds[1] only while open, hence the count == 2 test
        // below.
        fds[count++] = {out_fd, POLLIN, 0};
        if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
        int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n =
                ::write(in_fd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            // Closing after the last byte gives the program end of file; EAGAIN and EINTR just
            // wait for the next poll.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            ssize_t n = ::read(out_fd, buf, sizeof buf);
            if (n > 0) {
                result.output.append(buf, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(out_fd);
                out_fd = -1;
            }
        }
    }
    if (in_fd >= 0) ::close(in_fd);
    if (out_fd >= 0) ::close(out_fd);

    int status = 0;
    for (;;) {
        // A program may close its output and keep running, so this polls with WNOHANG to hold the
        // deadline; after the kill, a blocking wait is enough.
        if (!result.timed_out) {
            // Output closed; the program should be gone or about to go.
            auto left = deadline - std::chrono::steady_clock::now();
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0 && errno != EINTR) fail("waitpid");
            if (left <= std::chrono::seconds(0)) {
                result.timed_out = true;
                ::kill(-pid, SIGKILL);
                ::kill(pid, SIGKILL);
                continue;
            }
            ::usleep(2000);
            continue;
        }
        if (::waitpid(pid, &status, 0) == pid) break;
        if (errno != EINTR) fail("waitpid");
    }
    // A signal death is reported as a shell does: SIGKILL, 9, gives 137.
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exit_status = 128 + WTERMSIG(status);
    return result;
}

std::vector<std::string> lp_jobs(const TempDir& dir) {
    std::vector<std::string> jobs;
    // Numbering matches the recording lp, from job-1 without gaps, so the first missing file ends
    // the list while an empty job still counts.
    for (int n = 1;; ++n) {
        bool found = false;
        std::string job =
            read_fd_file(dir.file(std::string(kJobsDir) + "/job-" + std::to_string(n)), found);
        if (!found) break;
        jobs.push_back(job);
    }
    return jobs;
}

// An empty answer is a bare Return: {"4", ""} becomes "4\n\n".
std::string script(const std::vector<std::string>& answers) {
    std::string out;
    for (const auto& a : answers) out += a + "\n";
    return out;
}

}  // namespace voldrin::test
