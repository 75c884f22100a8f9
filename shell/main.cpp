// VOLDRIN, the shell program: start-up, menus, information screens and the
// automatic presentation. It hands over to VOLDRINM by replacing itself.
#include "common/printer.h"
#include "common/program.h"
#include "common/record_file.h"
#include "common/terminal.h"
#include "shell/flow.h"

int main() {
    using namespace voldrin;
    ensure_standard_descriptors();
    install_signal_handlers();
    TerminalConsole console;
    SpoolerPrinter printer;
    return run_program(console, kShellProgramName, [&]() -> int {
        recover_files();
        shell::Shell state;
        if (shell::run_screens(shell::Next::start_up, state, console, printer) ==
            shell::Next::start_module)
            start_program(console, kModuleProgramName);
        return kExitNormal;
    });
}
