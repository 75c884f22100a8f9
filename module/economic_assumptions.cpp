#include "module/economic_assumptions.h"

#include <string>

#include "common/console.h"
#include "common/number_format.h"
#include "module/entry_screens.h"
#include "module/screen_parts.h"

namespace voldrin::module {

namespace {

// The sample case's assumptions, set again at every visit in DEMONSTRATION mode.
constexpr float kDemonstrationYieldRate = 10;
constexpr float kDemonstrationCurrentBracket = 35;

bool opened_with_edit_answer_1(const Module& m) {
    return m.last_edit_answer == "1";
}

void yield_rate_step(Module& m, Console& con) {
    Figure& rate = m.data.yield_rate;
    if (m.demonstration()) {
        rate.current = kDemonstrationYieldRate;
        rate.proposed = kDemonstrationYieldRate;
    }
    con.line("F(1)  CURRENT BEFORE-TAX  Yield Rate:................... % " +
             format("##.##", rate.current));
    if (m.control.analysis_mode == kCurrentMode) {
        apply_amount_answer(
            rate.current,
            con.ask_number("      Enter NEW RATE or Press Return for SAME:.......... % "),
            AnswerForm::direct);
    } else {
        con.line("    * PROPOSED BEFORE-TAX  Yield Rate:.................. % " +
                 format("##.##", rate.proposed));
        apply_amount_answer(
            rate.proposed,
            con.ask_number("      NEW PROPOSED RATE or Press Return for *SAME:...... % "),
            AnswerForm::guarded);
    }
    con.line();
}

void tax_bracket_step(Module& m, Console& con) {
    Figure& bracket = m.data.tax_bracket;
    if (m.demonstration()) bracket.current = kDemonstrationCurrentBracket;
    con.line("F(2)  CURRENT Marginal Tax Bracket:..................... %" +
             format("###.##", bracket.current));
    if (m.control.analysis_mode == kCurrentMode) {
        apply_amount_answer(
            bracket.current,
            con.ask_number("      Enter NEW BRACKET or Press Return for SAME:....... % "),
            AnswerForm::direct);
    } else {
        con.line("    * PROPOSED Marginal Tax Bracket:.................... %" +
                 format("###.##", bracket.proposed));
        apply_amount_answer(
            bracket.proposed,
            con.ask_number("      NEW PROPOSED BRACKET or Press Return for *SAME:... % "),
            AnswerForm::guarded);
    }
    con.line();
}

void after_tax_rates(Module& m, Console& con) {
    PlanningData& d = m.data;
    d.after_tax_rate.current = after_tax_rate(d.yield_rate.current, d.tax_bracket.current);
    con.line("  CURRENT AFTER-TAX RATE (To be Used in Computations):........" +
             format("##.##%", d.after_tax_rate.current));
    // In CURRENT mode the proposed rate stays as it was.
    if (m.control.analysis_mode == kCurrentMode) return;
    float bracket = m.demonstration() ? kDemonstrationProposedBracket : d.tax_bracket.proposed;
    d.after_tax_rate.proposed = after_tax_rate(d.yield_rate.proposed, bracket);
    con.line();
    con.line("  PROPOSED AFTER-TAX RATE (To be Used in Computations):......." +
             format("##.##%", d.after_tax_rate.proposed));
}

}  // namespace

float after_tax_rate(float yield_rate, float tax_bracket) {
    // Each intermediate is a float so that nothing is carried in a wider type.
    const float share = tax_bracket / 100.0f;
    const float kept = 1.0f - share;
    const float rate = yield_rate * kept;
    return rate;
}

AssumptionsExit economic_assumptions(Module& m, Console& con) {
    for (;;) {
        con.clear();
        module_title_block(m, con);
        if (opened_with_edit_answer_1(m)) {
            con.line(
                "EDITING ECONOMIC ASSUMPTIONS     (If Changing Data to 0, Type 1 & Press Return)");
            con.line("----------------------------");
        } else {
            con.line(
                "ECONOMIC ASSUMPTIONS             (If Changing Data to 0, Type 1 & Press Return)");
            con.line("--------------------");
        }
        con.line();
        if (m.assumptions_selector != 2) yield_rate_step(m, con);
        if (m.assumptions_selector != 1) tax_bracket_step(m, con);
        after_tax_rates(m, con);
        con.line();
        con.line(rule_line());
        if (con.ask_number("CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN  ") == 1)
            continue;
        if (opened_with_edit_answer_1(m) || m.assumptions_selector == 1 ||
            m.assumptions_selector == 2) {
            return AssumptionsExit::edit_menu;
        }
        return AssumptionsExit::entry_screen_1;
    }
}

}  // namespace voldrin::module
