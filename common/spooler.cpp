// The real printer: each printout is one job piped to the spooler's `lp`.
#include <fcntl.h>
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

}  // namespace

void SpoolerPrinter::send(const std::string& job) {
    int data[2];
    int status[2];
    if (::pipe2(data, O_CLOEXEC) != 0) device_timeout();
    if (::pipe2(status, O_CLOEXEC) != 0) {
        ::close(data[0]);
        ::close(data[1]);
        device_timeout();
    }
    char lp[] = "lp";
    char* argv[] = {lp, nullptr};

    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {data[0], data[1], status[0], status[1]}) ::close(fd);
        device_timeout();
    }
    if (pid == 0) {
        // The job on standard input; the spooler's own messages ("request
        // id is ...") must not land on the screen. Ctrl-C is for the planner,
        // not for the spooler: a job being handed over is finished.
        ::dup2(data[0], STDIN_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        ::execvp("lp", argv);
        int error = errno;
        ssize_t ignored = ::write(status[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }

    close_fd(data[0]);
    close_fd(status[1]);
    int exec_error = 0;
    ssize_t got;
    do {
        got = ::read(status[0], &exec_error, sizeof exec_error);
    } while (got < 0 && errno == EINTR);
    close_fd(status[0]);
    bool started = got == 0;

    if (started) {
        // A spooler that stops reading early must not kill the planner.
        struct sigaction ignore {};
        struct sigaction previous {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &previous);
        size_t done = 0;
        while (done < job.size()) {
            ssize_t n = ::write(data[1], job.data() + done, job.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::sigaction(SIGPIPE, &previous, nullptr);
    }
    close_fd(data[1]);

    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            wait_status = -1;
            break;
        }
    }
    if (!started) device_timeout();
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return;
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 127) device_timeout();
    throw FatalError{"Device fault", kSpoolerFailed};
}

}  // namespace voldrin
