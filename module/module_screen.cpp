/*
 * Recomputes the capital needs analysis, prints it as a table and turns the number typed under the
 * options menu into the next step of the module. module_screen puts the demonstration presets in
 * place, has the analysis computed, and then passes the module to one of two table printers, which
 * read the planning data without changing it. That order matters, because the printers show
 * whatever the last computation left behind. The computed results stay in the planning data after
 * the screen is left, and the control record carries the status and presentation marks to the next
 * step.
 */
#include "module/module_screen.h"

#include "console/console.h"
#include "console/number_format.h"
#include "module/analysis.h"
#include "module/module_pieces.h"
#include "module/questionnaire_lines.h"

namespace voldrin::module {

namespace {

// Reads the current values alone. The figures start at column 48 because the labels, with their
// indent and dots, are 47 characters long, the same width that precedes the dashes of the column
// rule.
void one_column(const Module& m, Console& con) {
    const PlanningData& p = m.data;
    const Result& c = p.current;
    // Ten characters, as wide as the ten dashes of the column rule.
    constexpr const char* kAmount = "$#,###,###";
    con.line(m.demonstration() ? "          CAPITAL NEEDS PLANNING DEMO MODULE     CURRENT"
                               : "          CAPITAL NEEDS PLANNING MODULE          CURRENT");
    con.line("          ----------------------------------   ----------");
    con.line("          MONTHLY INCOME REQUIRED:............ " +
             format(kAmount, p.income_required.current));
    con.line("                                               ----------");
    con.line("          TOTAL CAPITAL AVAILABLE:............ " +
             format(kAmount, c.capital_available));
    con.line("          LESS DEATH EXPENSES AMOUNT:......... " + format(kAmount, c.death_expenses));
    con.line("                                               ----------");
    con.line("          TOTAL NET CAPITAL AVAILABLE:........ " + format(kAmount, c.net_capital));
    con.line("                                               ----------");
    // This label is four characters longer than those of the amounts and its template four shorter
    // (6 against 10), so the percent sign ends in the same column as the last digit of the
    // amounts.
    con.line("          COMPUTED AFTER-TAX RATE OF RETURN:...... " +
             format("##.##%", p.after_tax_rate.current));
    con.line("          PROVIDES MONTHLY INCOME OF:......... " +
             format(kAmount, c.income_from_capital));
    // A blank stands where the other rows have the dollar sign, which keeps the width at ten.
    con.line("          PLUS OTHER MONTHLY INCOME:.......... " +
             format(" #,###,###", c.other_income));
    con.line(rule_line());
    // The shortfall is positive when income is missing, while the label counts a surplus as
    // positive, hence the minus sign: a shortfall of 1,237 prints as -1,237.
    con.line("          CAPITAL INCOME OVER/-SHORT BY:...... " +
             format(kAmount, -c.monthly_shortfall));
    con.line("          CAPITAL INCREASE REQUIRED:.......... " +
             format(kAmount, c.capital_increase));
}

// Leaves out the ten-column indent of the one-column layout, which makes room for two more figures
// in a row of 72 characters.
void three_columns(const Module& m, Console& con) {
    const PlanningData& p = m.data;
    const Result& c = p.current;
    const Result& r = p.proposed;
    // One row: the label, then current, proposed and their change.
    auto row = [&con](const char* label, const char* templ, float current, float proposed) {
        con.line(label + three_column_figures(templ, current, proposed));
    };
    // Twelve characters: two blanks as the gap between columns, then the ten of the figure. The
    // templates for the rate and for other income below have the same width, which keeps the three
    // columns aligned.
    constexpr const char* kAmount = "  $#,###,###";
    con.line(m.demonstration()
                 ? "CAPITAL NEEDS PLANNING DEMO MODULE      CURRENT    PROPOSED     CHANGE"
                 : "CAPITAL NEEDS PLANNING MODULE           CURRENT    PROPOSED     CHANGE");
    con.line("----------------------------------    ----------  ----------  ----------");
    row("MONTHLY INCOME REQUIRED:............", kAmount, p.income_required.current,
        p.income_required.proposed);
    con.line("                                      ----------  ----------  ----------");
    row("TOTAL CAPITAL AVAILABLE:............", kAmount, c.capital_available, r.capital_available);
    row("LESS DEATH EXPENSES AMOUNT:.........", kAmount, c.death_expenses, r.death_expenses);
    con.line("                                      ----------  ----------  ----------");
    row("TOTAL NET CAPITAL AVAILABLE:........", kAmount, c.net_capital, r.net_capital);
    con.line("                                      ==========  ==========  ==========");
    row("COMPUTED AFTER-TAX RATE OF RETURN:..", "      ##.##%", p.after_tax_rate.current,
        p.after_tax_rate.proposed);
    row("PROVIDES MONTHLY INCOME OF:.........", kAmount, c.income_from_capital,
        r.income_from_capital);
    row("PLUS OTHER MONTHLY INCOME:..........", "   #,###,###", c.other_income, r.other_income);
    con.line(rule_line());
    // Both values change sign before the change is taken, so an improvement comes out positive:
    // from -1,237 to 47 the change is 1,284.
    row("CAPITAL INCOME OVER/-SHORT BY:......", kAmount, -c.monthly_shortfall,
        -r.monthly_shortfall);
    row("CAPITAL INCREASE REQUIRED:..........", kAmount, c.capital_increase, r.capital_increase);
}

}  // namespace

Next module_screen(Module& m, Console& con) {
    con.clear();
    PlanningData& p = m.data;
    // This one flag decides which presets are applied, how the analysis is computed and which
    // layout is drawn, so the three agree. A mode other than kCurrentMode, 0 included, gives three
    // columns.
    const bool one_column_layout = m.control.analysis_mode == kCurrentMode;
    if (m.demonstration()) {
        // The figures shown are the figures computed: the sample case needs
        // an income required, and the proposed rate the sample assumes.
        const PlanningData& sample = sample_case();
        p.income_required.current = sample.income_required.current;
        // With one column the proposed values are not on the screen and keep what they held.
        if (!one_column_layout) {
            p.income_required.proposed = sample.income_required.proposed;
            p.after_tax_rate.proposed = sample.after_tax_rate.proposed;
        }
    }
    // The adjusted capital increase replaces the computed one, so that it is
    // also what a later save stores.
    compute_shown_analysis(p, one_column_layout);
    con.line(rule_line());
    if (one_column_layout) {
        one_column(m, con);
    } else {
        three_columns(m, con);
    }

    con.line(rule_line());
    // Set before the first return, so the status is recorded whichever way the screen is left.
    m.control.status_code = status_code::module_started;
    for (const char* option : kModuleOptionsMenu) con.line(option);
    con.line(rule_line());
    if (m.control.presentation_flag != presentation_flag::off) {
        // Serves as a pause: the number typed is dropped, and even a 5 does not save.
        con.ask_number(">>>>> Press Return to continue with AUTOMATIC PRESENTATION:.....  ");
        // The step the shell's tour gives its module offer: the module's part
        // is over, also for a control record whose step says otherwise.
        m.control.presentation_step = presentation_step::module_visited;
        // Other non-zero values of the flag are brought to this one, so a flag of 2 leaves here as
        // running.
        m.control.presentation_flag = presentation_flag::running;
        return Next::leave_without_saving;
    }
    // The answer is compared as a float without rounding. An answer such as 0, 6, -2 or 2.5
    // matches none of the options and falls through to the print menu, as does Return alone.
    float option = con.ask_number(
        "TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):.. ");
    if (option == 1) return Next::full_entry;
    if (option == 2) return Next::edit_menu;
    if (option == 3) return Next::leave_without_saving;
    if (option == 4) return Next::questionnaire_handover;
    if (option == 5) return Next::save_and_leave;
    // Of the exits below the options menu, this is the one that clears the screen before leaving.
    con.clear();
    return Next::print_menu;
}

}  // namespace voldrin::module
