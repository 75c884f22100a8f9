/*
 * Runs the module screen against a console with scripted answers and checks the rows it draws, the
 * data it leaves in the module and the step it returns. Most tests go through show, which keeps
 * the screen holding the prompt and cuts it into rows. Expected rows are written out as literal
 * text, so a change of a label, a blank or a rounding makes a test fail. Some tests start from the
 * sample case in demonstration mode, others from a regular module whose figures are zero or set in
 * the test.
 */
#include "module/module_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/analysis.h"
#include "module/questionnaire_lines.h"
#include "support/scripted_console.h"
#include "support/test_records.h"

namespace voldrin::module {
namespace {

using test::ScriptedConsole;

// Spelled out as 79 dashes instead of calling rule_line(), so a change of the rule's width is
// noticed.
const std::string kRule(79, '-');

// Gives the last eight rows of the screen, from the rule above the options to the prompt. The
// option texts are repeated here and not taken from kModuleOptionsMenu, so an edit there has to be
// made here as well. The caller appends the typed answer to the prompt, since the console shows
// both in one row.
std::vector<std::string> options_menu(const std::string& prompt) {
    return {kRule,
            "OPTIONS:              1. ENTER/REENTER ALL INFORMATION",
            "                      2. MODULE UTILITIES/EDIT MENU",
            "                      3. RETURN TO MAIN MENU (NOT SAVING NEW DATA)",
            "                      4. QUESTIONNAIRE PRINT MENU",
            "                      5. RETURN TO MAIN MENU (WILL SAVE NEW DATA)",
            kRule,
            prompt};
}

const char* const kOptionPrompt =
    "TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):.. ";

// The screen itself presets no more than the income required and the proposed rate, so the
// remaining sample figures have to be filled in here.
Module demonstration_sample(float analysis_mode) {
    Module m{voldrin::test::test_records()};
    m.control = {.analysis_mode = analysis_mode, .program_mode = kDemonstrationMode};
    set_sample_case(m.data);
    return m;
}

// Runs the screen with one answer; returns the screen rows as shown at the
// prompt (the answer included) and where the screen went.
struct Shown {
    std::vector<std::string> rows;
    Next next;
    // The console's row count for the whole run, compared with 24 in the tests that check it.
    int rows_used;
};

// The module is taken by reference so that a test can look at its data afterwards. The default
// answer 3 leaves without a second clear of the screen.
Shown show(Module& m, const std::string& answer = "3") {
    ScriptedConsole con({answer});
    Next next = module_screen(m, con);
    std::vector<std::string> screens = con.screens();
    // The screen the options prompt was on: the first one after the clear.
    std::vector<std::string> rows;
    // Element 0 is what was written before the first clear. With at(), a screen that was not
    // cleared raises an exception instead of reading beyond the vector.
    const std::string& text = screens.at(1);
    size_t start = 0;
    // Splits at line feeds. For "a\nb" the first pass takes "a" and moves start to 2; the second
    // finds no line feed, and substr cuts the oversized length down to the rest, "b". Storing the
    // row before testing for the end keeps that last piece.
    for (;;) {
        size_t end = text.find('\n', start);
        rows.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return {rows, next, con.most_rows_used()};
}

// The rows follow from one another. Currently 266,914 * 6.5 / 1200 gives an income of 1,446; with
// 3,317 of other income, 1,237 of the required 6,000 is missing. At 6.5 percent that takes a
// capital of 228,409. In the proposed case 2,730 + 3,317 exceeds 6,000 by 47, so no increase is
// needed.
TEST(ModuleScreen, SampleCaseInThreeColumnsShowsTheSampleFigures) {
    Module m = demonstration_sample(kCurrentVsProposedMode);
    // The presets replace whatever the income required and the proposed rate hold.
    m.data.income_required = {1, 2};
    m.data.after_tax_rate.proposed = 3;
    Shown s = show(m);
    std::vector<std::string> want = {
        kRule,
        "CAPITAL NEEDS PLANNING DEMO MODULE      CURRENT    PROPOSED     CHANGE",
        "----------------------------------    ----------  ----------  ----------",
        "MONTHLY INCOME REQUIRED:............  $    6,000  $    6,000  $        0",
        "                                      ----------  ----------  ----------",
        "TOTAL CAPITAL AVAILABLE:............  $  764,200  $  926,200  $  162,000",
        "LESS DEATH EXPENSES AMOUNT:.........  $  497,286  $  489,444  $   -7,842",
        "                                      ----------  ----------  ----------",
        "TOTAL NET CAPITAL AVAILABLE:........  $  266,914  $  436,756  $  169,842",
        "                                      ==========  ==========  ==========",
        "COMPUTED AFTER-TAX RATE OF RETURN:..       6.50%       7.50%       1.00%",
        "PROVIDES MONTHLY INCOME OF:.........  $    1,446  $    2,730  $    1,284",
        "PLUS OTHER MONTHLY INCOME:..........       3,317       3,317           0",
        kRule,
        "CAPITAL INCOME OVER/-SHORT BY:......  $   -1,237  $       47  $    1,284",
        "CAPITAL INCREASE REQUIRED:..........  $  228,409  $        0  $ -228,409",
    };
    for (const std::string& line : options_menu(std::string(kOptionPrompt) + "3"))
        want.push_back(line);
    // Comparing the whole list also catches a missing, extra or misplaced row.
    EXPECT_EQ(s.rows, want);
    // Sixteen rows of table and eight of menu.
    EXPECT_EQ(s.rows_used, 24);
    EXPECT_EQ(s.next, Next::leave_without_saving);
}

// Covers figures that are all zero together with an empty answer, which goes on to the print menu.
TEST(ModuleScreen, FreshRegularDataInOneColumn) {
    Module m{voldrin::test::test_records()};
    m.control = {.analysis_mode = kCurrentMode, .program_mode = kRegularMode};
    Shown s = show(m, "");
    std::vector<std::string> want = {
        kRule,
        "          CAPITAL NEEDS PLANNING MODULE          CURRENT",
        "          ----------------------------------   ----------",
        "          MONTHLY INCOME REQUIRED:............ $        0",
        "                                               ----------",
        "          TOTAL CAPITAL AVAILABLE:............ $        0",
        "          LESS DEATH EXPENSES AMOUNT:......... $        0",
        "                                               ----------",
        "          TOTAL NET CAPITAL AVAILABLE:........ $        0",
        "                                               ----------",
        "          COMPUTED AFTER-TAX RATE OF RETURN:......  0.00%",
        "          PROVIDES MONTHLY INCOME OF:......... $        0",
        "          PLUS OTHER MONTHLY INCOME:..........          0",
        kRule,
        "          CAPITAL INCOME OVER/-SHORT BY:...... $        0",
        "          CAPITAL INCREASE REQUIRED:.......... $        0",
    };
    for (const std::string& line : options_menu(kOptionPrompt)) want.push_back(line);
    // The prompt row keeps the prompt's trailing blank; rows() trims it.
    want.back().pop_back();
    EXPECT_EQ(s.rows, want);
    EXPECT_EQ(s.rows_used, 24);
    EXPECT_EQ(s.next, Next::print_menu);
    // The rate was 0 and comes back as 0.001 in both columns, although one column is shown. The
    // capital increase is divided by this rate, so it must not stay at 0. On the screen it still
    // reads 0.00%.
    EXPECT_EQ(m.data.after_tax_rate, (Figure{0.001f, 0.001f}));
}

TEST(ModuleScreen, OneColumnSampleAndHeadings) {
    Module m = demonstration_sample(kCurrentMode);
    // The values 1 and 3 differ from the sample's 6,000 and 7.5, so a preset applied by mistake
    // would show in the checks below.
    m.data.income_required.proposed = 1;
    m.data.after_tax_rate.proposed = 3;
    Shown s = show(m);
    // Rows count from 0, where row 0 is the rule above the heading.
    EXPECT_EQ(s.rows[1], "          CAPITAL NEEDS PLANNING DEMO MODULE     CURRENT");
    EXPECT_EQ(s.rows[3], "          MONTHLY INCOME REQUIRED:............ $    6,000");
    EXPECT_EQ(s.rows[10], "          COMPUTED AFTER-TAX RATE OF RETURN:......  6.50%");
    EXPECT_EQ(s.rows[11], "          PROVIDES MONTHLY INCOME OF:......... $    1,446");
    EXPECT_EQ(s.rows[12], "          PLUS OTHER MONTHLY INCOME:..........      3,317");
    EXPECT_EQ(s.rows[14], "          CAPITAL INCOME OVER/-SHORT BY:...... $   -1,237");
    EXPECT_EQ(s.rows[15], "          CAPITAL INCREASE REQUIRED:.......... $  228,409");
    // In CURRENT mode the proposed presets are not applied.
    EXPECT_EQ(m.data.income_required.proposed, 1);
    EXPECT_EQ(m.data.after_tax_rate.proposed, 3);

    // Any analysis mode but 1 (0 from a fresh control record) has three columns.
    for (float mode : {0.0f, kCurrentVsProposedMode, 3.0f}) {
        // A new module for each mode, so that no results or control values carry over from the
        // pass before.
        Module r{voldrin::test::test_records()};
        r.control = {.analysis_mode = mode, .program_mode = kRegularMode};
        Shown t = show(r);
        EXPECT_EQ(t.rows[1],
                  "CAPITAL NEEDS PLANNING MODULE           CURRENT    PROPOSED     CHANGE")
            << mode;
        EXPECT_EQ(t.rows_used, 24);
    }
}

// Insurance of 40,000 less burial expenses of 50,000 leaves a net capital of -10,000 in both
// columns. This deficit is added to the capital that the monthly shortfall calls for.
TEST(ModuleScreen, NegativeNetCapitalAdjustmentReplacesTheCapitalIncrease) {
    Module m{voldrin::test::test_records()};
    m.control = {.analysis_mode = kCurrentVsProposedMode, .program_mode = kRegularMode};
    PlanningData& p = m.data;
    p.income_required = {2000, 2000};
    p.personal_insurance = {40000, 40000};
    p.burial_expenses = {50000, 50000};
    p.spouse_income = {1500, 2100};
    p.after_tax_rate = {6, 6};
    Shown s = show(m);
    // Current: deficit 10000 + 500 * 1200 / 6; proposed: 10000 - 100 * 1200 / 6 is below 0.
    EXPECT_EQ(s.rows[15],
              "CAPITAL INCREASE REQUIRED:..........  $  110,000  $        0  $ -110,000");
    EXPECT_EQ(p.current.capital_increase, 110000);
    // The cut-off at 0 has to come after the deficit is added: 10,000 - 20,000 is below 0 and
    // gives 0. Cutting the -20,000 off first would leave 10,000.
    EXPECT_EQ(p.proposed.capital_increase, 0);

    // The one-column layout adjusts the current column only.
    m.control.analysis_mode = kCurrentMode;
    // The proposed column now has the same shortfall of 500 as the current one, so an adjustment
    // applied to it would give 110,000 as well.
    p.spouse_income = {1500, 1500};
    show(m);
    // The second run starts from a stored 110,000 and ends at the same value, which shows that the
    // increase is computed anew and the deficit not added twice.
    EXPECT_EQ(p.current.capital_increase, 110000);
    EXPECT_EQ(p.proposed.capital_increase, 100000);  // 500 * 1200 / 6, unadjusted
}

TEST(ModuleScreen, OptionsDispatch) {
    struct Case {
        const char* answer;
        Next next;
    };
    // The last five answers lie outside the menu, and 2.5 would reveal an answer being rounded or
    // cut to 2.
    const Case cases[] = {
        {"1", Next::full_entry},           {"2", Next::edit_menu},
        {"3", Next::leave_without_saving}, {"4", Next::questionnaire_handover},
        {"5", Next::save_and_leave},       {"", Next::print_menu},
        {"0", Next::print_menu},           {"6", Next::print_menu},
        {"7", Next::print_menu},           {"-2", Next::print_menu},
        {"2.5", Next::print_menu},
    };
    for (const Case& c : cases) {
        Module m = demonstration_sample(kCurrentVsProposedMode);
        ScriptedConsole con({c.answer});
        EXPECT_EQ(module_screen(m, con), c.next) << c.answer;
        // The whole record is compared, so the test also fails if the screen changes a control
        // value besides the status.
        EXPECT_EQ(m.control, (ControlRecord{.status_code = status_code::module_started,
                                            .analysis_mode = kCurrentVsProposedMode,
                                            .program_mode = kDemonstrationMode}))
            << c.answer;
        // Only the module print menu is preceded by a clear screen.
        EXPECT_EQ(con.clears(), c.next == Next::print_menu ? 2 : 1) << c.answer;
    }
}

// The console refuses text and asks again, so the screen receives the second answer alone. That is
// why two answers are scripted for one prompt.
TEST(ModuleScreen, TextAtTheOptionPromptIsRefused) {
    Module m = demonstration_sample(kCurrentVsProposedMode);
    ScriptedConsole con({"abc", "2"});
    EXPECT_EQ(module_screen(m, con), Next::edit_menu);
    EXPECT_NE(con.transcript().find("abc\nRedo from start\n"), std::string::npos);
}

TEST(ModuleScreen, AutomaticPresentationLeavesOnAnyAnswer) {
    struct Case {
        const char* answer;
        const char* row;  // the prompt row as shown, without trailing blanks
    };
    // At the options prompt 1 and 5 would mean full entry and saving. Here they must lead to the
    // same exit as Return alone.
    const Case cases[] = {
        {"", ">>>>> Press Return to continue with AUTOMATIC PRESENTATION:....."},
        {"1", ">>>>> Press Return to continue with AUTOMATIC PRESENTATION:.....  1"},
        {"5", ">>>>> Press Return to continue with AUTOMATIC PRESENTATION:.....  5"},
    };
    for (const auto& [answer, row] : cases) {
        Module m = demonstration_sample(kCurrentVsProposedMode);
        m.control.presentation_flag = 2;  // any value but 0 means the presentation runs
        Shown s = show(m, answer);
        EXPECT_EQ(s.next, Next::leave_without_saving) << answer;
        EXPECT_EQ(s.rows.back(), row);
        EXPECT_EQ(s.rows_used, 24);
        // The flag went in as 2 and has to come out as running, with the presentation step set as
        // well.
        EXPECT_EQ(m.control, (ControlRecord{.presentation_flag = presentation_flag::running,
                                            .status_code = status_code::module_started,
                                            .analysis_mode = kCurrentVsProposedMode,
                                            .presentation_step = presentation_step::module_visited,
                                            .program_mode = kDemonstrationMode}))
            << answer;
    }
}

}  // namespace
}  // namespace voldrin::module
