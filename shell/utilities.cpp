#include "shell/utilities.h"

// Placeholder until the utilities land.
namespace voldrin::shell {
Next utilities(Shell&, Console&) { return Next::main_menu; }
Next utilities_menu(Shell&, Console&) { return Next::main_menu; }
}  // namespace voldrin::shell
