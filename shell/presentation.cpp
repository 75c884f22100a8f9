#include "shell/presentation.h"

#include <array>

#include "console/console.h"

namespace voldrin::shell {

namespace {

// A stop of the tour: a menu's tour prompt at a step, or a screen the tour
// opens. Each says the step the tour goes on to once it is past it.
enum class TourPlace { main_menu, utilities_menu, narrative, module_offer, order_prompt };

struct TourStop {
    TourPlace place;
    float step;          // a menu's: the step at the prompt
    const char* prompt;  // a menu's: its prompt
    float new_step;      // kStepKept: the step stays as it is
    float choice;        // a menu's: the option the tour opens
};

constexpr float kStepKept = -1;

namespace step = presentation_step;

// The tour, in order. The closing step is handled on its own.
constexpr std::array<TourStop, 12> kTour{{
    {TourPlace::main_menu, step::none,
     "Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... ", kStepKept, 1},
    // The narrative moves the tour on, also when it is opened with the flag on
    // but no tour prompt.
    {TourPlace::narrative, 0, nullptr, step::narrative_visited, 0},
    {TourPlace::main_menu, step::narrative_visited,
     "Press Return for MAIN OPTION #2 (or Type z and Press Return to STOP):..... ",
     step::module_chosen, 2},
    // The module shows its part of the tour and hands back at this step.
    {TourPlace::module_offer, 0, nullptr, step::module_visited, 0},
    {TourPlace::main_menu, step::module_visited,
     "Press Return for MAIN OPTION #3 (or Type z and Press Return to STOP):..... ",
     step::total_analysis_next, 3},
    {TourPlace::utilities_menu, step::total_analysis_next,
     "Press Return for UTILITIES OPTION #2 (or Type z and Press Return to STOP):... ",
     step::printer_setup_next, 2},
    {TourPlace::utilities_menu, step::printer_setup_next,
     "Press Return for UTILITIES OPTION #3 (or Type z and Press Return to STOP):... ",
     step::general_help_next, 3},
    {TourPlace::utilities_menu, step::general_help_next,
     "Press Return for UTILITIES OPTION #4 (or Type z and Press Return to STOP):... ",
     step::license_next, 4},
    {TourPlace::utilities_menu, step::license_next,
     "Press Return for UTILITIES OPTION #5 (or Type z and Press Return to STOP):... ",
     step::utilities_done, 5},
    {TourPlace::utilities_menu, step::utilities_done,
     ">>>>> Press Return for the MAIN MENU (or Type z and Press Return to STOP):.. ",
     step::customer_service_next, 0},
    {TourPlace::main_menu, step::customer_service_next,
     "Press Return for MAIN OPTION #4 (or Type z and Press Return to STOP):..... ", step::closing,
     4},
    {TourPlace::order_prompt, 0, nullptr, step::closing, 0},
}};

TourPlace place_of(TourMenu menu) {
    return menu == TourMenu::main_menu ? TourPlace::main_menu : TourPlace::utilities_menu;
}

TourPlace place_of(TourScreen screen) {
    switch (screen) {
        case TourScreen::narrative:
            return TourPlace::narrative;
        case TourScreen::module_offer:
            return TourPlace::module_offer;
        case TourScreen::order_prompt:
            break;
    }
    return TourPlace::order_prompt;
}

// The one place where the tour's step moves on.
void advance_tour(Shell& shell, const TourStop& stop) {
    if (stop.new_step != kStepKept) shell.control.presentation_step = stop.new_step;
}

// Ends the tour where no prompt belongs to the step: flag and step 0, kept
// in the control file at once so that the tour does not come back.
float end_tour(Shell& shell) {
    shell.control.presentation_flag = presentation_flag::off;
    shell.control.presentation_step = presentation_step::none;
    write_control_record(shell.records, shell.control);
    return 0;
}

}  // namespace

float tour_option(TourMenu menu, float at) {
    for (const TourStop& stop : kTour) {
        if (stop.place == place_of(menu) && stop.step == at) return stop.choice;
    }
    return 0;
}

void advance_tour(Shell& shell, TourScreen screen) {
    for (const TourStop& stop : kTour) {
        if (stop.place == place_of(screen)) advance_tour(shell, stop);
    }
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
        if (stop.place != place_of(menu) || stop.step != at) continue;
        if (presentation_stop_check(shell, console.ask_text(stop.prompt))) return 0;
        advance_tour(shell, stop);
        return stop.choice;
    }
    return end_tour(shell);
}

}  // namespace voldrin::shell
