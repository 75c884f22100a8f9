/*
 * Runs the edit menu against a console that is fed its answers in advance, then compares the
 * screens shown, the module's data and mode, and the files on disk. Most tests go through
 * menu_run, which follows the module's loop until the module screen, so their scripts end with 2.
 * menu_screen instead takes a single menu answer and at most one line-code screen, which lets a
 * test see the successor itself. Screens are looked up by position in shown(): 0 is the first
 * menu, 1 what the answer led to, and a later one the menu that came back.
 */
#include "module/edit_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "module/data_files.h"
#include "support/in_temp_dir.h"
#include "support/module_flow.h"
#include "support/planning_cases.h"
#include "support/scripted_console.h"
#include "support/test_records.h"
#include "support/text.h"

namespace voldrin::module {
namespace {

using test::ScriptedConsole;

// Parentheses are needed here: braces would build a string of the two characters with the codes 79
// and '-' instead of 79 dashes.
const std::string kRule(79, '-');
const std::string kTitleBlock = regular_title_block();

// A REGULAR module with a few figures in both columns.
Module regular_case(float analysis_mode) {
    Module m = regular_module(analysis_mode);
    // Current and proposed differ in every line given, so an amount written to the wrong column
    // shows up. The last pair agrees with the yield and tax lines: 8 * (1 - 0.28) = 5.76 and 9 *
    // (1 - 0.30) = 6.3.
    m.data = test::planning_case({{LineId::income_required, {3000, 3500}},
                                  {LineId::personal_insurance, {100000, 250000}},
                                  {LineId::spouse_income, {2667, 2000}},
                                  {LineId::retirement_balances, {311000, 323000}},
                                  {LineId::yield_rate, {8, 9}},
                                  {LineId::tax_bracket, {28, 30}}},
                                 {5.76f, 6.3f});
    return m;
}

// The screens shown, in order, leaving out the empty ones (the menu clears the
// screen after its answer and the next screen clears it again).
std::vector<std::string> shown(const ScriptedConsole& con) {
    std::vector<std::string> out;
    for (const std::string& s : con.screens()) {
        if (!s.empty()) out.push_back(s);
    }
    return out;
}

// The menu and its options through the module's loop, up to the module screen.
Next menu_run(Module& m, ScriptedConsole& con) {
    return run_to(Next::edit_menu, Next::module_screen, m, con);
}

// The menu's own screen and, for an answer that is no option, the line-code
// screen it leads to; returns the successor of what was shown.
Next menu_screen(Module& m, ScriptedConsole& con) {
    const Next next = edit_menu(m, con);
    // Options come back unrun: for 3 the caller gets Next::delete_data, and the confirmation is
    // not asked. Only the two line-code screens are run, and both give edit_menu.
    if (next != Next::edit_line && next != Next::line_code_error) return next;
    test::CapturePrinter printer;
    return show_screen(next, m, con, printer);
}

using test::contains;

TEST(EditMenu, CurrentModeMenuAndOption2) {
    Module m = regular_case(kCurrentMode);
    ScriptedConsole con({"2"});
    EXPECT_EQ(menu_run(m, con), Next::module_screen);
    EXPECT_EQ(shown(con)[0],
              kTitleBlock +
                  "UTILITIES/EDIT MENU FOR CURRENT ANALYSIS\n"
                  "------------------------------------------\n"
                  "\n"
                  "       1. ECONOMIC ASSUMPTIONS (F(1)-F(2))\n"
                  "               (RATE OF RETURN - TAX BRACKET)\n"
                  "\n"
                  "       2. EDIT COMPLETE - RETURN TO MODULE MENU SCREEN\n"
                  "\n"
                  "       3. DELETE ALL EXISTING DATA FOR THIS ANALYSIS\n"
                  "\n"
                  "       4. CHANGE MODE FROM CURRENT TO CURRENT VS. PROPOSED ANALYSIS\n"
                  "\n"
                  "       5. MODULE HELP/TRAINING MENU\n"
                  "\n"
                  "       NOTE: To Edit Specific Line Number - Refer to Questionnaire\n"
                  "             and Enter Line Number WITHOUT the () i.e. I(4) as I4\n"
                  "\n" +
                  kRule +
                  "\n"
                  "ENTER ITEM DESIRED OR LINE NUMBER FROM QUESTIONNAIRE TO EDIT: 2\n");
    EXPECT_EQ(con.prompts()[0], "ENTER ITEM DESIRED OR LINE NUMBER FROM QUESTIONNAIRE TO EDIT: ");
    // The menu takes 19 rows from the heading to the prompt, which leaves 5 of the 24 for the
    // title block; a line added to the menu counts against that.
    EXPECT_LE(con.most_rows_used(), 24);
}

TEST(EditMenu, EachAnswerLeadsToItsSuccessorOnACleanScreen) {
    struct Case {
        std::vector<std::string> answers;  // the menu answer, then those of a line-code screen
        Next next;
    };
    // Two answers mean a second screen: I2 goes on to the item, where the empty answer keeps the
    // amount, and x to the entry error, where it ends the pause. Both then give edit_menu, so this
    // table sees where they end, not which of the two screens was shown.
    const Case cases[] = {
        {{"1"}, Next::edit_assumptions},  {{"F1"}, Next::edit_yield_rate},
        {{"f1"}, Next::edit_yield_rate},  {{"F2"}, Next::edit_tax_bracket},
        {{"f2"}, Next::edit_tax_bracket}, {{"2"}, Next::module_screen},
        {{"3"}, Next::delete_data},       {{"4"}, Next::change_mode},
        {{"5"}, Next::help_handover},     {{"I2", ""}, Next::edit_menu},
        {{"x", ""}, Next::edit_menu},
    };
    for (const Case& c : cases) {
        Module m = regular_case(kCurrentVsProposedMode);
        // Choosing an option must not change the data or the control values by itself; the change
        // belongs to the step it returns. m.edit_line is left out of the comparison, as I2 sets
        // it.
        const Module before = m;
        ScriptedConsole con(c.answers);
        EXPECT_EQ(menu_screen(m, con), c.next) << c.answers[0];
        EXPECT_EQ(con.answers_left(), 0u) << c.answers[0];
        EXPECT_TRUE(m.data == before.data) << c.answers[0];
        EXPECT_EQ(m.control, before.control) << c.answers[0];
        // The menu clears the screen once it has its answer; only the line-code
        // screen is drawn on it before the successor.
        EXPECT_EQ(con.screen().text().empty(), c.answers.size() == 1) << c.answers[0];
    }
}

TEST(EditMenu, ChangeModeSwitchesTheModeAndComesBack) {
    // The third pair has a mode that is neither of the two: it goes to CURRENT and not to CURRENT
    // VS. PROPOSED. It is written 0.0f because the braced list needs pairs of one type, and a
    // plain 0 would make a pair of int and float.
    for (const auto& [from, to] :
         {std::pair{kCurrentMode, kCurrentVsProposedMode},
          std::pair{kCurrentVsProposedMode, kCurrentMode}, std::pair{0.0f, kCurrentMode}}) {
        Module m = regular_case(from);
        EXPECT_EQ(change_mode(m), Next::edit_menu);
        EXPECT_EQ(m.control.analysis_mode, to) << from;
    }
}

TEST(EditMenu, ChangeModeTwiceGivesBackTheStartingModeAndEveryAmount) {
    for (float start : {kCurrentMode, kCurrentVsProposedMode}) {
        Module m = regular_case(start);
        const PlanningData before = m.data;
        ScriptedConsole con({"4", "4", "2"});
        EXPECT_EQ(menu_run(m, con), Next::module_screen);
        EXPECT_EQ(m.control.analysis_mode, start);
        EXPECT_TRUE(m.data == before);

        // The menu after the first change speaks of the other mode.
        const std::string other = shown(con)[1];
        if (start == kCurrentMode) {
            EXPECT_TRUE(contains(other, "\nUTILITIES/EDIT MENU FOR PROPOSED ANALYSIS\n"));
            EXPECT_TRUE(contains(
                other,
                "\n       4. CHANGE MODE FROM CURRENT VS PROPOSED TO CURRENT ONLY ANALYSIS\n"));
        } else {
            EXPECT_TRUE(contains(other, "\nUTILITIES/EDIT MENU FOR CURRENT ANALYSIS\n"));
            EXPECT_TRUE(contains(
                other, "\n       4. CHANGE MODE FROM CURRENT TO CURRENT VS. PROPOSED ANALYSIS\n"));
        }
        EXPECT_LE(con.most_rows_used(), 24);
    }
    // Any mode other than 1 becomes 1; the heading treats it as PROPOSED, option 4 as CURRENT.
    Module m = regular_case(0);
    ScriptedConsole con({"4", "2"});
    menu_run(m, con);
    EXPECT_EQ(m.control.analysis_mode, kCurrentMode);
    EXPECT_TRUE(contains(shown(con)[0], "\nUTILITIES/EDIT MENU FOR PROPOSED ANALYSIS\n"));
    EXPECT_TRUE(contains(shown(con)[0], "4. CHANGE MODE FROM CURRENT TO CURRENT VS. PROPOSED"));
}

// The full screen expected after an answer that names no option and no line. The prompt in the
// code ends with a space, but with an empty answer after it the expected row ends at the dots.
const std::string kEntryError =
    kTitleBlock +
    "EDITING DATA ITEMS:              (If Changing Data to 0, Type 1 & Press Return)\n"
    "-------------------\n"
    "\n"
    "\n"
    "     **** ENTRY ERROR ****\n"
    "\n"
    "          ------------------------------------------------------------\n"
    "          Possible Error:       1. Questionnaire Line Number Incorrect\n"
    "\n"
    "                                2. Not an Option (Use 1 - 5  or Valid\n"
    "                                   Questionnaire Line Variable)\n"
    "\n"
    "                                3. Use Option #2 for Main Screen\n"
    "          ------------------------------------------------------------\n"
    "\n"
    "     PRESS RETURN FOR EDIT MENU AND RECHECK INPUT:..........\n";

TEST(EditMenu, AnswersThatAreNoLineCodeShowTheEntryError) {
    // The cases cover an empty answer, a letter after the number, I19 just past the last line I18,
    // the printed form with parentheses, a space inside, the number 0, a digit that is no option,
    // an F line past F2, and a leading zero.
    for (const std::string answer :
         {"", "i11a", "I11A", "I19", "i19", "I(4)", "F(1)", "I 4", "I0", "0", "6", "f3", "i01"}) {
        Module m = regular_case(kCurrentMode);
        const PlanningData before = m.data;
        ScriptedConsole con({answer, "", "2"});
        EXPECT_EQ(menu_run(m, con), Next::module_screen) << answer;
        EXPECT_EQ(shown(con)[1], kEntryError) << "answer '" << answer << "'";
        EXPECT_TRUE(contains(shown(con)[2], "UTILITIES/EDIT MENU FOR CURRENT ANALYSIS"));
        EXPECT_TRUE(m.data == before) << answer;
        EXPECT_EQ(con.answers_left(), 0u) << answer;
    }
}

TEST(EditMenu, LineCodesInEitherCaseEditTheirItemAndComeBack) {
    for (float mode : {kCurrentMode, kCurrentVsProposedMode}) {
        for (int n = 1; n <= 18; ++n) {
            for (const std::string letter : {"I", "i"}) {
                const std::string code = letter + std::to_string(n);
                SCOPED_TRACE(code + " mode " + std::to_string(int(mode)));
                Module m = regular_case(mode);
                // One answer for the item (1: set to 0, or no spouse work; in
                // CURRENT VS. PROPOSED mode that one adds the pause), then the menu.
                ScriptedConsole con({code, "1", "2"});
                // With 1 as the proposed answer to I(7), spouse_step sets the proposed income to
                // 0, skips its amount question and asks for Return instead. Without the extra
                // empty answer that pause would take the 2, and the menu would have none left.
                if (n == 7 && mode == kCurrentVsProposedMode)
                    con = ScriptedConsole({code, "1", "", "2"});
                EXPECT_EQ(menu_run(m, con), Next::module_screen);
                const std::string edit = shown(con)[1];
                EXPECT_TRUE(contains(edit, kTitleBlock + "EDITING DATA ITEMS:"));
                // The closing parenthesis keeps the check for I(1) from being met by I(12).
                EXPECT_TRUE(contains(edit, "I(" + std::to_string(n) + ")")) << edit;
                EXPECT_FALSE(contains(edit, "ENTRY ERROR"));
                // Answering I(7) with 1 in CURRENT mode prints this line in the full entry
                // sequence only; a single-item edit has to leave it out.
                EXPECT_FALSE(contains(edit, "NOT APPLICABLE"));
                EXPECT_TRUE(contains(shown(con)[2], "UTILITIES/EDIT MENU FOR"));
                EXPECT_LE(con.most_rows_used(), 24);
            }
        }
    }
}

TEST(EditMenu, I12InLowerAndUpperCaseEditsI12) {
    for (const std::string code : {"i12", "I12"}) {
        Module m = regular_case(kCurrentMode);
        ScriptedConsole con({code, "5000", "2"});
        menu_run(m, con);
        // I(12) keeps the typed amount in a field of its own, and current_part copies it to the
        // current figure, so both must read 5000. The proposed 323000 stays, since CURRENT mode
        // asks for the current amount only.
        EXPECT_EQ(m.data.entered_retirement_balances, 5000) << code;
        EXPECT_EQ(m.data.retirement_balances, (Figure{5000, 323000})) << code;
    }
}

TEST(EditMenu, AssumptionsFromTheMenuComeBackToIt) {
    // Option 1 shows both lines under the EDITING heading and uses up three answers; F1 or F2
    // shows its one line under the plain heading and uses up two.
    struct Case {
        std::string answer;
        std::vector<std::string> assumption_answers;
        bool editing_heading, f1, f2;
    };
    const Case cases[] = {
        {"1", {"", "", ""}, true, true, true}, {"F1", {"", ""}, false, true, false},
        {"f1", {"", ""}, false, true, false},  {"F2", {"", ""}, false, false, true},
        {"f2", {"", ""}, false, false, true},
    };
    for (const Case& c : cases) {
        Module m = regular_case(kCurrentMode);
        std::vector<std::string> answers{c.answer};
        answers.insert(answers.end(), c.assumption_answers.begin(), c.assumption_answers.end());
        answers.push_back("2");
        ScriptedConsole con(answers);
        EXPECT_EQ(menu_run(m, con), Next::module_screen) << c.answer;
        EXPECT_EQ(con.answers_left(), 0u) << c.answer;
        const std::string screen = shown(con)[1];
        EXPECT_EQ(contains(screen, "\nEDITING ECONOMIC ASSUMPTIONS     (If"), c.editing_heading);
        EXPECT_EQ(contains(screen, "\nECONOMIC ASSUMPTIONS             (If"), !c.editing_heading);
        EXPECT_EQ(contains(screen, "F(1)"), c.f1) << c.answer;
        EXPECT_EQ(contains(screen, "F(2)"), c.f2) << c.answer;
        EXPECT_TRUE(contains(shown(con)[2], "UTILITIES/EDIT MENU FOR CURRENT ANALYSIS"));
    }
}

const char* const kDataFiles[] = {"LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT", "LIFE.DAT",
                                  "LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT"};

TEST(EditMenu, DeleteOnlyAfterANonZeroAnswer) {
    // Any number but 0 deletes: the files go, the figures are 0 and the mode is CURRENT.
    for (const std::string yes : {"2", "1", "-1"}) {
        // The temporary directory has to be in place before the first write, and each round gets a
        // new one, so files of an earlier round can't affect the check.
        voldrin::test::InTempDir dir;
        Module m = regular_case(kCurrentVsProposedMode);
        write_data_set(voldrin::test::test_records(), m.data, DataSet::saved);
        write_data_set(voldrin::test::test_records(), m.data, DataSet::working);
        ScriptedConsole con({"3", yes, "2"});
        EXPECT_EQ(menu_run(m, con), Next::module_screen);
        EXPECT_EQ(m.control.analysis_mode, kCurrentMode) << yes;
        for (const char* name : kDataFiles) EXPECT_FALSE(dir.dir().exists(name)) << name;
        EXPECT_EQ(m.data.personal_insurance, Figure{});
        EXPECT_EQ(m.data.entered_retirement_balances, 0);
        EXPECT_EQ(shown(con)[1],
                  kTitleBlock +
                      "\n"
                      "ARE YOU SURE YOU WANT TO DELETE EXISTING DATA FOR THIS MODULE?\n"
                      "\n" +
                      kRule +
                      "\n"
                      "TYPE 1 AND PRESS RETURN TO DELETE DATA or\n"
                      "                                  Just Press Return for Edit "
                      "Menu:....  " +
                      yes + "\n");
        // Screen 2 is the wait message, drawn on a cleared screen before the files go; it comes up
        // only when data is deleted.
        EXPECT_EQ(shown(con)[2],
                  kTitleBlock +
                      "\n\n\n ******  DELETEING DATA FILES FOR THIS MODULE - WAIT FOR "
                      "NEW SCREEN  ******\n");
        EXPECT_TRUE(contains(shown(con)[3], "UTILITIES/EDIT MENU FOR CURRENT ANALYSIS"));
    }
    // Return (or 0) keeps everything.
    for (const std::string no : {"", "0"}) {
        voldrin::test::InTempDir dir;
        Module m = regular_case(kCurrentVsProposedMode);
        write_data_set(voldrin::test::test_records(), m.data, DataSet::saved);
        const PlanningData before = m.data;
        ScriptedConsole con({"3", no, "2"});
        EXPECT_EQ(menu_run(m, con), Next::module_screen);
        EXPECT_EQ(m.control.analysis_mode, kCurrentVsProposedMode);
        EXPECT_TRUE(m.data == before);
        // LIFA.DAT belongs to the saved set, the only one written in this loop, so finding it
        // shows that the delete was not run.
        EXPECT_TRUE(dir.dir().exists("LIFA.DAT"));
        // No wait screen comes in between here, so the returning menu is screen 2 and not 3 as
        // after a delete.
        EXPECT_TRUE(contains(shown(con)[2], "UTILITIES/EDIT MENU FOR PROPOSED ANALYSIS"));
    }
}

}  // namespace
}  // namespace voldrin::module
