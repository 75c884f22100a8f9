/*
 * Checks the after-tax formula on its own, then plays scripted answers through the economic
 * assumptions screen and compares the screen text, the stored figures and the returned successor.
 * A helper repeats the screen while it names itself as next, so a script needs an answer for every
 * line shown plus one for the confirmation of each pass.
 */
#include "module/economic_assumptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/number_format.h"
#include "support/module_flow.h"
#include "support/scripted_console.h"

namespace voldrin::module {
namespace {

// The economic assumptions screen as the module's loop runs it: again after
// each re-edit, up to its successor.
Next run_assumptions(Module& m, Console& con, AssumptionsOpening opening) {
    // The first run is made outside the loop because the screen must be shown at least once. A
    // script that keeps answering 1 at the confirmation keeps the loop going.
    Next next = economic_assumptions(m, con, opening);
    while (next == assumptions_screen(opening)) next = economic_assumptions(m, con, opening);
    return next;
}

using test::ScriptedConsole;

const std::string kRule(79, '-');

// The 0.5 at 29 case is chosen because 0.5 * 0.71 is 0.355, halfway between two printable values,
// so the last bits of the arithmetic decide the digit shown.
TEST(AfterTaxRate, WorkedFigures) {
    EXPECT_EQ(format("##.##%", after_tax_rate(10, 35)), " 6.50%");
    EXPECT_EQ(format("##.##%", after_tax_rate(10, 25)), " 7.50%");
    EXPECT_EQ(format("##.##%", after_tax_rate(8, 28)), " 5.76%");
    // Single precision throughout: worked in double this would show 0.35%.
    EXPECT_EQ(format("##.##%", after_tax_rate(0.5f, 29)), " 0.36%");
    // The edges of the bracket: 0 keeps the whole yield, 100 leaves nothing, and above 100 the
    // rate turns negative because it is not limited.
    EXPECT_EQ(after_tax_rate(10, 0), 10);
    EXPECT_EQ(after_tax_rate(10, 100), 0);
    EXPECT_LT(after_tax_rate(10, 120), 0);
}

TEST(EconomicAssumptions, CurrentModeScreenFromTheOptionsMenu) {
    Module m = make_module(kRegularMode, kCurrentMode);
    m.data.yield_rate = {8, 9};
    m.data.tax_bracket = {30, 40};
    m.data.after_tax_rate = {1, 2};
    // Return keeps the yield of 8, 28 replaces the bracket of 30, and the last Return confirms.
    // The rate is then 8 * 0.72 = 5.76.
    ScriptedConsole con({"", "28", ""});
    EXPECT_EQ(run_assumptions(m, con, AssumptionsOpening::entry_sequence), Next::entry_screens);

    EXPECT_EQ(
        con.screen().text(),
        regular_title_block() +
            "ECONOMIC ASSUMPTIONS             (If Changing Data to 0, Type 1 & Press Return)\n"
            "--------------------\n"
            "\n"
            "F(1)  CURRENT BEFORE-TAX  Yield Rate:................... %  8.00\n"
            "      Enter NEW RATE or Press Return for SAME:.......... %\n"
            "\n"
            "F(2)  CURRENT Marginal Tax Bracket:..................... % 30.00\n"
            "      Enter NEW BRACKET or Press Return for SAME:....... % 28\n"
            "\n"
            "  CURRENT AFTER-TAX RATE (To be Used in Computations):........ 5.76%\n"
            "\n" +
            kRule +
            "\n"
            "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN\n");
    // Compared apart from the screen text because the prompt ends in two spaces, which the screen
    // text does not show.
    EXPECT_EQ(con.prompts().back(), "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN  ");
    EXPECT_EQ(m.data.yield_rate, (Figure{8, 9}));
    EXPECT_EQ(m.data.tax_bracket, (Figure{28, 40}));
    EXPECT_EQ(m.data.after_tax_rate.current, 5.76f);
    EXPECT_EQ(m.data.after_tax_rate.proposed, 2);  // left as it was in CURRENT mode
}

TEST(EconomicAssumptions, CurrentVsProposedScreenInDemonstrationMode) {
    Module m = make_module(kDemonstrationMode, kCurrentVsProposedMode);
    // These stored figures differ from the sample case, so the 10, 35 and 30 on the screen show
    // that the presets have replaced them.
    m.data.yield_rate = {7, 7};
    m.data.tax_bracket = {20, 30};
    ScriptedConsole con({"", "", ""});
    run_assumptions(m, con, AssumptionsOpening::entry_sequence);

    EXPECT_EQ(
        con.screen().text(),
        kRule +
            "\n"
            "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n" +
            kRule +
            "\n"
            "ECONOMIC ASSUMPTIONS             (If Changing Data to 0, Type 1 & Press Return)\n"
            "--------------------\n"
            "\n"
            "F(1)  CURRENT BEFORE-TAX  Yield Rate:................... % 10.00\n"
            "    * PROPOSED BEFORE-TAX  Yield Rate:.................. % 10.00\n"
            "      NEW PROPOSED RATE or Press Return for *SAME:...... %\n"
            "\n"
            "F(2)  CURRENT Marginal Tax Bracket:..................... % 35.00\n"
            "    * PROPOSED Marginal Tax Bracket:.................... % 30.00\n"
            "      NEW PROPOSED BRACKET or Press Return for *SAME:... %\n"
            "\n"
            "  CURRENT AFTER-TAX RATE (To be Used in Computations):........ 6.50%\n"
            "\n"
            "  PROPOSED AFTER-TAX RATE (To be Used in Computations):....... 7.50%\n"
            "\n" +
            kRule +
            "\n"
            "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN\n");
    // A full demonstration screen with both proposed lines has to fit a display of 24 rows.
    EXPECT_LE(con.most_rows_used(), 24);
    // The proposed rate uses 25 whatever proposed bracket is shown or typed.
    EXPECT_EQ(m.data.after_tax_rate.proposed, 7.5f);
}

// The first three answers are one pass: yield 12, bracket 40 and a re-edit, which gives 12 * 0.6 =
// 7.20. The next three Returns accept the presets, so the stored figures end at 10 and 35. That
// first pass is screen 1 in the list, not screen 0.
TEST(EconomicAssumptions, DemonstrationPresetsComeBackAtEveryVisit) {
    Module m = make_module(kDemonstrationMode, kCurrentMode);
    // A typed value gives the after-tax rate of that pass; the re-edit starts
    // from the presets again...
    ScriptedConsole con({"12", "40", "1", "", "", ""});
    run_assumptions(m, con, AssumptionsOpening::entry_sequence);
    EXPECT_EQ(m.data.yield_rate, (Figure{10, 10}));
    EXPECT_EQ(m.data.tax_bracket.current, 35);
    EXPECT_NE(
        con.screens()[1].find("CURRENT AFTER-TAX RATE (To be Used in Computations):........ 7.20%"),
        std::string::npos);

    // ...and is replaced by the preset at the next visit.
    m.data.yield_rate.current = 12;
    ScriptedConsole again({"", "", ""});
    run_assumptions(m, again, AssumptionsOpening::entry_sequence);
    EXPECT_EQ(m.data.yield_rate.current, 10);
    EXPECT_NE(again.screen().text().find("Yield Rate:................... % 10.00\n"),
              std::string::npos);
    EXPECT_NE(again.screen().text().find("Bracket:..................... % 35.00\n"),
              std::string::npos);
}

// In CURRENT mode the answers change the current figures and a negative number is taken: -2 at a
// bracket of 2 gives -2 * 0.98 = -1.96. With both columns shown they change the proposed figures,
// and -2 is refused, so the 9 stays. In either mode 0 keeps the old value and 1 stores 0.
TEST(EconomicAssumptions, AnswerRuleCurrentDirectProposedGuarded) {
    struct Case {
        float mode;
        std::vector<std::string> answers;
        Figure rate, bracket;
        float after_tax_current;
    };
    const float current = kCurrentMode;
    const float both = kCurrentVsProposedMode;
    // The third answer of each case confirms the screen. In the cases with both columns the
    // current rate stays 5.76, since only proposed figures can change there.
    const Case cases[] = {
        {current, {"", "", ""}, {8, 9}, {28, 30}, 5.76f},
        {current, {"0", "1", ""}, {8, 9}, {0, 30}, 8},
        {current, {"-2", "2", ""}, {-2, 9}, {2, 30}, -1.96f},
        {both, {"-2", "1", ""}, {8, 9}, {28, 0}, 5.76f},
        {both, {"12", "0", ""}, {8, 12}, {28, 30}, 5.76f},
    };
    for (const Case& c : cases) {
        Module m = make_module(kRegularMode, c.mode);
        m.data.yield_rate = {8, 9};
        m.data.tax_bracket = {28, 30};
        ScriptedConsole con(c.answers);
        run_assumptions(m, con, AssumptionsOpening::entry_sequence);
        // The two line answers are printed with a failure, as they are what identifies the case in
        // the loop.
        EXPECT_EQ(m.data.yield_rate, c.rate) << c.answers[0] << " " << c.answers[1];
        EXPECT_EQ(m.data.tax_bracket, c.bracket) << c.answers[0] << " " << c.answers[1];
        EXPECT_EQ(m.data.after_tax_rate.current, c.after_tax_current)
            << c.answers[0] << " " << c.answers[1];
    }
    // Bracket 1 typed as 1 means 0: the after-tax rate is the before-tax rate.
    Module m = make_module(kRegularMode, kCurrentMode);
    m.data.yield_rate = {8, 9};
    m.data.tax_bracket = {28, 30};
    ScriptedConsole con({"", "1", ""});
    run_assumptions(m, con, AssumptionsOpening::entry_sequence);
    EXPECT_EQ(m.data.after_tax_rate.current, 8);
}

TEST(EconomicAssumptions, SelectorHeadingAndWhereItReturns) {
    // "F1" in CURRENT VS. PROPOSED mode: only the F(1) lines; the proposed rate
    // uses the stored proposed bracket.
    Module m = make_module(kRegularMode, kCurrentVsProposedMode);
    // The typed 10 becomes the proposed yield. With the stored bracket of 25 it gives 10 * 0.75 =
    // 7.5, although the bracket line is not shown.
    m.data.yield_rate = {8, 8};
    m.data.tax_bracket = {28, 25};
    ScriptedConsole f1({"10", ""});
    EXPECT_EQ(run_assumptions(m, f1, AssumptionsOpening::edit_yield_rate), Next::edit_menu);
    const std::string text = f1.screen().text();
    // The newline before the heading matters: under the editing heading the same words follow
    // "EDITING ", so the search would fail there.
    EXPECT_NE(text.find("\nECONOMIC ASSUMPTIONS             (If"), std::string::npos);
    EXPECT_NE(text.find("F(1)"), std::string::npos);
    EXPECT_EQ(text.find("F(2)"), std::string::npos);
    EXPECT_EQ(m.data.after_tax_rate.proposed, 7.5f);

    // "F2": only the F(2) lines.
    ScriptedConsole f2({"", ""});
    EXPECT_EQ(run_assumptions(m, f2, AssumptionsOpening::edit_tax_bracket), Next::edit_menu);
    EXPECT_EQ(f2.screen().text().find("F(1)"), std::string::npos);
    EXPECT_NE(f2.screen().text().find("F(2)"), std::string::npos);

    // "1": both lines under the editing heading, kept when re-edited.
    ScriptedConsole both({"", "", "1", "", "", ""});
    EXPECT_EQ(run_assumptions(m, both, AssumptionsOpening::edit_both), Next::edit_menu);
    for (size_t s : {1u, 2u}) {
        const std::string screen = both.screens()[s];
        EXPECT_NE(screen.find("\nEDITING ECONOMIC ASSUMPTIONS     (If Changing Data to 0, Type 1 & "
                              "Press Return)\n----------------------------\n\nF(1)"),
                  std::string::npos)
            << screen;
        EXPECT_NE(screen.find("F(2)"), std::string::npos);
    }
    // No answer left over means that the second pass ran in full and took its own confirmation.
    EXPECT_EQ(both.answers_left(), 0u);

    // F1 re-edited: the F(1) line only again.
    ScriptedConsole again({"", "1", "", ""});
    run_assumptions(m, again, AssumptionsOpening::edit_yield_rate);
    EXPECT_EQ(again.screens()[2].find("F(2)"), std::string::npos);
    EXPECT_EQ(again.answers_left(), 0u);
}

}  // namespace
}  // namespace voldrin::module
