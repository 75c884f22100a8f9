#include "module/questionnaire.h"

// Placeholder until the questionnaire print menu lands.
namespace voldrin::module {
void questionnaire_print_menu(Console&, Printer&, const ControlRecord&) {}
}  // namespace voldrin::module
