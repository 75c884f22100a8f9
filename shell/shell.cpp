#include "shell/shell.h"

#include "common/console.h"

namespace voldrin::shell {

std::string divider(int length) {
    return std::string(static_cast<size_t>(length), '-');
}

std::string title_line(const Shell& shell) {
    if (!shell.demonstration()) return "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE";
    if (shell.control.presentation_flag == 1)
        return "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE    - AUTOMATIC PRESENTATION";
    return "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE";
}

void title_block(const Shell& shell, Console& console) {
    console.line(divider());
    console.line(title_line(shell));
    console.line(divider());
}

bool presentation_stop_check(Shell& shell) {
    if (shell.stop_answer == "z" || shell.stop_answer == "Z") {
        shell.control.presentation_flag = 0;
        shell.control.presentation_step = 0;
        shell.stopped = true;
        write_control_record(shell.control);
        return true;
    }
    shell.control.presentation_flag = 1;
    return false;
}

void take_tour_answer(const std::string& typed, float& answer) {
    if (typed == "1") {
        answer = 1;
    } else if (typed.empty()) {
        answer = 0;
    }
}

bool continue_prompt(Shell& shell, Console& console) {
    if (!shell.demonstration() || shell.control.presentation_flag == 0) {
        console.ask_number("Press Return to Continue:.....  ");
        return false;
    }
    shell.stop_answer = console.ask_text(
        ">>>>> Press Return to Continue (or Type z and Press Return to STOP):.....  ");
    return presentation_stop_check(shell);
}

}  // namespace voldrin::shell
