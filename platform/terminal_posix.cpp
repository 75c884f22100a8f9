#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/program.h"
#include "platform/clean_end.h"
#include "platform/terminal_posix.h"

namespace voldrin {

namespace {

constexpr std::string_view kClearSequence = "\x1b[H\x1b[2J";
constexpr char kEscape = '\x1b';
// The bytes of one key (an escape sequence, a UTF-8 character) come right
// behind each other; a byte later than this starts a key of its own.
constexpr int kRestOfKeyMs = 100;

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

void note_line_end(std::string_view bytes) {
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

extern "C" void on_resize(int) {
    g_resized = 1;
    wake();
}

extern "C" void on_child_ended(int) { wake(); }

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
    g_times_continued = g_times_continued + 1;
    wake();
    errno = saved_errno;
}

// Without SA_RESTART a pending read returns EINTR, so that Ctrl-C acts at
// once; the signals that only wake a wait restart what they interrupt.
void install_handler(int signal_number, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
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
    return wait_for_descriptor_or_signal(STDIN_FILENO, POLLIN, timeout_ms) != 0;
}

// Standard input has a byte to read now.
bool input_waiting() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0 && in.revents != 0;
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
    if (done > 0) note_line_end(out[done - 1] == '\n' ? "" : "\r\n");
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

// The key an escape sequence's final letter names: Up and Down, the
// function keys and the rest are ignored.
EditKey cursor_key(char final_byte) {
    using Kind = EditKey::Kind;
    switch (final_byte) {
        case 'C': return EditKey::of(Kind::right);
        case 'D': return EditKey::of(Kind::left);
        case 'H': return EditKey::of(Kind::home);
        case 'F': return EditKey::of(Kind::end);
        default: return EditKey::of(Kind::ignored);
    }
}

// The terminal's size; 80x25 when it does not say.
ScreenSize screen_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return ScreenSize{};
    }
    return ScreenSize{size.ws_col, size.ws_row};
}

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

unsigned long times_continued() { return static_cast<unsigned long>(g_times_continued); }

sigset_t handover_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTSTP, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&signals, s);
    return signals;
}

bool break_requested() { return g_break_requested != 0; }

void take_break_request() { take_break(); }

void install_signal_handlers() {
    capture_found_modes();
    g_output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake_pipe[0] = g_wake_pipe[1] = -1;  // without it a signal still ends the read
    }
    install_handler(SIGINT, on_interrupt);
    install_handler(SIGHUP, on_hangup);
    install_handler(SIGTERM, on_terminate);
    install_handler(SIGQUIT, on_terminate);
    install_suspend_handler();
    install_handler(SIGWINCH, on_resize, SA_RESTART);
    install_handler(SIGCHLD, on_child_ended, SA_RESTART | SA_NOCLDSTOP);
    install_handler(SIGXFSZ, SIG_IGN);
    install_handler(SIGPIPE, SIG_IGN);
    // A failure nobody catches must not leave the terminal without echo.
    std::set_terminate([] {
        restore_found_modes();
        std::abort();
    });
    // What the program that started this one held back during the hand-over.
    const sigset_t held = handover_signals();
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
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

void TerminalConsole::clear_screen() {
    take_break();
    out_.append(output_is_terminal_ ? kClearSequence : "\f");
    screen_.clear();
    screen_from_clear_ = true;
}

// Editing shows at once; the answer becomes part of the screen when its
// line ends.
void TerminalConsole::show(std::string_view bytes) {
    if (!output_is_terminal_) return;
    out_.append(bytes);
    write_out(out_, false);
    if (editing_) note_line_end(editor_.move_to_end() + "\r\n");
}

// One step of waiting for a byte of input: after the program was continued
// the screen is drawn again, then one byte is read. 1: the byte is in c; 0:
// a signal came first, and the caller checks for Ctrl-C and hang-up before
// it calls again; -1: end of input, or the input is unreadable.
int TerminalConsole::read_byte(char& c) {
    if (g_resumed) {
        g_resumed = 0;
        if (output_is_terminal_) {
            if (editing_) {
                g_resized = 0;
                show(editor_.redraw(screen_size()));
            } else {
                out_.append(kClearSequence);
                out_.append(screen_);
                write_out(out_, false);
            }
        }
    }
    if (!wait_for_input()) return 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) return 0;
    return -1;
}

// The next byte of a key: the one pushed back first.
int TerminalConsole::next_byte(char& c) {
    if (pushed_back_ >= 0) {
        c = static_cast<char>(pushed_back_);
        pushed_back_ = -1;
        return 1;
    }
    return read_byte(c);
}

// A byte that follows the first of a key at once. A signal that only wakes
// the wait (a new size, a child's end) does not cut the key short.
bool TerminalConsole::follow_byte(char& c) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long waited_ms =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (waited_ms >= kRestOfKeyMs || g_break_requested || g_hangup) return false;
        if (wait_for_input(static_cast<int>(kRestOfKeyMs - waited_ms))) break;
    }
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR && !g_hangup);
    return n == 1;
}

// After Escape: ESC [ parameters final byte, or ESC O letter (the cursor keys
// in the terminal's application mode). Escape alone and with another key
// (Alt) are ignored; a control key right behind it is a key of its own.
EditKey TerminalConsole::escape_key() {
    using Kind = EditKey::Kind;
    char c;
    if (!follow_byte(c)) return EditKey::of(Kind::ignored);
    if (c == '[') {
        std::string parameters;
        bool final = false;
        for (int i = 0; i < 16 && !final && follow_byte(c); ++i) {
            final = c >= 0x40 && c <= 0x7E;
            if (!final) parameters += c;
        }
        if (!final) return EditKey::of(Kind::ignored);
        // ESC [ [ A ... E: the Linux console's function keys.
        if (c == '[' && parameters.empty()) {
            follow_byte(c);
            return EditKey::of(Kind::ignored);
        }
        if (c == '~') {
            const int code = std::atoi(parameters.c_str());
            if (code == 1 || code == 7) return EditKey::of(Kind::home);
            if (code == 4 || code == 8) return EditKey::of(Kind::end);
            if (code == 3) return EditKey::of(Kind::delete_forward);
            return EditKey::of(Kind::ignored);
        }
        // With a modifier (ESC [ 1 ; 5 D) the key is the same.
        return cursor_key(c);
    }
    if (c == 'O') {
        return follow_byte(c) ? cursor_key(c) : EditKey::of(Kind::ignored);
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') pushed_back_ = static_cast<unsigned char>(c);
    return EditKey::of(Kind::ignored);
}

// Reads one whole key. 1: the key; 0: a signal came first; -1: end of input.
int TerminalConsole::read_key(EditKey& key) {
    using Kind = EditKey::Kind;
    char c;
    const int got = next_byte(c);
    if (got <= 0) return got;
    const termios& keys = g_found_modes;
    if (c == '\n' || c == '\r') {
        key = EditKey::of(Kind::enter);
    } else if (c == '\x7f' || c == '\b' || is_key(c, keys.c_cc[VERASE])) {
        key = EditKey::of(Kind::backspace);
    } else if (is_key(c, keys.c_cc[VKILL])) {
        key = EditKey::of(Kind::kill_line);
    } else if (is_key(c, keys.c_cc[VWERASE])) {
        key = EditKey::of(Kind::kill_word);
    } else if (is_key(c, keys.c_cc[VEOF])) {
        key = EditKey::of(Kind::end_of_input);
    } else if (c == kEscape) {
        key = escape_key();
    } else {
        // A UTF-8 character comes whole; a byte that cannot continue it is
        // a key of its own.
        std::string bytes(1, c);
        const auto lead = static_cast<unsigned char>(c);
        int more = lead >= 0xC2 && lead <= 0xF4 ? (lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1) : 0;
        while (more-- > 0 && follow_byte(c)) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                pushed_back_ = static_cast<unsigned char>(c);
                break;
            }
            bytes += c;
        }
        key = EditKey::character(bytes);
    }
    return 1;
}

bool TerminalConsole::hung_up() { return g_hangup != 0; }

std::optional<std::string> TerminalConsole::read_terminal_line() {
    take_terminal();
    editor_.start(screen_, screen_from_clear_, screen_size());
    editing_ = true;
    for (;;) {
        if (g_break_requested) {
            leave_answer();
            take_break();
        }
        // The terminal is gone (EIO) or unreadable: end of input, and an
        // unfinished line does not count.
        if (g_hangup) {
            leave_answer();
            return std::nullopt;
        }
        // A new size (since the prompt was shown, too): the terminal may
        // have wrapped the rows anew, or cut them; all is drawn again.
        if (g_resized) {
            g_resized = 0;
            show(editor_.redraw(screen_size()));
        }
        // Keys typed at once (a paste) are drawn together.
        if (pushed_back_ < 0 && !input_waiting()) show(editor_.render());
        EditKey key;
        const int got = read_key(key);
        if (got == 0) continue;
        if (got < 0) {
            leave_answer();
            return std::nullopt;
        }
        if (editor_.press(key)) break;
    }
    editing_ = false;
    show(editor_.render());
    note_line_end("");
    return ended_answer();
}

void TerminalConsole::wait_for_key() {
    flush();
    if (g_hangup) return;
    if (!input_is_terminal_) {
        // A script: the key is the next line (or nothing at end of input).
        char c;
        for (;;) {
            const int got = read_byte(c);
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
    pushed_back_ = -1;

    set_modes(key_modes());
    for (;;) {
        if (g_hangup || g_break_requested) break;
        EditKey key;
        if (read_key(key) != 0) break;
    }
    // Nothing of the key may reach the program that reads the terminal next.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    pushed_back_ = -1;
    set_modes(line_modes());
    g_break_requested = 0;
}

}  // namespace voldrin
