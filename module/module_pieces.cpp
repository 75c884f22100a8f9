/*
 * Supplies the module's screens with shared wording and figures, choosing titles and printer names
 * from a flag or the control record and handing layout to the common console helpers.
 */
#include "module/module_pieces.h"

#include "console/console.h"
#include "console/number_format.h"

namespace voldrin::module {

std::string module_title_line(bool demonstration) {
    return demonstration ? kDemonstrationModeTitle : kRegularModeTitle;
}

void module_title_block(bool demonstration, Console& console, int bottom_rule) {
    title_block(console, module_title_line(demonstration), kRuleLength, bottom_rule);
}

bool print_and_help_regular(const ControlRecord& control) {
    return control.program_mode == kRegularMode;
}

const char* printer_setup_name(const ControlRecord& control) {
    return control.laser_printer() ? "LASER PRINTER" : "REGULAR PRINTER";
}

float change(float current, float proposed) {
    // Widening first means a single rounding, on the way back to float. A fall comes out negative:
    // 250 to 100 gives -150.
    return static_cast<float>(static_cast<double>(proposed) - static_cast<double>(current));
}

std::string three_column_figures(std::string_view templ, float current, float proposed) {
    return format(templ, {current, proposed, change(current, proposed)});
}

}  // namespace voldrin::module
