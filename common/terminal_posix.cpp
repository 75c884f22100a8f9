#include "common/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "common/program.h"

namespace voldrin {

namespace {

constexpr std::string_view kClearSequence = "\x1b[H\x1b[2J";
constexpr char kEscape = '\x1b';

// Set by the signal handlers; read and reset only by the console.
volatile sig_atomic_t g_break_requested = 0;
volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_resumed = 0;

// The terminal's modes as found at start-up, put back on every way out,
// including from the signal handlers.
termios g_found_modes{};
volatile sig_atomic_t g_have_found_modes = 0;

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

void set_modes(const termios& modes) {
    while (::tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
}

void restore_found_modes() {
    if (g_have_found_modes) set_modes(g_found_modes);
}

void capture_found_modes() {
    if (g_have_found_modes || ::isatty(STDIN_FILENO) != 1) return;
    if (::tcgetattr(STDIN_FILENO, &g_found_modes) == 0) g_have_found_modes = 1;
}

extern "C" void on_interrupt(int) {
    g_break_requested = 1;
    wake();
}

extern "C" void on_hangup(int) {
    g_hangup = 1;
    wake();
}

// SIGTERM, SIGQUIT: nothing more is written anywhere; the terminal gets its
// modes back (unless another program has it in the foreground now).
extern "C" void on_terminate(int signal_number) {
    if (g_have_found_modes && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_found_modes);
    }
    ::_exit(kExitSignalBase + signal_number);
}

void install_suspend_handler();

// SIGTSTP: give the terminal back as found, stop, and on continue set the
// modes the program had again and have the console draw the screen anew.
extern "C" void on_suspend(int) {
    int saved_errno = errno;
    termios current{};
    bool have_current = g_have_found_modes && ::tcgetattr(STDIN_FILENO, &current) == 0;
    if (have_current) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_found_modes);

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
    if (have_current) ::tcsetattr(STDIN_FILENO, TCSANOW, &current);
    g_resumed = 1;
    wake();
    errno = saved_errno;
}

void install_handler(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a pending read returns EINTR
    action.sa_handler = handler;
    ::sigaction(signal_number, &action, nullptr);
}

void install_suspend_handler() { install_handler(SIGTSTP, on_suspend); }

void drain_wake_pipe() {
    char bytes[64];
    while (g_wake_pipe[0] >= 0 && ::read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Waits until standard input has a byte (or its end) or a signal came, at
// most timeout_ms (-1: no limit). Returns false when a signal woke the wait
// or the time ran out.
bool wait_for_input(int timeout_ms = -1) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    int n = ::poll(fds, g_wake_pipe[0] < 0 ? 1 : 2, timeout_ms);
    if (n == 0) return false;
    if (n < 0) return errno != EINTR;  // another failure: let the read report it
    if (g_wake_pipe[0] >= 0 && fds[1].revents != 0) {
        drain_wake_pipe();
        return false;
    }
    return true;
}

// Ctrl-C seen: consume it and unwind to the break report.
void take_break() {
    if (g_break_requested) {
        g_break_requested = 0;
        throw BreakRequested{};
    }
}

// Writes all bytes to standard output. Output that cannot be written (the
// terminal went away, a full disk behind a redirection) is dropped: the
// program must still reach its end.
void write_out(std::string& out, bool may_throw) {
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                if (may_throw && g_break_requested) {
                    out.erase(0, done);
                    take_break();
                }
                continue;
            }
            break;
        }
        done += static_cast<size_t>(n);
    }
    out.clear();
}

// The modes an answer line is read in: no canonical editing and no echo by
// the terminal (the console does both), signals on, Return read as a line
// feed, and no flush of typed-ahead keys on a signal key.
termios line_modes() {
    termios modes = g_found_modes;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    modes.c_iflag |= ICRNL;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// The "any key" modes: as for a line, and Return, Ctrl-S and Ctrl-Q are
// keys like any other. Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals.
termios key_modes() {
    termios modes = line_modes();
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    return modes;
}

bool is_key(char c, cc_t key) { return key != _POSIX_VDISABLE && static_cast<cc_t>(c) == key; }

size_t echo_width(char c) { return printable_bytes(std::string_view(&c, 1)).size(); }

// Reads one byte of standard input if one comes within timeout_ms.
bool read_byte_within(int timeout_ms, char& c) {
    if (!wait_for_input(timeout_ms)) return false;
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR && !g_hangup);
    return n == 1;
}

// After the first byte of a key: the rest of an escape sequence (ESC [ ...
// final byte, ESC O letter) or of a UTF-8 character, which the terminal
// sends right behind it.
void read_rest_of_key(char first) {
    constexpr int kWithinMs = 100;
    char c;
    if (first == kEscape) {
        if (!read_byte_within(kWithinMs, c)) return;
        if (c == 'O') {
            read_byte_within(kWithinMs, c);
        } else if (c == '[') {
            for (int i = 0; i < 16 && read_byte_within(kWithinMs, c); ++i) {
                if (c >= 0x40 && c <= 0x7E) break;
            }
        }
        return;
    }
    auto lead = static_cast<unsigned char>(first);
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    while (more-- > 0 && read_byte_within(kWithinMs, c)) {
    }
}

}  // namespace

void install_signal_handlers() {
    capture_found_modes();
    if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake_pipe[0] = g_wake_pipe[1] = -1;  // without it a signal still ends the read
    }
    install_handler(SIGINT, on_interrupt);
    install_handler(SIGHUP, on_hangup);
    install_handler(SIGTERM, on_terminate);
    install_handler(SIGQUIT, on_terminate);
    install_suspend_handler();
    install_handler(SIGXFSZ, SIG_IGN);
    install_handler(SIGPIPE, SIG_IGN);
    // A failure nobody catches must not leave the terminal without echo.
    std::set_terminate([] {
        restore_found_modes();
        std::abort();
    });
}

TerminalConsole::TerminalConsole()
    : input_is_terminal_(::isatty(STDIN_FILENO) == 1),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1) {
    capture_found_modes();
    input_is_terminal_ = input_is_terminal_ && g_have_found_modes;
    // Taken at once, so that keys typed ahead are not echoed before their
    // prompt is shown.
    take_terminal();
}

TerminalConsole::~TerminalConsole() {
    write_out(out_, false);
    if (modes_taken_) restore_found_modes();
}

void TerminalConsole::flush() {
    take_break();
    write_out(out_, true);
}

void TerminalConsole::release_terminal() {
    flush();
    if (modes_taken_) restore_found_modes();
    modes_taken_ = false;
}

void TerminalConsole::take_terminal() {
    if (!input_is_terminal_ || modes_taken_) return;
    set_modes(line_modes());
    modes_taken_ = true;
}

void TerminalConsole::write(std::string_view bytes) {
    take_break();
    out_.append(bytes);
    if (output_is_terminal_) screen_.append(bytes);
}

void TerminalConsole::clear_screen() {
    take_break();
    out_.append(output_is_terminal_ ? kClearSequence : "\f");
    screen_.clear();
}

// Typing shows at once; it becomes part of the screen when the line ends.
void TerminalConsole::echo(std::string_view bytes) {
    out_.append(bytes);
    write_out(out_, false);
}

void TerminalConsole::redraw(std::string_view answer) {
    if (!output_is_terminal_) return;
    out_.append(kClearSequence);
    out_.append(screen_);
    out_.append(printable_echo(answer));
    write_out(out_, false);
}

// One step of waiting for a byte of input: after the program was continued
// the screen is drawn again (with `answer` as typed so far), then one byte is
// read. 1: the byte is in c; 0: a signal came first, and the caller checks
// for Ctrl-C and hang-up before it calls again; -1: end of input, or the
// input is unreadable.
int TerminalConsole::read_byte(char& c, std::string_view answer) {
    if (g_resumed) {
        g_resumed = 0;
        redraw(answer);
    }
    if (!wait_for_input()) return 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) return 0;
    return -1;
}

std::optional<std::string> TerminalConsole::read_line() {
    flush();
    if (g_hangup) return std::nullopt;
    if (input_is_terminal_) return read_terminal_line();

    // One byte at a time: never read past the end of the answer line, so
    // that a piped script goes on being read by the program started next.
    std::string line;
    bool ended = false;
    for (;;) {
        take_break();
        if (g_hangup) {
            ended = true;
            break;
        }
        char c;
        const int got = read_byte(c, {});
        if (got == 0) continue;
        if (got < 0) {
            ended = true;
            break;
        }
        if (c == '\n') break;
        line.push_back(c);
    }
    if (ended && (line.empty() || g_hangup)) return std::nullopt;
    write(printable_echo(line));
    write("\n");
    return line;
}

std::optional<std::string> TerminalConsole::read_terminal_line() {
    take_terminal();
    const termios& keys = g_found_modes;
    std::string line;
    auto erase_last = [&] {
        std::string rubout;
        for (size_t i = echo_width(line.back()); i > 0; --i) rubout += "\b \b";
        line.pop_back();
        echo(rubout);
    };
    for (;;) {
        take_break();
        if (g_hangup) return std::nullopt;
        char c;
        const int got = read_byte(c, line);
        if (got == 0) continue;
        // The terminal is gone (EIO) or unreadable: end of input, and an
        // unfinished line does not count.
        if (got < 0) return std::nullopt;
        if (c == '\n' || c == '\r') break;
        if (c == '\x7f' || c == '\b' || is_key(c, keys.c_cc[VERASE])) {
            if (!line.empty()) erase_last();
        } else if (is_key(c, keys.c_cc[VKILL])) {
            while (!line.empty()) erase_last();
        } else if (is_key(c, keys.c_cc[VWERASE])) {
            while (!line.empty() && line.back() == ' ') erase_last();
            while (!line.empty() && line.back() != ' ') erase_last();
        } else if (is_key(c, keys.c_cc[VEOF])) {
            if (line.empty()) return std::nullopt;
        } else {
            line.push_back(c);
            echo(printable_echo(std::string_view(&c, 1)));
        }
    }
    echo("\n");
    if (output_is_terminal_) {
        screen_.append(printable_echo(line));
        screen_.append("\n");
    }
    return line;
}

void TerminalConsole::wait_for_key() {
    flush();
    if (g_hangup) return;
    if (!input_is_terminal_) {
        // A script: the key is the next line (or nothing at end of input).
        char c;
        for (;;) {
            const int got = read_byte(c, {});
            if (got > 0 && c != '\n') continue;
            if (got == 0 && !g_hangup && !g_break_requested) continue;
            break;
        }
        g_break_requested = 0;
        return;
    }

    take_terminal();
    // A short pause, then whatever was typed ahead is thrown away.
    timespec pause{0, 200 * 1000 * 1000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR && !g_hangup &&
           !g_break_requested) {
    }
    ::tcflush(STDIN_FILENO, TCIFLUSH);

    set_modes(key_modes());
    for (;;) {
        if (g_hangup || g_break_requested) break;
        char c;
        const int got = read_byte(c, {});
        if (got == 0) continue;
        if (got > 0) read_rest_of_key(c);
        break;
    }
    // Nothing of the key may reach the program that reads the terminal next.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    set_modes(line_modes());
    g_break_requested = 0;
}

}  // namespace voldrin
