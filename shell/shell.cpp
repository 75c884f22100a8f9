/*
 * Supplies the title, the continue prompt and the tour's stop logic to the shell screens.
 * continue_prompt passes the typed text to presentation_stop_check, which changes the shell's
 * control record and writes it out only on a stop. Callers see a stop in the returned bool and in
 * shell.stopped.
 */
#include "shell/shell.h"

#include "console/console.h"
#include "console/screen_pieces.h"

namespace voldrin::shell {

std::string title_line(const Shell& shell) {
    // Tested before the flag, so regular mode keeps its own title even with the flag set.
    if (!shell.demonstration()) return kRegularModeTitle;
    if (shell.presentation_on())
        return "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE    - AUTOMATIC PRESENTATION";
    return kDemonstrationModeTitle;
}

void title_block(const Shell& shell, Console& console, int top_rule) {
    voldrin::title_block(console, title_line(shell), top_rule, kDivider);
}

void open_screen(const Shell& shell, Console& console, int top_rule) {
    console.clear();
    title_block(shell, console, top_rule);
}

void heading(Console& console, std::string_view text, std::string_view underline) {
    console.line(text);
    console.line(underline);
}

bool presentation_stop_check(Shell& shell, std::string_view answer) {
    if (answer == "z" || answer == "Z") {
        shell.control.presentation_flag = presentation_flag::off;
        shell.control.presentation_step = presentation_step::none;
        shell.stopped = true;
        write_control_record(shell.records, shell.control);
        return true;
    }
    // A flag that is neither off nor running still gets tour prompts; the first answer other than
    // z turns it into running, in memory only.
    shell.control.presentation_flag = presentation_flag::running;
    return false;
}

void take_tour_answer(std::string_view typed, float& answer) {
    if (typed == "1") {
        answer = 1;
    } else if (typed.empty()) {
        answer = 0;
    }
}

bool divider_and_continue(Shell& shell, Console& console) {
    console.line(rule_line(kDivider));
    return continue_prompt(shell, console);
}

bool continue_prompt(Shell& shell, Console& console) {
    if (!shell.tour_prompts()) {
        console.ask_number("Press Return to Continue:.....  ");
        return false;
    }
    return presentation_stop_check(
        shell, console.ask_text(
                   ">>>>> Press Return to Continue (or Type z and Press Return to STOP):.....  "));
}

}  // namespace voldrin::shell
