/*
 * Builds the print settings from the environment; only the exact, case-sensitive value "text"
 * selects plain text, and an unset variable does not.
 */
#include "print/print_settings.h"

#include <cstdlib>
#include <string_view>

#include "platform/spooler.h"

namespace voldrin {

PrintSettings print_settings_from_environment() {
    PrintSettings settings;
    settings.folder = print_folder();
    const char* format = std::getenv("VOLDRIN_PRINT_FORMAT");
    settings.text = format && std::string_view(format) == "text";
    return settings;
}

}  // namespace voldrin
