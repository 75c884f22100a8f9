// How printouts go out, resolved once when a program starts, from its
// command line (--print-to, which sets VOLDRIN_PRINT_TO for the session)
// and the environment. The destination is not among them: `lp` and the
// paper helper find it themselves, with the printing system's own rules
// (LPDEST, PRINTER, lpoptions, client.conf, CUPS_SERVER).
#pragma once

#include <string>

namespace voldrin {

struct PrintSettings {
    std::string folder;  // each printout becomes a PDF file here; empty: printed
    bool text = false;   // VOLDRIN_PRINT_FORMAT=text: always the plain text job
};

PrintSettings print_settings_from_environment();

}  // namespace voldrin
