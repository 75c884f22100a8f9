/*
 * Tests the printed illustration and the print menu in front of it by building a module, printing
 * it to a CapturePrinter and comparing the captured lines with literal text. The builders fill in
 * the planning data and run compute_analysis; most tests then call print_illustration through
 * print_once, while the menu tests go through print_menu with scripted answers. Figures changed
 * after a builder returns still reach the page, because printing computes its own copy, but the
 * results stored in the module stay as the builder left them. Many expectations index fixed rows,
 * so adding or removing one printed line, even a blank one, shifts them.
 */
#include "module/illustration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/number_format.h"
#include "module/analysis.h"
#include "module/module_screen.h"
#include "module/questionnaire_lines.h"
#include "support/capture_printer.h"
#include "support/module_flow.h"
#include "support/scripted_console.h"
#include "support/test_records.h"

namespace voldrin::module {
namespace {

using test::CapturePrinter;
using test::ScriptedConsole;

// The sample case as the module screen leaves it in DEMONSTRATION mode:
// I(1) 6000 in both columns.
Module sample_module(float analysis_mode, float printer_setup) {
    Module m{voldrin::test::test_records()};
    // A printer_setup of 0 gives the REGULAR PRINTER page and kLaserPrinter the one that starts
    // four lines lower. DEMONSTRATION mode also appears in the menu heading that the menu tests
    // look for.
    m.control = {.analysis_mode = analysis_mode,
                 .program_mode = kDemonstrationMode,
                 .printer_setup = printer_setup};
    set_sample_case(m.data);
    m.data.income_required = {6000, 6000};
    // Leaves stored results for both columns that match the figures set above. A test that edits
    // the inputs later must compute again before reading m.data.current or m.data.proposed;
    // print_illustration needs no such step.
    compute_analysis(m.data);
    return m;
}

// A REGULAR current-mode case with nothing but the figures given.
Module current_module(float printer_setup, const std::function<void(PlanningData&)>& fill) {
    Module m{voldrin::test::test_records()};
    m.control = {.analysis_mode = kCurrentMode,
                 .program_mode = kRegularMode,
                 .printer_setup = printer_setup};
    // Both columns get a rate of 10 so that expected figures can be worked out by hand: a year's
    // income is a tenth of net capital, a month's is net capital / 120. It is set before fill
    // runs, so a test can replace it.
    m.data.after_tax_rate = {10, 10};
    fill(m.data);
    // Must come after fill, so that the stored results belong to the figures the test supplied.
    // TotalIncreaseIsEvaluatedInOneFormula reads m.data.current straight from here.
    compute_analysis(m.data);
    return m;
}

std::vector<std::string> print_once(const Module& m) {
    CapturePrinter printer;
    print_illustration(m, printer);
    // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that returns
    // a value. Execution therefore goes on after a failure, and the next line must cope with
    // having no job.
    EXPECT_EQ(printer.jobs.size(), 1u);
    return printer.jobs.empty() ? std::vector<std::string>{} : printer.jobs[0];
}

// ---------------------------------------------------------------------------
// Page totals for every closing case and both printer set-ups.

struct PageCase {
    const char* name;
    float analysis_mode;
    // Runs after sample_module has computed its results; the change still shows on the page
    // because print_illustration recomputes from the inputs.
    std::function<void(PlanningData&)> fill;  // applied to the sample case
    // Expected line count of the whole job, blank lines included, for a printer_setup of 0;
    // laser_lines is the same count for kLaserPrinter.
    int regular_lines;
    int laser_lines;
};

void no_insurance(PlanningData& d) {
    // Assigning {} resets the whole field, current and proposed together. These five fields feed
    // the five life insurance rows of the page, so clearing just some of them would still leave a
    // life insurance total.
    d.personal_insurance = d.group_insurance = d.mortgage_insurance = {};
    d.other_insurance = d.pension_insurance = {};
}

// Pins the page length for each way the page can close. Where capital suffices for the death
// expenses and income is required, both set-ups give the same total, so the four extra top lines
// of the LASER PRINTER page are made up by four fewer lines further down. In the remaining cases,
// a short column or no income required, the page simply grows by four, as in 65 against 69.
TEST(IllustrationPageTotals, EveryClosingCaseWithBothPrinterSetUps) {
    const std::vector<PageCase> cases = {
        {"current A", kCurrentMode, [](PlanningData&) {}, 66, 66},
        {"current B, insurance", kCurrentMode,
         [](PlanningData& d) { d.income_required.current = 4000; }, 65, 65},
        {"current B, no insurance", kCurrentMode,
         [](PlanningData& d) {
             no_insurance(d);
             // Keeps the case out of the short closing. Without insurance the sample has 173,200 +
             // 311,000 = 484,200 of capital, less than its 497,286 of death expenses; with savings
             // of 900,000 net capital is 1,211,000 - 497,286 = 713,714.
             d.savings.current = 900000;
             d.income_required.current = 4000;
         },
         64, 64},
        {"current C, insurance", kCurrentMode,
         [](PlanningData& d) { d.income_required.current = 0; }, 64, 68},
        {"current C, no insurance", kCurrentMode,
         [](PlanningData& d) {
             no_insurance(d);
             // Raised for the same reason as in the case B entry: net capital has to stay
             // positive, or the page would close with the shortage text instead.
             d.savings.current = 900000;
             d.income_required.current = 0;
         },
         50, 54},
        {"current D, income to cover", kCurrentMode,
         [](PlanningData& d) { d.other_debts.current = 2000000; }, 65, 69},
        {"current D, income covered", kCurrentMode,
         [](PlanningData& d) {
             // Replaces the sample's 298,000 of other debts, taking death expenses to 2,199,286
             // against 764,200 of capital. Net capital is then -1,435,086, well inside the short
             // closing. The three entries with this figure differ in wording, yet all must fill
             // the same number of lines.
             d.other_debts.current = 2000000;
             d.other_income.current = 5000;
         },
         65, 69},
        {"current D, no income required", kCurrentMode,
         [](PlanningData& d) {
             d.other_debts.current = 2000000;
             d.income_required.current = 0;
         },
         65, 69},
        {"current vs. proposed, none short", kCurrentVsProposedMode, [](PlanningData&) {}, 66, 66},
        {"current vs. proposed, proposed short", kCurrentVsProposedMode,
         [](PlanningData& d) { d.other_debts.proposed = 2000000; }, 66, 70},
        {"current vs. proposed, current short", kCurrentVsProposedMode,
         [](PlanningData& d) { d.other_debts.current = 2000000; }, 66, 70},
    };
    for (const PageCase& c : cases) {
        for (float setup : {0.0f, kLaserPrinter}) {
            Module m = sample_module(c.analysis_mode, setup);
            c.fill(m.data);
            const int expected = setup == kLaserPrinter ? c.laser_lines : c.regular_lines;
            EXPECT_EQ(static_cast<int>(print_once(m).size()), expected)
                << c.name << (setup == kLaserPrinter ? ", LASER PRINTER" : ", REGULAR PRINTER");
        }
    }
}

TEST(IllustrationPrinterSetUp, OnlyTheBlankLinesDiffer) {
    for (float mode : {kCurrentMode, kCurrentVsProposedMode}) {
        auto text_lines = [&](float setup) {
            std::vector<std::string> lines = print_once(sample_module(mode, setup));
            // Removes only lines that are completely empty. A line holding spaces counts as text,
            // so it would have to match in both set-ups.
            std::erase(lines, std::string());
            return lines;
        };
        EXPECT_EQ(text_lines(0), text_lines(kLaserPrinter));
        const std::vector<std::string> laser = print_once(sample_module(mode, kLaserPrinter));
        const std::vector<std::string> regular = print_once(sample_module(mode, 0));
        // The LASER PRINTER page starts four lines lower.
        ASSERT_GT(laser.size(), 10u);
        // Compares six lines rather than just counting blanks, so printed text is covered too: in
        // the three-column layout the title at index 2 of the regular page has to be at index 6
        // here. The size check above keeps these iterators in range.
        EXPECT_EQ(std::vector<std::string>(laser.begin() + 4, laser.begin() + 10),
                  std::vector<std::string>(regular.begin(), regular.begin() + 6));
    }
}

// Reads raw_jobs, the bytes as sent, because the split lines in jobs no longer show how each line
// ended.
TEST(IllustrationOutput, LinesEndInCrLfAndCarryNoOtherControlCodes) {
    for (float mode : {kCurrentMode, kCurrentVsProposedMode}) {
        CapturePrinter printer;
        print_illustration(sample_module(mode, kLaserPrinter), printer);
        ASSERT_EQ(printer.raw_jobs.size(), 1u);
        const std::string& raw = printer.raw_jobs[0];
        // With fewer than two bytes, size() - 2 would wrap around to a huge unsigned value and
        // substr would throw instead of reporting a failed expectation.
        ASSERT_GE(raw.size(), 2u);
        EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
        for (size_t i = 0; i < raw.size(); ++i) {
            // The cast keeps a byte of 0x80 or above positive where char is signed, so a failure
            // message names it as 128 to 255 and not as a negative number.
            const auto ch = static_cast<unsigned char>(raw[i]);
            if (ch == '\r') {
                ASSERT_LT(i + 1, raw.size());
                EXPECT_EQ(raw[i + 1], '\n') << "at byte " << i;
                // Steps over the line feed that was just checked. A line feed without a carriage
                // return before it is not skipped, so it reaches the else branch and fails as a
                // byte below 0x20; a form feed or a printer escape code fails the same way.
                ++i;
            } else {
                EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "byte " << int(ch) << " at " << i;
            }
        }
        for (const std::string& line : printer.jobs[0]) EXPECT_LE(line.size(), 80u) << line;
    }
}

// ---------------------------------------------------------------------------
// The sample case, current vs. proposed, line by line.

TEST(CurrentVsProposedIllustration, SampleCaseLineByLine) {
    const std::string dash = "        " + std::string(63, '-');
    const std::string rule =
        "                                     ----------  ----------  ----------";
    const std::string double_rule =
        "                                     ==========  ==========  ==========";
    // CHANGE is proposed minus current, so lower expenses show as negative: 489,444 - 497,286 =
    // -7,842. Amounts are rounded only for printing. The current column earns 266,914 * 6.5% / 12
    // = 1,445.78 a month, falls 1,237.22 short of 6,000 and needs 1,237.22 * 1200 / 6.5 = 228,409
    // more; starting from the printed 1,237 would give 228,369.
    const std::vector<std::string> expected = {
        "",
        "",
        "                            CAPITAL NEEDS PLANNING",
        "                            ----------------------",
        dash,
        "",
        "                                      CURRENT     PROPOSED     CHANGE",
        rule,
        "        Monthly Income Required:...  $    6,000  $    6,000  $        0",
        rule,
        "              Capital Available",
        "        -------------------------",
        "        Personal Life Insurance:...  $  100,000  $  250,000  $  150,000",
        "        Employer Group Life Ins:...  $   50,000  $   50,000  $        0",
        "        Mortgage Life Insurance:...  $  120,000  $  120,000  $        0",
        "        Pension Life Insurance:....  $        0  $        0  $        0",
        "        Other Insurance:...........  $   10,000  $   10,000  $        0",
        "        Sale of Assets:............  $        0  $        0  $        0",
        "        Savings & Investments:.....  $  173,200  $  173,200  $        0",
        "        IRA's, Pensions, etc:......  $  311,000  $  323,000  $   12,000",
        rule,
        // The sum of the eight rows above.
        "                 TOTAL:............  $  764,200  $  926,200  $  162,000",
        "        LESS Death Expenses:.......  $  497,286  $  489,444  $   -7,842",
        "        (Itemized Below)             ----------  ----------  ----------",
        "        Total Net Capital:.........  $  266,914  $  436,756  $  169,842",
        double_rule,
        dash,
        "        Net Capital Invested at:...       6.50%       7.50%       1.00%",
        "",
        "        provides monthly income:...  $    1,446  $    2,730  $    1,284",
        "        Plus Other Income:.........  $    3,317  $    3,317  $        0",
        rule,
        // Its change is the sum of the two changes above.
        "                 TOTALS:...........  $    4,763  $    6,047  $    1,284",
        double_rule,
        "                 Net Amount:.......  $   -1,237  $       47  $    1,284",
        dash,
        "           Death Expense Items",
        "        --------------------------",
        "        Final Expenses:............  $   20,000  $   20,000  $        0",
        "        Emergency Fund:............  $   20,000  $   24,000  $    4,000",
        "        Education Fund:............  $   35,286  $   23,444  $  -11,842",
        "        Mortgage Balance:..........  $  122,000  $  122,000  $        0",
        "        Other Debts:...............  $  298,000  $  298,000  $        0",
        "        Insurance Loans:...........  $    2,000  $    2,000  $        0",
        rule,
        "             Total Expenses:.......  $  497,286  $  489,444  $   -7,842",
        double_rule,
        dash,
        "",
        "        Capital Income Over/-Short:  $   -1,237  $       47  $    1,284",
        "",
        "",
        "        Capital Increase Required:.  $  228,409  $        0  $ -228,409",
        "",
        "",
        dash,
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
    };
    // Comparing whole vectors also pins the number of lines and the run of blank ones at the end,
    // which has_line checks would not notice.
    EXPECT_EQ(print_once(sample_module(kCurrentVsProposedMode, 0)), expected);
}

TEST(CurrentVsProposedIllustration, OnlyTheProposedColumnShort) {
    Module m = sample_module(kCurrentVsProposedMode, 0);
    // Capital of 926,200 stays as in the sample, while expenses become 489,444 - 298,000 +
    // 1,000,000 = 1,191,444.
    m.data.other_debts.proposed = 1000000;  // proposed net capital -265,244
    m.data.other_income.proposed = 1000;    // proposed shortfall 2,333 a month
    const std::vector<std::string> lines = print_once(m);
    // The current column is not short: shortage 0, cover amount and increase
    // are its capital increase required.
    EXPECT_TRUE(
        has_line(lines, "        Net Capital Shortage of:...  $        0  $  265,244  $  265,244"));
    // A short column earns nothing from its capital, so only other income counts against the
    // 6,000. The sample holds a further 2,667 a month besides this field, giving 3,667 and a
    // shortfall of 2,333; at 7.5% that takes 2,333 * 1200 / 7.5 = 373,280.
    EXPECT_TRUE(
        has_line(lines, "        and to cover Net Amount:...  $  228,409  $  373,280  $  144,871"));
    // This rule has its own spacing, with three spaces between the first two groups of dashes, so
    // it is not the same string as the rule in the line by line test.
    EXPECT_TRUE(
        has_line(lines, "                                   ----------   ----------  ----------"));
    // The required increase is the sum of the two rows above it: 0 + 228,409 in the current column
    // and 265,244 + 373,280 = 638,524 in the proposed one.
    EXPECT_TRUE(
        has_line(lines, "        Capital Increase Required:.  $  228,409  $  638,524  $  410,115"));
}

// A short column whose other income more than meets I(1): its cover amount is
// 0 and its increase is the whole shortage, where the module screen would
// subtract the surplus's capital (and show 0 here).
TEST(CurrentVsProposedIllustration, ShortColumnWithAnIncomeSurplus) {
    Module m = sample_module(kCurrentVsProposedMode, 0);
    m.data.other_debts.proposed = 1000000;  // proposed net capital -265,244
    // Together with the other 2,667 a month this makes 8,667 against the 6,000 required, so there
    // is a surplus and no income left to cover.
    m.data.other_income.proposed = 6000;    // 2,667 a month over I(1)
    const std::vector<std::string> lines = print_once(m);
    EXPECT_TRUE(
        has_line(lines, "        Net Capital Shortage of:...  $        0  $  265,244  $  265,244"));
    EXPECT_TRUE(
        has_line(lines, "        and to cover Net Amount:...  $  228,409  $        0  $ -228,409"));
    // The surplus does not reduce the shortage: 265,244 + 0 is printed in full, and the change is
    // 265,244 - 228,409 = 36,835.
    EXPECT_TRUE(
        has_line(lines, "        Capital Increase Required:.  $  228,409  $  265,244  $   36,835"));

    Result screen = m.data.proposed;
    adjust_for_negative_net_capital(screen, m.data.after_tax_rate.proposed);
    EXPECT_EQ(screen.capital_increase, 0);
}

// A column whose net capital is above 0 but below 0.001 is short, with no
// shortage to make up: its capital increase required is the one the module
// screen shows after the negative net capital adjustment, on paper too.
TEST(CurrentVsProposedIllustration, SubCentNetCapitalShowsTheScreensIncrease) {
    Module m{voldrin::test::test_records()};
    m.control = {.analysis_mode = kCurrentVsProposedMode, .program_mode = kRegularMode};
    m.data.after_tax_rate = {1, 1};
    m.data.personal_insurance.current = 0.0002f;  // net capital 0.0002
    // At a rate of 1, the 0.0002 of net capital earns about 0.00000017 a month, leaving a
    // shortfall of about 0.00000033; times 1200 that is the 0.0004.
    m.data.income_required.current = 0.0000005f;  // a shortfall's capital of 0.0004
    ScriptedConsole con({"3"});
    module_screen(m, con);
    const std::string screen = con.transcript();
    const size_t row = screen.find("CAPITAL INCREASE REQUIRED:..........");
    ASSERT_NE(row, std::string::npos) << screen;
    // The label searched for is 36 characters long, and the three amounts after it take 12
    // characters each, so this cuts out exactly the amount columns.
    const std::string shown = screen.substr(row + 36, 36);

    const std::vector<std::string> lines = print_once(m);
    const auto printed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("        Capital Increase Required:.");
    });
    ASSERT_NE(printed, lines.end());
    // The printed label is 35 characters long, one less than on the screen. What follows has to
    // match the screen's columns character for character, padding included.
    EXPECT_EQ(printed->substr(35), shown);
    // Fixes the value itself, so that screen and paper cannot pass merely by agreeing on another
    // amount.
    EXPECT_EQ(shown, "  $        0  $        0  $        0");
}

// ---------------------------------------------------------------------------
// Current situation illustration: the sample case and the closing cases.

TEST(CurrentIllustration, SampleCaseRowsAndSentences) {
    const std::vector<std::string> lines = print_once(sample_module(kCurrentMode, 0));
    // Fatal on purpose: the checks below address rows by fixed index and would read past the end
    // of a shorter page.
    ASSERT_EQ(lines.size(), 66u);
    const std::string indent(13, ' ');
    const std::vector<std::string> capital_rows(lines.begin() + 12, lines.begin() + 24);
    EXPECT_EQ(capital_rows, (std::vector<std::string>{
                                indent + "        Personal Life Insurance:...$  100,000",
                                indent + "        Employer Group Life Ins:...$   50,000",
                                indent + "        Mortgage Life Insurance:...$  120,000",
                                indent + "        Pension Life Insurance:....$        0",
                                indent + "        Other Insurance:...........$   10,000",
                                indent + "        Sale of Assets:............$        0",
                                indent + "        Savings & Investments:.....$  173,200",
                                indent + "        IRA's, Pensions, etc:......$  311,000",
                                "                                                ----------",
                                indent + "                 TOTAL:............$  764,200",
                                indent + "        LESS Death Expenses:.......$  497,286",
                                indent + "        (Itemized Below)           ----------",
                            }));
    EXPECT_EQ(lines[8], "          Monthly Income Indicated As Required:............. $  6,000");
    EXPECT_EQ(lines[24], indent + "        Total Net Capital:.........$  266,914");
    const std::vector<std::string> income(lines.begin() + 27, lines.begin() + 35);
    EXPECT_EQ(income, (std::vector<std::string>{
                          "        Current net capital invested at  6.50% (Calculated Rate)",
                          "        will provide a monthly income of:................. $  1,446",
                          "",
                          "        Plus Amounts of Other Income:..................... $  3,317",
                          "                                                           --------",
                          "                        TOTAL:............................ $  4,763",
                          "                                                           ========",
                          "                        Net Amount:....................... $ -1,237",
                      }));
    EXPECT_EQ(lines[44], indent + "             Total Expenses:.......$  497,286");
    // The sentence gives the shortfall as a positive 1,237 where the Net Amount row shows -1,237.
    // The 228,409 again comes from the unrounded shortfall, so it cannot be recomputed from the
    // printed figure.
    const std::vector<std::string> closing(lines.begin() + 47, lines.begin() + 56);
    EXPECT_EQ(closing, (std::vector<std::string>{
                           "",
                           "",
                           "           Capital is not sufficient to provide for monthly income",
                           "           by $  1,237",
                           "",
                           "           Capital needs to be increased by at least $    228,409",
                           "",
                           "",
                           "        " + std::string(63, '-'),
                       }));
}

// Savings only, after-tax rate 10: net capital earns net_capital / 120 a month.
void savings_case(PlanningData& d, float savings, float income_required, float other_income) {
    d.savings.current = savings;
    d.income_required.current = income_required;
    d.other_income.current = other_income;
}

TEST(CurrentIllustration, ClosingCaseBoundaries) {
    struct Boundary {
        const char* name;
        float savings, expenses, income_required, other_income;
        std::vector<std::string> expected_lines;
        // Lines that must not be printed. They show that the case left the neighbouring closing,
        // which the expected lines alone would not prove.
        std::vector<std::string> absent_lines;
    };
    const std::string a_line = "           Capital is not sufficient to provide for monthly income";
    const std::string b_line =
        "           Capital available is adequate to provide for the monthly";
    const std::string d_line =
        "        Capital available is short of the amount necessary to cover";
    // Each pair sits on either side of a limit. 12,000 earns 100, so 101 required is a shortfall
    // of 1 and closes as insufficient, while 100.5 still counts as adequate and its -0.5 prints as
    // -1. For net capital, 1 is enough to avoid the shortage text and 0.5 is not. With 0.5 the
    // shortfall is about 5,999.996, which takes 719,999.5 of capital, printed as 720,000; adding
    // the shortage of -0.5 gives the total of 719,999.
    const std::vector<Boundary> cases = {
        // 12000 earns 100 a month.
        {"shortfall 1", 12000, 0, 101, 0, {a_line, "           by $      1"}, {b_line}},
        {"shortfall 0.5",
         12000,
         0,
         100.5f,
         0,
         {b_line, "           requirement by $     -1"},
         {a_line}},
        {"net capital 1", 1, 0, 6000, 0, {a_line}, {d_line}},
        // Net capital 0.5 is short: its shortage, -0.5, shows as -1.
        {"net capital 0.5",
         1,
         0.5f,
         6000,
         0,
         {d_line, "        death expense items by $       -1. Capital should be increased",
          "        by that amount and by $  720,000 to cover the Net Amount. Total",
          "        increase in Capital Required is $  719,999"},
         {a_line}},
        {"death expenses with other income meeting I(1)",
         0,
         5000,
         1000,
         1500,
         {d_line, "        death expense items by $    5,000. Capital should be increased",
          "        by that amount even though you have the requirement covered."},
         {"        by that amount and by $        0 to cover the Net Amount. Total"}},
    };
    for (const Boundary& c : cases) {
        const Module m = current_module(0, [&](PlanningData& d) {
            savings_case(d, c.savings, c.income_required, c.other_income);
            // Burial expenses are the only death expense entered here, so net capital is simply
            // savings minus this figure.
            d.burial_expenses.current = c.expenses;
        });
        const std::vector<std::string> lines = print_once(m);
        for (const std::string& l : c.expected_lines)
            EXPECT_TRUE(has_line(lines, l)) << c.name << ": " << l;
        for (const std::string& l : c.absent_lines)
            EXPECT_FALSE(has_line(lines, l)) << c.name << ": " << l;
    }
}

// The total increase is the shortage plus shortfall * 1200 / rate in one
// evaluation, as the module screen computes its capital increase required;
// rounding the shortfall's capital to a float first would print one dollar more.
TEST(CurrentIllustration, TotalIncreaseIsEvaluatedInOneFormula) {
    Module m = current_module(0, [](PlanningData& d) {
        d.income_required.current = 731;
        d.other_debts.current = 1999999;
        // Overrides the builder's rate of 10 for the current column only. The income of 731 then
        // takes 731 * 1200 / 6.48 = 135,370.37 of capital, and with the shortage of 1,999,999 the
        // total is 2,135,369.37.
        d.after_tax_rate.current = 6.48f;
    });
    const std::vector<std::string> lines = print_once(m);
    EXPECT_TRUE(
        has_line(lines, "        death expense items by $1,999,999. Capital should be increased"));
    EXPECT_TRUE(
        has_line(lines, "        by that amount and by $  135,370 to cover the Net Amount. Total"));
    EXPECT_TRUE(has_line(lines, "        increase in Capital Required is $2,135,369"));

    // Adjusts a copy, leaving the module's stored result as computed. The screen's figure is then
    // formatted and held against the amount the page printed, so the two calculations cannot drift
    // apart.
    Result screen = m.data.current;
    adjust_for_negative_net_capital(screen, m.data.after_tax_rate.current);
    EXPECT_EQ(format("$#,###,###", screen.capital_increase), "$2,135,369");
}

TEST(CurrentIllustration, NoIncomeRequired) {
    const std::string sentence = "        It was indicated that no income is to be provided for.";
    const std::string income_line =
        "        will provide a monthly income of:................. $  1,000";
    // I(1) of 1 still prints the income section; 0 prints four blank lines instead.
    const Module one = current_module(0, [](PlanningData& d) { savings_case(d, 120000, 1, 0); });
    const std::vector<std::string> with_one = print_once(one);
    // The sentence and the income section follow different limits: at 1 the page says that no
    // income is to be provided for and still shows what the capital would earn, 120,000 / 120 =
    // 1,000 a month.
    EXPECT_EQ(with_one[8], sentence);
    EXPECT_EQ(with_one[9], "");
    EXPECT_TRUE(has_line(with_one, income_line));

    const Module zero = current_module(0, [](PlanningData& d) { savings_case(d, 120000, 0, 0); });
    const std::vector<std::string> with_zero = print_once(zero);
    EXPECT_EQ(with_zero[8], sentence);
    EXPECT_FALSE(has_line(with_zero, income_line));
    // Row 27 is where the income section begins in the sample case. Here rows 27 to 30 are blank
    // and the expense heading follows directly at row 31.
    EXPECT_EQ(std::vector<std::string>(with_zero.begin() + 27, with_zero.begin() + 32),
              (std::vector<std::string>{"", "", "", "",
                                        "                             Death Expense Items"}));
}

TEST(CurrentIllustration, ConsiderationSentenceNeedsLifeInsurance) {
    const std::string sentence =
        "           (Consideration to reduction in insurance is possible).";
    // Savings of 120,000 earn 1,000 a month against 500 required, so capital is adequate. A single
    // dollar of insurance is enough to bring up the sentence; the second case differs only in
    // lacking it.
    const Module with_insurance = current_module(0, [](PlanningData& d) {
        savings_case(d, 120000, 500, 0);
        d.other_insurance.current = 1;  // I(5) counts in the life insurance total
    });
    EXPECT_TRUE(has_line(print_once(with_insurance), sentence));
    const Module savings_only =
        current_module(0, [](PlanningData& d) { savings_case(d, 120000, 500, 0); });
    EXPECT_FALSE(has_line(print_once(savings_only), sentence));
}

// ---------------------------------------------------------------------------
// The module print menu.

TEST(ModulePrintMenu, ScreenAndPrintOnAnyAnswerButOne) {
    // The empty answer is Return pressed alone. The others show that anything but 1 prints,
    // including 0 and numbers the menu does not mention.
    for (const char* answer : {"", "0", "2", "9"}) {
        Module m = sample_module(kCurrentVsProposedMode, kLaserPrinter);
        // print_menu takes the module by non-const reference, so the copy is needed to show that
        // neither the planning data nor the control settings were altered.
        const Module before = m;
        ScriptedConsole console({answer});
        CapturePrinter printer;
        EXPECT_EQ(print_menu(m, console, printer), Next::module_screen);
        EXPECT_EQ(printer.jobs.size(), 1u) << "answer " << answer;
        EXPECT_EQ(m.data, before.data);
        EXPECT_EQ(m.control, before.control);

        const std::vector<std::string> screens = console.screens();
        // Guards the indexes used below: screen 1 is the menu and screen 2 the notice shown during
        // printing.
        ASSERT_GE(screens.size(), 4u);
        const std::string& menu = screens[1];
        EXPECT_NE(menu.find("KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n"),
                  std::string::npos);
        EXPECT_NE(menu.find("\n            PRINTER SET-UP FOR: LASER PRINTER\n"),
                  std::string::npos);
        EXPECT_NE(
            menu.find("\n            WILL PRINT CURRENT VS. PROPOSED SITUATION ILLUSTRATION\n"),
            std::string::npos);
        EXPECT_EQ(
            console.prompts(),
            std::vector<std::string>{" - PRINTER READY? - PRESS RETURN TO PRINT ILLUSTRATION - "});
        EXPECT_EQ(screens[2],
                  "\n\n\n--------- PRINTING IN PROCESS, WAIT FOR NEW SCREEN ---------\n");
        // The menu has to fit a screen of 24 rows; more would scroll its heading out of sight.
        EXPECT_LE(console.most_rows_used(), 24);
    }
}

TEST(ModulePrintMenu, OneCancelsAndPrintsNothing) {
    Module m = sample_module(kCurrentMode, 0);
    ScriptedConsole console({"1"});
    CapturePrinter printer;
    EXPECT_EQ(print_menu(m, console, printer), Next::module_screen);
    EXPECT_TRUE(printer.jobs.empty());
    const std::string rule(79, '-');
    // Compares the entire menu, whereas the printing test looks only for selected lines. The 1
    // after the prompt is the scripted answer echoed back.
    EXPECT_EQ(console.screens()[1],
              rule +
                  "\n"
                  "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n" +
                  rule +
                  "\n"
                  "MODULE PRINT ILLUSTRATION ITEMS:\n"
                  "--------------------------------\n"
                  "\n"
                  "            PRINTER SET-UP FOR: REGULAR PRINTER\n"
                  "            (Can Change at MAIN UTILITIES MENU Option #3)\n"
                  "\n"
                  "            WILL PRINT CURRENT SITUATION ILLUSTRATION\n"
                  "\n"
                  "            This Illustration is One Page\n"
                  "\n"
                  "            (To CANCEL this PRINT - Type 1 & Press Return)\n"
                  "\n" +
                  rule +
                  "\n"
                  " - PRINTER READY? - PRESS RETURN TO PRINT ILLUSTRATION - 1\n");
    // The last screen is empty, so the menu is cleared before control goes back to the module
    // screen, on cancelling too.
    EXPECT_EQ(console.screens().back(), "");
}

TEST(ModulePrintMenu, LayoutFollowsTheAnalysisMode) {
    // Analysis mode 0 prints three columns but the menu names the current
    // situation illustration; only 1 prints the single column.
    Module m = sample_module(0, 0);
    ScriptedConsole console({""});
    CapturePrinter printer;
    print_menu(m, console, printer);
    EXPECT_NE(console.screens()[1].find("WILL PRINT CURRENT SITUATION ILLUSTRATION"),
              std::string::npos);
    // Must be fatal, since the next check reads jobs[0].
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_TRUE(has_line(printer.jobs[0],
                         "                                      CURRENT     PROPOSED     CHANGE"));
}

}  // namespace
}  // namespace voldrin::module
