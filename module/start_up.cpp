#include "module/start_up.h"

#include <string_view>

#include "console/console.h"
#include "console/screen_pieces.h"
#include "module/analysis.h"
#include "module/data_files.h"
#include "module/module_pieces.h"
#include "module/questionnaire_lines.h"

namespace voldrin::module {

namespace {

// The rate floors of the REGULAR start-up: each later test of a sequence runs
// only when the one before it raised its value.
void floor_rates(PlanningData& p) {
    constexpr float kFloor = 0.001f;
    if (p.yield_rate.current < kFloor) {
        p.yield_rate.current = kFloor;
        if (p.after_tax_rate.current < kFloor) {
            p.after_tax_rate.current = kFloor;
            if (p.after_tax_rate.proposed < kFloor) p.after_tax_rate.proposed = kFloor;
        }
    }
    if (p.tax_bracket.current < kFloor) {
        p.tax_bracket.current = kFloor;
        if (p.tax_bracket.proposed < kFloor) p.tax_bracket.proposed = kFloor;
    }
}

// The entered current values are set from the committed ones and the carried
// values brought into line, except on the restart after help/training, which
// only clears LIFE.DAT field 4.
void refresh_entered_values(Module& m) {
    PlanningData& p = m.data;
    CarriedValues& k = p.carried;
    if (m.control.module_request == module_request::help_training) {
        k.e4 = 0;
        return;
    }
    copy_current_to_entered(p);
    k.e2 = k.c11;
    k.e3 = k.c13;
    k.e10 = k.c14;
    k.a7 = k.c12;
}

// Shows the wait message, asks the print and help part for request, writes the
// control record and, in REGULAR mode, the working set; the print and help
// part follows, and after it the module starts again from the top.
Next hand_over(Module& m, Console& console, std::string_view message, float request) {
    wait_screen(console, message);
    m.control.module_request = request;
    m.control.handover_code = handover_code::working_set;
    write_handover(m);
    return Next::print_and_help;
}

// The way out to the shell: hand-over code 3 with every in-memory control
// value, then the wait message.
Next back_to_shell(Module& m, Console& console) {
    m.control.handover_code = handover_code::back_to_shell;
    write_control_record(m.records, m.control);
    wait_screen(console, "-----  RETURNING TO MAIN MENU, WAIT FOR NEW SCREEN  -----");
    return Next::start_shell;
}

}  // namespace

Next start_up(Module& m, Console& console) {
    m.control = read_control_record(m.records);
    if (m.control.module_request == module_request::questionnaire_print) {
        m.control.module_request = module_request::fresh_start;
    }
    if (m.control.module_request == module_request::fresh_start) {
        m.control.status_code = status_code::module_started;
        write_control_record(m.records, m.control);
    }
    if (m.demonstration()) {
        set_sample_case(m.data);
        return Next::module_screen;
    }
    wait_screen(console, kGettingDataMessage);
    load_planning_data(m);
    floor_rates(m.data);
    refresh_entered_values(m);
    m.control = read_control_record(m.records);
    if (m.data.income_required.current == 0) m.control.analysis_mode = kCurrentMode;
    compute_analysis(m.data);
    return Next::module_screen;
}

Next restart(Console& console) {
    console.clear();
    return Next::start_up;
}

Next leave_without_saving(Module& m, Console& console) {
    return back_to_shell(m, console);
}

Next save_and_leave(Module& m, Console& console) {
    PlanningData& p = m.data;
    commit_entered_values(p);
    p.carried.c12 = p.carried.a7;
    if (!m.demonstration()) {
        wait_screen(console, "SAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN");
        save_planning_data(m);
    }
    m.control = read_control_record(m.records);
    if (m.control.module_request == module_request::help_training) {
        m.control.status_code = status_code::saved_after_help;
        write_control_record(m.records, m.control);
    }
    m.control = read_control_record(m.records);
    return back_to_shell(m, console);
}

Next questionnaire_handover(Module& m, Console& console) {
    return hand_over(m, console,
                     "-----  LOADING QUESTIONNAIRE PRINT MODULE, WAIT FOR NEW SCREEN  -----",
                     module_request::questionnaire_print);
}

Next help_handover(Module& m, Console& console) {
    return hand_over(m, console,
                     "-------- LOADING HELP/TRAINING MODULE, WAIT FOR NEW SCREEN --------",
                     module_request::help_training);
}

}  // namespace voldrin::module
