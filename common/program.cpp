#include "common/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "common/console.h"

namespace voldrin {

namespace {

// Location reported when the other program cannot be started.
constexpr const char* kStartFailed = "2B00:0010";

// Runs one part of a report; a second Ctrl-C or the end of input while the
// report is shown must not keep the program from ending.
template <typename Report>
void guarded(Report report) {
    try {
        report();
    } catch (const BreakRequested&) {
    } catch (const InputEnded&) {
    } catch (const FatalError&) {
    }
}

}  // namespace

void report_fatal_error(Console& console, std::string_view program_name, const FatalError& error) {
    std::string name(program_name);
    if (name.size() < 8) name.resize(8, ' ');
    console.new_line();
    console.print(error.text + " in module " + name + " at address " + error.location);
    console.hit_any_key_to_return();
}

void report_break(Console& console) {
    console.new_line();
    console.print("*Break*");
    console.hit_any_key_to_return();
}

int run_program(Console& console, std::string_view program_name, const std::function<int()>& body) {
    int status = kExitNormal;
    try {
        status = body();
    } catch (const FatalError& error) {
        guarded([&] { report_fatal_error(console, program_name, error); });
        status = kExitFatalError;
    } catch (const BreakRequested&) {
        guarded([&] { report_break(console); });
        status = kExitBreak;
    } catch (const InputEnded&) {
        // Leave the shell's prompt on a row of its own.
        guarded([&] { console.new_line(); });
        status = kExitEndOfInput;
    }
    guarded([&] { console.flush(); });
    return status;
}

void ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the others below it are open.
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) ::close(null);
    }
}

std::string executable_directory() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

void start_program(Console& console, std::string_view name) {
    console.release_terminal();
    std::string program(name);
    std::string path = executable_directory() + "/" + program;
    char* argv[] = {program.data(), nullptr};
    ::execv(path.c_str(), argv);
    throw FatalError{"File not found", kStartFailed};
}

}  // namespace voldrin
