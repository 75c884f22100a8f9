// The printer on Windows. (Placeholder until the GDI printer replaces it: no
// printer, as when the spooler cannot be reached.)
#include "common/printer.h"
#include "common/program.h"

namespace voldrin {

void SpoolerPrinter::send(const std::string& job) {
    if (job.empty()) return;
    throw FatalError{"Device timeout", "3C00:0010"};
}

}  // namespace voldrin
