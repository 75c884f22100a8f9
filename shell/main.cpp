// VOLDRIN, the shell program: start-up, menus, information screens and the
// automatic presentation. It hands over to VOLDRINM by replacing itself.
#include "common/printer.h"
#include "common/program.h"
#include "common/terminal.h"
#include "shell/main_menu.h"
#include "shell/shell.h"

int main() {
    using namespace voldrin;
    ensure_standard_descriptors();
    install_signal_handlers();
    TerminalConsole console;
    SpoolerPrinter printer;
    return run_program(console, shell::kShellProgramName, [&]() -> int {
        shell::Shell state;
        for (shell::Next next = shell::Next::start_up;;) {
            switch (next) {
                case shell::Next::start_module:
                    start_program(console, shell::kModuleProgramName);
                case shell::Next::exit_program:
                    return kExitNormal;
                default:
                    next = shell::show_screen(next, state, console, printer);
            }
        }
    });
}
