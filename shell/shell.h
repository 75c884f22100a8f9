// The shell program's state, where its screens go next, and the screen pieces
// all shell screens share (title block, continue prompt, presentation stop).
#pragma once

#include <string>
#include <string_view>

#include "console/screen_pieces.h"
#include "storage/control_record.h"

namespace voldrin {
class Console;
class Printer;
}  // namespace voldrin

namespace voldrin::shell {

// Every screen of the shell; a screen returns the one that follows it.
enum class Next {
    start_up,                // read the control record and route
    introduction,            // the banner and the start-up prompt
    suggested_instructions,  // DEMONSTRATION: the first screen after the start-up prompt
    presentation_offer,      // DEMONSTRATION: the introduction screen with the tour offer
    main_menu_explanation,   // DEMONSTRATION: the explanation before the first main menu
    main_menu,               // MAIN MENU OF OPTIONS
    narrative,               // main menu option 1
    narrative_page_2,        // the narrative's second page
    shareware_notice,        // the shareware notice after the narrative
    planning_module,         // main menu option 2: module explanation, loading screen
    utilities,               // enter the utilities (explanation screen first in DEMONSTRATION)
    utilities_explanation,   // DEMONSTRATION: the explanation before the utilities menu
    utilities_menu,          // the MAIN UTILITIES MENU itself, no explanation screen
    total_analysis,          // utilities option 2: its heading
    analysis_description,    // the description below that heading
    printer_setup,           // utilities option 3
    general_help,            // utilities option 4
    help_menu,               // the GENERAL HELP/TRAINING MENU itself
    help_operating_items,    // help topic 1
    help_starting,           // help topic 2
    help_stopping,           // help topic 3
    help_printing,           // help topic 4
    help_summary,            // the tour's summary of the help menu
    module_help_summary,     // the tour's summary of the module's help menu
    license_agreement,       // utilities option 5
    customer_service,        // main menu option 4: page 1
    customer_service_page_2,
    customer_service_page_3,  // the last page with the order prompt
    order_form,               // the printer-ready prompt and the printed order form
    exit_screen,              // main menu option 5
    start_module,             // the control record is written: start VOLDRINM
    exit_program,             // the exit screen has been shown: end with status 0
};

// What lives while the shell runs: its copy of the control record and the
// screen flags and answers that outlast the screen that set them.
struct Shell {
    explicit Shell(RecordStore& store) : records(store) {}

    // The session's record store, which every read and write of a file goes through.
    RecordStore& records;
    ControlRecord control;
    // Set after a z stopped the automatic presentation; cleared by the main menu.
    bool stopped = false;
    // The DEMONSTRATION explanation of the utilities was shown since the main
    // menu was last displayed.
    bool utilities_explanation_shown = false;
    // Printer instructions answer; kept from visit to visit within a run.
    float change_answer = 0;
    // Order prompt answer of the customer service pages; kept likewise.
    float order_answer = 0;

    bool demonstration() const { return control.program_mode == kDemonstrationMode; }
    // The tour's flag as the menus test it: anything but off.
    bool presentation_running() const {
        return control.presentation_flag != presentation_flag::off;
    }
    // The menus and prompts ask the tour's questions: DEMONSTRATION mode with
    // the tour running.
    bool tour_prompts() const { return demonstration() && presentation_running(); }
    // The flag as the screens' tour variants test it: exactly on.
    bool presentation_on() const { return control.presentation_flag == presentation_flag::running; }
};

// The maker's name as the screens show it.
inline constexpr const char* kMakerName = "KOVAR PLANNING SOFTWARE";

// The shell's divider is a full-width rule; screens that use another length
// say so.
inline constexpr int kDivider = kFullWidthRule;

// The title line for the program mode, with the AUTOMATIC PRESENTATION
// variant while the flag is 1 in DEMONSTRATION mode.
std::string title_line(const Shell& shell);
// The shell title block: a divider of `top_rule` hyphens, the title line, a
// divider.
void title_block(const Shell& shell, Console& console, int top_rule = kDivider);
// The opening of a shell screen: clear, then the title block.
void open_screen(const Shell& shell, Console& console, int top_rule = kDivider);
// A screen's heading and the line that underlines it.
void heading(Console& console, std::string_view text, std::string_view underline);

// The presentation stop check on the answer typed at a tour prompt: "z" or
// "Z" stops the tour (flag 0, step 0, stopped, control record written at
// once); any other answer sets the flag to 1. Returns true when the tour was
// stopped.
bool presentation_stop_check(Shell& shell, std::string_view answer);

// The answer rule of the tour's printer instructions and order prompts: a
// typed "1" sets the answer to 1, the empty answer sets it to 0, any other
// text leaves it as it was.
void take_tour_answer(std::string_view typed, float& answer);

// The continue prompt: in REGULAR mode or with the flag 0 the number prompt
// "Press Return to Continue:.....  "; otherwise the z prompt with the stop
// check. Returns true when the tour was stopped by it.
bool continue_prompt(Shell& shell, Console& console);
// The end of a screen that has a single way on: the divider, then the
// continue prompt.
bool divider_and_continue(Shell& shell, Console& console);

}  // namespace voldrin::shell
