// Screen pieces the module's screens share.
#pragma once

#include <string>

#include "module/module.h"

namespace voldrin::module {

// 79 hyphens.
std::string rule_line();
// "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE" or the
// DEMONSTRATION MODE variant, by the program mode.
std::string module_title_line(const Module& m);
// Rule line, module title line, rule line.
void module_title_block(const Module& m, Console& console);

}  // namespace voldrin::module
