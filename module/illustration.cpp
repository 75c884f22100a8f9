/*
 * Prints the one-page capital needs illustration and runs the menu that starts it. Unless the menu
 * is answered with 1, a copy of the planning data is analysed again and sent to the printer in one
 * of two layouts: a single column with closing sentences for CURRENT mode, or three columns that
 * include the change. Both layouts take their item rows and labels from the questionnaire lines
 * and their derived figures from the analysis reports, so the code here is mainly page layout.
 * Many of the blank line counts make up for text that a case leaves out.
 */
#include "module/illustration.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/number_format.h"
#include "module/analysis.h"
#include "module/module_pieces.h"
#include "module/questionnaire_lines.h"
#include "print/printer.h"

namespace voldrin::module {

namespace {

constexpr std::string_view kDashLine =
    "        ---------------------------------------------------------------";
// The dashes start after 37 characters: a label of 35 and the two leading spaces of the figure
// template. Each column is 12 characters wide, so a change to the label width or to the template
// has to be carried over to both rules.
constexpr std::string_view kColumnRule =
    "                                     ----------  ----------  ----------";
constexpr std::string_view kColumnDoubleRule =
    "                                     ==========  ==========  ==========";

// ---------------------------------------------------------------------------
// Current situation illustration: one column of figures and sentences.

void single_row(Printer& p, std::string_view label, float figure) {
    // The total rows have the same 35-character labels in both layouts, so here the tab moves the
    // whole row to the right. The figure follows its label directly, so a label of another length
    // would shift the figure away from the dashes printed for this column.
    p.tab(14);
    p.print(label);
    p.print(format("$#,###,###", figure));
    p.line();
}

// Expects d to have been through the analysis already, because its results are printed as they
// stand. The module itself is used for the printer setting alone; its own figures may differ from
// those in d.
void print_current_illustration(const Module& m, const PlanningData& d, Printer& p) {
    const Result& r = d.current;
    const float income_required = d.income_required.current;
    const float rate = d.after_tax_rate.current;
    const CurrentReport report = current_report(d);

    p.blank_lines(4);
    p.line(kDashLine);
    p.line("                            CAPITAL NEEDS PLANNING");
    p.line("                            ----------------------");
    p.line(kDashLine);

    if (income_required <= 1) {
        p.line("        It was indicated that no income is to be provided for.");
        p.line();
    } else {
        p.line("          Monthly Income Indicated As Required:............. $ " +
               format("##,###", income_required));
        p.line("                                                             --------");
    }

    p.line("                               Capital Available");
    p.line("                     -------------------------------------");
    // The arrow binds tighter than the member-pointer operator, so row->figure is read first and
    // then applied to d. The parentheses are needed, as .current would otherwise be looked up on
    // the member pointer.
    for (const QuestionnaireLine* row : illustration_rows(IllustrationSection::capital)) {
        single_row(p, row->illustration_label, (d.*row->figure).current);
    }
    p.line("                                                ----------");
    single_row(p, "                 TOTAL:............", r.capital_available);
    single_row(p, "        LESS Death Expenses:.......", r.death_expenses);
    p.tab(14);
    p.line("        (Itemized Below)           ----------");
    single_row(p, "        Total Net Capital:.........", r.net_capital);
    p.line("                                                ==========");
    p.line(kDashLine);

    // With no income required, four blank lines replace the nine lines of the income block. The
    // closing for short death expenses makes up the difference of five further down.
    if (income_required == 0) {
        p.blank_lines(4);
    } else {
        p.line("        Current net capital invested at " + format("##.##%", rate) +
               " (Calculated Rate)");
        p.line("        will provide a monthly income of:................. $ " +
               format("##,###", r.income_from_capital));
        p.line();
        p.line("        Plus Amounts of Other Income:..................... $ " +
               format("##,###", r.other_income));
        p.line("                                                           --------");
        p.line("                        TOTAL:............................ $ " +
               format("##,###", report.total_income));
        p.line("                                                           ========");
        // The shortfall is positive when income is missing, so the sign is turned for the reader:
        // a shortfall of 250 prints as -250, and a surplus, held as -250, prints as 250.
        p.line("                        Net Amount:....................... $ " +
               format("##,###", -r.monthly_shortfall));
        p.line(kDashLine);
    }

    p.line("                             Death Expense Items");
    p.line("                     ------------------------------------");
    for (const QuestionnaireLine* row : illustration_rows(IllustrationSection::death_expenses)) {
        single_row(p, row->illustration_label, (d.*row->figure).current);
    }
    single_row(p, "             Total Expenses:.......", r.death_expenses);
    p.line("                                                ==========");
    p.line(kDashLine);

    // Trailer T1 of the closing cases A and B.
    auto trailer = [&] { p.blank_lines(m.control.laser_printer() ? 6 : 10); };

    switch (report.closing) {
        case CurrentClosing::not_sufficient:
            p.blank_lines(2);
            p.line("           Capital is not sufficient to provide for monthly income");
            p.line("           by $ " + format("##,###", r.monthly_shortfall));
            p.line();
            p.line("           Capital needs to be increased by at least $ " +
                   format("##,###,###", report.capital_for_shortfall));
            p.blank_lines(2);
            p.line(kDashLine);
            trailer();
            break;
        case CurrentClosing::adequate:
            p.blank_lines(2);
            p.line("           Capital available is adequate to provide for the monthly");
            p.line("           requirement by $ " + format("##,###", -r.monthly_shortfall));
            // The hint about reducing insurance needs at least one dollar of life insurance to
            // refer to.
            if (report.life_insurance_total >= 1) {
                p.line("           (Consideration to reduction in insurance is possible).");
            }
            p.line();
            p.line();
            p.line(kDashLine);
            trailer();
            break;
        case CurrentClosing::no_income_required:
            p.line();
            if (report.life_insurance_total >= 1) {
                p.line("           (Consideration to reduction in insurance is possible).");
                p.blank_lines(13);
            }
            p.blank_lines(7);
            break;
        case CurrentClosing::short_of_death_expenses:
            p.line();
            p.line("        Capital available is short of the amount necessary to cover");
            p.line("        death expense items by " + format("$#,###,###", report.shortage) +
                   ". Capital should be increased");
            // A cover amount of 0 means that the monthly income is already met, so the shortage is
            // the whole increase and no separate total is printed.
            if (report.cover_amount != 0) {
                p.line("        by that amount and by " +
                       format("$#,###,###", report.cover_amount) +
                       " to cover the Net Amount. Total");
                p.line("        increase in Capital Required is " +
                       format("$#,###,###", report.total_increase));
            } else {
                p.line("        by that amount even though you have the requirement covered.");
            }
            p.line();
            p.line(kDashLine);
            p.blank_lines(11);
            // Keeps the page length the same in each case. The text with a cover amount is one
            // line longer than the text without, so the shorter one gets an extra line here. With
            // no income required the income block was five lines shorter as well, and 5 + 1 gives
            // the six blank lines.
            if (income_required != 0) {
                if (report.cover_amount == 0) p.line();
            } else {
                p.blank_lines(6);
            }
            break;
    }
}

// ---------------------------------------------------------------------------
// Current vs. proposed situation illustration: CURRENT, PROPOSED, CHANGE.

void three_column_row(Printer& p, std::string_view label, float current, float proposed) {
    p.print(label);
    // The change column comes out of the same call as the two amounts, so callers pass just the
    // current and the proposed figure.
    p.print(three_column_figures("  $#,###,###", current, proposed));
    p.line();
}
void three_column_row(Printer& p, std::string_view label, const Figure& figure) {
    three_column_row(p, label, figure.current, figure.proposed);
}

void print_proposed_illustration(const Module& m, const PlanningData& d, Printer& p) {
    const Result& cur = d.current;
    const Result& pro = d.proposed;
    const ColumnReport cur_report = column_report(cur, d.after_tax_rate.current);
    const ColumnReport pro_report = column_report(pro, d.after_tax_rate.proposed);
    // One short column is enough to bring in the shortage rows, because each row is printed across
    // both situations.
    const bool either_short = cur_report.short_of_capital || pro_report.short_of_capital;

    p.blank_lines(2);
    p.line("                            CAPITAL NEEDS PLANNING");
    p.line("                            ----------------------");
    p.line(kDashLine);
    p.line();
    p.line("                                      CURRENT     PROPOSED     CHANGE");
    p.line(kColumnRule);
    three_column_row(p, "        Monthly Income Required:...", d.income_required);
    p.line(kColumnRule);

    p.line("              Capital Available");
    p.line("        -------------------------");
    for (const QuestionnaireLine* row : illustration_rows(IllustrationSection::capital)) {
        three_column_row(p, row->illustration_label, d.*row->figure);
    }
    p.line(kColumnRule);
    three_column_row(p, "                 TOTAL:............", cur.capital_available,
                     pro.capital_available);
    three_column_row(p, "        LESS Death Expenses:.......", cur.death_expenses,
                     pro.death_expenses);
    p.line("        (Itemized Below)             ----------  ----------  ----------");
    three_column_row(p, "        Total Net Capital:.........", cur.net_capital, pro.net_capital);
    p.line(kColumnDoubleRule);
    p.line(kDashLine);

    p.print("        Net Capital Invested at:...");
    // This template is 12 characters wide like the dollar template of the other rows, so the rates
    // stand in the same columns. The row is put together by hand because three_column_row has the
    // dollar template built in.
    p.print(
        three_column_figures("     ###.##%", d.after_tax_rate.current, d.after_tax_rate.proposed));
    p.line();
    p.line();
    three_column_row(p, "        provides monthly income:...", cur.income_from_capital,
                     pro.income_from_capital);
    three_column_row(p, "        Plus Other Income:.........", cur.other_income, pro.other_income);
    p.line(kColumnRule);
    three_column_row(p, "                 TOTALS:...........", cur_report.total_income,
                     pro_report.total_income);
    p.line(kColumnDoubleRule);
    three_column_row(p, "                 Net Amount:.......", -cur.monthly_shortfall,
                     -pro.monthly_shortfall);
    p.line(kDashLine);

    p.line("           Death Expense Items");
    p.line("        --------------------------");
    for (const QuestionnaireLine* row : illustration_rows(IllustrationSection::death_expenses)) {
        three_column_row(p, row->illustration_label, d.*row->figure);
    }
    p.line(kColumnRule);
    three_column_row(p, "             Total Expenses:.......", cur.death_expenses,
                     pro.death_expenses);
    p.line(kColumnDoubleRule);
    p.line(kDashLine);
    p.line();

    // Repeats the figures of the Net Amount row as the start of the closing part, with the same
    // turned sign: a negative figure means that income is short.
    three_column_row(p, "        Capital Income Over/-Short:", -cur.monthly_shortfall,
                     -pro.monthly_shortfall);
    if (either_short) {
        p.line();
        three_column_row(p, "        Net Capital Shortage of:...", cur_report.net_capital_shortage,
                         pro_report.net_capital_shortage);
        three_column_row(p, "        and to cover Net Amount:...", cur_report.cover_amount,
                         pro_report.cover_amount);
        p.line("                                   ----------   ----------  ----------");
    } else {
        p.blank_lines(2);
    }
    three_column_row(p, "        Capital Increase Required:.", cur_report.increase,
                     pro_report.increase);

    // Evens out the choice made above. The shortage rows take four lines where the other case has
    // two blank ones, and what follows takes 11 lines against 13, so both cases come to 15 when
    // the printer is not a laser printer.
    if (either_short) {
        p.line();
        p.line(kDashLine);
        p.blank_lines(9);
    } else {
        p.blank_lines(2);
        p.line(kDashLine);
        p.blank_lines(m.control.laser_printer() ? 6 : 10);
    }
}

}  // namespace

void print_illustration(const Module& m, Printer& printer) {
    // The figures are recomputed from the inputs so that the page always
    // matches them; the module's own copy is left as it is.
    // The capital increase required is the one the module screen shows.
    PlanningData data = m.data;
    // The one-column page is for CURRENT mode alone; every other mode value gives the three-column
    // page.
    const bool one_column = m.control.analysis_mode == kCurrentMode;
    // Has to run before either page is printed, since both read the results it stores in the copy.
    compute_shown_analysis(data, one_column);

    if (m.control.laser_printer()) printer.blank_lines(4);
    if (one_column) {
        print_current_illustration(m, data, printer);
        printer.end_printout(Printout::current_illustration);
    } else {
        print_proposed_illustration(m, data, printer);
        printer.end_printout(Printout::current_vs_proposed_illustration);
    }
}

Next print_menu(Module& m, Console& console, Printer& printer) {
    console.clear();
    module_title_block(m.demonstration(), console);
    console.line("MODULE PRINT ILLUSTRATION ITEMS:");
    console.line("--------------------------------");
    console.line();
    console.line(std::string("            PRINTER SET-UP FOR: ") + printer_setup_name(m.control));
    console.line("            (Can Change at MAIN UTILITIES MENU Option #3)");
    console.line();
    console.line(m.control.analysis_mode == kCurrentVsProposedMode
                     ? "            WILL PRINT CURRENT VS. PROPOSED SITUATION ILLUSTRATION"
                     : "            WILL PRINT CURRENT SITUATION ILLUSTRATION");
    console.line();
    console.line("            This Illustration is One Page");
    console.line();
    console.line("            (To CANCEL this PRINT - Type 1 & Press Return)");
    console.line();
    console.line(rule_line());
    // The answer 1 cancels, and every other number goes on to print. Both ways clear the console
    // and lead back to the module screen.
    const float answer =
        console.ask_number(" - PRINTER READY? - PRESS RETURN TO PRINT ILLUSTRATION - ");
    if (answer == 1) {
        console.clear();
        return Next::module_screen;
    }
    // The page is printed within the next call, so the notice must be put up first. It stays until
    // the console is cleared afterwards.
    wait_screen(console, "--------- PRINTING IN PROCESS, WAIT FOR NEW SCREEN ---------");
    print_illustration(m, printer);
    console.clear();
    return Next::module_screen;
}

}  // namespace voldrin::module
