#include "shell/main_menu.h"

// Placeholder until the shell start-up lands.
namespace voldrin::shell {
Next start_up(Shell&, Console&) { return Next::exit_program; }
Next main_menu(Shell&, Console&) { return Next::exit_program; }
}  // namespace voldrin::shell
