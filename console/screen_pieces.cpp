/*
 * Builds rule lines as strings and writes titles and wait messages to the caller's console,
 * keeping no state between calls.
 */
#include "console/screen_pieces.h"

#include "console/console.h"

namespace voldrin {

std::string rule_line(int length) {
    // The length must not be negative: the cast would turn -1 into a huge size and the string
    // constructor would throw.
    return std::string(static_cast<size_t>(length), '-');
}

std::string dotted_rule(int length) {
    return std::string(static_cast<size_t>(length), '.');
}

void title_block(Console& console, std::string_view title, int top_rule, int bottom_rule) {
    console.line(rule_line(top_rule));
    console.line(title);
    console.line(rule_line(bottom_rule));
}

void wait_screen(Console& console, std::string_view message) {
    console.clear();
    wait_message(console, message);
}

void wait_message(Console& console, std::string_view message) {
    console.line();
    console.line();
    console.line();
    console.line(message);
    // The terminal console buffers its output until the next read, so without this the message
    // would appear only after the wait.
    console.flush();
}

}  // namespace voldrin
