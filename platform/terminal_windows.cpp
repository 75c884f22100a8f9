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
// The console's modes as found are put back on every way out. The console
// tells nobody that its window changed size: a wait for a key looks at the
// size four times a second, so that an answer is drawn again at once.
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
#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>

#include "platform/clean_end.h"
#include "platform/key_decoder.h"
#include "platform/program.h"
#include "platform/terminal.h"
#include "platform/utf16_windows.h"

namespace voldrin {

namespace {

// How often a wait for a key looks whether the console's size changed.
constexpr DWORD kResizeCheckMs = 250;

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
// The console itself, where what is typed is shown when standard output is
// not the console (VOLDRIN.exe | more).
HANDLE g_echo = INVALID_HANDLE_VALUE;

HANDLE input_handle() {
    return ::GetStdHandle(STD_INPUT_HANDLE);
}
HANDLE output_handle() {
    return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

void capture_found_modes() {
    if (!g_have_input_mode)
        g_have_input_mode = ::GetConsoleMode(input_handle(), &g_found_input_mode);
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

// Writes the bytes to standard output as they are. Output that cannot be
// written is dropped: the program must still reach its end.
// On the console, text beyond ASCII (the letters of an answer) goes as the
// characters it is, whatever the console's code page.
void write_bytes(std::string_view bytes) {
    if (g_console_output && std::any_of(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        })) {
        const std::wstring text = to_utf16(bytes);
        size_t written = 0;
        while (written < text.size()) {
            DWORD n = 0;
            if (!::WriteConsoleW(output_handle(), text.data() + written,
                                 static_cast<DWORD>(text.size() - written), &n, nullptr) ||
                n == 0)
                break;
            written += n;
        }
        return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        if (!::WriteFile(output_handle(), bytes.data() + done,
                         static_cast<DWORD>(bytes.size() - done), &n, nullptr) ||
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

// Erases from the cursor to the end of the window by writing blanks, which
// every console shows at once (Wine's does not repaint what a fill call
// changed), row by row with wrapping off so that the last column never
// scrolls; below the window, which nobody sees, a fill does. The cursor
// stays where it was.
void write_blanks_below(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    DWORD mode = 0;
    const bool have_mode = ::GetConsoleMode(out, &mode);
    if (have_mode) ::SetConsoleMode(out, mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
    const SHORT bottom = std::min<SHORT>(info.srWindow.Bottom, info.dwSize.Y - 1);
    const std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
    for (SHORT y = info.dwCursorPosition.Y; y <= bottom; ++y) {
        const SHORT x = y == info.dwCursorPosition.Y ? info.dwCursorPosition.X : 0;
        ::SetConsoleCursorPosition(out, COORD{x, y});
        DWORD written = 0;
        ::WriteConsoleW(out, row.data(), static_cast<DWORD>(info.dwSize.X - x), &written, nullptr);
        // Written cells keep the colours the screen has.
        ::FillConsoleOutputAttribute(out, info.wAttributes, static_cast<DWORD>(info.dwSize.X - x),
                                     COORD{x, y}, &written);
    }
    if (bottom + 1 < info.dwSize.Y) blank_from(out, info, COORD{0, static_cast<SHORT>(bottom + 1)});
    if (have_mode) ::SetConsoleMode(out, mode);
    ::SetConsoleCursorPosition(out, info.dwCursorPosition);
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
        case 'A':
            y -= n;
            break;
        case 'B':
            y += n;
            break;
        case 'C':
            x += n;
            break;
        case 'D':
            x -= n;
            break;
        case 'H':
            y = info.srWindow.Top + n - 1;
            x = count > 1 && parameter[1] > 0 ? parameter[1] - 1 : 0;
            break;
        case 'J':
            if (count > 0 && parameter[0] == 2) {
                blank_from(out, info, COORD{0, 0});
            } else if (count == 0 || parameter[0] == 0) {
                write_blanks_below(out, info);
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
                if (count <= 2)
                    parameter[count - 1] = parameter[count - 1] * 10 + (bytes[at] - '0');
            }
            ++at;
        }
        if (at < bytes.size()) carry_out(bytes[at++], parameter, count);
    }
}

// Writes all bytes to standard output and empties the buffer.
void write_all(std::string& out) {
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

// One half of a character beyond the Basic Multilingual Plane: the first is
// kept in high_surrogate (no key yet), the second makes the character with it.
bool decode_surrogate(char16_t c, char16_t& high_surrogate, EditKey& decoded) {
    if (c < 0xDC00) {
        high_surrogate = c;
        return false;
    }
    if (!high_surrogate) return false;
    std::string bytes;
    append_utf8(bytes, 0x10000 + ((char32_t(high_surrogate) - 0xD800) << 10) + (c - 0xDC00));
    high_surrogate = 0;
    decoded = EditKey::character(bytes);
    return true;
}

// Shift, Ctrl, Alt, Caps Lock and the like, which are no key alone.
bool is_modifier(WORD virtual_key) {
    switch (virtual_key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

// The editing keys known by their virtual key; false for any other.
bool decode_virtual_key(WORD virtual_key, bool ctrl, EditKey& decoded) {
    using Kind = EditKey::Kind;
    switch (virtual_key) {
        case VK_RETURN:
            decoded = EditKey::of(Kind::enter);
            return true;
        case VK_BACK:
            decoded = EditKey::of(Kind::backspace);
            return true;
        case VK_DELETE:
            decoded = EditKey::of(Kind::delete_forward);
            return true;
        case VK_LEFT:
            decoded = EditKey::of(ctrl ? Kind::word_left : Kind::left);
            return true;
        case VK_RIGHT:
            decoded = EditKey::of(ctrl ? Kind::word_right : Kind::right);
            return true;
        case VK_HOME:
            decoded = EditKey::of(Kind::home);
            return true;
        case VK_END:
            decoded = EditKey::of(Kind::end);
            return true;
        case VK_ESCAPE:
            decoded = EditKey::of(Kind::ignored);
            return true;
        default:
            return false;
    }
}

// The key of a character typed (not 0, no surrogate).
EditKey typed_key(char16_t c) {
    using Kind = EditKey::Kind;
    switch (c) {
        case u'\r':
        case u'\n':
            return EditKey::of(Kind::enter);
        case u'\b':
        case u'\x7f':
            return EditKey::of(Kind::backspace);
        case u'\x15':
            return EditKey::of(Kind::kill_line);  // Ctrl-U
        case u'\x17':
            return EditKey::of(Kind::kill_word);  // Ctrl-W
        case u'\x04':
            return EditKey::of(Kind::end_of_input);  // Ctrl-D
        default: {
            if (c < 0x20) return control_key(static_cast<unsigned char>(c));  // Ctrl-A, Ctrl-B, ...
            std::string bytes;
            append_utf8(bytes, c);
            return EditKey::character(bytes);
        }
    }
}

// The key of a console key press, as the line editor knows them. False for
// a press that is no key of its own: Shift, Ctrl, Alt, Caps Lock and the
// like alone, and the first half of a character beyond the Basic
// Multilingual Plane (kept in high_surrogate for the second).
bool decode_key(const KEY_EVENT_RECORD& key, char16_t& high_surrogate, EditKey& decoded) {
    using Kind = EditKey::Kind;
    auto c = static_cast<char16_t>(key.uChar.UnicodeChar);
    if (c >= 0xD800 && c < 0xE000) return decode_surrogate(c, high_surrogate, decoded);
    high_surrogate = 0;
    // Alt with a key: Alt-b and Alt-f move by words, Alt-d and
    // Alt-Backspace erase one, the others are no key of the editor's.
    // (AltGr, which types characters, is Ctrl and Alt.)
    const DWORD modifiers = key.dwControlKeyState;
    const bool ctrl = (modifiers & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool alt = (modifiers & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    // (Wine's console on a terminal gives Alt-Backspace with Ctrl too.)
    if (alt && key.wVirtualKeyCode == VK_BACK) {
        decoded = EditKey::of(Kind::kill_word_back);
        return true;
    }
    if (alt && !ctrl && c != 0) {
        decoded = EditKey::of(c == u'b'   ? Kind::word_left
                              : c == u'f' ? Kind::word_right
                              : c == u'd' ? Kind::kill_word_forward
                                          : Kind::ignored);
        return true;
    }
    if (decode_virtual_key(key.wVirtualKeyCode, ctrl, decoded)) return true;
    if (c == 0) {
        // A key that types nothing: a cursor or function key is a key; a
        // modifier alone is none.
        if (is_modifier(key.wVirtualKeyCode)) return false;
        decoded = EditKey::of(Kind::ignored);
        return true;
    }
    decoded = typed_key(c);
    return true;
}

enum class Waited { input, woken, timed_out };

// Waits until console input or a wake-up is there, at most timeout_ms.
Waited wait_for_console_input(DWORD timeout_ms) {
    HANDLE handles[] = {input_handle(), g_wake};
    DWORD got = ::WaitForMultipleObjects(g_wake ? 2 : 1, handles, FALSE, timeout_ms);
    if (got == WAIT_OBJECT_0) return Waited::input;
    if (got == WAIT_OBJECT_0 + 1) {
        ::ResetEvent(g_wake);
        return Waited::woken;
    }
    return Waited::timed_out;
}

ScreenSize console_size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(output_handle(), &info)) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
}

// The size the console had when it was last asked for.
ScreenSize g_last_size;

// A held key repeats: the key, and how many times more it comes.
EditKey g_repeated_key;
int g_repeats_left = 0;
// The first half of a character beyond the Basic Multilingual Plane.
char16_t g_high_surrogate = 0;
// The last key was a carriage return: a line feed right after it (pasted
// text with CR LF line ends, which Wine's console gives as Ctrl-Enter) is
// the same Return.
bool g_after_carriage_return = false;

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

bool break_requested() {
    return g_break_requested != 0;
}

void take_break_request() {
    if (::InterlockedExchange(&g_break_requested, 0) != 0) throw BreakRequested{};
}

void clear_break_request() {
    ::InterlockedExchange(&g_break_requested, 0);
}

bool hung_up() {
    return g_hangup != 0;
}

void discard_typed_keys() {
    if (g_have_input_mode) ::FlushConsoleInputBuffer(input_handle());
    g_repeats_left = 0;
    g_high_surrogate = 0;
    g_after_carriage_return = false;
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

namespace terminal {

Facts open() {
    capture_found_modes();
    Facts facts;
    facts.input_is_terminal = g_have_input_mode;
    facts.output_is_terminal = g_have_output_mode;
    g_console_output = facts.output_is_terminal;
    if (facts.input_is_terminal && !facts.output_is_terminal && g_echo == INVALID_HANDLE_VALUE) {
        g_echo =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    facts.echo_on_terminal = g_echo != INVALID_HANDLE_VALUE;
    // The console window is titled after the planner, not the program's path.
    if (facts.input_is_terminal || facts.output_is_terminal) {
        ::SetConsoleTitleW(L"KOVAR Capital Needs Planner");
    }
    return facts;
}

// Input: keys as records, no line editing or echo by the console, Ctrl-C
// as a signal. Output: terminal sequences where the console takes them.
// The "any key" wait reads records as well: the modes are the same.
void set_modes(Modes) {
    if (g_have_input_mode) {
        DWORD mode = g_found_input_mode;
        mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                    ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
        mode |= ENABLE_PROCESSED_INPUT;
        ::SetConsoleMode(input_handle(), mode);
    }
    if (g_have_output_mode) {
        DWORD mode = g_found_output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
        mode &= ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN);
        g_terminal_sequences =
            !under_wine() &&
            ::SetConsoleMode(output_handle(), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        if (!g_terminal_sequences) ::SetConsoleMode(output_handle(), mode);
    }
}

void restore_modes() {
    restore_found_modes();
}

ScreenSize screen_size() {
    g_last_size = console_size();
    return g_last_size;
}

void write_output(std::string& out, bool) {
    write_all(out);
}

// The echo is plain text: characters, Backspace and blanks.
void write_echo(std::string_view bytes) {
    size_t done = 0;
    while (g_echo != INVALID_HANDLE_VALUE && done < bytes.size()) {
        DWORD n = 0;
        if (!::WriteFile(g_echo, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                         nullptr) ||
            n == 0)
            break;
        done += n;
    }
}

void note_line_end(std::string_view) {}

namespace {

// The key an input record brings, if any: a key press that is a key, and
// not the line feed of a Return read just before; a key repeated comes again
// from next_key() as many times as the console says.
bool key_of(const INPUT_RECORD& record, EditKey& key) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
    if (!decode_key(record.Event.KeyEvent, g_high_surrogate, key)) return false;
    const auto typed = static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar);
    const bool line_end_of_return = g_after_carriage_return && typed == u'\n';
    g_after_carriage_return = typed == u'\r';
    if (line_end_of_return) return false;
    const int repeat = record.Event.KeyEvent.wRepeatCount;
    g_repeated_key = key;
    g_repeats_left = repeat > 1 ? repeat - 1 : 0;
    return true;
}

}  // namespace

Read next_key(EditKey& key) {
    if (g_repeats_left > 0) {
        --g_repeats_left;
        key = g_repeated_key;
        return Read::key;
    }
    for (;;) {
        if (break_requested() || hung_up()) return Read::interrupted;
        const Waited waited = wait_for_console_input(kResizeCheckMs);
        if (waited == Waited::woken) continue;
        if (waited == Waited::timed_out) {
            // The console has no signal for a new size: it is looked at.
            if (!(console_size() == g_last_size)) return Read::interrupted;
            continue;
        }
        INPUT_RECORD record;
        DWORD n = 0;
        if (!::ReadConsoleInputW(input_handle(), &record, 1, &n)) {
            // Ctrl-C or a hang-up cancels the read; else the console is gone.
            return break_requested() || hung_up() ? Read::interrupted : Read::ended;
        }
        if (n == 1 && key_of(record, key)) return Read::key;
    }
}

bool key_waiting() {
    return g_repeats_left > 0 || input_waiting();
}

Read next_byte(char& byte) {
    if (break_requested() || hung_up()) return Read::interrupted;
    DWORD n = 0;
    if (::ReadFile(input_handle(), &byte, 1, &n, nullptr)) return n == 1 ? Read::key : Read::ended;
    if (::GetLastError() == ERROR_OPERATION_ABORTED) return Read::interrupted;
    return Read::ended;
}

// The line feed of the Return read last, when it is there already, is
// taken now: the program started next reads the same console input.
bool pass_on_keys() {
    if (!g_after_carriage_return || !g_have_input_mode) return false;
    INPUT_RECORD records[16];
    DWORD n = 0;
    if (!::PeekConsoleInputW(input_handle(), records, 16, &n)) return false;
    for (DWORD i = 0; i < n; ++i) {
        if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        if (key.uChar.UnicodeChar == u'\n') {
            DWORD taken = 0;
            ::ReadConsoleInputW(input_handle(), records, i + 1, &taken);
            break;
        }
        // Ctrl pressed for the Ctrl-Enter that brings it; any other key
        // belongs to the next program.
        if (key.uChar.UnicodeChar != 0 ||
            (key.wVirtualKeyCode != VK_CONTROL && key.wVirtualKeyCode != VK_LCONTROL &&
             key.wVirtualKeyCode != VK_RCONTROL)) {
            break;
        }
    }
    g_after_carriage_return = false;
    return false;
}

bool take_resumed() {
    return false;
}

// A Windows program is never stopped and continued.
void set_redraw_hook(RedrawHook, void*) {}
void redraw_after_continue() {}

bool take_resized() {
    const ScreenSize now = console_size();
    if (now == g_last_size) return false;
    g_last_size = now;
    return true;
}

void pause(int milliseconds) {
    if (g_wake) ::WaitForSingleObject(g_wake, static_cast<DWORD>(milliseconds));
}

}  // namespace terminal

}  // namespace voldrin
