#include "shell/presentation.h"

#include <array>

#include "console/console.h"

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

namespace step = presentation_step;

// The tour, in order. The closing step is handled on its own.
constexpr std::array<TourStop, 9> kTour{{
    {TourMenu::main_menu, step::none,
     "Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... ",
     kStepSetElsewhere, 1},
    {TourMenu::main_menu, step::narrative_visited,
     "Press Return for MAIN OPTION #2 (or Type z and Press Return to STOP):..... ",
     step::module_chosen, 2},
    {TourMenu::main_menu, step::module_visited,
     "Press Return for MAIN OPTION #3 (or Type z and Press Return to STOP):..... ",
     step::total_analysis_next, 3},
    {TourMenu::utilities_menu, step::total_analysis_next,
     "Press Return for UTILITIES OPTION #2 (or Type z and Press Return to STOP):... ",
     step::printer_setup_next, 2},
    {TourMenu::utilities_menu, step::printer_setup_next,
     "Press Return for UTILITIES OPTION #3 (or Type z and Press Return to STOP):... ",
     step::general_help_next, 3},
    {TourMenu::utilities_menu, step::general_help_next,
     "Press Return for UTILITIES OPTION #4 (or Type z and Press Return to STOP):... ",
     step::license_next, 4},
    {TourMenu::utilities_menu, step::license_next,
     "Press Return for UTILITIES OPTION #5 (or Type z and Press Return to STOP):... ",
     step::utilities_done, 5},
    {TourMenu::utilities_menu, step::utilities_done,
     ">>>>> Press Return for the MAIN MENU (or Type z and Press Return to STOP):.. ",
     step::customer_service_next, 0},
    {TourMenu::main_menu, step::customer_service_next,
     "Press Return for MAIN OPTION #4 (or Type z and Press Return to STOP):..... ",
     step::closing, 4},
}};

// Ends the tour where no prompt belongs to the step: flag and step 0, kept
// in the control file at once so that the tour does not come back.
float end_tour(Shell& shell) {
    shell.control.presentation_flag = presentation_flag::off;
    shell.control.presentation_step = presentation_step::none;
    write_control_record(shell.control);
    return 0;
}

}  // namespace

float tour_option(TourMenu menu, float at) {
    for (const TourStop& stop : kTour) {
        if (stop.menu == menu && stop.step == at) return stop.choice;
    }
    return 0;
}

float tour_prompt(Shell& shell, Console& console, TourMenu menu) {
    float at = shell.control.presentation_step;
    // At the main menu a step below 0 counts as the start of the tour.
    if (menu == TourMenu::main_menu && at < step::none) at = step::none;

    if (menu == TourMenu::main_menu && at == step::closing) {
        console.line(">>>>> This ENDS the AUTOMATIC PRESENTATION - When MAIN MENU reappears,");
        console.ask_text(
            "                you may proceed at your choice - Press Return for Main Menu:.. ");
        // Whatever was typed, the closing prompt ends the tour.
        presentation_stop_check(shell, "Z");
        return 0;
    }

    for (const TourStop& stop : kTour) {
        if (stop.menu != menu || stop.step != at) continue;
        if (presentation_stop_check(shell, console.ask_text(stop.prompt))) return 0;
        if (stop.new_step != kStepSetElsewhere) shell.control.presentation_step = stop.new_step;
        return stop.choice;
    }
    return end_tour(shell);
}

}  // namespace voldrin::shell
