// VOLDRINM, the planning module program: started by VOLDRIN, it runs from
// its start-up to the module screen and back out, then starts VOLDRIN again.
#include "platform/program.h"
#include "console/program_main.h"
#include "module/module.h"
#include "module/module_loop.h"

int main() {
    using namespace voldrin;
    return program_main(kModuleProgramName, [](Console& console, Printer& printer) {
        // The planning data lives here for the whole run, across restarts.
        module::Module m;
        module::run_module(m, console, printer);
        return kShellProgramName;
    });
}
