#include "common/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/program.h"

namespace voldrin {

namespace {

// Set by the signal handlers; read and reset only by the console.
volatile sig_atomic_t g_break_requested = 0;
volatile sig_atomic_t g_hangup = 0;

// The handlers also write a byte to this pipe, so that a signal that arrives
// just before the console starts waiting for a key still wakes the wait.
int g_wake_pipe[2] = {-1, -1};

void wake() {
    if (g_wake_pipe[1] < 0) return;
    int saved = errno;
    char byte = 1;
    ssize_t ignored = ::write(g_wake_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

extern "C" void on_interrupt(int) {
    g_break_requested = 1;
    wake();
}
extern "C" void on_hangup(int) {
    g_hangup = 1;
    wake();
}

void drain_wake_pipe() {
    char bytes[64];
    while (g_wake_pipe[0] >= 0 && ::read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Waits until standard input has a byte (or its end) or a signal came.
// Returns false when a signal woke the wait.
bool wait_for_input() {
    if (g_wake_pipe[0] < 0) return true;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    int n = ::poll(fds, 2, -1);
    if (n < 0) return errno != EINTR;  // another failure: let the read report it
    if (fds[1].revents != 0) {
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

// The terminal's modes as found at start-up, put back on every way out.
struct SavedModes {
    bool saved = false;
    termios modes{};
};

void set_modes(const termios& modes) {
    while (::tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
}

}  // namespace

void install_signal_handlers() {
    if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake_pipe[0] = g_wake_pipe[1] = -1;  // without it a signal still ends the read
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a pending read returns EINTR
    action.sa_handler = on_interrupt;
    ::sigaction(SIGINT, &action, nullptr);
    action.sa_handler = on_hangup;
    ::sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

TerminalConsole::TerminalConsole()
    : input_is_terminal_(::isatty(STDIN_FILENO) == 1),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1) {}

TerminalConsole::~TerminalConsole() {
    write_out(out_, false);
}

void TerminalConsole::flush() {
    take_break();
    write_out(out_, true);
}

void TerminalConsole::write(std::string_view bytes) {
    take_break();
    out_.append(bytes);
}

void TerminalConsole::clear_screen() {
    take_break();
    out_.append(output_is_terminal_ ? "\x1b[H\x1b[2J" : "\f");
}

std::optional<std::string> TerminalConsole::read_line() {
    flush();
    if (g_hangup) return std::nullopt;

    // On a terminal the line is read in its canonical mode, so that the
    // terminal itself echoes the typing and handles Backspace.
    SavedModes saved;
    if (input_is_terminal_ && ::tcgetattr(STDIN_FILENO, &saved.modes) == 0) {
        termios line_modes = saved.modes;
        line_modes.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
        if (line_modes.c_lflag != saved.modes.c_lflag) {
            saved.saved = true;
            set_modes(line_modes);
        }
    }
    auto restore = [&] {
        if (saved.saved) set_modes(saved.modes);
    };

    // One byte at a time: never read past the end of the answer line, so
    // that a piped script goes on being read by the program started next.
    std::string line;
    bool ended = false;
    for (;;) {
        if (g_break_requested) {
            restore();
            take_break();
        }
        if (g_hangup) {
            ended = true;
            break;
        }
        if (!wait_for_input()) continue;
        char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) {
            if (c == '\n') break;
            line.push_back(c);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (g_break_requested) {
                restore();
                take_break();
            }
            if (g_hangup) {
                ended = true;
                break;
            }
            continue;
        }
        // End of file, or the terminal is gone (EIO) or unreadable.
        ended = true;
        break;
    }
    restore();
    if (ended && (line.empty() || g_hangup)) return std::nullopt;
    if (!input_is_terminal_) {
        out_.append(line);
        out_.append("\n");
    } else if (ended) {
        out_.append("\n");  // the terminal echoed no line end for an unfinished line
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
            ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n == 1 && c != '\n') continue;
            if (n < 0 && errno == EINTR && !g_hangup && !g_break_requested) continue;
            break;
        }
        g_break_requested = 0;
        return;
    }

    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    // A short pause, then whatever was typed ahead is thrown away.
    timespec pause{0, 200 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
    ::tcflush(STDIN_FILENO, TCIFLUSH);

    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    set_modes(raw);
    char c;
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR && !g_hangup && !g_break_requested) continue;
        break;
    }
    set_modes(saved);
    g_break_requested = 0;
}

}  // namespace voldrin
