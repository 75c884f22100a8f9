/*
 * Draws the economic assumptions screen, takes the yield rate and tax bracket answers, and works
 * out the after-tax rates from them. The line steps run first because the rates are computed from
 * the values they leave in the module's data. The screen does not repeat itself: it returns the
 * screen to show next, which is its own when a re-edit is asked for.
 */
#include "module/economic_assumptions.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/number_format.h"
#include "module/entry_screens.h"
#include "module/module_pieces.h"
#include "module/questionnaire_lines.h"

namespace voldrin::module {

namespace {

// F(1) or F(2): the line's step, then a blank line.
void assumption_step(Module& m, Console& con, LineId line) {
    line_step(m, con, questionnaire_line(line));
    con.line();
}

void after_tax_rates(Module& m, Console& con) {
    PlanningData& d = m.data;
    d.after_tax_rate.current = after_tax_rate(d.yield_rate.current, d.tax_bracket.current);
    con.line("  CURRENT AFTER-TAX RATE (To be Used in Computations):........" +
             format("##.##%", d.after_tax_rate.current));
    // In CURRENT mode the proposed rate stays as it was.
    if (m.control.analysis_mode == kCurrentMode) return;
    // The sample case assumes its proposed bracket whatever bracket is shown or typed.
    float bracket = m.demonstration() ? sample_case().tax_bracket.proposed : d.tax_bracket.proposed;
    d.after_tax_rate.proposed = after_tax_rate(d.yield_rate.proposed, bracket);
    con.line();
    con.line("  PROPOSED AFTER-TAX RATE (To be Used in Computations):......." +
             format("##.##%", d.after_tax_rate.proposed));
}

}  // namespace

// Nothing is clamped: a bracket of 100 gives 0, and 10 at 120 gives a share of 1.2 and a rate of
// about -2.
float after_tax_rate(float yield_rate, float tax_bracket) {
    // Each intermediate is a float so that nothing is carried in a wider type.
    const float share = tax_bracket / 100.0f;
    const float kept = 1.0f - share;
    const float rate = yield_rate * kept;
    return rate;
}

// The last case leaves the switch so that the function ends in a return on every path.
Next assumptions_screen(AssumptionsOpening opening) {
    switch (opening) {
        case AssumptionsOpening::entry_sequence:
            return Next::full_entry;
        case AssumptionsOpening::edit_both:
            return Next::edit_assumptions;
        case AssumptionsOpening::edit_yield_rate:
            return Next::edit_yield_rate;
        case AssumptionsOpening::edit_tax_bracket:
            break;
    }
    return Next::edit_tax_bracket;
}

Next economic_assumptions(Module& m, Console& con, AssumptionsOpening opening) {
    con.clear();
    module_title_block(m.demonstration(), con);
    if (opening == AssumptionsOpening::edit_both) {
        con.line("EDITING ECONOMIC ASSUMPTIONS     (If Changing Data to 0, Type 1 & Press Return)");
        con.line("----------------------------");
    } else {
        con.line("ECONOMIC ASSUMPTIONS             (If Changing Data to 0, Type 1 & Press Return)");
        con.line("--------------------");
    }
    con.line();
    // Each line is skipped only when the other one is being edited alone, so entry_sequence and
    // edit_both show both.
    if (opening != AssumptionsOpening::edit_tax_bracket)
        assumption_step(m, con, LineId::yield_rate);
    if (opening != AssumptionsOpening::edit_yield_rate)
        assumption_step(m, con, LineId::tax_bracket);
    // Runs even when a single line was shown; the other value is then the stored one.
    after_tax_rates(m, con);
    con.line();
    con.line(rule_line());
    // Only the answer 1 re-edits; any other answer, a bare Return included, confirms.
    if (con.ask_number("CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN  ") == 1) {
        return assumptions_screen(opening);
    }
    return opening == AssumptionsOpening::entry_sequence ? Next::entry_screens : Next::edit_menu;
}

}  // namespace voldrin::module
