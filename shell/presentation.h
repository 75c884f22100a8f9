// The automatic presentation's tour prompts: at the MAIN MENU OF OPTIONS and
// at the MAIN UTILITIES MENU the tour asks, by its step, for the option it
// opens next, and moves the step on. The tour's table is the one place that
// says which step follows each stop.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

enum class TourMenu { main_menu, utilities_menu };

// The screens the tour opens that move it on: main option 1's narrative, main
// option 2's screen before the module, and the order prompt of the customer
// service pages.
enum class TourScreen { narrative, module_offer, order_prompt };

// Moves the tour's step on to the one the tour table gives the screen.
void advance_tour(Shell& shell, TourScreen screen);

// Shows the tour prompt of the current step for this menu and runs the stop
// check on the answer. Returns the menu choice the tour makes: the option it
// opens next, or 0 (back to the MAIN MENU OF OPTIONS) when the tour was
// stopped or has ended. A step that has no prompt at this menu ends the tour
// without a prompt (flag and step 0, written at once).
float tour_prompt(Shell& shell, Console& console, TourMenu menu);

// The option the tour opens next from this menu at this step (the one the
// menu marks with ">>>>>"), or 0 when it opens none there.
float tour_option(TourMenu menu, float step);

}  // namespace voldrin::shell
