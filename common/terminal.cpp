// The parts of the terminal layer every platform shares.
#include "common/terminal.h"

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
