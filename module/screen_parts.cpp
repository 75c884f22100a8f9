/*
 * Builds the module's title line from a flag for the program mode and prints it on the console
 * between two rule lines.
 */
#include "module/screen_parts.h"

#include "common/console.h"

namespace voldrin::module {

std::string module_title_line(bool demonstration) {
    return demonstration ? "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE"
                         : "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE";
}

void module_title_block(bool demonstration, Console& console) {
    console.line(rule_line());
    console.line(module_title_line(demonstration));
    console.line(rule_line());
}

}  // namespace voldrin::module
