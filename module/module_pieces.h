// Pieces the module's screens share: its title block, the print and help
// part's mode, the three-column figures (the pieces of both programs are in
// console/screen_pieces.h).
#pragma once

#include <string>
#include <string_view>

#include "console/screen_pieces.h"
#include "storage/control_record.h"

namespace voldrin {
class Console;
}

namespace voldrin::module {

// "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE" or the
// REGULAR MODE variant. Each part of the module says which mode counts as
// DEMONSTRATION: the planning screens program mode 0, the print and help part
// every mode but 4.
std::string module_title_line(bool demonstration);
// Rule line, module title line, rule line (of bottom_rule hyphens).
void module_title_block(bool demonstration, Console& console, int bottom_rule = kRuleLength);
// The message of the screen while the planning data is read from the files.
inline constexpr const char* kGettingDataMessage =
    "GETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN";

// The print and help part reads the program mode itself: 4 is REGULAR, any
// other value DEMONSTRATION.
bool print_and_help_regular(const ControlRecord& control);

// The printer the control record sets up, as the print menus name it:
// "LASER PRINTER" or "REGULAR PRINTER".
const char* printer_setup_name(const ControlRecord& control);

// The change from current to proposed, evaluated in double and kept as float.
float change(float current, float proposed);
// The figures of a CURRENT, PROPOSED, CHANGE row, each in templ.
std::string three_column_figures(std::string_view templ, float current, float proposed);

}  // namespace voldrin::module
