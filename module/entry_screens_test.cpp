/*
 * Drives single-item edits and the full entry sequence with scripted answers, then compares
 * prompts, screen text and planning data with what the steps must leave behind. A table with one
 * row for each line that has an amount serves both the edit test and the checks after whole runs.
 * Whole runs go through the module's own loop, so a script has to supply its answers in screen
 * order. Several scripts end early on purpose: the InputEnded exception stops the run just after
 * the screen of interest. Screens are then read by index, with 0 the blank start, 1 the
 * assumptions and 2 entry screen 1.
 */
#include "module/entry_screens.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/program.h"
#include "support/module_flow.h"
#include "support/scripted_console.h"

namespace voldrin::module {
namespace {

using test::ScriptedConsole;

const std::string kRule(79, '-');
// The digit in these names is the number of spaces after the dollar sign. Prompts are compared
// exactly, so a prompt with one space more or less fails. In the expected screen texts an empty
// answer leaves none of these spaces behind.
const std::string kC2 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $  ";
const std::string kC3 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $   ";
const std::string kC4 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $    ";
const std::string kP2 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $  ";
const std::string kP3 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $   ";
const std::string kP4 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $    ";

// Options 1 through the module's loop: the economic assumptions screen, then
// entry screens 1 to 5, up to the module screen.
Next full_entry(Module& m, Console& con) {
    return run_to(Next::full_entry, Next::module_screen, m, con);
}

// Every questionnaire amount (current, proposed, entered) set to a distinct value.
void fill_distinct(PlanningData& d) {
    // The current amounts run from 100 to 1700 in steps of 100 and each proposed amount lies 50
    // above its current one, so no two of the 34 amounts are equal. A value that lands in the
    // wrong figure therefore shows up in the comparison.
    float v = 100;
    for (Figure* f : {&d.income_required, &d.personal_insurance, &d.group_insurance,
                      &d.mortgage_insurance, &d.other_insurance, &d.pension_insurance,
                      &d.spouse_income, &d.other_income, &d.burial_expenses, &d.savings,
                      &d.retirement_balances, &d.emergency_fund, &d.education_fund,
                      &d.mortgage_balance, &d.other_debts, &d.policy_loans, &d.sale_proceeds}) {
        f->current = v;
        f->proposed = v + 50;
        v += 100;
    }
    // The entered copies start equal to the current amounts. The steps commit the entered value
    // even on an empty answer, so a different start value here would make the run with empty
    // answers change the current amounts.
    d.entered_savings = d.savings.current;
    d.entered_retirement_balances = d.retirement_balances.current;
    d.entered_emergency_fund = d.emergency_fund.current;
    d.entered_education_fund = d.education_fund.current;
    d.entered_other_debts = d.other_debts.current;
    d.yield_rate = {8, 9};
    d.tax_bracket = {28, 30};
    // These agree with the yields and brackets set just before: 8 less 28 percent of it is 5.76,
    // and 9 less 30 percent of it is 6.3.
    d.after_tax_rate = {5.76f, 6.3f};
}

// Both amounts lie below 16,777,216, up to which a float holds every whole number exactly, so they
// can be compared with equality. Larger test amounts might be rounded.
constexpr float kWideCurrent = 12345678;
constexpr float kWideProposed = 11223344;

// The answers each line code is edited with, and the amount after each, from
// 12345678 (current) or 11223344 (proposed): the direct form stores a negative
// answer, the guarded form ignores it.
const std::vector<std::string> kAnswers = {"", "0", "1", "2", "-500"};
using After = std::array<float, 5>;
// The positions follow kAnswers, so another answer there needs another value in all four arrays.
// An empty answer and 0 keep the old amount, 1 is the way to enter zero, and 2 is stored as typed.
// The two forms differ in the last position alone, where -500 is either stored or ignored.
const After direct_c = {12345678, 12345678, 0, 2, -500};
const After guarded_c = {12345678, 12345678, 0, 2, 12345678};
const After direct_p = {11223344, 11223344, 0, 2, -500};
const After guarded_p = {11223344, 11223344, 0, 2, 11223344};

// Whether the step asks the proposed amount, in analysis modes 1, 2 and 0.
using Proposed = std::array<bool, 3>;
// The positions follow kModes, which has the order 1, 2, 0. The first pattern fits a step that
// asks the current amount just when the mode is 1, so mode 0 falls on the proposed side. The
// second fits a step that asks the proposed amount just when the mode is 2, so mode 0 falls on the
// current side.
const Proposed is_1 = {false, true, true};
const Proposed is_2 = {false, true, false};
constexpr float kModes[] = {kCurrentMode, kCurrentVsProposedMode, 0};

// The references bind to the arrays defined above, and the prompts are copied from the strings
// above while the table is built. Those definitions must stay ahead of kTable, because globals of
// one source file are initialised in the order they are written. I(7) has no row, since its step
// starts with a yes or no question and not with an amount.
struct Row {
    std::string code;
    // A pointer to a member and not to an object, so that one row can be applied to the module's
    // data, to the expected copy and to a copy saved before a run.
    Figure PlanningData::*figure;
    float PlanningData::*entered;  // nullptr: no committed copy
    const After& current_after;
    const After& proposed_after;
    std::string current_prompt, proposed_prompt;
    const Proposed& proposed_in;
    // The current and the proposed line for the amounts 12345678 and 11223344:
    // eight digits overflow the "#######" template, so the lines show the template too.
    std::string current_line, proposed_line;
};

// What the item table gives for each line code.
const std::vector<Row> kTable = {
    {"I1", &PlanningData::income_required, nullptr, direct_c, direct_p, kC3, kP3, is_1,
     "      CURRENT INCOME DESIRED PER MONTH NOTED IS:.......... $12345678",
     "    * PROPOSED INCOME DESIRED PER MONTH NOTED IS:......... $11223344"},
    {"I2", &PlanningData::personal_insurance, nullptr, guarded_c, guarded_p, kC2, kP2, is_1,
     "I(2)  CURRENT PERSONAL LIFE INSURANCE:.................... $12345678",
     "    * PROPOSED PERSONAL LIFE INSURANCE:................... $11223344"},
    {"I3", &PlanningData::group_insurance, nullptr, guarded_c, direct_p, kC2, kP2, is_1,
     "I(3)  CURRENT GROUP LIFE INSURANCE:....................... $12345678",
     "    * PROPOSED GROUP LIFE INSURANCE:...................... $11223344"},
    {"I4", &PlanningData::mortgage_insurance, nullptr, guarded_c, direct_p, kC2, kP2, is_1,
     "I(4)  CURRENT MORTGAGE LIFE INSURANCE:.................... $12345678",
     "    * PROPOSED MORTGAGE LIFE INSURANCE:................... $11223344"},
    {"I5", &PlanningData::other_insurance, nullptr, guarded_c, guarded_p, kC2, kP2, is_1,
     "I(5)  CURRENT OTHER LIFE INSURANCE:....................... $12345678",
     "    * PROPOSED OTHER LIFE INSURANCE:...................... $11223344"},
    {"I6", &PlanningData::pension_insurance, nullptr, guarded_c, guarded_p, kC2, kP2, is_1,
     "I(6)  CURRENT PENSION LIFE INSURANCE:..................... $12345678",
     "    * PROPOSED PENSION LIFE INSURANCE:.................... $11223344"},
    {"I8", &PlanningData::spouse_income, nullptr, guarded_c, guarded_p, kC4, kP4, is_2,
     "I(8)  SPOUSE'S CURRENT MONTHLY INCOME NOTED IS:........... $ %12345678",
     "    * SPOUSE'S PROPOSED INCOME NOW NOTED IS:.............. $11223344"},
    {"I9", &PlanningData::other_income, nullptr, guarded_c, guarded_p, kC4, kP4, is_2,
     "I(9)  MONTHLY OTHER CURRENT INCOME (Rents, Royalties, Etc. $ %12345678",
     "    * MONTHLY PROPOSED OTHER INCOME:...................... $ %11223344"},
    {"I10", &PlanningData::burial_expenses, nullptr, guarded_c, guarded_p, kC4, kP4, is_1,
     "I(10) CURRENT FINAL BURIAL EXPENSES:...................... $12345678",
     "    * PROPOSED FINAL BURIAL EXPENSES:..................... $11223344"},
    {"I11", &PlanningData::savings, &PlanningData::entered_savings, guarded_c, guarded_p, kC2, kP2,
     is_1, "I(11) CURRENT TOTAL SAVINGS AND INVESTMENTS:.............. $12345678",
     "    * PROPOSED TOTAL SAVINGS AND INVESTMENTS:............. $11223344"},
    {"I12", &PlanningData::retirement_balances, &PlanningData::entered_retirement_balances,
     guarded_c, guarded_p, kC2, kP2, is_1,
     "I(12) CURRENT IRA, KEOGH, VESTED PENSION BALANCES:........ $12345678",
     "    * PROPOSED IRA, KEOGH, VESTED PENSION BALANCES:....... $11223344"},
    {"I13", &PlanningData::emergency_fund, &PlanningData::entered_emergency_fund, guarded_c,
     guarded_p, kC2, kP2, is_1,
     "I(13) CURRENT EMERGENCY FUND REQUIREMENTS TO FUND:........ $12345678",
     "    * PROPOSED EMERGENCY FUND REQUIREMENTS TO FUND:....... $11223344"},
    {"I14", &PlanningData::education_fund, &PlanningData::entered_education_fund, guarded_c,
     guarded_p, kC2, kP2, is_2,
     "I(14) CURRENT EDUCATION FUND REQUIREMENTS TO FUND:........ $12345678",
     "    * PROPOSED EDUCATION FUND REQUIREMENTS TO FUND:....... $11223344"},
    {"I15", &PlanningData::mortgage_balance, nullptr, direct_c, guarded_p, kC2, kP2, is_2,
     "I(15) CURRENT MORTGAGE BALANCE TO FUND:................... $12345678",
     "    * PROPOSED MORTGAGE BALANCE TO FUND:.................. $11223344"},
    {"I16", &PlanningData::other_debts, &PlanningData::entered_other_debts, guarded_c, guarded_p,
     kC2, kP2, is_2, "I(16) CURRENT OTHER DEBTS TO BE FUNDED:................... $12345678",
     "    * PROPOSED OTHER DEBTS TO BE FUNDED:.................. $11223344"},
    {"I17", &PlanningData::policy_loans, nullptr, direct_c, guarded_p, kC2, kP2, is_2,
     "I(17) CURRENT LOANS ON INSURANCE POLICIES:................ $12345678",
     "    * PROPOSED LOANS ON INSURANCE POLICIES:............... $11223344"},
    {"I18", &PlanningData::sale_proceeds, nullptr, guarded_c, guarded_p, kC2, kP2, is_2,
     "I(18) NET PROCEEDS OF SALE OF ASSETS (HOME, BUSINESS, ETC.)$12345678",
     "    * PROPOSED NET PROCEEDS OF SALE OF ASSETS:............ $11223344"},
};

// Matches a whole line and not a part of one. The newline put before the screen lets the first
// line match as well, while a last line that has no newline after it is not found.
bool has_line(const std::string& screen, const std::string& line) {
    return ("\n" + screen).find("\n" + line + "\n") != std::string::npos;
}

// Each line code as a single-item edit, in CURRENT mode, CURRENT VS. PROPOSED
// mode and with analysis mode 0 (which the two ways of testing the mode split
// between the CURRENT and the CURRENT VS. PROPOSED behaviour).
TEST(ItemTable, EveryLineCodeAppliesItsFormToItsAmountOnly) {
    // 17 rows, 3 modes and 5 answers make 255 edits. Each one builds a new module and console, so
    // no amount or answer carries over from the edit before.
    for (const Row& row : kTable) {
        for (size_t mode_index = 0; mode_index < 3; ++mode_index) {
            const float mode = kModes[mode_index];
            const bool proposed = row.proposed_in[mode_index];
            for (size_t a = 0; a < kAnswers.size(); ++a) {
                const std::string& answer = kAnswers[a];
                SCOPED_TRACE(row.code + " mode " + std::to_string(int(mode)) + " answer '" +
                             answer + "'");
                Module m = regular_module(mode);
                fill_distinct(m.data);
                // The screens show and edit the entered value; the committed one differs.
                (m.data.*(row.figure)) = {row.entered ? 99 : kWideCurrent, kWideProposed};
                // With 99 in the figure and 12345678 in the entered copy the two can be told
                // apart. After an empty answer in a current-amount step both must hold 12345678,
                // which shows that the step commits the entered value even when nothing is typed.
                if (row.entered) m.data.*(row.entered) = kWideCurrent;
                // The expected data is the start data with the edited amount replaced, so the
                // comparison at the end also catches a step that changes some other amount.
                PlanningData expected = m.data;
                Figure& f = expected.*(row.figure);
                if (proposed) {
                    // When the proposed amount is asked nothing is committed: for a row with an
                    // entered copy the current figure must still be 99 afterwards.
                    f.proposed = row.proposed_after[a];
                } else {
                    f.current = row.current_after[a];
                    if (row.entered) expected.*(row.entered) = row.current_after[a];
                }

                ScriptedConsole con({answer});
                single_item_edit(m, con, line_of(row.code));

                EXPECT_EQ(con.answers_left(), 0u);
                // This has to stop the test on failure, because the next check reads the first
                // prompt and an empty list has none.
                ASSERT_EQ(con.prompts().size(), 1u);
                EXPECT_EQ(con.prompts()[0], proposed ? row.proposed_prompt : row.current_prompt);
                const std::string screen = con.screen().text();
                EXPECT_TRUE(has_line(screen, row.current_line)) << screen;
                // The current line appears in both cases, as the figure to compare with. The
                // proposed line may appear only when its amount is asked, so its absence is
                // checked as well.
                EXPECT_EQ(has_line(screen, row.proposed_line), proposed) << screen;
                EXPECT_TRUE(m.data == expected);
            }
        }
    }
}

TEST(AmountAnswerRule, DirectFormRestoresBeforeTheOneTest) {
    // The value noted before the prompt comes back for 0, and only then is 1 turned into 0.
    float value = 1;
    apply_amount_answer(value, 0, AnswerForm::direct);
    EXPECT_EQ(value, 0);
    value = 1;
    // The guarded form leaves the amount alone on 0, so a stored 1 stays 1. The test for 1 acts on
    // what was typed and not on the old amount.
    apply_amount_answer(value, 0, AnswerForm::guarded);
    EXPECT_EQ(value, 1);
}

// Answers for a whole entry sequence in CURRENT mode with every answer the same
// (assumptions 3, screens 5 + 3 + 5 + 5 + 5).
std::vector<std::string> all_answers(const std::string& answer) {
    // The counts for the entry screens include the confirmation: screen 1 takes four amounts and
    // one confirmation, screen 2 two amounts and one. The shared answer must not be 1, as that
    // would repeat each entry screen and upset the count of 26.
    return std::vector<std::string>(26, answer);
}

TEST(FullEntry, CurrentModeChangesOnlyCurrentAmountsAndCommitsThem) {
    Module m = regular_module(kCurrentMode);
    fill_distinct(m.data);
    const PlanningData before = m.data;
    // The 5 plays three parts: it is stored as an amount, it counts as a yes at I(7) because it is
    // not 1, and it confirms each entry screen for the same reason.
    ScriptedConsole con(all_answers("5"));
    EXPECT_EQ(full_entry(m, con), Next::module_screen);
    EXPECT_EQ(con.answers_left(), 0u);

    const PlanningData& d = m.data;
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ((d.*(row.figure)).current, 5);
        EXPECT_EQ((d.*(row.figure)).proposed, (before.*(row.figure)).proposed);
        if (row.entered) {
            EXPECT_EQ(d.*(row.entered), 5);
        }
    }
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(d.yield_rate, (Figure{5, 9}));
    EXPECT_EQ(d.tax_bracket, (Figure{5, 30}));
    EXPECT_LE(con.most_rows_used(), 24);
}

TEST(FullEntry, CurrentVsProposedModeChangesNoCurrentAmount) {
    Module m = regular_module(kCurrentVsProposedMode);
    fill_distinct(m.data);
    const PlanningData before = m.data;
    ScriptedConsole con(all_answers("5"));
    EXPECT_EQ(full_entry(m, con), Next::module_screen);
    EXPECT_EQ(con.answers_left(), 0u);

    const PlanningData& d = m.data;
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ((d.*(row.figure)).current, (before.*(row.figure)).current);
        EXPECT_EQ((d.*(row.figure)).proposed, 5);
        if (row.entered) {
            // The entered copies must stay as they were too. A 5 left in one of them would be
            // shown and committed the next time that line is edited in CURRENT mode.
            EXPECT_EQ(d.*(row.entered), before.*(row.entered));
        }
    }
    EXPECT_EQ(d.yield_rate, (Figure{8, 5}));
    EXPECT_EQ(d.tax_bracket, (Figure{28, 5}));
    EXPECT_LE(con.most_rows_used(), 24);
}

TEST(FullEntry, EmptyAnswersLeaveEveryAmount) {
    for (float mode : {kCurrentMode, kCurrentVsProposedMode}) {
        Module m = regular_module(mode);
        fill_distinct(m.data);
        const PlanningData before = m.data;
        ScriptedConsole con(all_answers(""));
        EXPECT_EQ(full_entry(m, con), Next::module_screen);
        EXPECT_EQ(con.answers_left(), 0u);
        PlanningData after = m.data;
        // The recomputed rate may differ from the literals in its last bit, which would make the
        // comparison of the whole data fail for a reason that has nothing to do with the answers.
        after.after_tax_rate = before.after_tax_rate;  // recomputed from the same assumptions
        EXPECT_TRUE(after == before) << "mode " << mode;
    }
}

// The blank lines between the last prompt of an entry screen and its rule line.
int blanks_before_rule(const std::string& screen) {
    // The match begins at the newline that ends the line before the rule, so each further newline
    // directly in front of it is one blank line. For a text, three newlines and then the rule, the
    // loop steps back twice and returns 2. A screen without the rule line and the confirmation
    // gives 0.
    size_t at = screen.rfind("\n" + kRule + "\nCORRECT=");
    int blanks = 0;
    while (at != std::string::npos && at > 0 && screen[at - 1] == '\n') {
        --at;
        ++blanks;
    }
    return blanks;
}

// Entry screens 1 to 5 in each analysis mode, with I(7) answered 1 (the pause
// in CURRENT VS. PROPOSED mode, the NOT APPLICABLE path otherwise): the blank
// lines before the rule line, and every screen within 24 rows.
TEST(FullEntry, BlankLinesBeforeTheRuleLineAndTheLongestScreensFit) {
    struct Case {
        float mode;
        std::vector<int> blanks;  // screens 1 to 5
    };
    // Mode 0: the heading and the blank lines of screens 1 and 3 as in CURRENT
    // mode, but screen 1 without its two blank lines so that it fits.
    const Case cases[] = {{kCurrentMode, {2, 2, 1, 1, 1}},
                          {kCurrentVsProposedMode, {0, 2, 0, 1, 1}},
                          {0, {0, 2, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(int(c.mode)));
        Module m = regular_module(c.mode);
        fill_distinct(m.data);
        // Forty answers are more than a run uses. The number varies with the mode: a no at I(7)
        // skips the I(8) amount in CURRENT mode, while in CURRENT VS. PROPOSED mode the pause
        // takes an answer in its place. For that reason the answers left over are not checked
        // here.
        std::vector<std::string> answers(40, "");
        answers[11] = "1";  // I(7): assumptions 3, screen 1 5, screen 2 3 answers before it
        ScriptedConsole con(answers);
        EXPECT_EQ(full_entry(m, con), Next::module_screen);
        const std::vector<std::string> screens = con.screens();
        ASSERT_EQ(screens.size(), 7u);  // blank, assumptions, screens 1 to 5
        for (size_t s = 0; s < 5; ++s) {
            EXPECT_EQ(blanks_before_rule(screens[2 + s]), c.blanks[s]) << screens[2 + s];
        }
        // Index 4 is entry screen 3. Mode 0 shares the NOT APPLICABLE path with CURRENT mode,
        // because the spouse income step goes to the proposed side for mode 2 alone.
        EXPECT_NE(screens[4].find(c.mode == kCurrentVsProposedMode ? "PRESS RETURN TO CONTINUE"
                                                                   : "NOT APPLICABLE"),
                  std::string::npos);
        EXPECT_LE(con.most_rows_used(), 24);
    }
}

TEST(FullEntry, ScreenOneInCurrentModeAndItsRepeat) {
    Module m = regular_module(kCurrentMode);
    m.data.income_required.current = 3000;
    m.data.personal_insurance.current = 100000;
    m.data.group_insurance.current = 50000;
    m.data.mortgage_insurance.current = 120000;
    // On the first pass 4500 is stored, 1 sets the personal insurance to zero, the empty answer
    // keeps 50000 and -3 is ignored, as that line has the guarded form. The fifth answer is the
    // confirmation, where 1 asks for the repeat, so the next five answers go to the same screen.
    ScriptedConsole con({"", "", "",                  // assumptions
                         "4500", "1", "", "-3", "1",  // screen 1, then re-edit
                         "", "", "", "", ""});        // screen 1 again, confirmed
    con.add_answer("");                               // screen 2 begins; the script ends there
    EXPECT_THROW(full_entry(m, con), InputEnded);

    // Each line shows the amount from before its own answer, so 3000 stands above the 4500 that
    // was typed. Answers appear right after the prompt's own spaces, which is why 4500 follows
    // three spaces and the 1 in the next item follows two.
    const std::string expected =
        regular_title_block() +
        "CURRENT CAPITAL NEEDS INPUT:     (If Changing Data to 0, Type 1 & Press Return)\n"
        "-----------------------------\n"
        "\n"
        "I(1)  DESIRED POST-DEATH INCOME/MONTH:\n"
        "      CURRENT INCOME DESIRED PER MONTH NOTED IS:.......... $    3000\n"
        "      Enter NEW AMOUNT or Press Return for SAME:.......... $   4500\n"
        "\n"
        "I(2)  CURRENT PERSONAL LIFE INSURANCE:.................... $  100000\n"
        "      Enter NEW AMOUNT or Press Return for SAME:.......... $  1\n"
        "\n"
        "I(3)  CURRENT GROUP LIFE INSURANCE:....................... $   50000\n"
        "      Enter NEW AMOUNT or Press Return for SAME:.......... $\n"
        "\n"
        "I(4)  CURRENT MORTGAGE LIFE INSURANCE:.................... $  120000\n"
        "      Enter NEW AMOUNT or Press Return for SAME:.......... $  -3\n"
        "\n"
        "\n" +
        kRule +
        "\n"
        "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN   1\n";
    const std::vector<std::string> screens = con.screens();
    // The size is asserted before the indexing below. A lower bound is enough, since the run goes
    // on into screen 2 before the script ends.
    ASSERT_GE(screens.size(), 4u);
    EXPECT_EQ(screens[2], expected);
    // The repeat shows the amounts as they now are.
    EXPECT_NE(screens[3].find("PER MONTH NOTED IS:.......... $    4500\n"), std::string::npos);
    EXPECT_NE(screens[3].find("PERSONAL LIFE INSURANCE:.................... $       0\n"),
              std::string::npos);
    EXPECT_NE(screens[3].find("MORTGAGE LIFE INSURANCE:.................... $  120000\n"),
              std::string::npos);
    EXPECT_LE(con.most_rows_used(), 24);
}

TEST(FullEntry, ScreenThreeInCurrentVsProposedModeWithThePause) {
    Module m = regular_module(kCurrentVsProposedMode);
    m.data.spouse_income = {2667, 2000};
    m.data.other_income = {650, 700};
    m.data.burial_expenses = {20000, 25000};
    // Screen 3 takes five answers here: the no at I(7), the pause, the amounts of I(9) and I(10),
    // and the confirmation. I(8) asks for no amount, because the no has already settled it.
    ScriptedConsole con({"", "", "",             // assumptions
                         "", "", "", "", "",     // screen 1
                         "", "", "",             // screen 2
                         "1", "", "", "", ""});  // screen 3: spouse would not work, pause
    con.add_answer("");                          // screen 4 begins; the script ends there
    EXPECT_THROW(full_entry(m, con), InputEnded);

    // The proposed spouse income starts at 2000 but its line shows 0, so the no must clear the
    // amount before the line is printed. In the full sequence the pause follows that line
    // directly; the single-item edit of I(7) puts a blank line between them.
    const std::string expected =
        regular_title_block() +
        "CAPITAL NEEDS INPUT (CONTINUED)  (If Changing Data to 0, Type 1 & Press Return)\n"
        "-------------------------------\n"
        "\n"
        "I(7)  CURRENT SITUATION SHOWS INCOME FROM SPOUSE.\n"
        "      FOR PROPOSED, WOULD SPOUSE WORK OR CONTINUE TO WORK?\n"
        "       IF YES=PRESS RETURN - IF NO=TYPE 1 AND PRESS RETURN   1\n"
        "\n"
        "I(8)  SPOUSE'S CURRENT MONTHLY INCOME NOTED IS:........... $    2667\n"
        "    * SPOUSE'S PROPOSED INCOME NOW NOTED IS:.............. $       0\n"
        "PRESS RETURN TO CONTINUE:....\n"
        "\n"
        "I(9)  MONTHLY OTHER CURRENT INCOME (Rents, Royalties, Etc. $     650\n"
        "      that continue & Social Security Survivor Benefits)\n"
        "    * MONTHLY PROPOSED OTHER INCOME:...................... $     700\n"
        "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $\n"
        "\n"
        "I(10) CURRENT FINAL BURIAL EXPENSES:...................... $   20000\n"
        "    * PROPOSED FINAL BURIAL EXPENSES:..................... $   25000\n"
        "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $\n" +
        kRule +
        "\n"
        "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN\n";
    const std::vector<std::string> screens = con.screens();
    ASSERT_GE(screens.size(), 5u);
    EXPECT_EQ(screens[4], expected);
    EXPECT_EQ(m.data.spouse_income, (Figure{2667, 0}));
    EXPECT_LE(con.most_rows_used(), 24);
}

TEST(FullEntry, ScreenOneInCurrentVsProposedMode) {
    Module m = regular_module(kCurrentVsProposedMode);
    m.data.income_required = {3000, 3500};
    m.data.personal_insurance = {100000, 250000};
    // After the three assumptions, 4000 goes to the proposed income, three empty answers to the
    // other amounts of the screen and the last one to the confirmation. The answer added next
    // therefore belongs to screen 2.
    ScriptedConsole con({"", "", "", "4000", "", "", "", ""});
    con.add_answer("");
    EXPECT_THROW(full_entry(m, con), InputEnded);

    // The proposed line shows 3500 and not 4000, since it is printed before the question is asked.
    // Each item has a line more than in CURRENT mode, and the rule line follows the last prompt
    // without a blank line.
    const std::string expected =
        regular_title_block() +
        "PROPOSED CAPITAL NEEDS INPUT:    (If Changing Data to 0, Type 1 & Press Return)\n"
        "-----------------------------\n"
        "\n"
        "I(1)  DESIRED POST-DEATH INCOME/MONTH:\n"
        "      CURRENT INCOME DESIRED PER MONTH NOTED IS:.......... $    3000\n"
        "    * PROPOSED INCOME DESIRED PER MONTH NOTED IS:......... $    3500\n"
        "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $   4000\n"
        "\n"
        "I(2)  CURRENT PERSONAL LIFE INSURANCE:.................... $  100000\n"
        "    * PROPOSED PERSONAL LIFE INSURANCE:................... $  250000\n"
        "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $\n"
        "\n"
        "I(3)  CURRENT GROUP LIFE INSURANCE:....................... $       0\n"
        "    * PROPOSED GROUP LIFE INSURANCE:...................... $       0\n"
        "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $\n"
        "\n"
        "I(4)  CURRENT MORTGAGE LIFE INSURANCE:.................... $       0\n"
        "    * PROPOSED MORTGAGE LIFE INSURANCE:................... $       0\n"
        "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $\n" +
        kRule +
        "\n"
        "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN\n";
    const std::vector<std::string> screens = con.screens();
    ASSERT_GE(screens.size(), 3u);
    EXPECT_EQ(screens[2], expected);
}

TEST(SpouseStep, CurrentModeNoSpouseWorkIsNotApplicable) {
    Module m = regular_module(kCurrentMode);
    m.data.spouse_income = {2667, 2000};
    // assumptions, screens 1 and 2, then screen 3: I(7) 1, I(9), I(10), confirm.
    std::vector<std::string> answers(3 + 5 + 3, "");
    answers.insert(answers.end(), {"1", "", "", ""});
    ScriptedConsole con(answers);
    con.add_answer("");
    EXPECT_THROW(full_entry(m, con), InputEnded);

    // The no clears the current amount alone. The proposed 2000 must survive, because CURRENT mode
    // does not edit proposed amounts.
    EXPECT_EQ(m.data.spouse_income, (Figure{0, 2000}));
    const std::string screen = con.screens()[4];
    // The text is matched across line breaks so that the layout is checked too: the notice takes
    // the place of the I(8) line and its prompt, and two blank lines follow it before I(9).
    EXPECT_NE(screen.find("AND PRESS RETURN   1\n\nI(8)   NOT APPLICABLE\n\n\nI(9)  MONTHLY"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("SPOUSE'S CURRENT"), std::string::npos);
    EXPECT_LE(con.most_rows_used(), 24);
}

// The parts build on one module and must stay in this order: the first leaves the current income
// at 0, the second raises it to 1500, and the third expects that 1500 on its screen. Each part has
// its own console, so its screen text starts empty.
TEST(SpouseStep, SingleItemEditOfI7) {
    // CURRENT mode, no: the amount becomes 0 and the edit ends without the line.
    Module m = regular_module(kCurrentMode);
    m.data.spouse_income = {2667, 2000};
    ScriptedConsole con({"1"});
    single_item_edit(m, con, line_of("I7"));
    EXPECT_EQ(m.data.spouse_income, (Figure{0, 2000}));
    EXPECT_EQ(con.screen().text(),
              "I(7)  WOULD SPOUSE WORK OR CONTINUE TO WORK?\n"
              "       IF YES=PRESS RETURN - IF NO=TYPE 1 AND PRESS RETURN   1\n");

    // The next I(7) step asks afresh: yes, then the amount.
    ScriptedConsole again({"", "1500"});
    single_item_edit(m, again, line_of("I7"));
    EXPECT_EQ(m.data.spouse_income, (Figure{1500, 2000}));
    EXPECT_EQ(again.prompts().back(), kC4);

    // CURRENT VS. PROPOSED mode, no: proposed 0, shown without a prompt, then the pause.
    m.control.analysis_mode = kCurrentVsProposedMode;
    // The 1 answers the question and the empty answer goes to the pause. Without the second answer
    // the script would run out at the pause.
    ScriptedConsole proposed({"1", ""});
    single_item_edit(m, proposed, line_of("I7"));
    EXPECT_EQ(m.data.spouse_income, (Figure{1500, 0}));
    EXPECT_EQ(proposed.screen().text(),
              "I(7)  CURRENT SITUATION SHOWS INCOME FROM SPOUSE.\n"
              "      FOR PROPOSED, WOULD SPOUSE WORK OR CONTINUE TO WORK?\n"
              "       IF YES=PRESS RETURN - IF NO=TYPE 1 AND PRESS RETURN   1\n"
              "\n"
              "I(8)  SPOUSE'S CURRENT MONTHLY INCOME NOTED IS:........... $    1500\n"
              "    * SPOUSE'S PROPOSED INCOME NOW NOTED IS:.............. $       0\n"
              "\n"
              "PRESS RETURN TO CONTINUE:....\n");

    // With no current income the question says so; yes asks the proposed amount.
    m.data.spouse_income = {0, 0};
    ScriptedConsole none({"", "900"});
    single_item_edit(m, none, line_of("I7"));
    EXPECT_EQ(m.data.spouse_income, (Figure{0, 900}));
    // The wording of the question follows the current income: the 1500 of the part before gave
    // INCOME, and 0 gives NO INCOME.
    EXPECT_EQ(none.screen().row(0), "I(7)  CURRENT SITUATION SHOWS NO INCOME FROM SPOUSE.");
}

TEST(SingleItemEdit, I9I12AndI18BeginWithABlankLine) {
    // The list holds string literals, so each pass builds its own std::string from one. I11 is
    // there as the contrast: its text starts in the top row.
    for (const std::string code : {"I9", "I12", "I18", "I11"}) {
        Module m = regular_module(kCurrentMode);
        ScriptedConsole con({""});
        single_item_edit(m, con, line_of(code));
        EXPECT_EQ(con.screen().row(0).empty(), code != "I11") << code;
    }
}

TEST(Demonstration, IncomeRequiredIsSetTo6000AtEveryStepStart) {
    Module m = regular_module(kCurrentMode);
    m.control.program_mode = kDemonstrationMode;
    m.data.income_required = {1234, 2000};
    // The 7000 is stored and then lost again. The repeat starts the I(1) step anew, which writes
    // 6000 into the data before it shows the line, and the empty answer that follows keeps the
    // 6000.
    ScriptedConsole con({"", "", "",               // assumptions
                         "7000", "", "", "", "1",  // screen 1: 7000, re-edit
                         "", "", "", "", ""});     // screen 1 again
    con.add_answer("");
    EXPECT_THROW(full_entry(m, con), InputEnded);
    const std::vector<std::string> screens = con.screens();
    EXPECT_NE(screens[2].find("PER MONTH NOTED IS:.......... $    6000\n"), std::string::npos);
    EXPECT_NE(screens[3].find("PER MONTH NOTED IS:.......... $    6000\n"), std::string::npos);
    EXPECT_EQ(m.data.income_required, (Figure{6000, 2000}));

    // An answer typed after the preset holds until the step starts again: 7000 remains after this
    // edit, and the next edit, with an empty answer, ends at 6000.
    ScriptedConsole edit({"7000"});
    single_item_edit(m, edit, line_of("I1"));
    EXPECT_EQ(m.data.income_required.current, 7000);
    ScriptedConsole again({""});
    single_item_edit(m, again, line_of("I1"));
    EXPECT_EQ(m.data.income_required.current, 6000);
}

TEST(FullEntry, ReeditOfScreenFourShowsI11ToI14Again) {
    Module m = regular_module(kCurrentMode);
    // The 16 empty answers pass the assumptions and screens 1 to 3. Screen 4 then takes four
    // amounts and a 1 for the repeat, four more amounts and a 5, which confirms because it is not
    // 1. The last five answers are for screen 5.
    std::vector<std::string> answers(3 + 5 + 3 + 5, "");
    answers.insert(answers.end(), {"", "", "", "", "1", "", "", "", "", "5", "", "", "", "", ""});
    ScriptedConsole con(answers);
    EXPECT_EQ(full_entry(m, con), Next::module_screen);
    EXPECT_EQ(con.answers_left(), 0u);
    const std::vector<std::string> screens = con.screens();
    ASSERT_EQ(screens.size(), 8u);  // blank, assumptions, 1, 2, 3, 4, 4 again, 5
    // Indexes 5 and 6 are the two passes of screen 4. Looking for its first and its last item
    // shows that the repeat starts from the top of the screen.
    for (size_t s : {5u, 6u}) {
        EXPECT_NE(screens[s].find("I(11) CURRENT TOTAL"), std::string::npos);
        EXPECT_NE(screens[s].find("I(14) CURRENT EDUCATION"), std::string::npos);
    }
    EXPECT_NE(screens[7].find("I(15) CURRENT MORTGAGE BALANCE"), std::string::npos);
}

}  // namespace
}  // namespace voldrin::module
