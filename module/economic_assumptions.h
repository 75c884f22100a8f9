// The economic assumptions screen: F(1) the before-tax yield rate, F(2) the
// marginal tax bracket, and the after-tax rates the computation uses.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// yield_rate * (1 - tax_bracket / 100), every step in single precision, in
// that order: 10 and 35 give 6.50, 10 and 25 give 7.50, 8 and 28 give 5.76.
float after_tax_rate(float yield_rate, float tax_bracket);

// Where the screen was opened from, which decides its heading and lines and
// where it goes once confirmed: the entry sequence goes on to entry screen 1,
// the UTILITIES/EDIT MENU is shown again.
enum class AssumptionsOpening {
    entry_sequence,    // options-menu option 1: both lines
    edit_both,         // UTILITIES/EDIT MENU answer 1: both lines, headed as an edit
    edit_yield_rate,   // line code F1: the F(1) line only
    edit_tax_bracket,  // line code F2: the F(2) line only
};

// The screen of each opening: full_entry, edit_assumptions, edit_yield_rate,
// edit_tax_bracket.
Next assumptions_screen(AssumptionsOpening opening);

// Draws the screen and sets the after-tax rates. Returns the same screen
// when the confirmation is 1; otherwise Next::entry_screens when opened for
// the entry sequence, Next::edit_menu otherwise.
Next economic_assumptions(Module& m, Console& console, AssumptionsOpening opening);

}  // namespace voldrin::module
