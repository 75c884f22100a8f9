#include "module/edit_menu.h"

// Placeholder until the edit menu lands.
namespace voldrin::module {
Next edit_menu(Module&, Console&) { return Next::module_screen; }
}  // namespace voldrin::module
