/*
 * Checks the help tree at two levels, against a scripted console that feeds typed answers and
 * records what is drawn. The routing tests and several screen tests call show_help_screen for one
 * screen at a time and compare the returned screen, the prompt or the rows. The others go through
 * run_help_menu, which clears, draws and follows the answers until a 0 or a bare Return at the
 * help menu ends the run. Such a script therefore has to finish with an answer that leaves the
 * menu.
 */
#include "module/module_help.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "module/module_help_screens.h"
#include "support/module_flow.h"
#include "support/scripted_console.h"

namespace voldrin::module {

// Readable names in failure messages.
void PrintTo(HelpScreen screen, std::ostream* os) {
    // Indexed by the enum's numeric value with no range check, so the order has to match
    // HelpScreen exactly, from menu at 0 to left at 22. A screen added to the enum needs its name
    // at the same place here, or later names shift by one. The function sits outside the unnamed
    // namespace because GoogleTest finds it by argument-dependent lookup in the namespace of
    // HelpScreen.
    static const char* const names[] = {"menu",
                                        "general",
                                        "options_menu",
                                        "special_features",
                                        "utilities_menu",
                                        "explanations",
                                        "normal_problems",
                                        "option_enter_all",
                                        "option_edit_selected",
                                        "option_return_not_saving",
                                        "option_questionnaire_menu",
                                        "option_return_saving",
                                        "option_print_illustration",
                                        "data_sheet",
                                        "questionnaire",
                                        "item_economic_assumptions",
                                        "item_edit_complete",
                                        "item_delete_all",
                                        "item_change_mode",
                                        "item_help_training",
                                        "item_line_number",
                                        "utilities_to_options",
                                        "left"};
    *os << names[static_cast<int>(screen)];
}

namespace {

using test::ScriptedConsole;
using S = HelpScreen;

// Two widths are in use: the help menu, its explanations and the edit item screens open with 79
// hyphens, the option and questionnaire screens with 78. The expected texts below tell the two
// apart.
const std::string kRule79(79, '-');
const std::string kRule78(78, '-');

// Sets the program mode alone; the other fields keep the defaults of ControlRecord.
ControlRecord regular() {
    return {.program_mode = kRegularMode};
}

// Every screen of the tree (the enum lists them in order, `left` last).
std::vector<S> all_screens() {
    std::vector<S> screens;
    // Stops before left, which is a result and not a screen to draw. The casts rely on the enum
    // values running from 0 without gaps, so a screen added ahead of left is covered by the loop
    // with no change here.
    for (int i = 0; i < static_cast<int>(S::left); ++i) screens.push_back(static_cast<S>(i));
    return screens;
}

// One typed answer on one screen. The answer is kept as text, as the user would type it, so an
// empty string is a bare Return and "1E3" exercises number reading as well as routing.
struct Route {
    S screen;
    const char* answer;
    S next;
};

// Each screen is run on its own with one typed answer; the screen it returns
// is where the loop goes next.
TEST(ModuleHelpRouting, EveryAnswerLeadsWhereTheMenuSays) {
    // Besides the listed numbers, the rows pin down what happens between and beyond them. At the
    // help menu a value above 6 redraws the menu (6.5, 7, 1E3), while an unlisted one below that
    // opens GENERAL (-3, 0.5, 5.5). The options explanation also redraws above 6, but sends -1 and
    // 2.5 to the utilities explanation. On option screen 4 anything tried above 2 goes back, so
    // 2.5 returns to the options while 1.5 opens the data sheet.
    const Route routes[] = {
        // MODULE HELP/TRAINING MENU
        {S::menu, "", S::left},
        {S::menu, "0", S::left},
        {S::menu, "1", S::general},
        {S::menu, "1.5", S::general},
        {S::menu, "-3", S::general},
        {S::menu, "0.5", S::general},
        {S::menu, "5.5", S::general},
        {S::menu, "2", S::options_menu},
        {S::menu, "3", S::special_features},
        {S::menu, "4", S::utilities_menu},
        {S::menu, "5", S::explanations},
        {S::menu, "6", S::normal_problems},
        {S::menu, "7", S::menu},
        {S::menu, "6.5", S::menu},
        {S::menu, "1E3", S::menu},
        // Options menu explanation
        {S::options_menu, "", S::menu},
        {S::options_menu, "1", S::option_enter_all},
        {S::options_menu, "2", S::option_edit_selected},
        {S::options_menu, "3", S::option_return_not_saving},
        {S::options_menu, "4", S::option_questionnaire_menu},
        {S::options_menu, "5", S::option_return_saving},
        {S::options_menu, "6", S::option_print_illustration},
        {S::options_menu, "7", S::options_menu},
        {S::options_menu, "6.1", S::options_menu},
        {S::options_menu, "-1", S::utilities_menu},
        {S::options_menu, "2.5", S::utilities_menu},
        // Option screen 4: the QUESTIONNAIRE PRINT MENU explanation
        {S::option_questionnaire_menu, "", S::options_menu},
        {S::option_questionnaire_menu, "3", S::options_menu},
        {S::option_questionnaire_menu, "2.5", S::options_menu},
        {S::option_questionnaire_menu, "2", S::questionnaire},
        {S::option_questionnaire_menu, "1", S::data_sheet},
        {S::option_questionnaire_menu, "-1", S::data_sheet},
        {S::option_questionnaire_menu, "1.5", S::data_sheet},
        // UTILITIES/EDIT MENU explanation
        {S::utilities_menu, "", S::menu},
        {S::utilities_menu, "1", S::item_economic_assumptions},
        {S::utilities_menu, "2", S::item_edit_complete},
        {S::utilities_menu, "3", S::item_delete_all},
        {S::utilities_menu, "4", S::item_change_mode},
        {S::utilities_menu, "5", S::item_help_training},
        {S::utilities_menu, "6", S::item_line_number},
        {S::utilities_menu, "7", S::utilities_menu},
        {S::utilities_menu, "-2", S::utilities_to_options},
        {S::utilities_menu, "3.5", S::utilities_to_options},
    };
    for (const Route& route : routes) {
        // A new console for each row keeps drawn text and prompts of one case out of the next.
        ScriptedConsole con({route.answer});
        // EXPECT lets the remaining rows run after a mismatch, and the message names the screen
        // through PrintTo together with the answer typed.
        EXPECT_EQ(show_help_screen(route.screen, con, regular()), route.next)
            << testing::PrintToString(route.screen) << " answered \"" << route.answer << "\"";
    }
}

// A screen with a single way on: the exact prompt it must show and the screen that follows
// whatever is typed.
struct OneWay {
    S screen;
    const char* prompt;
    S next;
};

// The screens without a choice: whatever is typed, one prompt and one way on.
TEST(ModuleHelpRouting, ScreensWithoutAChoiceGoBackWhereTheirPromptSays) {
    // The two trailing blanks belong to each prompt and are compared too.
    const char* help = "Press Return for MODULE HELP/TRAINING MENU:....  ";
    const char* options = "Press Return for MODULE OPTIONS MENU:....  ";
    const char* utilities = "Press Return for UTILITIES/EDIT MENU:....  ";
    const char* questionnaire = "PRESS RETURN FOR QUESTIONNAIRE PRINT MENU:....  ";
    // These 18 screens and the four with a choice in the routing test make up all 22 screens
    // before left. A new screen belongs in one of the two tables.
    const OneWay screens[] = {
        {S::general, help, S::menu},
        {S::special_features, help, S::menu},
        {S::explanations, help, S::menu},
        {S::normal_problems, help, S::menu},
        {S::option_enter_all, options, S::options_menu},
        {S::option_edit_selected, options, S::options_menu},
        {S::option_return_not_saving, options, S::options_menu},
        {S::option_return_saving, options, S::options_menu},
        {S::option_print_illustration, options, S::options_menu},
        {S::data_sheet, questionnaire, S::option_questionnaire_menu},
        {S::questionnaire, questionnaire, S::option_questionnaire_menu},
        {S::item_economic_assumptions, utilities, S::utilities_menu},
        {S::item_edit_complete, utilities, S::utilities_menu},
        {S::item_delete_all, utilities, S::utilities_menu},
        {S::item_change_mode, utilities, S::utilities_menu},
        {S::item_help_training, utilities, S::utilities_menu},
        {S::item_line_number, utilities, S::utilities_menu},
        {S::utilities_to_options, options, S::options_menu},
    };
    for (const OneWay& one : screens) {
        // The answers are ones that would matter on a screen with a choice: at the help menu, for
        // example, 0 leaves and 4 opens the utilities explanation. Here each of them has to give
        // the same next screen.
        for (const char* answer : {"", "0", "4", "-1.5"}) {
            ScriptedConsole con({answer});
            EXPECT_EQ(show_help_screen(one.screen, con, regular()), one.next)
                << testing::PrintToString(one.screen) << " answered \"" << answer << "\"";
            // ASSERT rather than EXPECT, because the next line reads the first prompt and must not
            // index an empty list.
            ASSERT_EQ(con.prompts().size(), 1u);
            EXPECT_EQ(con.prompts()[0], one.prompt) << testing::PrintToString(one.screen);
        }
    }
}

TEST(ModuleHelpScreens, EveryScreenFitsTheScreenAndEndsWithItsPrompt) {
    for (S screen : all_screens()) {
        // One bare Return is enough for any screen, since each asks once and accepts an empty
        // answer.
        ScriptedConsole con({""});
        show_help_screen(screen, con, regular());
        // Row use and scrolling are checked separately: text that ran past the bottom would push
        // the opening lines off the screen.
        EXPECT_LE(con.most_rows_used(), 24) << testing::PrintToString(screen);
        EXPECT_EQ(con.screen().scrolls(), 0) << testing::PrintToString(screen);
        // Clearing is left to the caller, so a screen that cleared for itself would break the
        // count here.
        EXPECT_EQ(con.clears(), 0) << testing::PrintToString(screen);
        EXPECT_EQ(con.prompts().size(), 1u) << testing::PrintToString(screen);
    }
}

TEST(ModuleHelpScreens, MenuScreenShowsItsFixedLines) {
    ScriptedConsole con({"0"});
    run_help_menu(con, regular());
    // The full 21 rows, blank ones included, so an added, dropped or shifted line fails the
    // comparison. The last row ends in 0 because the typed answer is echoed straight after the
    // prompt's trailing blank.
    const std::vector<std::string> expected = {
        kRule79,
        "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE",
        kRule79,
        "MODULE HELP/TRAINING MENU",
        "-------------------------",
        "",
        "       1. GENERAL:  EXPLAIN PURPOSE OF MODULE",
        "",
        "       2. MODULE OPTIONS MENU: EXPLAIN SELECTED OPTION",
        "",
        "       3. SPECIAL FEATURES: SPECIAL OPTION AND INPUT FEATURES",
        "",
        "       4. MODULE UTILITIES/EDIT MENU: EXPLAIN SELECTED OPTION",
        "",
        "       5. EXPLANATIONS: RATIONAL FOR COMPUTATIONS IN MODULE",
        "",
        "       6. NORMAL PROBLEMS: WHAT USUALLY CAUSES INACCURATE RESULTS",
        "",
        kRule79,
        "Type Number of OPTION DESIRED and Press Return or",
        "                 Just Press Return for CAPITAL NEEDS MODULE Screen & Menu:. 0",
    };
    EXPECT_EQ(con.screen().rows(), expected);
    // The prompt keeps its own trailing blank; leaving clears nothing.
    EXPECT_EQ(con.prompts().back(),
              "                 Just Press Return for CAPITAL NEEDS MODULE Screen & Menu:. ");
    EXPECT_EQ(con.clears(), 1);
}

TEST(ModuleHelpScreens, TitleLineFollowsTheProgramMode) {
    // Only kRegularMode selects the REGULAR title. The row with 3 makes sure that another value
    // falls to DEMONSTRATION instead of being matched against a list of known modes.
    const std::pair<float, const char*> cases[] = {
        {kRegularMode, "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE"},
        {kDemonstrationMode, "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE"},
        {3, "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE"},
    };
    for (const auto& [mode, title] : cases) {
        ScriptedConsole con({""});
        // The bare Return leaves at the first menu, so the screen still holds that menu when the
        // title is read. Rows count from 0: row 0 is the rule and row 1 the title.
        run_help_menu(con, {.program_mode = mode});
        EXPECT_EQ(con.screen().row(1), title) << "program mode " << mode;
    }
}

// A walk through the whole tree in one run of the loop: each answer's next
// screen is recognised by its first lines, and every screen fits 24 rows.
TEST(ModuleHelpMenu, WalkThroughTheWholeTreeAndLeave) {
    // One answer is used per screen, 29 in all, and its meaning depends on the screen reached: the
    // first -1 opens the data sheet from option screen 4, the second opens the utilities
    // explanation from the options explanation. An answer added or removed shifts all that follow,
    // and the list of expected starts has to change with it.
    ScriptedConsole con({
        "1",  "",            // GENERAL, back to the menu
        "7",                 // the menu again
        "3",  "",  "5", "",  // SPECIAL FEATURES, EXPLANATIONS
        "6",  "",            // NORMAL PROBLEMS
        "2",  "1", "",       // options explanation, option screen 1
        "6",  "",            // option screen 6
        "4",  "2", "",       // option screen 4, questionnaire explanation
        "-1", "",  "3",      // data sheet explanation, back to the options explanation
        "-1",                // UTILITIES/EDIT MENU explanation
        "4",  "",            // item screen 4
        "6",  "",            // item screen 6
        "-2", "",            // two rule lines and back to the options explanation
        "0",                 // the menu
        "0",                 // leave
    });
    // A default control record is not in regular mode, which is why the first expected title below
    // says DEMONSTRATION.
    run_help_menu(con, ControlRecord{});
    // Proves that the run did not end before the final 0.
    EXPECT_EQ(con.answers_left(), 0u);
    EXPECT_LE(con.most_rows_used(), 24);

    // The first screen is the empty one before the menu was drawn.
    std::vector<std::string> screens = con.screens();
    // Guards the erase below, which is undefined on an empty vector.
    ASSERT_FALSE(screens.empty());
    screens.erase(screens.begin());
    // One entry per drawn screen, in the order of the answers. Each is a prefix: a closing line
    // break pins the whole line, while an entry such as the bare KOVAR only identifies the screen.
    // The entry with two rules in a row is the reply to -2, where the prompt follows at once and
    // its trailing blanks do not show in the captured text.
    const std::vector<std::string> starts = {
        kRule79 + "\nKOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #1. GENERAL:\n",
        kRule79 + "\nKOVAR",
        kRule79 + "\nKOVAR",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #3. SPECIAL FEATURES:\n",
        kRule79 + "\nKOVAR",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #5. EXPLANATIONS:\n",
        kRule79 + "\nKOVAR",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #6. NORMAL PROBLEMS:\n",
        kRule79 + "\nKOVAR",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #2. MODULE OPTIONS MENU:\n",
        kRule78 + "\nOPTION #1. ENTER/REENTER ALL INFORMATION\n",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #2.",
        kRule78 + "\nOPTION #6. PRINT ILLUSTRATION",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #2.",
        kRule78 + "\nOPTION #4. QUESTIONNAIRE PRINT MENU\n",
        kRule78 + "\nQUESTIONNAIRE PRINT MENU #2 - LIFE INSURANCE QUESTIONNAIRE\n",
        kRule78 + "\nOPTION #4. QUESTIONNAIRE PRINT MENU\n",
        kRule78 + "\nQUESTIONNAIRE PRINT MENU #1 - INSURANCE INFORMATION DATA SHEET\n",
        kRule78 + "\nOPTION #4. QUESTIONNAIRE PRINT MENU\n",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #2.",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #4. UTILITIES/EDIT MENU:\n",
        kRule79 + "\nEDIT ITEM 4. CHANGE MODE",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #4.",
        kRule79 + "\nEDIT ITEM 6. To Edit Specific Line Number",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #4.",
        kRule79 + "\n" + kRule79 + "\nPress Return for MODULE OPTIONS MENU:....\n",
        kRule79 + "\nMODULE HELP/TRAINING MENU OPTION #2.",
        kRule79 + "\nKOVAR",
    };
    // The loop indexes both lists by the same i, so a difference in length has to stop the test
    // first.
    ASSERT_EQ(screens.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        // A screen shorter than its expected start gives a shorter substr and a plain mismatch,
        // not an exception. The index counts from 0, so screen 2 is the menu after GENERAL.
        EXPECT_EQ(screens[i].substr(0, starts[i].size()), starts[i]) << "screen " << i;
    }
    // Leaving with 0 clears nothing after the menu: the caller's message follows.
    EXPECT_NE(con.transcript().back(), '\f');
}

TEST(ModuleHelpMenu, TextAtAPromptIsRefusedAndAskedAgain) {
    // HELP is used up by the refusal, 2 then answers the same menu, the bare Return goes back from
    // the options explanation and 0 leaves.
    ScriptedConsole con({"HELP", "2", "", "0"});
    run_help_menu(con, regular());
    EXPECT_NE(con.transcript().find("Redo from start\n"), std::string::npos);
    EXPECT_EQ(con.answers_left(), 0u);
    // The menu's prompt twice, then the options menu explanation, then the menu.
    ASSERT_EQ(con.prompts().size(), 4u);
    // Equal prompts show that the refusal repeated the question on the same screen and did not
    // route anywhere.
    EXPECT_EQ(con.prompts()[0], con.prompts()[1]);
    EXPECT_EQ(con.prompts()[2],
              "                         Just Press Return for MODULE HELP/TRAINING MENU:.. ");
}

TEST(ModuleHelpScreens, UtilitiesReplicaKeepsItsGenericWording) {
    ScriptedConsole con({""});
    // A real analysis mode is passed in on purpose: the screen has to show its slashed
    // placeholders as literal text and not fill in the mode.
    show_help_screen(S::utilities_menu, con,
                     {.analysis_mode = kCurrentVsProposedMode, .program_mode = kRegularMode});
    const std::vector<std::string> rows = con.screen().rows();
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[4], "EDITING DATA FOR //CURRENT MODE (SEE #4)// ANALYSIS");
    EXPECT_EQ(rows[13], "       4. CHANGE MODE FROM //CURRENT MODE// TO //OTHER MODE// ANALYSIS");
    // Shown as a line, not asked: only the help prompt reads an answer.
    EXPECT_EQ(rows[20], "ENTER ITEM DESIRED OR LINE NUMBER FROM QUESTIONNAIRE TO EDIT:");
    EXPECT_EQ(con.prompts().size(), 1u);
}

TEST(ModuleHelpScreens, ExplanationTitlesContinueTheFirstLine) {
    // The option's title has to stand on the same row as the menu heading, not on a row of its
    // own. The underline then grows with it: 45 hyphens for GENERAL, 54 for SPECIAL FEATURES.
    const std::pair<S, const char*> cases[] = {
        {S::general, "MODULE HELP/TRAINING MENU OPTION #1. GENERAL:"},
        {S::special_features, "MODULE HELP/TRAINING MENU OPTION #3. SPECIAL FEATURES:"},
        {S::explanations, "MODULE HELP/TRAINING MENU OPTION #5. EXPLANATIONS:"},
        {S::normal_problems, "MODULE HELP/TRAINING MENU OPTION #6. NORMAL PROBLEMS:"},
    };
    for (const auto& [screen, title] : cases) {
        ScriptedConsole con({""});
        show_help_screen(screen, con, regular());
        EXPECT_EQ(con.screen().row(1), title);
        // The underline is as long as the whole first line.
        EXPECT_EQ(con.screen().row(2), std::string(std::string(title).size(), '-'));
    }
}

}  // namespace
}  // namespace voldrin::module
