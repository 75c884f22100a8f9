#include "module/module_screen.h"

// Placeholder until the module screen lands.
namespace voldrin::module {
Next module_screen(Module&, Console&) { return Next::leave_without_saving; }
}  // namespace voldrin::module
