// The shell program's state, where its screens go next, and the screen pieces
// all shell screens share (title block, continue prompt, presentation stop).
#pragma once

#include <string>
#include <string_view>

#include "common/control_record.h"

namespace voldrin {
class Console;
class Printer;
}  // namespace voldrin

namespace voldrin::shell {

enum class Next {
    start_up,          // read the control record and route
    main_menu,         // MAIN MENU OF OPTIONS
    utilities,         // enter the utilities (explanation screen first in DEMONSTRATION)
    utilities_menu,    // the MAIN UTILITIES MENU itself, no explanation screen
    narrative,         // main menu option 1
    customer_service,  // main menu option 4
    general_help,      // utilities option 4
    start_module,      // the control record is written: start VOLDRINM
    exit_program,      // the exit screen has been shown: end with status 0
};

struct Shell {
    ControlRecord control;
    // 1 after a z stopped the automatic presentation; cleared by the main menu.
    bool stopped = false;
    // The DEMONSTRATION explanation of the utilities was shown since the main
    // menu was last displayed.
    bool utilities_explanation_shown = false;
    float main_menu_choice = 0;
    float utilities_choice = 0;
    std::string stop_answer;
    // Printer instructions answer; kept from visit to visit within a run.
    float change_answer = 0;
    // Order prompt answer of the customer service pages.
    float order_answer = 0;

    bool demonstration() const { return control.program_mode == kDemonstrationMode; }
    bool presentation_running() const { return control.presentation_flag != 0; }
};

inline constexpr const char* kShellProgramName = "VOLDRIN";
inline constexpr const char* kModuleProgramName = "VOLDRINM";
// The maker's name as the screens show it.
inline constexpr const char* kMakerName = "KOVAR PLANNING SOFTWARE";

// Divider: 80 hyphens unless another length is given.
std::string divider(int length = 80);

// Divider, the title line for the program mode (with the AUTOMATIC
// PRESENTATION variant while the flag is 1 in DEMONSTRATION mode), divider.
void title_block(const Shell& shell, Console& console);
std::string title_line(const Shell& shell);

// The presentation stop check on shell.stop_answer: "z" or "Z" stops the tour
// (flag 0, step 0, stopped, control record written at once); any other answer
// sets the flag to 1. Returns true when the tour was stopped.
bool presentation_stop_check(Shell& shell);

// The answer rule of the tour's printer instructions and order prompts: a
// typed "1" sets the answer to 1, the empty answer sets it to 0, any other
// text leaves it as it was.
void take_tour_answer(const std::string& typed, float& answer);

// The continue prompt: in REGULAR mode or with the flag 0 the number prompt
// "Press Return to Continue:.....  "; otherwise the z prompt with the stop
// check. Returns true when the tour was stopped by it.
bool continue_prompt(Shell& shell, Console& console);

}  // namespace voldrin::shell
