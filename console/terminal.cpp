// The parts of the terminal layer every platform shares.
#include "console/terminal.h"

namespace voldrin {

std::string printable_bytes(std::string_view bytes) {
    std::string out;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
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
    return out;
}

std::string printable_echo(std::string_view answer) {
    bool line_end_cr = !answer.empty() && answer.back() == '\r';
    if (line_end_cr) answer.remove_suffix(1);
    std::string out = printable_bytes(answer);
    if (line_end_cr) out += '\r';
    return out;
}

void TerminalConsole::write(std::string_view bytes) {
    take_break_request();
    out_.append(bytes);
    if (output_is_terminal_) screen_.append(bytes);
}

std::optional<std::string> TerminalConsole::read_line() {
    flush();
    if (hung_up()) return std::nullopt;
    if (input_is_terminal_) return read_terminal_line();

    // One byte at a time: never read past the end of the answer line, so
    // that a piped script goes on being read by the program started next.
    std::string line;
    bool ended = false;
    for (;;) {
        take_break_request();
        if (hung_up()) {
            ended = true;
            break;
        }
        char c;
        const int got = read_byte(c);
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

// The answer is left unfinished (Ctrl-C, end of input): what follows comes
// after it, and a redraw of the screen shows it as typed.
void TerminalConsole::leave_answer() {
    if (!editing_) return;
    editing_ = false;
    show(editor_.leave());
    if (output_is_terminal_) screen_.append(printable_echo(editor_.answer()));
}

// The answer line just ended with Return: the screen as a redraw shows it,
// or its echo where output is not a terminal.
std::string TerminalConsole::ended_answer() {
    std::string line = editor_.answer();
    if (output_is_terminal_) {
        screen_.append(printable_echo(line));
        screen_.append("\n");
    } else {
        write(printable_echo(line));
        write("\n");
    }
    return line;
}

}  // namespace voldrin
