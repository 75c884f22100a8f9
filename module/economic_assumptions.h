// The economic assumptions screen: F(1) the before-tax yield rate, F(2) the
// marginal tax bracket, and the after-tax rates the computation uses.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// yield_rate * (1 - tax_bracket / 100), every step in single precision, in
// that order: 10 and 35 give 6.50, 10 and 25 give 7.50, 8 and 28 give 5.76.
float after_tax_rate(float yield_rate, float tax_bracket);

// Where the screen goes once it is confirmed.
enum class AssumptionsExit {
    entry_screen_1,  // opened from the options menu: the entry sequence goes on
    edit_menu,       // opened from the UTILITIES/EDIT MENU: back there
};

// Draws the screen for m.assumptions_selector (0 both lines, 1 F(1) only,
// 2 F(2) only), headed as an edit when the last UTILITIES/EDIT MENU answer was
// "1". Sets the after-tax rates, and repeats while the confirmation is 1.
AssumptionsExit economic_assumptions(Module& m, Console& console);

}  // namespace voldrin::module
