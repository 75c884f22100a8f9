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

}  // namespace voldrin
