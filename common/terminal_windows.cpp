// The console on Windows.
//
// On the console the keys are read as console input records and turned
// into the bytes a POSIX terminal sends for them (characters as UTF-8, the
// cursor and function keys as their xterm escape sequences), so that an
// answer line is read and edited with the same keys and the same echo as on
// POSIX. Output is written as bytes; screen clearing uses the terminal
// sequence where the console takes it and the console API otherwise. The
// console's modes as found are put back on every way out.
//
// When standard input or output is not a console, nothing differs from
// POSIX: piped answers are read a byte at a time (never past the answer
// line, so that the program started next reads on where this one stopped)
// and echoed, clear writes a form feed, and the bytes are written as they
// are, with no CR LF translation.
//
// Ctrl-C and Ctrl-Break only set a flag (the console handler runs on a
// thread of its own) that the console turns into BreakRequested at the next
// read or output. Closing the console window, logging off or shutting down
// is a hang-up: the read ends as at the end of input, and the handler holds
// the process until the program has ended that way.
#include "common/terminal.h"

#include <windows.h>

#include <exception>

#include "common/program.h"

namespace voldrin {

namespace {

constexpr std::string_view kClearSequence = "\x1b[H\x1b[2J";
constexpr char kEscape = '\x1b';
// The console's own keys for editing an answer, as on a POSIX terminal with
// its usual settings.
constexpr char kErase = '\x08';
constexpr char kDelete = '\x7f';
constexpr char kKill = '\x15';       // Ctrl-U
constexpr char kWordErase = '\x17';  // Ctrl-W
constexpr char kEndOfFile = '\x04';  // Ctrl-D

// Set by the console handler; read and reset only by the console.
volatile LONG g_break_requested = 0;
volatile LONG g_hangup = 0;
// Set with either flag, so that a wait for input ends at once.
HANDLE g_wake = nullptr;
// The main thread, whose blocking read of a pipe the handler cancels.
HANDLE g_main_thread = nullptr;

// The console's modes as found at start-up.
DWORD g_found_input_mode = 0;
DWORD g_found_output_mode = 0;
bool g_have_input_mode = false;
bool g_have_output_mode = false;
// The console output takes terminal sequences (clear screen).
bool g_terminal_sequences = false;

HANDLE input_handle() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output_handle() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

void capture_found_modes() {
    if (!g_have_input_mode) g_have_input_mode = ::GetConsoleMode(input_handle(), &g_found_input_mode);
    if (!g_have_output_mode)
        g_have_output_mode = ::GetConsoleMode(output_handle(), &g_found_output_mode);
}

void restore_found_modes() {
    if (g_have_input_mode) ::SetConsoleMode(input_handle(), g_found_input_mode);
    if (g_have_output_mode) ::SetConsoleMode(output_handle(), g_found_output_mode);
}

void wake() {
    if (g_wake) ::SetEvent(g_wake);
    if (g_main_thread) ::CancelSynchronousIo(g_main_thread);
}

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            ::InterlockedExchange(&g_break_requested, 1);
            wake();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            ::InterlockedExchange(&g_hangup, 1);
            wake();
            // The process ends when this returns: the program gets the time
            // Windows allows to end as on a hang-up first.
            ::Sleep(4000);
            restore_found_modes();
            return FALSE;
        default:
            return FALSE;
    }
}

void take_break() {
    if (::InterlockedExchange(&g_break_requested, 0) != 0) throw BreakRequested{};
}

bool break_pending() { return g_break_requested != 0; }
bool hung_up() { return g_hangup != 0; }

// Writes all bytes to standard output. Output that cannot be written is
// dropped: the program must still reach its end.
void write_out(std::string& out) {
    size_t done = 0;
    while (done < out.size()) {
        DWORD n = 0;
        if (!::WriteFile(output_handle(), out.data() + done, static_cast<DWORD>(out.size() - done),
                         &n, nullptr) ||
            n == 0)
            break;
        done += n;
    }
    out.clear();
}

// Blank screen, cursor home, through the console API (consoles without
// terminal sequences).
void clear_console() {
    HANDLE out = output_handle();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(out, &info)) return;
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    COORD home{0, 0};
    ::FillConsoleOutputCharacterW(out, L' ', cells, home, &done);
    ::FillConsoleOutputAttribute(out, info.wAttributes, cells, home, &done);
    ::SetConsoleCursorPosition(out, home);
}

void append_printable(std::string& out, unsigned char c) {
    if (c >= 0x80) {
        out += "M-";
        c &= 0x7F;
    }
    if (c < 0x20) {
        out += '^';
        out += static_cast<char>(c + '@');
    } else if (c == 0x7F) {
        out += "^?";
    } else {
        out += static_cast<char>(c);
    }
}

size_t echo_width(char c) {
    std::string shown;
    append_printable(shown, static_cast<unsigned char>(c));
    return shown.size();
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The xterm sequence of a key that types no character; "" for the keys that
// send nothing on a terminal (Shift, Ctrl, Alt, Caps Lock, ...).
std::string_view key_sequence(WORD key) {
    switch (key) {
        case VK_UP: return "\x1b[A";
        case VK_DOWN: return "\x1b[B";
        case VK_RIGHT: return "\x1b[C";
        case VK_LEFT: return "\x1b[D";
        case VK_HOME: return "\x1b[H";
        case VK_END: return "\x1b[F";
        case VK_INSERT: return "\x1b[2~";
        case VK_DELETE: return "\x1b[3~";
        case VK_PRIOR: return "\x1b[5~";
        case VK_NEXT: return "\x1b[6~";
        case VK_F1: return "\x1bOP";
        case VK_F2: return "\x1bOQ";
        case VK_F3: return "\x1bOR";
        case VK_F4: return "\x1bOS";
        case VK_F5: return "\x1b[15~";
        case VK_F6: return "\x1b[17~";
        case VK_F7: return "\x1b[18~";
        case VK_F8: return "\x1b[19~";
        case VK_F9: return "\x1b[20~";
        case VK_F10: return "\x1b[21~";
        case VK_F11: return "\x1b[23~";
        case VK_F12: return "\x1b[24~";
        default: return {};
    }
}

// Waits until console input or a wake-up is there. False on a wake-up.
bool wait_for_console_input(DWORD timeout_ms = INFINITE) {
    HANDLE handles[] = {input_handle(), g_wake};
    DWORD got = ::WaitForMultipleObjects(g_wake ? 2 : 1, handles, FALSE, timeout_ms);
    if (got == WAIT_OBJECT_0 + 1) ::ResetEvent(g_wake);
    return got == WAIT_OBJECT_0;
}

// Reads console input records until one key is pressed and returns the
// bytes a terminal sends for it ("" for a key that sends none). A character
// beyond the Basic Multilingual Plane comes as two records. False when a
// Ctrl-C, a hang-up or an unreadable console came first.
bool read_console_key(std::string& bytes) {
    bytes.clear();
    char16_t high_surrogate = 0;
    for (;;) {
        if (break_pending() || hung_up()) return false;
        if (!wait_for_console_input()) continue;
        INPUT_RECORD record;
        DWORD n = 0;
        if (!::ReadConsoleInputW(input_handle(), &record, 1, &n)) return false;
        if (n != 1 || record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (!key.bKeyDown) continue;
        auto c = static_cast<char16_t>(key.uChar.UnicodeChar);
        std::string one;
        if (c >= 0xD800 && c < 0xDC00) {
            high_surrogate = c;
            continue;
        }
        if (c >= 0xDC00 && c < 0xE000) {
            if (!high_surrogate) continue;
            append_utf8(one, 0x10000 + ((char32_t(high_surrogate) - 0xD800) << 10) + (c - 0xDC00));
        } else if (c != 0) {
            append_utf8(one, c);
        } else {
            one = key_sequence(key.wVirtualKeyCode);
            if (one.empty()) continue;
        }
        for (WORD i = 0; i < (key.wRepeatCount ? key.wRepeatCount : 1); ++i) bytes += one;
        return true;
    }
}

}  // namespace

std::string printable_echo(std::string_view answer) {
    bool line_end_cr = !answer.empty() && answer.back() == '\r';
    if (line_end_cr) answer.remove_suffix(1);
    std::string out;
    for (char c : answer) append_printable(out, static_cast<unsigned char>(c));
    if (line_end_cr) out += '\r';
    return out;
}

void install_signal_handlers() {
    capture_found_modes();
    if (!g_wake) g_wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_main_thread) {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                          &g_main_thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    // Ctrl-C may have been switched off for the process group we were
    // started in; the planner always takes it.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::SetConsoleCtrlHandler(on_control, TRUE);
    // A failure nobody catches must not leave the console without echo.
    std::set_terminate([] {
        restore_found_modes();
        std::abort();
    });
}

TerminalConsole::TerminalConsole() {
    capture_found_modes();
    input_is_terminal_ = g_have_input_mode;
    output_is_terminal_ = g_have_output_mode;
    // Taken at once, so that keys typed ahead are not echoed before their
    // prompt is shown.
    take_terminal();
}

TerminalConsole::~TerminalConsole() {
    write_out(out_);
    if (modes_taken_) restore_found_modes();
}

void TerminalConsole::flush() {
    take_break();
    write_out(out_);
}

void TerminalConsole::release_terminal() {
    flush();
    if (modes_taken_) restore_found_modes();
    modes_taken_ = false;
}

// Input: keys as records, no line editing or echo by the console, Ctrl-C
// as a signal. Output: terminal sequences where the console takes them.
void TerminalConsole::take_terminal() {
    if (modes_taken_) return;
    if (input_is_terminal_) {
        DWORD mode = g_found_input_mode;
        mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                    ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
        mode |= ENABLE_PROCESSED_INPUT;
        ::SetConsoleMode(input_handle(), mode);
    }
    if (output_is_terminal_) {
        DWORD mode = g_found_output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
        mode &= ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN);
        g_terminal_sequences =
            ::SetConsoleMode(output_handle(), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        if (!g_terminal_sequences) ::SetConsoleMode(output_handle(), mode);
    }
    modes_taken_ = input_is_terminal_ || output_is_terminal_;
}

void TerminalConsole::write(std::string_view bytes) {
    take_break();
    out_.append(bytes);
}

void TerminalConsole::clear_screen() {
    take_break();
    if (!output_is_terminal_) {
        out_.append("\f");
    } else if (g_terminal_sequences) {
        out_.append(kClearSequence);
    } else {
        write_out(out_);
        clear_console();
    }
}

// Typing shows at once.
void TerminalConsole::echo(std::string_view bytes) {
    out_.append(bytes);
    write_out(out_);
}

void TerminalConsole::redraw(std::string_view) {}

// One byte of piped input. 1: the byte is in c; 0: a Ctrl-C or a hang-up
// cancelled the read, and the caller checks for them before it calls again;
// -1: end of input, or the input is unreadable.
int TerminalConsole::read_byte(char& c, std::string_view) {
    if (break_pending() || hung_up()) return 0;
    DWORD n = 0;
    if (::ReadFile(input_handle(), &c, 1, &n, nullptr)) return n == 1 ? 1 : -1;
    if (::GetLastError() == ERROR_OPERATION_ABORTED) return 0;
    return -1;
}

std::optional<std::string> TerminalConsole::read_line() {
    flush();
    if (hung_up()) return std::nullopt;
    if (input_is_terminal_) return read_terminal_line();

    std::string line;
    bool ended = false;
    for (;;) {
        take_break();
        if (hung_up()) {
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
    if (ended && (line.empty() || hung_up())) return std::nullopt;
    write(printable_echo(line));
    write("\n");
    return line;
}

std::optional<std::string> TerminalConsole::read_terminal_line() {
    take_terminal();
    std::string line;
    auto erase_last = [&] {
        std::string rubout;
        for (size_t i = echo_width(line.back()); i > 0; --i) rubout += "\b \b";
        line.pop_back();
        echo(rubout);
    };
    std::string key;
    for (;;) {
        take_break();
        if (hung_up()) return std::nullopt;
        if (!read_console_key(key)) {
            if (break_pending() || hung_up()) continue;
            return std::nullopt;
        }
        for (char c : key) {
            if (c == '\r' || c == '\n') {
                echo("\n");
                return line;
            }
            if (c == kErase || c == kDelete) {
                if (!line.empty()) erase_last();
            } else if (c == kKill) {
                while (!line.empty()) erase_last();
            } else if (c == kWordErase) {
                while (!line.empty() && line.back() == ' ') erase_last();
                while (!line.empty() && line.back() != ' ') erase_last();
            } else if (c == kEndOfFile) {
                if (line.empty()) return std::nullopt;
            } else {
                line.push_back(c);
                echo(printable_echo(std::string_view(&c, 1)));
            }
        }
    }
}

void TerminalConsole::wait_for_key() {
    flush();
    if (hung_up()) return;
    if (!input_is_terminal_) {
        // A script: the key is the next line (or nothing at end of input).
        char c;
        for (;;) {
            const int got = read_byte(c, {});
            if (got > 0 && c != '\n') continue;
            if (got == 0 && !hung_up() && !break_pending()) continue;
            break;
        }
        ::InterlockedExchange(&g_break_requested, 0);
        return;
    }

    take_terminal();
    // A short pause, then whatever was typed ahead is thrown away.
    if (g_wake) ::WaitForSingleObject(g_wake, 200);
    ::FlushConsoleInputBuffer(input_handle());
    std::string key;
    while (!read_console_key(key) && !break_pending() && !hung_up()) {
    }
    // Nothing of the key may reach the program that reads the console next.
    ::FlushConsoleInputBuffer(input_handle());
    ::InterlockedExchange(&g_break_requested, 0);
}

}  // namespace voldrin
