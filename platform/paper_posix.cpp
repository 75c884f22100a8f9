// The paper on POSIX: the locale's as libpaper and the C library have it,
// and the destination's as the paper helper learns it from the printing
// system's client library.
#include <arpa/inet.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/paper.h"
#include "platform/port_posix.h"

extern char** environ;

namespace voldrin {

namespace {

// The helper's name, beside the program or in the package's libexec folder.
constexpr const char* kHelper = "voldrin-paper";

// The longest single wait for the helper: Ctrl-C is seen this soon.
constexpr int kLongestWaitMs = 50;

std::string env(const char* name) {
    const char* value = ::getenv(name);
    return value ? value : "";
}

// The first name in a papersize file (libpaper's format: a name a line,
// "#" comments).
std::string first_name_in(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const size_t end = line.find_first_of(" \t\r", start);
        return line.substr(start, end == std::string::npos ? end : end - start);
    }
    return {};
}

// The folder the running program is in ("" when it cannot be told).
std::string own_folder() {
    const std::string exe = port::executable_path();
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string helper_path() {
    const std::string folder = own_folder();
    if (folder.empty()) return {};
    for (const std::string& path :
         {folder + "/" + kHelper, folder + "/../libexec/voldrin/" + kHelper}) {
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// Whether there is a print service for the helper to ask, as the client
// library would find one: CUPS_SERVER (a socket there, or a host), a
// client.conf (the user's or the system's), the local scheduler's socket, or
// a scheduler on localhost's port. Without one `lp` cannot print either,
// and starting the helper (a few milliseconds of loading the client
// library) would learn nothing.
bool print_service_to_ask() {
    const std::string server = env("CUPS_SERVER");
    // A scheduler's socket that is not there answers nobody.
    if (!server.empty() && server[0] == '/') return ::access(server.c_str(), F_OK) == 0;
    if (!server.empty()) return true;
    const std::string home = env("HOME");
    for (const std::string& path :
         {home.empty() ? std::string() : home + "/.cups/client.conf",
          std::string("/etc/cups/client.conf"), std::string("/run/cups/cups.sock"),
          std::string("/var/run/cups/cups.sock")}) {
        if (!path.empty() && ::access(path.c_str(), F_OK) == 0) return true;
    }
    // The scheduler's port on localhost, by number: a refused connection
    // answers at once.
    const int fd = port::close_on_exec_socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return true;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(631);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool refused =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno == ECONNREFUSED;
    ::close(fd);
    return !refused;
}

}  // namespace

LocalePaperFacts locale_paper_facts(bool with_locale_size) {
    LocalePaperFacts facts;
    facts.papersize = env("PAPERSIZE");
    const std::string conf = env("PAPERCONF");
    facts.paperconf = first_name_in(conf.empty() ? "/etc/papersize" : conf);
    // LC_PAPER as the user's environment sets it; the program's own paper
    // category is put back (nothing else reads it). newlocale() does not load
    // a locale in a statically linked program; setlocale() does.
#ifdef __GLIBC__
    if (!with_locale_size) return facts;
    const char* own = ::setlocale(LC_PAPER, nullptr);
    const std::string before = own ? own : "C";
    if (::setlocale(LC_PAPER, "")) {
        facts.langinfo_width_mm = static_cast<double>(
            static_cast<int>(reinterpret_cast<intptr_t>(::nl_langinfo(_NL_PAPER_WIDTH))));
        facts.langinfo_height_mm = static_cast<double>(
            static_cast<int>(reinterpret_cast<intptr_t>(::nl_langinfo(_NL_PAPER_HEIGHT))));
        ::setlocale(LC_PAPER, before.c_str());
    }
#endif
    return facts;
}

PaperQuery::PaperQuery() : started_ms_(port::monotonic_ms()) {
    if (!print_service_to_ask()) return;
    const std::string helper = helper_path();
    if (helper.empty()) return;
    int out[2];
    if (!port::close_on_exec_pipe(out, false)) return;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    port::spawn_with_standard_descriptors_only(actions);
    // A group of its own, so that the terminal's keys do not reach it and
    // it can be ended with whatever it started; the signals' defaults.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGHUP, SIGTERM, SIGQUIT}) sigaddset(&defaults, s);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::string name = kHelper;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv, environ) == 0) {
        pid_ = pid;
        output_ = out[0];
    } else {
        ::close(out[0]);
    }
    ::close(out[1]);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

PaperQuery::~PaperQuery() {
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        int status;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

namespace {

// All the helper writes until it closes its output, before the deadline;
// false when it fails, says too much, runs out of time or is stopped.
bool read_all(int output, long long deadline, bool (*stop)(), std::string& text) {
    for (;;) {
        if (stop && stop()) return false;
        const long long left = deadline - port::monotonic_ms();
        if (left <= 0) return false;
        pollfd in{output, POLLIN, 0};
        const int ready =
            ::poll(&in, 1, static_cast<int>(left < kLongestWaitMs ? left : kLongestWaitMs));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        char buffer[1024];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > 65536) return false;
    }
}

// The helper's end, before the deadline: its status, or false when it
// cannot be waited for, runs out of time or is stopped.
bool wait_for_end(pid_t pid, long long deadline, bool (*stop)(), int& status) {
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return true;
        if (ended < 0 && errno != EINTR) return false;
        if (port::monotonic_ms() >= deadline || (stop && stop())) return false;
        timespec pause{0, 2 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

std::string PaperQuery::answer(std::chrono::milliseconds limit, bool (*stop)()) {
    if (pid_ <= 0 || output_ < 0) return {};
    const long long deadline = started_ms_ + static_cast<long long>(limit.count());
    std::string text;
    if (!read_all(output_, deadline, stop, text)) return {};
    // The answer is whole once the helper has ended well; it ends at once
    // after closing its output.
    ::close(output_);
    output_ = -1;
    int status = 0;
    if (!wait_for_end(pid_, deadline, stop, status)) return {};
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return text;
}

}  // namespace voldrin
