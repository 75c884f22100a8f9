#include "shell/presentation.h"

#include <array>

#include "common/console.h"

namespace voldrin::shell {

namespace {

constexpr float kStepSetElsewhere = -1;

struct TourStop {
    TourMenu menu;
    float step;  // the step at the prompt
    const char* prompt;
    float new_step;  // kStepSetElsewhere: the screen opened sets it
    float choice;    // the option the tour opens
};

// The tour, in order. Step 21 is the closing prompt, handled on its own.
constexpr std::array<TourStop, 9> kTour{{
    {TourMenu::main_menu, 0,
     "Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... ",
     kStepSetElsewhere, 1},
    {TourMenu::main_menu, 1,
     "Press Return for MAIN OPTION #2 (or Type z and Press Return to STOP):..... ", 2, 2},
    {TourMenu::main_menu, 10,
     "Press Return for MAIN OPTION #3 (or Type z and Press Return to STOP):..... ", 12, 3},
    {TourMenu::utilities_menu, 12,
     "Press Return for UTILITIES OPTION #2 (or Type z and Press Return to STOP):... ", 13, 2},
    {TourMenu::utilities_menu, 13,
     "Press Return for UTILITIES OPTION #3 (or Type z and Press Return to STOP):... ", 14, 3},
    {TourMenu::utilities_menu, 14,
     "Press Return for UTILITIES OPTION #4 (or Type z and Press Return to STOP):... ", 15, 4},
    {TourMenu::utilities_menu, 15,
     "Press Return for UTILITIES OPTION #5 (or Type z and Press Return to STOP):... ", 16, 5},
    {TourMenu::utilities_menu, 16,
     ">>>>> Press Return for the MAIN MENU (or Type z and Press Return to STOP):.. ", 20, 0},
    {TourMenu::main_menu, 20,
     "Press Return for MAIN OPTION #4 (or Type z and Press Return to STOP):..... ", 21, 4},
}};

constexpr float kClosingStep = 21;

// Ends the tour where no prompt belongs to the step: flag and step 0, kept
// in the control file at once so that the tour does not come back.
float end_tour(Shell& shell) {
    shell.control.presentation_flag = 0;
    shell.control.presentation_step = 0;
    write_control_record(shell.control);
    return 0;
}

}  // namespace

float tour_prompt(Shell& shell, Console& console, TourMenu menu) {
    float step = shell.control.presentation_step;
    // At the main menu a step below 0 counts as the start of the tour.
    if (menu == TourMenu::main_menu && step < 0) step = 0;

    if (menu == TourMenu::main_menu && step == kClosingStep) {
        console.line(">>>>> This ENDS the AUTOMATIC PRESENTATION - When MAIN MENU reappears,");
        console.ask_text(
            "                you may proceed at your choice - Press Return for Main Menu:.. ");
        // Whatever was typed, the closing prompt ends the tour.
        shell.stop_answer = "Z";
        presentation_stop_check(shell);
        return 0;
    }

    for (const TourStop& stop : kTour) {
        if (stop.menu != menu || stop.step != step) continue;
        shell.stop_answer = console.ask_text(stop.prompt);
        if (presentation_stop_check(shell)) return 0;
        if (stop.new_step != kStepSetElsewhere) shell.control.presentation_step = stop.new_step;
        return stop.choice;
    }
    return end_tour(shell);
}

}  // namespace voldrin::shell
