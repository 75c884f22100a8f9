#include "platform/terminal_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/clean_end.h"
#include "platform/hand_over_values.h"
#include "platform/key_decoder.h"
#include "platform/port_posix.h"
#include "platform/program.h"
#include "platform/terminal.h"

namespace voldrin {

namespace {

// Set by the signal handlers; read and reset only by the console.
volatile sig_atomic_t g_break_requested = 0;
volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_times_continued = 0;

// The terminal's modes as found at start-up, put back on every way out,
// including from the signal handlers.
termios g_found_modes{};
volatile sig_atomic_t g_have_found_modes = 0;

// What a termination signal writes so that the shell's prompt starts a new
// line: from where the cursor is to the start of the row after the answer,
// or after the last line written. Kept up to date by the console.
char g_line_end[64] = "";
volatile sig_atomic_t g_line_end_length = 0;
volatile sig_atomic_t g_output_is_terminal = 0;

void set_line_end(std::string_view bytes) {
    g_line_end_length = 0;
    if (bytes.size() > sizeof g_line_end) bytes = "\r\n";
    std::memcpy(g_line_end, bytes.data(), bytes.size());
    g_line_end_length = static_cast<sig_atomic_t>(bytes.size());
}

// The handlers also write a byte to this pipe, so that a signal that arrives
// just before the console starts waiting for input still wakes the wait.
int g_wake_pipe[2] = {-1, -1};

void wake() {
    if (g_wake_pipe[1] < 0) return;
    int saved = errno;
    char byte = 1;
    ssize_t ignored = ::write(g_wake_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

// The modes the program last put on the terminal, for a continue after
// Ctrl-Z: two copies, the one in use named by the index, so that the
// handler never reads one half written.
termios g_program_modes[2]{};
volatile sig_atomic_t g_program_modes_index = -1;

void set_modes(const termios& modes) {
    if (!g_have_found_modes) return;
    const int next = g_program_modes_index == 0 ? 1 : 0;
    g_program_modes[next] = modes;
    g_program_modes_index = next;
    while (::tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
}

void restore_found_modes() {
    if (g_have_found_modes) set_modes(g_found_modes);
}

void take_modes_passed_on(termios& found);

void capture_found_modes() {
    if (g_have_found_modes || ::isatty(STDIN_FILENO) != 1) return;
    if (::tcgetattr(STDIN_FILENO, &g_found_modes) != 0) return;
    take_modes_passed_on(g_found_modes);
    g_have_found_modes = 1;
}

extern "C" void on_interrupt(int) {
    g_break_requested = 1;
    wake();
}

extern "C" void on_hangup(int) {
    g_hangup = 1;
    wake();
}

extern "C" void on_resize(int) {
    g_resized = 1;
    wake();
}

extern "C" void on_child_ended(int) {
    wake();
}

// SIGTERM, SIGQUIT: the cursor goes to the start of a new line, nothing
// more is written anywhere; the terminal gets its modes back (unless another
// program has it in the foreground now).
extern "C" void on_terminate(int signal_number) {
    if (g_output_is_terminal && g_line_end_length > 0 &&
        ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp()) {
        ssize_t ignored =
            ::write(STDOUT_FILENO, g_line_end, static_cast<size_t>(g_line_end_length));
        (void)ignored;
    }
    if (g_have_found_modes && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_found_modes);
    }
    run_clean_end_hook();
    ::_exit(kExitSignalBase + signal_number);
}

void install_suspend_handler();

// Counts the continues (SIGCONT), so that the suspend handler knows whether
// it was stopped and continued already.
volatile sig_atomic_t g_continues = 0;

extern "C" void on_continue(int) {
    g_continues = g_continues + 1;
}

// SIGTSTP: give the terminal back as found, stop, and on continue set the
// modes the program had again and have the console draw the screen anew.
//
// The terminal is changed only while the planner's process group has it in
// the foreground: under a launcher that did not exec the planner, the
// launcher stops at the same Ctrl-Z and its shell may take the terminal back
// before this runs, and a change of the modes from the background would
// stop the planner a second time (SIGTTOU), in the middle of the handler,
// to be stopped once more after fg.
// What is set again on continue is what the program last set, not what
// the terminal had when Ctrl-Z came: by then the launcher's shell may have
// put its own modes on it.
//
// Should the shell take the terminal between the check and the change, the
// change stops the program (SIGTTOU) until fg; it is then not stopped again.
extern "C" void on_suspend(int) {
    int saved_errno = errno;
    auto in_foreground = [] { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); };
    const int taken = g_program_modes_index;
    const sig_atomic_t continues = g_continues;
    if (g_have_found_modes && in_foreground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_found_modes);

    if (g_continues == continues) {
        struct sigaction stop {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        ::sigaction(SIGTSTP, &stop, nullptr);
        sigset_t suspend;
        sigemptyset(&suspend);
        sigaddset(&suspend, SIGTSTP);
        ::sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
        ::raise(SIGTSTP);
        // Continued here.
        install_suspend_handler();
    }
    if (taken >= 0 && in_foreground()) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_program_modes[taken]);
    }
    g_resumed = 1;
    g_times_continued = g_times_continued + 1;
    wake();
    errno = saved_errno;
}

// Without SA_RESTART a pending read returns EINTR, so that Ctrl-C acts at
// once; the signals that only wake a wait restart what they interrupt.
void install_handler(int signal_number, void (*handler)(int), int flags = 0,
                     const sigset_t* held = nullptr) {
    struct sigaction action {};
    if (held) {
        action.sa_mask = *held;
    } else {
        sigemptyset(&action.sa_mask);
    }
    action.sa_flags = flags;
    action.sa_handler = handler;
    ::sigaction(signal_number, &action, nullptr);
}

void install_suspend_handler() {
    install_handler(SIGTSTP, on_suspend);
}

void drain_wake_pipe() {
    char bytes[64];
    while (g_wake_pipe[0] >= 0 && ::read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Waits until standard input has a byte (or its end) or a signal came, at
// most timeout_ms (-1: no limit). Returns false when a signal woke the wait
// or the time ran out.
bool wait_for_input(int timeout_ms = -1) {
    return wait_for_descriptor_or_signal(STDIN_FILENO, POLLIN, timeout_ms) != 0;
}

// Standard input has a byte to read now.
bool input_waiting() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0 && in.revents != 0;
}

// The modes an answer line is read in: no canonical editing and no echo by
// the terminal (the console does both), signals on, Return read as the
// carriage return it is (so that a line feed after it in pasted text is part
// of the same Return), and no flush of typed-ahead keys on a signal key.
termios line_modes_of(const termios& found) {
    termios modes = found;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

termios line_modes() {
    return line_modes_of(g_found_modes);
}

// The "any key" modes: as for a line, and Ctrl-S and Ctrl-Q are keys like
// any other. Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals.
termios key_modes() {
    termios modes = line_modes();
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    return modes;
}

// A program start keeps the terminal in the planner's modes, so that a
// Return typed while no program reads is the carriage return it is (not a
// line feed the terminal's own line editing made of it, which the next
// program would take for the end of a CR LF already read) and is not echoed
// before its prompt. The modes as the session found them go to the program
// started next under this name: the input flags, the local flags, VMIN and
// VTIME, which are all the planner's modes change.
using hand_over::kFoundModes;

std::string modes_passed_on(const termios& found) {
    char text[64];
    std::snprintf(text, sizeof text, "%lx:%lx:%x:%x", static_cast<unsigned long>(found.c_iflag),
                  static_cast<unsigned long>(found.c_lflag),
                  static_cast<unsigned>(found.c_cc[VMIN]),
                  static_cast<unsigned>(found.c_cc[VTIME]));
    return text;
}

// The modes the previous program passed on become the ones found, if the
// terminal's are indeed the planner's modes made from them (a claim of the
// environment is checked, not trusted); else the terminal's stand.
void take_modes_passed_on(termios& found) {
    const std::optional<std::string> passed = take_passed_on_value(kFoundModes);
    if (!passed) return;
    const std::string& text = *passed;
    unsigned long input = 0;
    unsigned long local = 0;
    unsigned minimum = 0;
    unsigned time = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%lx:%lx:%x:%x%c", &input, &local, &minimum, &time, &end) != 4) {
        return;
    }
    termios claimed = found;
    claimed.c_iflag = static_cast<tcflag_t>(input);
    claimed.c_lflag = static_cast<tcflag_t>(local);
    claimed.c_cc[VMIN] = static_cast<cc_t>(minimum);
    claimed.c_cc[VTIME] = static_cast<cc_t>(time);
    if (modes_passed_on(claimed) != text) return;
    auto same = [&](termios made) {
        return made.c_iflag == found.c_iflag && made.c_lflag == found.c_lflag &&
               made.c_cc[VMIN] == found.c_cc[VMIN] && made.c_cc[VTIME] == found.c_cc[VTIME];
    };
    termios as_key = line_modes_of(claimed);
    as_key.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (same(line_modes_of(claimed)) || same(as_key)) found = claimed;
}

int control_character(cc_t key) {
    return key == _POSIX_VDISABLE ? -1 : key;
}

// The keys typed at the terminal, as they come; a key begun (Escape, the
// first bytes of a sequence or a UTF-8 character) waits until the deadline
// for the rest.
KeyDecoder g_keys;
long long g_rest_of_key_deadline = 0;

// Set for the program started next when the last key was a carriage return
// whose line feed has not come yet.
using hand_over::kAfterReturn;

// The terminal itself, where what is typed is shown when standard output
// is not the terminal.
int g_echo_fd = -1;

}  // namespace

short wait_for_descriptor_or_signal(int fd, short events, int timeout_ms) {
    pollfd fds[2] = {{g_wake_pipe[0], POLLIN, 0}, {fd, events, 0}};
    const int n = ::poll(fds, 2, timeout_ms);
    if (n <= 0) {
        // Another failure than a signal: let the caller's next step report it.
        return n < 0 && errno != EINTR && fd >= 0 ? events : 0;
    }
    if (fds[0].revents != 0) {
        drain_wake_pipe();
        return 0;
    }
    return fds[1].revents;
}

bool input_hung_up() {
    if (!g_have_found_modes) return false;
    pollfd in{STDIN_FILENO, 0, 0};
    if (::poll(&in, 1, 0) <= 0 || (in.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
    g_hangup = 1;
    return true;
}

unsigned long times_continued() {
    return static_cast<unsigned long>(g_times_continued);
}

sigset_t handover_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTSTP, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&signals, s);
    return signals;
}

bool break_requested() {
    return g_break_requested != 0;
}

void take_break_request() {
    if (g_break_requested) {
        g_break_requested = 0;
        throw BreakRequested{};
    }
}

void clear_break_request() {
    g_break_requested = 0;
}

bool hung_up() {
    return g_hangup != 0;
}

void discard_typed_keys() {
    if (g_have_found_modes) ::tcflush(STDIN_FILENO, TCIFLUSH);
    g_keys.reset();
}

void install_signal_handlers() {
    capture_found_modes();
    g_output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    if (g_wake_pipe[0] < 0 && !port::close_on_exec_pipe(g_wake_pipe, true)) {
        g_wake_pipe[0] = g_wake_pipe[1] = -1;  // without it a signal still ends the read
    }
    install_handler(SIGINT, on_interrupt);
    install_handler(SIGHUP, on_hangup);
    // A second termination signal, or a Ctrl-C, waits until the first one's
    // clean end is done.
    const sigset_t terminal_signals = handover_signals();
    install_handler(SIGTERM, on_terminate, 0, &terminal_signals);
    install_handler(SIGQUIT, on_terminate, 0, &terminal_signals);
    install_suspend_handler();
    install_handler(SIGCONT, on_continue, SA_RESTART);
    install_handler(SIGWINCH, on_resize, SA_RESTART);
    install_handler(SIGCHLD, on_child_ended, SA_RESTART | SA_NOCLDSTOP);
    install_handler(SIGXFSZ, SIG_IGN);
    install_handler(SIGPIPE, SIG_IGN);
    // A failure nobody catches must not leave the terminal without echo.
    std::set_terminate([] {
        restore_found_modes();
        std::abort();
    });
    // What the program that started this one held back during the hand-over;
    // SIGTERM and SIGQUIT only once the clean end knows what the session
    // wrote (let_termination_through(), clean_end.h).
    sigset_t held = handover_signals();
    sigdelset(&held, SIGTERM);
    sigdelset(&held, SIGQUIT);
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

namespace terminal {

Facts open() {
    capture_found_modes();
    Facts facts;
    facts.input_is_terminal = ::isatty(STDIN_FILENO) == 1 && g_have_found_modes;
    facts.output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    const char* type = std::getenv("TERM");
    facts.cursor_addressing = type && *type && std::strcmp(type, "dumb") != 0;
    if (facts.input_is_terminal && !facts.output_is_terminal && g_echo_fd < 0) {
        g_echo_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    facts.echo_on_terminal = g_echo_fd >= 0;
    const termios& keys = g_found_modes;
    g_keys = KeyDecoder(
        ControlKeys{control_character(keys.c_cc[VERASE]), control_character(keys.c_cc[VKILL]),
                    control_character(keys.c_cc[VWERASE]), control_character(keys.c_cc[VEOF])});
    if (take_passed_on_value(kAfterReturn) == "1") g_keys.set_after_carriage_return();
    return facts;
}

void set_modes(Modes modes) {
    voldrin::set_modes(modes == Modes::line ? line_modes() : key_modes());
}

void restore_modes() {
    restore_found_modes();
}

ScreenSize screen_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return ScreenSize{};
    }
    return ScreenSize{size.ws_col, size.ws_row};
}

void write_output(std::string& out, bool stop_at_break) {
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                if (stop_at_break && g_break_requested) {
                    out.erase(0, done);
                    return;
                }
                continue;
            }
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (done > 0) set_line_end(out[done - 1] == '\n' ? "" : "\r\n");
    out.clear();
}

void write_echo(std::string_view bytes) {
    if (g_echo_fd >= 0) (void)port::write_all(g_echo_fd, bytes.data(), bytes.size());
}

void note_line_end(std::string_view bytes) {
    set_line_end(bytes);
}

Read next_key(EditKey& key) {
    for (;;) {
        if (g_keys.take(key)) return Read::key;
        int timeout_ms = -1;
        if (g_keys.incomplete()) {
            const long long left = g_rest_of_key_deadline - port::monotonic_ms();
            if (left <= 0) {
                g_keys.time_out();
                continue;
            }
            timeout_ms = static_cast<int>(left);
        }
        if (!wait_for_input(timeout_ms)) {
            // The rest of a key that did not come in time ends it; a signal
            // keeps what was begun for the next read.
            if (g_keys.incomplete() && port::monotonic_ms() >= g_rest_of_key_deadline) continue;
            return Read::interrupted;
        }
        char byte;
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 1) {
            g_keys.feed(byte);
            if (g_keys.incomplete()) g_rest_of_key_deadline = port::monotonic_ms() + kRestOfKeyMs;
            continue;
        }
        if (n < 0 && errno == EINTR) return Read::interrupted;
        return Read::ended;
    }
}

bool key_waiting() {
    return g_keys.has_key() || input_waiting();
}

Read next_byte(char& byte) {
    if (!wait_for_input()) return Read::interrupted;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return Read::key;
    if (n < 0 && errno == EINTR) return Read::interrupted;
    return Read::ended;
}

bool pass_on_keys() {
    if (g_keys.after_carriage_return()) {
        (void)pass_on_value(kAfterReturn, "1");
    } else {
        withdraw_value(kAfterReturn);
    }
    if (!g_have_found_modes) {
        withdraw_value(kFoundModes);
        return false;
    }
    return pass_on_value(kFoundModes, modes_passed_on(g_found_modes));
}

bool take_resumed() {
    if (!g_resumed) return false;
    g_resumed = 0;
    return true;
}

namespace {
RedrawHook g_redraw_hook = nullptr;
void* g_redraw_context = nullptr;
}  // namespace

void set_redraw_hook(RedrawHook hook, void* context) {
    g_redraw_hook = hook;
    g_redraw_context = context;
}

void redraw_after_continue() {
    if (g_redraw_hook && take_resumed()) g_redraw_hook(g_redraw_context);
}

bool take_resized() {
    if (!g_resized) return false;
    g_resized = 0;
    return true;
}

void pause(int milliseconds) {
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR && !g_hangup && !g_break_requested) {
    }
}

}  // namespace terminal

}  // namespace voldrin
