// Screen pieces both programs share: rule lines, title blocks and the wait
// message.
#pragma once

#include <string>
#include <string_view>

namespace voldrin {

class Console;

// The lengths of the rule lines the screens and printouts draw.
inline constexpr int kRuleLength = 79;       // the usual rule line
inline constexpr int kFullWidthRule = 80;    // the shell's divider, the whole width
inline constexpr int kShortRule = 78;        // one short of the usual, where a screen has it
inline constexpr int kOrderFormInside = 77;  // inside the order form's frame

// A line of hyphens, and a line of periods.
std::string rule_line(int length = kRuleLength);
std::string dotted_rule(int length = kRuleLength);

// The title lines both programs show by program mode.
inline constexpr const char* kRegularModeTitle =
    "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE";
inline constexpr const char* kDemonstrationModeTitle =
    "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE";

// A title block: a rule line of top_rule hyphens, the title, a rule line of
// bottom_rule hyphens.
void title_block(Console& console, std::string_view title, int top_rule = kRuleLength,
                 int bottom_rule = kRuleLength);

// The screen of a long operation: clear, then the wait message. The message
// ends in "WAIT FOR NEW SCREEN".
void wait_screen(Console& console, std::string_view message);
// The wait message below what the screen shows: three empty lines, then the
// message, put on the terminal at once so that it shows while the operation
// runs.
void wait_message(Console& console, std::string_view message);

}  // namespace voldrin
