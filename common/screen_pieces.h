// Screen pieces both programs share: the rule line and the wait message.
#pragma once

#include <string>
#include <string_view>

namespace voldrin {

class Console;

// A line of hyphens: the rule line is 79 long; some screens use other lengths.
std::string rule_line(int length = 79);

// The screen of a long operation: clear, three empty lines, then the message
// (which ends in "WAIT FOR NEW SCREEN"), put on the terminal at once so that
// it shows while the operation runs.
void wait_screen(Console& console, std::string_view message);

}  // namespace voldrin
