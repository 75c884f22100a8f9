#include "module/entry_screens.h"

// Placeholder until the entry screens land.
namespace voldrin::module {
Next full_entry(Module&, Console&) { return Next::module_screen; }
void single_item_edit(Module&, Console&, const std::string&) {}
}  // namespace voldrin::module
