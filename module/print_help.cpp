#include "module/print_help.h"

// Placeholder until the print and help part lands.
namespace voldrin::module {
void print_and_help_part(Console&, Printer&) {}
}  // namespace voldrin::module
