/*
 * Prepares descriptors and signal handling, then console and printer, then recovers files and runs
 * the body under run_program, which reports their fatal errors. A name the body returns is started
 * next; null ends normally.
 */
#include "common/program_main.h"

#include "common/printer.h"
#include "common/program.h"
#include "common/record_file.h"
#include "common/terminal.h"

namespace voldrin {

int program_main(std::string_view own_name,
                 const std::function<const char*(Console&, Printer&)>& run) {
    ensure_standard_descriptors();
    install_signal_handlers();
    TerminalConsole console;
    SpoolerPrinter printer(kSpoolerTimeout);
    return run_program(console, own_name, [&]() -> int {
        recover_files();
        if (const char* next = run(console, printer)) start_program(console, next);
        return kExitNormal;
    });
}

}  // namespace voldrin
