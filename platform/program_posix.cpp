// Program start on POSIX: the standard descriptors, the executable's
// directory, and the hand-over by exec.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/hand_over_values.h"
#include "platform/port_posix.h"
#include "platform/program.h"
#include "platform/terminal_posix.h"

namespace voldrin {

void ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the others below it are open.
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) ::close(null);
    }
}

std::string executable_directory() {
    const std::string exe = port::executable_path();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

bool pass_on_value(const char* name, const std::string& value) {
    return ::setenv(name, value.c_str(), 1) == 0;
}

void withdraw_value(const char* name) {
    ::unsetenv(name);
}

std::optional<std::string> take_passed_on_value(const char* name) {
    const char* value = ::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string taken = value;
    ::unsetenv(name);
    return taken;
}

bool started_by_hand_over() {
    static const bool handed_over = [] {
        return take_passed_on_value(hand_over::kHandedOver).has_value();
    }();
    return handed_over;
}

void set_session_value(const char* name, const std::string& value) {
    (void)pass_on_value(name, value);
}

void clear_session_value(const char* name) {
    withdraw_value(name);
}

std::optional<std::string> take_session_value(const char* name) {
    return take_passed_on_value(name);
}

void start_program(HandOverConsole& console, std::string_view name) {
    console.flush();
    // Ctrl-C, Ctrl-Z and the like from here on are for the program started
    // next: held back across the exec, they act as soon as its handlers are
    // in place, instead of being lost with this program or killing that one
    // before it can restore the terminal.
    const sigset_t held = handover_signals();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &held, &previous);
    auto let_through = [&] { ::sigprocmask(SIG_SETMASK, &previous, nullptr); };
    try {
        console.release_terminal();
    } catch (...) {
        let_through();
        throw;
    }
    std::string path = executable_directory() + "/" + std::string(name);
    // Where the next program cannot learn its own file from the system, its
    // argv[0] is that file's path.
    std::string program = port::program_finds_itself() ? std::string(name) : path;
    char* argv[] = {program.data(), nullptr};
    (void)pass_on_value(hand_over::kHandedOver, "1");
    ::execv(path.c_str(), argv);
    withdraw_value(hand_over::kHandedOver);
    let_through();
    throw FatalError(fatal::kStartFailed);
}

}  // namespace voldrin
