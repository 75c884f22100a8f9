// VOLDRINM, the planning module program: started by VOLDRIN, it runs from
// its start-up to the module screen and back out, then starts VOLDRIN again.
#include "common/printer.h"
#include "common/program.h"
#include "common/record_file.h"
#include "common/terminal.h"
#include "module/module.h"
#include "module/module_loop.h"

int main() {
    using namespace voldrin;
    ensure_standard_descriptors();
    install_signal_handlers();
    TerminalConsole console;
    SpoolerPrinter printer;
    return run_program(console, kModuleProgramName, [&]() -> int {
        recover_files();
        // The planning data lives here for the whole run, across restarts.
        module::Module m;
        module::run_module(m, console, printer);
        start_program(console, kShellProgramName);
    });
}
