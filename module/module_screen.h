// The module screen: computes, draws the one- or three-column layout and runs
// the options menu.
#pragma once

#include <array>

#include "module/module.h"

namespace voldrin::module {

Next module_screen(Module& m, Console& console);

// The options menu at the bottom of the module screen, also shown by the
// module help's explanation of it.
inline constexpr std::array<const char*, 5> kModuleOptionsMenu{
    "OPTIONS:              1. ENTER/REENTER ALL INFORMATION",
    "                      2. MODULE UTILITIES/EDIT MENU",
    "                      3. RETURN TO MAIN MENU (NOT SAVING NEW DATA)",
    "                      4. QUESTIONNAIRE PRINT MENU",
    "                      5. RETURN TO MAIN MENU (WILL SAVE NEW DATA)",
};

}  // namespace voldrin::module
