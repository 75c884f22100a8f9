/*
 * Plays the utilities screens with scripted answers and checks where they lead, what they show and
 * what they ask. A Flow takes its answers in advance and holds the shell state; a test sets that
 * state, goes on with step for one screen or run for a chain, then reads back the screens and
 * prompts. Each test has its InMemoryFiles in place before its Flow. Prompts and many lines are
 * compared as whole texts, so a change of wording or spacing in the screens has to be made here
 * too.
 */
#include "shell/utilities.h"

#include <gtest/gtest.h>

#include "support/shell_flow.h"
#include "support/test_records.h"

namespace voldrin::shell::test {
namespace {

const char* kExplanationLine =
    "  OPTION 2. DETAILS OF A TOTAL PRELIMINARY FINANCIAL ANALYSIS PROGRAM:";
const char* kMenuPrompt =
    "                             Just Press Return for MAIN MENU OF OPTIONS:..... ";
const char* kPrinterPrompt =
    "                                   Just Press Return for UTILITIES MENU:..... ";

// Counts screens, not occurrences: a screen that holds the part twice still adds one.
int count(const std::vector<std::string>& screens, const std::string& part) {
    int n = 0;
    for (const std::string& s : screens) n += contains(s, part) ? 1 : 0;
    return n;
}

// Sets the mode explicitly, so the tests built on it do not depend on the mode a new Flow starts
// in.
Flow demonstration_flow(std::vector<std::string> answers) {
    Flow flow(std::move(answers));
    flow.state.control.program_mode = kDemonstrationMode;
    return flow;
}

TEST(Utilities, DemonstrationExplanationOncePerVisitFromTheMainMenu) {
    InMemoryFiles files;
    // Main menu 3, explanation, menu 3, printer screen, menu again (no
    // explanation), Return to the main menu, 3 again: explanation again.
    Flow flow = demonstration_flow({"3", "", "3", "", "", "3", "", ""});
    flow.run(Next::main_menu);
    std::vector<std::string> screens = flow.screens();
    // One for each entry from the main menu. The return from the printer screen in between must
    // not add a third.
    EXPECT_EQ(count(screens, kExplanationLine), 2);
    EXPECT_TRUE(contains(screens[2], kExplanationLine));
    EXPECT_TRUE(contains(screens[3], "MAIN UTILITIES MENU\n-------------------"));
    EXPECT_TRUE(contains(screens[4], "Utilities Option 3 - Special Instructions for Printing"));
    // Screen 5 is passed over: printer_setup clears the console after its answer and the menu then
    // opens a screen of its own, which leaves an extra entry between 4 and 6.
    EXPECT_TRUE(contains(screens[6], "MAIN UTILITIES MENU"));
    EXPECT_TRUE(contains(screens[7], "MAIN MENU OF OPTIONS:"));
    EXPECT_TRUE(contains(screens[8], kExplanationLine));
    // Prompt 0 was the main menu's, so 1 is the one under the explanation.
    EXPECT_EQ(flow.console.prompts()[1], "Press Return to Continue:.....  ");
    expect_screens_fit(flow);
}

TEST(Utilities, RegularModeShowsTheMenuAtOnce) {
    InMemoryFiles files;
    Flow flow({""});
    flow.state.control.program_mode = kRegularMode;
    // This step draws nothing, so the menu is screen 1 although it is the second step. Entry 0 is
    // what stood before the first screen was opened.
    EXPECT_EQ(flow.step(Next::utilities), Next::utilities_menu);
    EXPECT_EQ(flow.step(Next::utilities_menu), Next::main_menu);
    std::vector<std::string> menu = lines_of(flow.screens()[1]);
    // Sixteen drawn lines and the prompt. ASSERT ends the test on a mismatch, since the indexes
    // below, up to 15, could otherwise reach past the end of a shorter list.
    ASSERT_EQ(menu.size(), 17u);
    EXPECT_EQ(menu[1], "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE");
    EXPECT_EQ(menu[3], "MAIN UTILITIES MENU");
    EXPECT_EQ(menu[6], "       2. DETAILS OF A TOTAL PRELIMINARY FINANCIAL ANALYSIS PROGRAM");
    EXPECT_EQ(menu[8], "       3. SPECIAL INSTRUCTIONS FOR PRINTING");
    EXPECT_EQ(menu[10], "       4. GENERAL HELP/TRAINING MENU");
    EXPECT_EQ(menu[12], "       5. LICENSE AGREEMENT");
    EXPECT_EQ(menu[14], kHyphens80);
    EXPECT_EQ(menu[15], "Type Number of ITEM DESIRED and Press Return or");
    EXPECT_EQ(flow.console.prompts()[0], kMenuPrompt);
}

TEST(Utilities, ChoiceDispatch) {
    struct Case {
        std::string answer;
        Next next;
    };
    // The edges matter most: 7 and 5.5 lie above 5 and leave for the main menu, while 1, -1 and
    // 2.5 name no option and bring the menu again.
    for (const Case& c :
         {Case{"", Next::main_menu}, Case{"0", Next::main_menu}, Case{"7", Next::main_menu},
          Case{"5.5", Next::main_menu}, Case{"1", Next::utilities_menu},
          Case{"-1", Next::utilities_menu}, Case{"2.5", Next::utilities_menu},
          Case{"2", Next::total_analysis}, Case{"3", Next::printer_setup},
          Case{"4", Next::general_help}, Case{"5", Next::license_agreement}}) {
        InMemoryFiles files;
        // The script holds one answer and the step uses it up, so each case needs a Flow of its
        // own.
        Flow flow({c.answer});
        flow.state.control.program_mode = kRegularMode;
        EXPECT_EQ(flow.step(Next::utilities_menu), c.next) << c.answer;
    }
}

TEST(Utilities, OptionTwoWritesHandOverCodeOneAroundTheDescription) {
    InMemoryFiles files;
    // The "2" picks the option and the heading step asks nothing, so the three Returns all go to
    // the description. The check that no answers are left depends on this.
    Flow flow({"2", "", "", ""});
    flow.state.control.program_mode = kRegularMode;
    flow.state.control.printer_setup = kLaserPrinter;
    EXPECT_EQ(flow.step(Next::utilities_menu), Next::total_analysis);
    EXPECT_EQ(flow.step(Next::total_analysis), Next::analysis_description);
    EXPECT_EQ(flow.step(Next::analysis_description), Next::utilities_menu);
    EXPECT_EQ(flow.console.answers_left(), 0u);
    std::vector<std::string> heading = lines_of(flow.screens()[2]);
    EXPECT_EQ(heading[3],
              "Utilities Option 2 - Instructions for TOTAL PRELIMINARY FINANCIAL ANALYSIS");
    EXPECT_EQ(heading[4],
              "-------------------------------------------------------------------------");
    // After the description the file still holds its hand-over code 1, while the record in memory
    // is back at 0. The stored module request and analysis mode are 0, so this was not the
    // normalising write, which would have made them 2 and 1.
    EXPECT_EQ(stored_record(), (ControlRecord{.program_mode = kRegularMode,
                                              .handover_code = handover_code::description,
                                              .printer_setup = kLaserPrinter}));
    EXPECT_EQ(flow.state.control,
              (ControlRecord{.program_mode = kRegularMode, .printer_setup = kLaserPrinter}));
}

TEST(PrinterSetUp, ToggleShowsTheScreenAgainAndIsNotWrittenAtOnce) {
    InMemoryFiles files;
    ControlRecord stored;
    stored.printer_setup = 3;
    write_control_record(voldrin::test::test_records(), stored);
    // The "3" opens the printer screen, each "1" flips the set-up and the last Return leaves.
    // Starting from 3 the value runs 3, 1, 0, 1.
    Flow flow({"3", "1", "1", "1", ""});
    flow.state.control = stored;
    flow.state.control.program_mode = kRegularMode;
    EXPECT_EQ(flow.run(Next::utilities_menu), Next::utilities_menu);
    // The script ends at the menu shown after the printer screen.
    std::vector<std::string> screens = flow.screens();
    const std::string regular = "     This Program is now set-up for REGULAR PRINTERS";
    const std::string laser = "     This Program is now set-up for LASER PRINTERS";
    // The printer screens fall on even entries because each answer is followed by a clear and then
    // by the next screen's opening.
    EXPECT_TRUE(contains(screens[2], regular));  // a stored 3 counts as regular
    EXPECT_TRUE(contains(screens[4], laser));
    EXPECT_TRUE(contains(screens[6], regular));
    EXPECT_TRUE(contains(screens[8], laser));
    EXPECT_TRUE(contains(screens[10], "MAIN UTILITIES MENU"));
    EXPECT_EQ(flow.state.control.printer_setup, kLaserPrinter);
    // The file keeps the 3 written at the start although memory has changed three times.
    EXPECT_EQ(stored_record().printer_setup, 3);

    std::vector<std::string> laser_screen = lines_of(screens[4]);
    EXPECT_EQ(laser_screen[3], "Utilities Option 3 - Special Instructions for Printing");
    EXPECT_EQ(laser_screen[9], "     below.");
    EXPECT_EQ(laser_screen[15], kHyphens80);
    EXPECT_EQ(laser_screen[16], "Type 1 and Press Return to CHANGE PRINTER SET-UP or");
    // Prompt 0 is the menu's; 1 is the first of the printer screen's.
    EXPECT_EQ(flow.console.prompts()[1], kPrinterPrompt);
    // The note goes with a presentation, and none is on here.
    EXPECT_FALSE(contains(screens[2], "NOTE:"));
    expect_screens_fit(flow);
}

TEST(PrinterSetUp, AfterAStoppedTourGoesOnToTheMainMenuWithoutAsking) {
    InMemoryFiles files;
    // One answer, for the menu. The printer step has to manage without a second.
    Flow flow = demonstration_flow({"3"});
    flow.state.stopped = true;
    flow.state.utilities_explanation_shown = true;
    EXPECT_EQ(flow.step(Next::utilities_menu), Next::printer_setup);
    EXPECT_EQ(flow.step(Next::printer_setup), Next::main_menu);
    EXPECT_EQ(flow.console.prompts().size(), 1u);
    // The line that leads up to the question is still drawn, because the stopped tour is tested
    // after it; the prompt itself is left out.
    EXPECT_TRUE(
        contains(flow.last_screen(), "Type 1 and Press Return to CHANGE PRINTER SET-UP or"));
}

TEST(LicenseAgreement, PromptsByModeAndTourState) {
    struct Case {
        float mode;
        float flag;
        bool stopped;
        std::vector<std::string> answers;
        std::string prompt;  // "" when none is shown
        Next next;
    };
    const std::string plain = "Press Return for UTILITIES MENU   ";
    const std::string tour =
        ">>>>> Press Return for UTILITIES MENU (or Type z and Press Return to STOP):. ";
    // The stopped case has no answers, as it must not ask. The tour prompt names a small z, and
    // the last case types a capital one, which must stop the tour as well.
    for (const Case& c :
         {Case{kRegularMode, presentation_flag::off, false, {""}, plain, Next::utilities},
          Case{kDemonstrationMode, presentation_flag::off, false, {""}, plain, Next::utilities},
          Case{kDemonstrationMode, presentation_flag::off, true, {}, "", Next::main_menu},
          Case{kDemonstrationMode, presentation_flag::running, false, {""}, tour, Next::utilities},
          Case{kDemonstrationMode,
               presentation_flag::running,
               false,
               {"Z"},
               tour,
               Next::main_menu}}) {
        InMemoryFiles files;
        // The menu takes the "5", which leaves the case's own answers for the license screen.
        std::vector<std::string> answers = {"5"};
        answers.insert(answers.end(), c.answers.begin(), c.answers.end());
        Flow flow(answers);
        flow.state.control.program_mode = c.mode;
        flow.state.control.presentation_flag = c.flag;
        // The tour cases stand at step 15, utilities option 5 next, in agreement with the "5"
        // given at the menu.
        flow.state.control.presentation_step = c.flag != presentation_flag::off
                                                   ? presentation_step::license_next
                                                   : presentation_step::none;
        flow.state.stopped = c.stopped;
        flow.state.utilities_explanation_shown = true;
        EXPECT_EQ(flow.step(Next::utilities_menu), Next::license_agreement);
        EXPECT_EQ(flow.step(Next::license_agreement), c.next);
        std::vector<std::string> license = lines_of(flow.last_screen());
        EXPECT_EQ(license[0], kHyphens79);
        EXPECT_EQ(license[2], kHyphens79);
        EXPECT_EQ(license[21], kHyphens79);
        EXPECT_EQ(license.size(), c.prompt.empty() ? 22u : 23u);
        ASSERT_EQ(flow.console.prompts().size(), c.prompt.empty() ? 1u : 2u);
        if (!c.prompt.empty()) {
            EXPECT_EQ(flow.console.prompts()[1], c.prompt);
        }
    }
}

}  // namespace
}  // namespace voldrin::shell::test
