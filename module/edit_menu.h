// The UTILITIES/EDIT MENU, its line-code screens, and the two of its options
// that are no screens of their own elsewhere: deleting all planning data and
// changing the mode.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// Draws the menu, reads the answer, clears the screen and returns the option's
// successor. Any answer that is no option leads to a line-code screen on the
// cleared screen: the single-item edit of the line its code names (kept in
// m.edit_line), or the entry error.
Next edit_menu(Module& m, Console& console);

// The line-code screens: the item step of m.edit_line, and the entry error.
// Both return Next::edit_menu.
Next edit_line(Module& m, Console& console);
Next line_code_error(Module& m, Console& console);

// Option 3: asks for the confirmation and, unless it is 0, deletes all
// planning data. Returns Next::edit_menu.
Next delete_all_data(Module& m, Console& console);

// Option 4: CURRENT mode becomes CURRENT VS. PROPOSED mode, any other mode
// CURRENT mode. Returns Next::edit_menu.
Next change_mode(Module& m);

}  // namespace voldrin::module
