// The UTILITIES/EDIT MENU and the two of its options that are no screens of
// their own elsewhere: deleting all planning data and changing the mode.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// Draws the menu, reads the answer, clears the screen and returns the option's
// successor. Any answer that is no option gets the line-code screen on the
// cleared screen: the item step of its line code, or the entry error; the
// menu follows.
Next edit_menu(Module& m, Console& console);

// Option 3: asks for the confirmation and, unless it is 0, deletes all
// planning data. Returns Next::edit_menu.
Next delete_all_data(Module& m, Console& console);

// Option 4: CURRENT mode becomes CURRENT VS. PROPOSED mode, any other mode
// CURRENT mode. Returns Next::edit_menu.
Next change_mode(Module& m);

}  // namespace voldrin::module
