// The console on Windows. Standard input and output through the C runtime's
// descriptors in binary mode, read a byte at a time.
#include "common/terminal.h"

#include <io.h>
#include <windows.h>

#include "common/program.h"

namespace voldrin {

namespace {

volatile LONG g_break_requested = 0;

// The exchange reads and clears the flag in one step, so one key press throws once. The handler
// runs on a thread of its own and may only set the flag; the exception has to start here, on the
// thread that uses the console.
void take_break() {
    if (::InterlockedExchange(&g_break_requested, 0) != 0) throw BreakRequested{};
}

void write_out(std::string& out) {
    size_t done = 0;
    while (done < out.size()) {
        int n = ::_write(1, out.data() + done, static_cast<unsigned>(out.size() - done));
        // A failed write ends the loop instead of repeating it for ever; the clear below then
        // drops what was not written.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    out.clear();
}

// Examples: 0x03 gives ^C, 0x83 gives M-^C (the high bit is taken off first, then 3 + '@' is 'C'),
// and 0xFF gives M-^?.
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

BOOL WINAPI on_control(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        ::InterlockedExchange(&g_break_requested, 1);
        // TRUE stops Windows from going on to its default handler, which would end the process
        // before the break is reported.
        return TRUE;
    }
    return FALSE;
}

}  // namespace

std::string printable_echo(std::string_view answer) {
    // Input is binary, so a line ended by CR LF still carries its CR here. It is passed through as
    // it is, not shown as ^M.
    bool line_end_cr = !answer.empty() && answer.back() == '\r';
    if (line_end_cr) answer.remove_suffix(1);
    std::string out;
    for (char c : answer) append_printable(out, static_cast<unsigned char>(c));
    if (line_end_cr) out += '\r';
    return out;
}

void install_signal_handlers() { ::SetConsoleCtrlHandler(on_control, TRUE); }

TerminalConsole::TerminalConsole() : input_is_terminal_(false), output_is_terminal_(false) {}

// Not flush(): that may throw a pending break, and an exception leaving a destructor ends the
// process.
TerminalConsole::~TerminalConsole() { write_out(out_); }

void TerminalConsole::flush() {
    take_break();
    write_out(out_);
}

void TerminalConsole::release_terminal() { flush(); }

void TerminalConsole::take_terminal() {}

void TerminalConsole::write(std::string_view bytes) {
    take_break();
    out_.append(bytes);
}

void TerminalConsole::clear_screen() {
    take_break();
    out_.append("\f");
}

void TerminalConsole::echo(std::string_view bytes) {
    out_.append(bytes);
    write_out(out_);
}

void TerminalConsole::redraw(std::string_view) {}

int TerminalConsole::read_byte(char& c, std::string_view) {
    return ::_read(0, &c, 1) == 1 ? 1 : -1;
}

std::optional<std::string> TerminalConsole::read_line() {
    flush();
    std::string line;
    bool ended = false;
    for (;;) {
        take_break();
        char c;
        if (read_byte(c, {}) < 0) {
            ended = true;
            break;
        }
        if (c == '\n') break;
        line.push_back(c);
    }
    // A last line without a line end still counts: "abc" and then the end of input gives "abc",
    // and the next call gives nullopt.
    if (ended && line.empty()) return std::nullopt;
    write(printable_echo(line));
    write("\n");
    return line;
}

std::optional<std::string> TerminalConsole::read_terminal_line() { return read_line(); }

void TerminalConsole::wait_for_key() {
    flush();
    char c;
    while (read_byte(c, {}) > 0 && c != '\n') {
    }
    ::InterlockedExchange(&g_break_requested, 0);
}

}  // namespace voldrin
