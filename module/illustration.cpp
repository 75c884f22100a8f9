#include "module/illustration.h"

// Placeholder until the printed illustration lands.
namespace voldrin::module {
Next print_menu(Module&, Console&, Printer&) { return Next::module_screen; }
}  // namespace voldrin::module
