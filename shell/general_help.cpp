#include "shell/general_help.h"

// Placeholder until the general help lands.
namespace voldrin::shell {
Next general_help(Shell&, Console&) { return Next::utilities_menu; }
}  // namespace voldrin::shell
