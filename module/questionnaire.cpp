/*
 * Runs the questionnaire print menu and prints its two forms, a data sheet for insurance policies
 * and a capital needs questionnaire of two pages. The steps do not call one another but return the
 * next step: questionnaire_entry loads the figures into the part, questionnaire_menu picks a form,
 * and the print steps ask about the printer before they send a page. The analysis mode in the
 * part's control record decides whether current figures are noted. Loading, menu text and page
 * printing all ask current_data_noted, so what the menu offers is what gets printed.
 */
#include "module/questionnaire.h"

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/number_format.h"
#include "module/data_files.h"
#include "module/module.h"
#include "module/module_pieces.h"
#include "module/questionnaire_lines.h"
#include "print/printer.h"

namespace voldrin::module {

namespace {

// Tests for the one mode that notes figures. Any other value gives the blank questionnaire, even
// one for which the module screen would draw three columns.
bool current_data_noted(const ControlRecord& control) {
    return control.analysis_mode == kCurrentVsProposedMode;
}

// Prints nothing for a count of zero or less.
void empty_lines(Console& console, int count) {
    for (int i = 0; i < count; ++i) console.line();
}

// ---------------------------------------------------------------------------
// The noted figures: the working data set the module wrote before the
// hand-over, or the sample case as module start-up sets it.

PlanningData read_noted_figures(RecordStore& records) {
    // Starts with every figure at 0, the default of PlanningData, before the data set is read into
    // it.
    PlanningData working;
    read_data_set(records, working, DataSet::working);
    return working;
}

PlanningData sample_noted_figures() {
    PlanningData sample;
    set_sample_case(sample);
    return sample;
}

// ---------------------------------------------------------------------------
// Insurance information data sheet: one page, no figures.

void print_data_sheet_page(Printer& p, const ControlRecord& control) {
    const std::string periods = dotted_rule();
    // The rules double as the lines to write on: their gaps mark the columns of the heading above,
    // so a change to a heading needs the same change in its rule.
    constexpr std::string_view rule_a =
        "         ------- ------- ----------- ---------- ------------- -----------------";
    constexpr std::string_view rule_b =
        "         ---------- ----------- ------------  ---------------------------------";
    constexpr std::string_view rule_c =
        "         ------- ------------- --------------  -------------- -----------------";
    constexpr std::string_view rule_d =
        "         ------------  ------------------------------------------------------";
    // Prints two lines per policy, its number and the rule to fill in. With last_with_period the
    // final number ends in a period: a count of 6 gives "POLICY 1:" to "POLICY 5:" and then
    // "POLICY 6.".
    auto policies = [&](int count, std::string_view rule, bool last_with_period) {
        for (int n = 1; n <= count; ++n) {
            const bool period = last_with_period && n == count;
            p.line("POLICY " + std::to_string(n) + (period ? "." : ":"));
            p.line(rule);
        }
    };

    if (control.laser_printer()) p.blank_lines(4);
    p.line(rule_line());
    p.line("                          INSURANCE INFORMATION DATA");
    p.line(periods);

    p.line("LIFE INSURANCE INFORMATION");
    p.line("--------------------------");
    p.line("         INSURED  OWNER  BENEFICIARY  FACE AMT  POLICY NUMBER INSURANCE COMPANY");
    p.line(rule_a);
    policies(6, rule_a, true);
    p.line("         CASH VALUE LOAN AMOUNT PREMIUM/YEAR*    NOTES (LOCATION OF POLICY)");
    p.line(rule_b);
    policies(6, rule_b, false);

    p.line(periods);
    p.line("DISABILITY INSURANCE INFORMATION");
    p.line("--------------------------------");
    p.line("         INSURED BENEFIT/MONTH WAITING PERIOD   POLICY NUMBER INSURANCE COMPANY");
    p.line(rule_c);
    policies(4, rule_c, false);
    p.line("         PREMIUM/YEAR*                            NOTES");
    p.line(rule_d);
    policies(4, rule_d, false);

    p.line("* (ENTER PREMIUM PER YEAR THAT YOU PAY DIRECTLY OR THROUGH PAYROLL DEDUCTION)");
    p.line(rule_line());
    // The text above takes 58 lines. With 8 blank lines the page comes to 66; on a laser printer
    // it is 4 + 58 + 3 = 65. A line added to the sheet has to be taken off these counts to keep
    // the page length.
    p.blank_lines(control.laser_printer() ? 3 : 8);
    p.end_printout(Printout::data_sheet);
}

// ---------------------------------------------------------------------------
// The capital needs questionnaire: two pages, blank or with current data
// noted at columns 68 (amounts) and 70 (rates).

class QuestionnairePages {
  public:
    // Keeps references to the printer, the control record and the figures, so all three must
    // outlive the object. Whether figures are noted is settled once here and holds for both pages.
    QuestionnairePages(Printer& p, const ControlRecord& control, const PlanningData& figures)
        : p_(p), control_(control), figures_(figures), noted_(current_data_noted(control)) {}

    void page_1();
    void page_2();

  private:
    void heading();
    // A line at the questionnaire indent (column 6 blank, column 1 noted).
    void indented(std::string_view text) {
        p_.tab(noted_ ? 0 : 6);
        p_.line(text);
    }
    // A line of the table, after its title; on the noted questionnaire its
    // current figure follows at the line's column; then its notes. F(1) and
    // F(2) have one more blank line then.
    void item(LineId id) {
        const QuestionnaireLine& line = questionnaire_line(id);
        // A null title means the line has none and starts with its text.
        if (line.questionnaire_title) indented(line.questionnaire_title);
        p_.tab(noted_ ? 0 : 6);
        p_.print(line.questionnaire_text);
        // Lines without a figure print their text alone, also on the noted questionnaire.
        if (noted_ && line.figure) {
            // Text and figure share one printed row: print leaves the row open, tab moves on to
            // the figure's column, and the line call below ends the row. An item text that reached
            // beyond this column would collide with the figure.
            p_.tab(line.noted_column);
            p_.print(format(line.noted_template, noted_value(line, figures_)));
        }
        p_.line();
        // The notes come as a fixed set of places, and unused ones are null and skipped.
        for (const char* note : line.questionnaire_notes) {
            if (note) indented(note);
        }
    }
    void rate_item(LineId id) {
        item(id);
        if (noted_) p_.line();
    }

    Printer& p_;
    const ControlRecord& control_;
    const PlanningData& figures_;
    const bool noted_;
    const std::string periods_ = dotted_rule();
    const std::string underscores_ = std::string(79, '_');
};

// Both branches print two lines, so the sample heading takes as much of the page as the regular
// one.
void QuestionnairePages::heading() {
    p_.line(rule_line());
    if (print_and_help_regular(control_)) {
        p_.line("CAPITAL NEEDS QUESTIONNAIRE");
        p_.line("---------------------------");
    } else {
        p_.line("CAPITAL NEEDS QUESTIONNAIRE (SAMPLE)");
        p_.line("------------------------------------");
    }
}

void QuestionnairePages::page_1() {
    // Extra space at the top is for laser printers. The count of blank lines at the foot of the
    // page depends on the printer in the same way, so the two belong together.
    if (control_.laser_printer()) p_.blank_lines(5);
    heading();
    p_.line();
    p_.line("    The following questions apply to your Insurance Analysis. Enter all the");
    p_.line("information as accurately as possible. Each input has a line number that is");
    p_.line("used for program input and editing of data.");
    p_.line();
    // The noted form gets column headings. Each branch prints two lines, which leaves the position
    // of the following text unchanged.
    if (noted_) {
        p_.line("ECONOMIC ASSUMPTIONS:                                    PROPOSED     CURRENT");
        p_.line("---------------------                                   ----------   ---------");
    } else {
        p_.line("ECONOMIC ASSUMPTIONS:");
        p_.line("---------------------");
    }
    p_.line("Enter the interest rate which you assume your savings and investments can earn,");
    p_.line("on average, if you were deceased. In the absence of any preference, suggest");
    p_.line("you assume a 8% rate.");
    p_.line();
    rate_item(LineId::yield_rate);
    p_.line(periods_);

    p_.line("MARGINAL TAX RATE:");
    p_.line("------------------");
    p_.line(" Using the following table as a guide, estimate and enter your assumed Marginal");
    p_.line(" Tax Rate. That is, the proportion of every additional dollar of taxable income");
    p_.line(" you earn that will be paid out in income taxes (Federal and State).  In the");
    p_.line(" absence of any preference, suggest you assume a 25% Marginal Tax Rate.");
    p_.line(underscores_);
    p_.line("   EXAMPLE:                   MARGINAL TAX RATES");
    p_.line("                                 FEDERAL ONLY");
    p_.line("    (based on taxable income after adjustments, deductions and exemptions)");
    p_.line(underscores_);
    p_.line();
    // The brackets are plain text to guide the reader. No figure is computed from them here.
    p_.line("  Married Filing Joint    *          Single           *    Head of Household");
    p_.line("  --------------------    *    -------------------    *   -------------------");
    p_.line("  $       -34,000= 15%    *    $       -20,350=15%    *   $      -27,300= 15%");
    p_.line("    34,001-82,150= 28%    *      20,351-49,300=28%    *    27,301-70,450= 28%");
    p_.line("    82,150 +=..... 31%    *      49,300+=..... 31%    *    70,450 +=....  31%");
    p_.line(underscores_);
    p_.line("(Add in State Bracket, if appropriate)");
    p_.line();
    p_.line();
    rate_item(LineId::tax_bracket);
    p_.line(periods_);

    p_.line("CAPITAL NEEDS INFORMATION:");
    p_.line("--------------------------");
    p_.line("The information requested in this section is to be furnished for you in the");
    p_.line("event you were deceased. Monthly income required should be an estimate of");
    p_.line("what the amount is needed for your dependents to live comfortably without your");
    // The blank form prints an empty line in place of the column rule, so both forms stay level at
    // this point.
    if (noted_) {
        p_.line("earnings.                                               PROPOSED    CURRENT");
        p_.line("                                                       ----------  ----------");
    } else {
        p_.line("earnings.");
        p_.line();
    }
    p_.line();
    item(LineId::income_required);
    p_.line();
    item(LineId::personal_insurance);
    p_.line();
    p_.line(rule_line());
    p_.line("Page 1 of 2 Pages");
    // A noted page ends with 8 blank lines, or 4 on a laser printer. A blank one gets 3 more, so
    // 11 or 7, while the noted page has already spent two more lines in rate_item.
    p_.blank_lines((control_.laser_printer() ? 4 : 8) + (noted_ ? 0 : 3));
    // Tells the printer which page of which form has ended, so the two forms stay distinct.
    p_.end_printout(noted_ ? Printout::noted_questionnaire_page_1
                           : Printout::blank_questionnaire_page_1);
}

// Starts with the heading on either kind of printer; the difference between printers is made up at
// the foot of the page.
void QuestionnairePages::page_2() {
    heading();
    // The blank form prints nothing in place of these two lines, unlike on page 1, so its items
    // stand two lines higher.
    if (noted_) {
        p_.line("                                                        PROPOSED    CURRENT");
        p_.line("                                                       ----------  ----------");
    }
    p_.line();
    item(LineId::group_insurance);
    p_.line();
    item(LineId::mortgage_insurance);
    p_.line();
    item(LineId::other_insurance);
    p_.line();
    item(LineId::pension_insurance);
    p_.line();
    // PlanningData holds no figure for this line, while the income that goes with it follows as
    // the next item.
    item(LineId::spouse_works);
    p_.line();
    item(LineId::spouse_income);
    p_.line();
    item(LineId::other_income);
    p_.line();
    item(LineId::burial_expenses);
    p_.line();
    item(LineId::savings);
    p_.line();
    item(LineId::retirement_balances);
    p_.line();
    p_.line(periods_);
    // Goes through indented, so these two lines start at the same column as the items around them.
    indented(" Enter Information for items I(13) to I(16) as to amounts to be");
    indented(" paid or set aside for, if deceased.");
    p_.line();
    item(LineId::emergency_fund);
    p_.line();
    item(LineId::education_fund);
    p_.line();
    item(LineId::mortgage_balance);
    p_.line();
    item(LineId::other_debts);
    p_.line();
    p_.line(periods_);
    p_.line();
    item(LineId::policy_loans);
    p_.line();
    item(LineId::sale_proceeds);
    p_.blank_lines(2);
    p_.line(rule_line());
    p_.line("Page 2 of 2 Pages");
    // Gives 14 blank lines on a noted page and 15 on a blank one, or 10 and 11 on a laser printer.
    p_.blank_lines((control_.laser_printer() ? 10 : 14) + (noted_ ? 0 : 1));
    p_.end_printout(noted_ ? Printout::noted_questionnaire_page_2
                           : Printout::blank_questionnaire_page_2);
}

// ---------------------------------------------------------------------------
// The screens.

// The noted figures: loaded when the questionnaire is printed with current
// data noted.
PlanningData noted_figures(RecordStore& records, Console& console, const ControlRecord& control) {
    // The zeros returned here are not printed, because the pages use the same test before they
    // note a figure. No data file is read either.
    if (!current_data_noted(control)) return {};
    // The sample case is built in memory, so the screen is cleared without a message about getting
    // data.
    if (!print_and_help_regular(control)) {
        console.clear();
        return sample_noted_figures();
    }
    // The message goes up before the read, so it is on the screen while the files are being read.
    wait_screen(console, kGettingDataMessage);
    return read_noted_figures(records);
}

// Draws the menu afresh and returns the number typed, leaving its meaning to questionnaire_menu.
float menu(Console& console, const ControlRecord& control) {
    console.clear();
    // The title block is told whether this is a demonstration, the opposite of what
    // print_and_help_regular answers, hence the negation.
    module_title_block(!print_and_help_regular(control), console, kShortRule);
    console.line("QUESTIONNAIRE PRINT MENU:");
    console.line("-------------------------");
    console.line();
    console.line(std::string("      PRINTER SET-UP FOR:  ") + printer_setup_name(control));
    console.line("      (Can Change at MAIN UTILITIES MENU Option #3)");
    console.line();
    console.line();
    console.line("      1. INSURANCE INFORMATION DATA SHEET.");
    console.line("              (Life & Disability Insurance Reference Information - 1 Page.");
    console.line("               This Form should be completed and filed with important papers)");
    console.line();
    // The wording of item 2 and the note below the menu depend on the same test as the printed
    // pages. The note tells the user which mode gives the other form.
    if (current_data_noted(control)) {
        console.line("      2. LIFE INSURANCE QUESTIONNAIRE WITH CURRENT DATA NOTED. *");
    } else {
        console.line("      2. LIFE INSURANCE BLANK QUESTIONNAIRE. *");
    }
    console.line("              (Capital Needs Data Input Items - 2 Pages)");
    console.line();
    if (current_data_noted(control)) {
        console.line(" * (To print BLANK QUESTIONNAIRE, you must be in Current Only Mode. Change");
        console.line("    at Edit Menu Option #4)");
    } else {
        console.line(
            " * (To print QUESTIONNAIRE with Current Data Noted, you must be in Current vs.");
        console.line("    Proposed Mode. Change at Edit Menu Option #4)");
    }
    console.line();
    console.line(rule_line(kShortRule));
    console.line("TO PRINT - Type Number of Item Desired and Press Return or");
    // The test of the print and help part compares this prompt character by character, so a change
    // of wording or blanks has to be made there too.
    return console.ask_number(
        "                   Just Press Return for CAPTIAL NEEDS PLANNING MODULE:....  ");
}

// Comes after the printer prompt and right before a page is sent, once for the data sheet and
// twice for the questionnaire.
void printing_message(Console& console) {
    wait_screen(console, "-------- PRINTING IN PROCESS, WAIT FOR NEW SCREEN --------");
}

// Returns false when the user cancels with 1.
bool data_sheet_prompt(Console& console) {
    console.clear();
    empty_lines(console, 3);
    console.line(" - PRINTER READY? (IF NOT, TYPE 1) -");
    // Nothing but exactly 1 cancels. Return alone and any other number go ahead with printing.
    return console.ask_number(
               "               Just Press Return to PRINT Insurance Information Data Sheet - ") !=
           1;
}

// Follows the rule of data_sheet_prompt: false for a 1, true for any other number.
bool questionnaire_prompt(Console& console) {
    console.clear();
    empty_lines(console, 3);
    console.line("NOTE: THIS QUESTIONNAIRE IS 2 PAGES AND PRINTER WILL STOP BETWEEN PAGES");
    empty_lines(console, 3);
    return console.ask_number(
               " - PRINTER READY? (IF NOT, TYPE 1) - Press Return to PRINT FIRST PAGE - ") != 1;
}

// The pause between the pages. The answer is dropped, so the second page cannot be cancelled here.
void page_2_prompt(Console& console) {
    console.clear();
    empty_lines(console, 3);
    console.ask_number(" - PRINTER READY? - PRESS RETURN TO PRINT PAGE 2 - ");
}

}  // namespace

// Loading is a step of its own, so the menu can be shown again without another read. The figures
// from an earlier pass are replaced as a whole, by zeros if none are to be noted.
Next questionnaire_entry(Module& m, Console& console) {
    m.part.noted_figures = noted_figures(m.records, console, m.part.control);
    return Next::questionnaire_menu;
}

Next questionnaire_menu(Module& m, Console& console) {
    const float answer = menu(console, m.part.control);
    // Return alone counts as 0 and leaves the part. The comparisons are exact, so 1.5 does not
    // pass for 1.
    if (answer == 0) return Next::leave_print_and_help;
    if (answer == 1) return Next::print_data_sheet;
    if (answer == 2) return Next::print_questionnaire;
    // Any other answer (3, 4 or more, a negative number, a fraction) shows
    // the menu again.
    return Next::questionnaire_menu;
}

Next print_data_sheet(Module& m, Console& console, Printer& printer) {
    // Cancelling goes back through the entry step, which loads the figures again, whereas a
    // finished printout returns straight to the menu.
    if (!data_sheet_prompt(console)) return Next::questionnaire_entry;
    printing_message(console);
    print_data_sheet_page(printer, m.part.control);
    return Next::questionnaire_menu;
}

// Needs the figures that questionnaire_entry put into the part. It prints page 1, waits for Return
// and then prints page 2; the first prompt is the place to cancel.
Next print_questionnaire(Module& m, Console& console, Printer& printer) {
    if (!questionnaire_prompt(console)) return Next::questionnaire_entry;
    // The object refers to the control record and figures inside m.part, which must stay unchanged
    // until page 2 is done. Nothing between the two pages touches them.
    QuestionnairePages pages(printer, m.part.control, m.part.noted_figures);
    printing_message(console);
    pages.page_1();
    page_2_prompt(console);
    // Shown again because the page 2 prompt has cleared the first message.
    printing_message(console);
    pages.page_2();
    return Next::questionnaire_menu;
}

}  // namespace voldrin::module
