#include "shell/information.h"

// Placeholder until the information screens land.
namespace voldrin::shell {
Next narrative(Shell&, Console&) { return Next::main_menu; }
Next customer_service(Shell&, Console&, Printer&) { return Next::main_menu; }
void total_analysis_description(Console&) {}
}  // namespace voldrin::shell
