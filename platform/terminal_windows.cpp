// The console on Windows.
//
// On the console the keys are read as console input records and decoded
// into the keys of the line editor the POSIX terminal uses (characters as
// their UTF-8 bytes), so that an answer line is read and edited with the
// same keys and shown the same way as on POSIX. Output is the POSIX
// terminal's bytes: the console carries out their terminal sequences
// (clear screen, and the line editor's cursor movement) itself where it can
// (Windows 10 and later); elsewhere (older consoles, Wine's) the few
// sequences the console writes are carried out through the console API.
// The console's modes as found are put back on every way out.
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
#include "console/terminal.h"

#include <windows.h>

#include <algorithm>
#include <exception>

#include "console/line_editor.h"
#include "platform/clean_end.h"
#include "platform/program.h"

namespace voldrin {

namespace {

constexpr std::string_view kClearSequence = "\x1b[H\x1b[2J";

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
// Standard output is a console, and whether the console itself carries out
// the terminal sequences written to it (Windows 10 and later); where it
// does not, write_out carries them out through the console API.
bool g_console_output = false;
bool g_terminal_sequences = false;

HANDLE input_handle() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output_handle() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

void capture_found_modes() {
    if (!g_have_input_mode) g_have_input_mode = ::GetConsoleMode(input_handle(), &g_found_input_mode);
    if (!g_have_output_mode)
        g_have_output_mode = ::GetConsoleMode(output_handle(), &g_found_output_mode);
}

void restore_found_modes() {
    g_terminal_sequences = false;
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
            run_clean_end_hook();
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

// Writes the bytes to standard output as they are. Output that cannot be
// written is dropped: the program must still reach its end.
void write_bytes(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        if (!::WriteFile(output_handle(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                         &n, nullptr) ||
            n == 0)
            break;
        done += n;
    }
}

// Fills the cells from `from` to the end of the screen buffer with blanks.
void blank_from(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info, COORD from) {
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y - from.Y) -
                  static_cast<DWORD>(from.X);
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(out, L' ', cells, from, &done);
    ::FillConsoleOutputAttribute(out, info.wAttributes, cells, from, &done);
}

// Carries out one terminal sequence, ESC [ parameters command, through the
// console API: the ones the console writes (cursor up, down, right, left
// and to a place; erase below the cursor and the whole screen). Others are
// dropped.
void carry_out(char command, const int (&parameter)[2], int count) {
    HANDLE out = output_handle();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(out, &info)) return;
    const int n = count > 0 && parameter[0] > 0 ? parameter[0] : 1;
    int x = info.dwCursorPosition.X;
    int y = info.dwCursorPosition.Y;
    switch (command) {
        case 'A': y -= n; break;
        case 'B': y += n; break;
        case 'C': x += n; break;
        case 'D': x -= n; break;
        case 'H':
            y = info.srWindow.Top + n - 1;
            x = count > 1 && parameter[1] > 0 ? parameter[1] - 1 : 0;
            break;
        case 'J':
            if (count > 0 && parameter[0] == 2) {
                blank_from(out, info, COORD{0, 0});
            } else if (count == 0 || parameter[0] == 0) {
                blank_from(out, info, info.dwCursorPosition);
            }
            return;
        default:
            return;
    }
    x = std::clamp(x, 0, info.dwSize.X - 1);
    y = std::clamp(y, 0, info.dwSize.Y - 1);
    ::SetConsoleCursorPosition(out, COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

// Writes the bytes to a console that does not carry out terminal sequences
// itself: the text as it is (the console moves on at a line end, a carriage
// return and a backspace), each sequence through the console API.
void write_through_console_api(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        size_t escape = std::min(bytes.find('\x1b', at), bytes.size());
        write_bytes(bytes.substr(at, escape - at));
        if (escape == bytes.size()) break;
        at = escape + 1;
        if (at >= bytes.size() || bytes[at] != '[') continue;
        ++at;
        int parameter[2] = {0, 0};
        int count = 0;
        while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) {
            if (bytes[at] == ';') {
                count = std::max(count, 1) + 1;
            } else {
                count = std::max(count, 1);
                if (count <= 2) parameter[count - 1] = parameter[count - 1] * 10 + (bytes[at] - '0');
            }
            ++at;
        }
        if (at < bytes.size()) carry_out(bytes[at++], parameter, count);
    }
}

// Writes all bytes to standard output and empties the buffer.
void write_out(std::string& out) {
    if (g_console_output && !g_terminal_sequences) {
        write_through_console_api(out);
    } else {
        write_bytes(out);
    }
    out.clear();
}

// Wine's console takes the mode for terminal sequences but shows them as text.
bool under_wine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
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

// The key of a console key press, as the line editor knows them. False for
// a press that is no key of its own: Shift, Ctrl, Alt, Caps Lock and the
// like alone, and the first half of a character beyond the Basic
// Multilingual Plane (kept in high_surrogate for the second).
bool decode_key(const KEY_EVENT_RECORD& key, char16_t& high_surrogate, EditKey& decoded) {
    using Kind = EditKey::Kind;
    auto c = static_cast<char16_t>(key.uChar.UnicodeChar);
    if (c >= 0xD800 && c < 0xDC00) {
        high_surrogate = c;
        return false;
    }
    if (c >= 0xDC00 && c < 0xE000) {
        if (!high_surrogate) return false;
        std::string bytes;
        append_utf8(bytes, 0x10000 + ((char32_t(high_surrogate) - 0xD800) << 10) + (c - 0xDC00));
        high_surrogate = 0;
        decoded = EditKey::character(bytes);
        return true;
    }
    high_surrogate = 0;
    // Alt with a key: a terminal sends Escape before it, and the pair is no
    // key of the editor's. (AltGr, which types characters, is Ctrl and Alt.)
    const DWORD modifiers = key.dwControlKeyState;
    if ((modifiers & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) &&
        !(modifiers & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) && c != 0) {
        decoded = EditKey::of(Kind::ignored);
        return true;
    }
    switch (key.wVirtualKeyCode) {
        case VK_RETURN: decoded = EditKey::of(Kind::enter); return true;
        case VK_BACK: decoded = EditKey::of(Kind::backspace); return true;
        case VK_DELETE: decoded = EditKey::of(Kind::delete_forward); return true;
        case VK_LEFT: decoded = EditKey::of(Kind::left); return true;
        case VK_RIGHT: decoded = EditKey::of(Kind::right); return true;
        case VK_HOME: decoded = EditKey::of(Kind::home); return true;
        case VK_END: decoded = EditKey::of(Kind::end); return true;
        case VK_ESCAPE: decoded = EditKey::of(Kind::ignored); return true;
        default: break;
    }
    switch (c) {
        case 0:
            // A key that types nothing: a cursor or function key is a key;
            // a modifier alone is none.
            switch (key.wVirtualKeyCode) {
                case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LSHIFT: case VK_RSHIFT:
                case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU: case VK_LWIN:
                case VK_RWIN: case VK_APPS: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
                    return false;
                default:
                    decoded = EditKey::of(Kind::ignored);
                    return true;
            }
        case u'\r':
        case u'\n': decoded = EditKey::of(Kind::enter); return true;
        case u'\b':
        case u'\x7f': decoded = EditKey::of(Kind::backspace); return true;
        case u'\x15': decoded = EditKey::of(Kind::kill_line); return true;   // Ctrl-U
        case u'\x17': decoded = EditKey::of(Kind::kill_word); return true;   // Ctrl-W
        case u'\x04': decoded = EditKey::of(Kind::end_of_input); return true;  // Ctrl-D
        default: {
            std::string bytes;
            append_utf8(bytes, c);
            decoded = EditKey::character(bytes);
            return true;
        }
    }
}

// Waits until console input or a wake-up is there. False on a wake-up.
bool wait_for_console_input(DWORD timeout_ms = INFINITE) {
    HANDLE handles[] = {input_handle(), g_wake};
    DWORD got = ::WaitForMultipleObjects(g_wake ? 2 : 1, handles, FALSE, timeout_ms);
    if (got == WAIT_OBJECT_0 + 1) ::ResetEvent(g_wake);
    return got == WAIT_OBJECT_0;
}

// Reads console input records until a key is pressed: its key and how many
// times (a held key repeats). False when a Ctrl-C or a hang-up came first,
// or the console cannot be read.
bool read_console_key(EditKey& key, int& repeat) {
    char16_t high_surrogate = 0;
    for (;;) {
        if (break_pending() || hung_up()) return false;
        if (!wait_for_console_input()) continue;
        INPUT_RECORD record;
        DWORD n = 0;
        if (!::ReadConsoleInputW(input_handle(), &record, 1, &n)) return false;
        if (n != 1 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        if (!decode_key(record.Event.KeyEvent, high_surrogate, key)) continue;
        repeat = record.Event.KeyEvent.wRepeatCount ? record.Event.KeyEvent.wRepeatCount : 1;
        return true;
    }
}

ScreenSize console_size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(output_handle(), &info)) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

bool operator!=(ScreenSize a, ScreenSize b) { return a.columns != b.columns || a.rows != b.rows; }

// A key press is waiting to be read (keys typed at once, a paste, are drawn
// together); the releases of keys and other events do not count.
bool input_waiting() {
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!::PeekConsoleInputW(input_handle(), records, 64, &n)) return false;
    for (DWORD i = 0; i < n; ++i) {
        if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown) return true;
    }
    return false;
}

}  // namespace

bool break_requested() { return break_pending(); }

void take_break_request() { take_break(); }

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
    g_console_output = output_is_terminal_;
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
            !under_wine() &&
            ::SetConsoleMode(output_handle(), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        if (!g_terminal_sequences) ::SetConsoleMode(output_handle(), mode);
    }
    modes_taken_ = input_is_terminal_ || output_is_terminal_;
}

void TerminalConsole::clear_screen() {
    take_break();
    screen_.clear();
    screen_from_clear_ = true;
    out_.append(output_is_terminal_ ? kClearSequence : "\f");
}

// Editing shows at once; the answer becomes part of the screen when its
// line ends.
void TerminalConsole::show(std::string_view bytes) {
    if (!output_is_terminal_) return;
    out_.append(bytes);
    write_out(out_);
}

// One byte of piped input. 1: the byte is in c; 0: a Ctrl-C or a hang-up
// cancelled the read, and the caller checks for them before it calls again;
// -1: end of input, or the input is unreadable.
int TerminalConsole::read_byte(char& c) {
    if (break_pending() || hung_up()) return 0;
    DWORD n = 0;
    if (::ReadFile(input_handle(), &c, 1, &n, nullptr)) return n == 1 ? 1 : -1;
    if (::GetLastError() == ERROR_OPERATION_ABORTED) return 0;
    return -1;
}

bool TerminalConsole::hung_up() { return g_hangup != 0; }

std::optional<std::string> TerminalConsole::read_terminal_line() {
    take_terminal();
    ScreenSize size = console_size();
    editor_.start(screen_, screen_from_clear_, size);
    editing_ = true;
    for (;;) {
        if (break_pending()) {
            leave_answer();
            take_break();
        }
        // The console is gone (closed, or unreadable): end of input, and an
        // unfinished line does not count.
        if (hung_up()) {
            leave_answer();
            return std::nullopt;
        }
        // A new size: the console may have wrapped the rows anew; all is
        // drawn again.
        if (ScreenSize now = console_size(); now != size) {
            size = now;
            show(editor_.redraw(size));
        }
        if (!input_waiting()) show(editor_.render());
        EditKey key;
        int repeat = 1;
        if (!read_console_key(key, repeat)) {
            if (break_pending() || hung_up()) continue;
            leave_answer();
            return std::nullopt;
        }
        bool done = false;
        for (int i = 0; i < repeat && !done; ++i) done = editor_.press(key);
        if (done) break;
    }
    editing_ = false;
    show(editor_.render());
    return ended_answer();
}

void TerminalConsole::wait_for_key() {
    flush();
    if (hung_up()) return;
    if (!input_is_terminal_) {
        // A script: the key is the next line (or nothing at end of input).
        char c;
        for (;;) {
            const int got = read_byte(c);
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
    EditKey key;
    int repeat = 1;
    read_console_key(key, repeat);
    // Nothing of the key may reach the program that reads the console next.
    ::FlushConsoleInputBuffer(input_handle());
    ::InterlockedExchange(&g_break_requested, 0);
}

}  // namespace voldrin
