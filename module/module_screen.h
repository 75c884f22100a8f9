// The module screen: computes, draws the one- or three-column layout and runs
// the options menu.
#pragma once

#include "module/module.h"

namespace voldrin::module {

Next module_screen(Module& m, Console& console);

}  // namespace voldrin::module
