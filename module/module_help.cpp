#include "module/module_help.h"

// Placeholder until the module help lands.
namespace voldrin::module {
void module_help_menu(Console&, const ControlRecord&) {}
}  // namespace voldrin::module
