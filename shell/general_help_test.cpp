/*
 * Feeds scripted answers to the help screens and compares the prompts, headings, route and control
 * record that come out. Program mode and presentation flag, set in the Shell by regular() or
 * touring(), decide whether option 4 leads to the menu or to the two summaries. run_help() carries
 * a test from option 4 to the utilities menu through the shell's loop; the last test steps
 * show_screen() itself from the utilities menu, so that it can record the route. The stop tests
 * also read the control record back from storage.
 */
#include "shell/general_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell_loop.h"
#include "storage/control_record.h"
#include "support/capture_printer.h"
#include "support/scripted_console.h"
#include "support/shell_flow.h"
#include "support/test_records.h"

namespace voldrin::shell {
namespace {

using test::kHyphens78;
using test::kHyphens79;
using test::kHyphens80;
using test::run_to;
using voldrin::test::ScriptedConsole;

// The prompts are compared whole, so their dots and trailing blanks count.
const char* const kMenuPrompt =
    "CHOOSE OPTION DESIRED OR PRESS RETURN FOR MAIN UTILITIES MENU:..... ";
const char* const kOptionPrompt = "Press RETURN For GENERAL HELP/TRAINING MENU:...  ";
const char* const kFirstSummaryPrompt =
    ">>>>> Press Return to Continue (or Type z and Press Return to STOP):..... ";
const char* const kSecondSummaryPrompt =
    ">>>>> Press Return for UTILITIES MENU (or Type z and Press Return to STOP):. ";

// The stop check writes the control record: every test runs in a fresh
// directory of its own.
class GeneralHelpTest : public ::testing::Test {
  protected:
    // Only the mode is set; the presentation flag keeps its default, which leads to the menu.
    static Shell regular() {
        Shell shell{voldrin::test::test_records()};
        shell.control.program_mode = kRegularMode;
        return shell;
    }
    // The help screens must leave the step set here alone as long as the tour is not stopped,
    // which the presentation test checks.
    static Shell touring() {
        Shell shell{voldrin::test::test_records()};
        shell.control.program_mode = kDemonstrationMode;
        shell.control.presentation_flag = presentation_flag::running;
        shell.control.presentation_step = presentation_step::license_next;
        return shell;
    }

    // Runs the help screens from utilities option 4 through the shell's loop
    // up to the utilities menu.
    Next run_help(Shell& shell, ScriptedConsole& con) {
        // The loop needs a printer to pass on; the help screens take none, and no test looks at
        // what it captured.
        return run_to(Next::general_help, Next::utilities_menu, shell, con, printer_);
    }

    voldrin::test::InMemoryFiles files_;
    voldrin::test::CapturePrinter printer_;
};

// Each answer meets one prompt, so in every case below answers and prompts are equally long: "2",
// "", "" gives menu, option screen, menu.
struct RouteCase {
    std::vector<std::string> answers;
    std::vector<std::string> prompts;   // every prompt shown, in order
    std::vector<std::string> headings;  // option screen headings shown, in order
};

// An answer naming no topic (9, -1, 2.5 or 5) shows the menu again without an option screen; an
// empty answer leaves for the utilities menu.
TEST_F(GeneralHelpTest, MenuRoutesEveryAnswer) {
    const std::string m = kMenuPrompt, o = kOptionPrompt;
    const std::vector<RouteCase> cases = {
        {{""}, {m}, {}},
        {{"2", "", ""},
         {m, o, m},
         {"GENERAL HELP/TRAINING MENU OPTION #2: STARTING & OPERATING PROGRAM"}},
        {{"9", ""}, {m, m}, {}},
        {{"-1", ""}, {m, m}, {}},
        {{"2.5", ""}, {m, m}, {}},
        {{"5", ""}, {m, m}, {}},
        {{"1", "", "3", "", "4", "", ""},
         {m, o, m, o, m, o, m},
         {"GENERAL HELP/TRAINING MENU OPTION #1: GENERAL OPERATING ITEMS",
          "GENERAL HELP/TRAINING MENU OPTION #3: STOPPING PROGRAM",
          "GENERAL HELP/TRAINING MENU OPTION #4: PRINTING"}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answers));
        Shell shell = regular();
        ScriptedConsole con(c.answers);
        EXPECT_EQ(run_help(shell, con), Next::utilities_menu);
        // Together with the prompt list this shows that the screens asked exactly as often as the
        // script provides.
        EXPECT_EQ(con.answers_left(), 0u);

        EXPECT_EQ(con.prompts(), c.prompts);

        std::vector<std::string> headings;
        // A heading follows 79 hyphens and a line break, so it starts at index 80 and runs to the
        // next line break. The rfind from position 0 is a prefix test, which leaves out the menu
        // and the empty screens.
        for (const std::string& screen : con.screens())
            if (screen.rfind(kHyphens79 + "\nGENERAL HELP/TRAINING MENU OPTION #", 0) == 0)
                headings.push_back(screen.substr(80, screen.find('\n', 80) - 80));
        EXPECT_EQ(headings, c.headings);
        EXPECT_LE(con.most_rows_used(), 24);
    }
}

TEST_F(GeneralHelpTest, MenuScreenShowsTitleAndItems) {
    Shell shell = regular();
    ScriptedConsole con({""});
    run_help(shell, con);
    // The menu screen is the one before the final clear.
    std::string menu = con.screens()[con.screens().size() - 2];
    // The menu has 79 hyphens above its title and 80 below it, while the summaries have 80 in both
    // places.
    EXPECT_EQ(
        menu.rfind(kHyphens79 + "\nKOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE\n" +
                       kHyphens80 + "\nGENERAL HELP/TRAINING MENU\n--------------------------\n",
                   0),
        0u);
    for (const char* item :
         {"    1. GENERAL OPERATING ITEMS\n", "    2. STARTING & OPERATING PROGRAM\n",
          "    3. STOPPING PROGRAM\n", "    4. PRINTING\n"})
        EXPECT_NE(menu.find(item), std::string::npos) << item;
    EXPECT_TRUE(con.screen().text().empty());  // Return clears before the utilities menu
}

// Two empty answers suffice for the whole way, one for each summary.
TEST_F(GeneralHelpTest, PresentationShowsBothSummariesAndNeverTheMenu) {
    Shell shell = touring();
    ScriptedConsole con({"", ""});
    EXPECT_EQ(run_help(shell, con), Next::utilities_menu);
    EXPECT_EQ(con.prompts(), (std::vector<std::string>{kFirstSummaryPrompt, kSecondSummaryPrompt}));
    std::vector<std::string> screens = con.screens();
    // The first entry is what stood before the first summary cleared the screen; the summaries are
    // entries 1 and 2. Nothing clears after the second, so it is the last.
    ASSERT_EQ(screens.size(), 3u);
    const std::string tour_title =
        "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE    - AUTOMATIC PRESENTATION";
    EXPECT_EQ(screens[1].rfind(kHyphens80 + "\n" + tour_title + "\n" + kHyphens80 +
                                   "\nUtilities Option 4 - GENERAL HELP/TRAINING MENU\n" +
                                   std::string(80, '.') + "\n",
                               0),
              0u);
    EXPECT_EQ(screens[2].rfind(kHyphens80 + "\n" + tour_title + "\n" + kHyphens80 +
                                   "\nCAPITAL NEEDS PLANNER MODULE HELP/TRAINING MENU\n",
                               0),
              0u);
    EXPECT_NE(
        screens[2].find("       6. NORMAL PROBLEMS: WHAT USUALLY CAUSES INACCURATE RESULTS\n"),
        std::string::npos);
    // Plain Return at both summaries neither ends the tour nor moves its step.
    EXPECT_EQ(shell.control.presentation_flag, presentation_flag::running);
    EXPECT_EQ(shell.control.presentation_step, presentation_step::license_next);
    EXPECT_FALSE(shell.stopped);
    EXPECT_LE(con.most_rows_used(), 24);
}

// Either case of the letter stops the tour. The second summary is still shown, but since the flag
// is off by then its title no longer names the automatic presentation.
TEST_F(GeneralHelpTest, StopAtFirstSummaryStillShowsTheSecondWithPlainTitle) {
    for (const char* stop : {"z", "Z"}) {
        SCOPED_TRACE(stop);
        Shell shell = touring();
        ScriptedConsole con({stop, ""});
        EXPECT_EQ(run_help(shell, con), Next::utilities_menu);
        EXPECT_EQ(con.prompts(),
                  (std::vector<std::string>{kFirstSummaryPrompt, kSecondSummaryPrompt}));
        // Rows count from 0: the upper rule is row 0, the title row 1, the lower rule row 2 and
        // the heading row 3.
        EXPECT_EQ(con.screen().row(1),
                  "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE");
        EXPECT_EQ(con.screen().row(3), "CAPITAL NEEDS PLANNER MODULE HELP/TRAINING MENU");
        // Return at the second summary does not bring the stopped tour back.
        EXPECT_EQ(shell.control.presentation_flag, presentation_flag::off);
        EXPECT_EQ(shell.control.presentation_step, presentation_step::none);
        EXPECT_TRUE(shell.stopped);
        // A stop leaves a default record in storage, not just a changed flag in memory.
        EXPECT_EQ(read_control_record(voldrin::test::test_records()), ControlRecord{});
    }
}

// "zz" is no stop, as the answer has to be the single letter; the tour goes on to the second
// summary, where "z" ends it.
TEST_F(GeneralHelpTest, StopAtSecondSummaryEndsTheTour) {
    Shell shell = touring();
    ScriptedConsole con({"zz", "z"});
    EXPECT_EQ(run_help(shell, con), Next::utilities_menu);
    // The title was drawn before the stop was typed, so it still shows the presentation.
    EXPECT_EQ(con.screen().row(1),
              "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE    - AUTOMATIC PRESENTATION");
    EXPECT_EQ(shell.control.presentation_flag, presentation_flag::off);
    EXPECT_TRUE(shell.stopped);
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), ControlRecord{});
}

// Demonstration mode alone does not bring the summaries; that takes the running presentation flag
// as well.
TEST_F(GeneralHelpTest, DemonstrationWithoutTourShowsTheMenu) {
    Shell shell{voldrin::test::test_records()};
    shell.control.program_mode = kDemonstrationMode;
    ScriptedConsole con({"3", "", ""});
    EXPECT_EQ(run_help(shell, con), Next::utilities_menu);
    EXPECT_EQ(con.prompts(), (std::vector<std::string>{kMenuPrompt, kOptionPrompt, kMenuPrompt}));
    EXPECT_NE(
        con.transcript().find("KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n"),
        std::string::npos);
}

TEST_F(GeneralHelpTest, UtilitiesOptionFourOpensTheMenuAndReturnGoesBack) {
    Shell shell = regular();
    ScriptedConsole con({"4", "1", "", "", ""});
    voldrin::test::CapturePrinter printer;
    std::vector<Next> route;
    Next where = Next::utilities_menu;
    // The route needs six steps; the limit of ten makes a wrong turn fail the comparison below
    // instead of looping on.
    for (int i = 0; i < 10 && where != Next::main_menu; ++i) {
        where = show_screen(where, shell, con, printer);
        route.push_back(where);
    }
    // Six steps use only five answers, because general_help passes control on without asking
    // anything.
    EXPECT_EQ(route,
              (std::vector<Next>{Next::general_help, Next::help_menu, Next::help_operating_items,
                                 Next::help_menu, Next::utilities_menu, Next::main_menu}));
    const std::string utilities_prompt =
        "                             Just Press Return for MAIN MENU OF OPTIONS:..... ";
    EXPECT_EQ(con.prompts(), (std::vector<std::string>{utilities_prompt, kMenuPrompt, kOptionPrompt,
                                                       kMenuPrompt, utilities_prompt}));
}

}  // namespace
}  // namespace voldrin::shell
