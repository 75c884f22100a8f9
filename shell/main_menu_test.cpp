/*
 * Drives the shell with scripted answers and checks what it leaves behind: the screens drawn, the
 * prompts asked, the next step chosen, the control record in memory and the record in the file. A
 * test creates its in-memory files first, stores a starting record if it needs one, and only then
 * runs a Flow. The answers are used up in the order of the prompts, so a screen added to or taken
 * from the route shifts the answers after it. Memory and file are compared separately, because a
 * change made in memory reaches the file only with a later write.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include "support/shell_flow.h"
#include "support/test_records.h"

namespace voldrin::shell::test {
namespace {

using voldrin::test::ScriptedConsole;

// Puts a record in the control file as if an earlier run had left it. InMemoryFiles must already
// exist at the call, and the Flow must run afterwards, since start-up is the step that reads the
// record.
void store(const ControlRecord& record) {
    write_control_record(voldrin::test::test_records(), record);
}

TEST(ShellStartUp, FirstStartInEmptyDirectoryShowsIntroductionAndRegularMenu) {
    InMemoryFiles files;
    // The empty answer at the start-up prompt chooses REGULAR mode, and 5 at the main menu leads
    // through the exit screen to the end of the run.
    Flow flow({"", "5"});
    EXPECT_EQ(flow.run(), Next::exit_program);

    // Index 0 holds what was on the screen before the first clear, so the introduction is screen 1
    // and, in REGULAR mode, the menu is screen 2.
    std::vector<std::string> intro = lines_of(flow.screens()[1]);
    // Stops the test here if rows are missing, because the checks below index into the lines up to
    // row 21.
    ASSERT_GE(intro.size(), 23u);
    // The banner: asterisk line, nine block-letter rows, the fixed rows, the
    // maker's row and the asterisk line again, every row 79 wide and framed.
    std::string asterisks;
    // Odd columns get an asterisk and even ones a blank, which makes 40 asterisks and 39 blanks.
    // With an odd width the line ends in an asterisk, so no trailing blank is there for the
    // virtual screen to cut.
    for (int column = 1; column <= 79; ++column) asterisks += column % 2 ? '*' : ' ';
    EXPECT_EQ(intro[0], asterisks);
    EXPECT_EQ(intro[14], asterisks);
    // Rows 1 to 9 are the block letters, 10 to 12 the fixed rows and 13 the maker's row. The frame
    // is checked on all of them, the exact text only on the fixed rows.
    for (size_t row = 1; row <= 13; ++row) {
        // Trailing blanks are cut by the virtual screen; every framed row ends in '*'.
        EXPECT_EQ(intro[row].size(), 79u) << intro[row];
        EXPECT_EQ(intro[row].front(), '*');
        EXPECT_EQ(intro[row].back(), '*');
    }
    EXPECT_EQ(intro[10],
              "*                                                                             *");
    EXPECT_EQ(intro[11],
              "*               CAPITAL NEEDS (LIFE INSURANCE) FINANCIAL PLANNER              *");
    EXPECT_EQ(intro[12],
              "*                                 Version 3.0                                 *");
    EXPECT_EQ(intro[15], kHyphens80);
    for (size_t row = 16; row <= 18; ++row) EXPECT_EQ(intro[row].front(), ' ');
    EXPECT_EQ(intro[19], "");  // the " " line, its blank cut by the screen
    EXPECT_EQ(intro[20], kHyphens80);
    EXPECT_EQ(intro[21], "Type 1 & Press Return for DEMONSTRATION Program or");
    EXPECT_EQ(flow.console.prompts()[0], voldrin::test::kStartUpPrompt);

    // REGULAR mode goes from the introduction directly to the menu, with none of the demonstration
    // screens in between.
    std::string menu = flow.screens()[2];
    EXPECT_TRUE(contains(menu, "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE"));
    // The line break in the searched text makes sure that the exit line ends there and carries no
    // further words.
    EXPECT_TRUE(contains(menu, kRegularExit + "\n"));
    EXPECT_FALSE(contains(menu, ">>>>>"));
    EXPECT_EQ(flow.console.prompts()[1], kMainMenuPrompt);
    expect_screens_fit(flow);
}

TEST(ShellStartUp, OrdinaryStartWritesBeforeTheIntroductionAndKeepsTheModeChoiceInMemory) {
    InMemoryFiles files;
    // Fields the start must reset hold values different from the reset ones, so a forgotten reset
    // shows up. The program mode, the value 6 in reserved_9 and the laser printer are there to
    // show what a start must carry over.
    store({.module_request = module_request::help_training,
           .presentation_flag = presentation_flag::running,
           .status_code = status_code::saved_after_help,
           .analysis_mode = 7,
           .presentation_step = presentation_step::printer_setup_next,
           .reserved_6 = 5,
           .program_mode = kDemonstrationMode,
           .handover_code = handover_code::none,
           .reserved_9 = 6,
           .printer_setup = kLaserPrinter});

    Flow flow({""});
    // The run ends when main_menu is returned as the next step, before the menu itself is entered.
    // One answer is therefore enough, and the record is seen before the menu can change it.
    EXPECT_EQ(flow.run_to(Next::start_up, Next::main_menu), Next::main_menu);

    // The REGULAR choice reaches the file only with the next write.
    EXPECT_EQ(stored_record(), (ControlRecord{.module_request = module_request::fresh_start,
                                              .presentation_flag = presentation_flag::off,
                                              .status_code = status_code::none,
                                              .analysis_mode = kCurrentMode,
                                              .presentation_step = presentation_step::none,
                                              .reserved_6 = kReservedValue,
                                              .program_mode = kDemonstrationMode,
                                              .handover_code = handover_code::none,
                                              .reserved_9 = 6,
                                              .printer_setup = kLaserPrinter}));
    // Memory differs from the file in the program mode alone: the file still has DEMONSTRATION
    // from the earlier run, while the empty answer has set REGULAR here. Writing after the
    // introduction instead of before it would make the two equal and fail the check above.
    EXPECT_EQ(flow.state.control, (ControlRecord{.module_request = module_request::fresh_start,
                                                 .presentation_flag = presentation_flag::off,
                                                 .status_code = status_code::none,
                                                 .analysis_mode = kCurrentMode,
                                                 .presentation_step = presentation_step::none,
                                                 .reserved_6 = kReservedValue,
                                                 .program_mode = kRegularMode,
                                                 .handover_code = handover_code::none,
                                                 .reserved_9 = 6,
                                                 .printer_setup = kLaserPrinter}));
}

// On the way back from the module the record holds the state of a session still under way, here a
// running tour at module_visited. Resetting it as an ordinary start does would lose the user's
// place in the tour.
TEST(ShellStartUp, HandOverCodeThreeGoesStraightToTheMenuWithNothingWritten) {
    InMemoryFiles files;
    const ControlRecord back{.module_request = module_request::fresh_start,
                             .presentation_flag = presentation_flag::running,
                             .status_code = status_code::module_started,
                             .analysis_mode = kCurrentVsProposedMode,
                             .presentation_step = presentation_step::module_visited,
                             .program_mode = kDemonstrationMode,
                             .handover_code = handover_code::back_to_shell,
                             .printer_setup = kLaserPrinter};
    store(back);
    std::string bytes = read_file(kControlFileName);

    // No answers are scripted because this route asks nothing; the empty transcript below confirms
    // that neither the introduction nor a prompt appeared.
    Flow flow({});
    EXPECT_EQ(flow.run_to(Next::start_up, Next::main_menu), Next::main_menu);
    EXPECT_EQ(flow.console.transcript(), "");
    EXPECT_EQ(read_file(kControlFileName), bytes);
    // The hand-over code is still back_to_shell at this point. Clearing it is the work of the main
    // menu, which this run does not enter.
    EXPECT_EQ(flow.state.control, back);
}

// Only back_to_shell skips the introduction. The other two codes must not be taken for a return
// from the module, so the start-up prompt has to appear and the code has to be reset to none.
TEST(ShellStartUp, HandOverCodesOneAndTwoStartAsUsual) {
    for (float code : {handover_code::description, handover_code::notice}) {
        // New files in each round keep the record written for the first code from being read in
        // the second.
        InMemoryFiles files;
        ControlRecord left;
        left.handover_code = code;
        left.program_mode = kRegularMode;
        store(left);
        Flow flow({""});
        EXPECT_EQ(flow.run_to(Next::start_up, Next::main_menu), Next::main_menu);
        EXPECT_TRUE(
            contains(flow.console.transcript(), "Just Press Return for REGULAR Program:....  "));
        EXPECT_EQ(flow.state.control.handover_code, handover_code::none) << code;
    }
}

// DEMONSTRATION mode needs an answer equal to 1. The value 1.5 gives REGULAR, so the answer is
// neither cut to a whole number nor tested merely for being positive or not zero.
TEST(ShellStartUp, StartUpAnswersChooseTheMode) {
    struct Case {
        std::string answer;
        bool demonstration;
    };
    for (const Case& c : {Case{"1", true}, Case{"", false}, Case{"0", false}, Case{"2", false},
                          Case{"-1", false}, Case{"1.5", false}}) {
        InMemoryFiles files;
        // The three empty answers serve the instructions, the presentation offer and the menu
        // explanation, which only the answer 1 brings up. In the other cases they stay unused.
        Flow flow({c.answer, "", "", ""});
        flow.run_to(Next::start_up, Next::main_menu);
        EXPECT_EQ(flow.state.demonstration(), c.demonstration) << c.answer;
        // Choosing DEMONSTRATION does not start the tour by itself; that takes a 1 at the
        // presentation offer, and the answer given there is empty.
        EXPECT_EQ(flow.state.control.presentation_flag, presentation_flag::off) << c.answer;
    }
}

TEST(ShellStartUp, DemonstrationIntroductionScreensInOrder) {
    InMemoryFiles files;
    Flow flow({"1", "", "", ""});
    EXPECT_EQ(flow.run_to(Next::start_up, Next::main_menu), Next::main_menu);
    std::vector<std::string> screens = flow.screens();
    ASSERT_EQ(screens.size(), 5u);  // before the first clear, intro, three demonstration screens

    std::vector<std::string> instructions = lines_of(screens[2]);
    EXPECT_EQ(instructions[1], "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE");
    EXPECT_EQ(instructions[3], "SUGGESTED INSTRUCTIONS TO USE THIS PROGRAM");
    EXPECT_EQ(instructions[4], "------------------------------------------");

    std::vector<std::string> offer = lines_of(screens[3]);
    EXPECT_EQ(offer[1],
              "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE     -    INTRODUCTION SCREEN");
    EXPECT_EQ(offer[7], "                                 *   KOVAR   *");
    EXPECT_EQ(offer[10], "          CAPITAL NEEDS (LIFE INSURANCE) FINANCIAL PLANNER Version 3.0");
    EXPECT_EQ(offer[14],
              "  For This DEMONSTRATION you have the Option for an AUTOMATIC PRESENTATION or");
    EXPECT_EQ(offer[21], "Type 1 and Press Return for AUTOMATIC PRESENTATION or");

    std::vector<std::string> explanation = lines_of(screens[4]);
    EXPECT_EQ(explanation[3],
              "(In the Demonstration Mode, Each Menu will be preceded by an explanation screen)");
    EXPECT_EQ(explanation[19],
              "   OPTION 5 = Exit KOVAR Demonstration Program: Will exit the program and return");

    // Prompt 0 is the start-up prompt, so prompts 1 to 3 belong to the instructions, the
    // presentation offer and the menu explanation, in that order.
    std::vector<std::string> prompts = flow.console.prompts();
    EXPECT_EQ(prompts[1], "Press Return to Continue: ");
    EXPECT_EQ(prompts[2],
              "                             Just Press Return for MAIN MENU OF OPTIONS:..... ");
    EXPECT_EQ(prompts[3], "Press Return to Continue:.....  ");
    expect_screens_fit(flow);
}

TEST(ShellStartUp, PresentationOfferAnswers) {
    // The varied answer is the third one, given at the presentation offer. Only 1 starts the tour;
    // an empty answer or another number declines it.
    for (std::string answer : {"1", "", "2", "-1"}) {
        InMemoryFiles files;
        Flow flow({"1", "", answer, ""});
        flow.run_to(Next::start_up, Next::main_menu);
        EXPECT_EQ(flow.state.control.presentation_flag, answer == "1" ? 1 : 0) << answer;
        // Accepting the offer turns on the flag but leaves the step at none. That is the step of
        // the tour's first main menu stop, so the tour begins with option 1.
        EXPECT_EQ(flow.state.control.presentation_step, presentation_step::none);
        // The last prompt comes from the menu explanation, the screen after the offer. It tells
        // the user how to stop as soon as the flag is on, before the tour has opened its first
        // option.
        EXPECT_EQ(
            flow.console.prompts().back(),
            answer == "1"
                ? ">>>>> Press Return to Continue (or Type z and Press Return to STOP):.....  "
                : "Press Return to Continue:.....  ");
    }
}

// The menu as drawn for a state; the prompt is answered so that it ends.
std::vector<std::string> menu_lines(float mode, float flag, float step) {
    // Sets the state by hand and runs the menu step alone, so that tour positions can be drawn
    // without playing the tour up to them.
    InMemoryFiles files;
    // With the flag on, the menu asks its tour prompt and z stops the tour; with the flag off it
    // asks for a number, and 0 opens no option. Either way one answer ends the step.
    Flow flow({flag != 0 ? "z" : "0"});
    flow.state.control.program_mode = mode;
    flow.state.control.presentation_flag = flag;
    flow.state.control.presentation_step = step;
    flow.step(Next::main_menu);
    return lines_of(flow.screens()[1]);
}

// The marker stands at the option the tour opens next and takes the place of leading blanks. It
// must agree with the tour table: narrative_visited marks option 2, for example, and closing marks
// nothing because no option is left to open.
TEST(MainMenu, OptionLinesForEveryState) {
    const std::string demo = "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE";
    const std::string tour =
        "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE    - AUTOMATIC PRESENTATION";
    const std::string regular = "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE";
    const std::string one = "                   1 = Program Narrative Presentation.";
    const std::string one_marked = "             >>>>> 1 = Program Narrative Presentation.";
    const std::string two = "                   2 = CAPITAL NEEDS FINANCIAL PLANNER MODULE";
    const std::string two_marked = "             >>>>> 2 = CAPITAL NEEDS FINANCIAL PLANNER MODULE";
    const std::string three = "                   3 = Main Utilities Options Menu.";
    const std::string three_marked = "             >>>>> 3 = Main Utilities Options Menu.";
    const std::string four = "                   4 = Customer Service and Order Information/Form.";
    const std::string four_marked =
        "             >>>>> 4 = Customer Service and Order Information/Form.";
    const std::string tour_exit = "                   5 = Exit KOVAR Demonstration Program.";
    struct Case {
        float mode, flag, step;
        std::string title;
        std::vector<std::string> options;  // options 1 to 4 and the exit lines
    };
    for (const Case& c : {
             Case{kRegularMode,
                  presentation_flag::off,
                  presentation_step::none,
                  regular,
                  {one, two, three, four, kRegularExit}},
             Case{kDemonstrationMode,
                  presentation_flag::off,
                  presentation_step::none,
                  demo,
                  {one, two, three, four, kDemoExitLine1, kDemoExitLine2}},
             Case{kDemonstrationMode,
                  presentation_flag::running,
                  presentation_step::none,
                  tour,
                  {one_marked, two, three, four, tour_exit}},
             Case{kDemonstrationMode,
                  presentation_flag::running,
                  presentation_step::narrative_visited,
                  tour,
                  {one, two_marked, three, four, tour_exit}},
             Case{kDemonstrationMode,
                  presentation_flag::running,
                  presentation_step::module_visited,
                  tour,
                  {one, two, three_marked, four, tour_exit}},
             Case{kDemonstrationMode,
                  presentation_flag::running,
                  presentation_step::customer_service_next,
                  tour,
                  {one, two, three, four_marked, tour_exit}},
             Case{kDemonstrationMode,
                  presentation_flag::running,
                  presentation_step::closing,
                  tour,
                  {one, two, three, four, tour_exit}},
         }) {
        SCOPED_TRACE(c.step);
        std::vector<std::string> lines = menu_lines(c.mode, c.flag, c.step);
        EXPECT_EQ(lines[1], c.title);
        EXPECT_EQ(lines[3], "MAIN MENU OF OPTIONS:");
        std::vector<std::string> options = {lines[6], lines[8], lines[10], lines[12], lines[14]};
        if (c.options.size() == 6) options.push_back(lines[15]);
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(lines[c.options.size() == 6 ? 17 : 16], kHyphens80);
    }
}

// The menu turns the flag on by itself when it is shown at module_visited, even though it was off
// on entry. The empty answer lets the tour continue, so the flag is still on after the step.
TEST(MainMenu, ShowingStepTenSetsThePresentationFlag) {
    InMemoryFiles files;
    Flow flow({""});
    flow.state.control.program_mode = kDemonstrationMode;
    flow.state.control.presentation_flag = presentation_flag::off;
    flow.state.control.presentation_step = presentation_step::module_visited;
    flow.step(Next::main_menu);
    EXPECT_EQ(flow.state.control.presentation_flag, presentation_flag::running);
}

TEST(MainMenu, EntryClearsHandOverCodeAndScreenFlags) {
    InMemoryFiles files;
    // An answer of 0 opens no option, so the cleared values checked below come from the menu step
    // itself and not from a screen opened after it.
    Flow flow({"0"});
    flow.state.control.program_mode = kRegularMode;
    flow.state.control.handover_code = handover_code::back_to_shell;
    flow.state.stopped = true;
    flow.state.utilities_explanation_shown = true;
    flow.step(Next::main_menu);
    EXPECT_EQ(flow.state.control.handover_code, handover_code::none);
    EXPECT_FALSE(flow.state.stopped);
    EXPECT_FALSE(flow.state.utilities_explanation_shown);
}

// The range is judged on the number as typed: 0.5 and 5.5 lie outside 1 to 5 and bring the menu
// back, while 2.5 lies inside and opens option 3. Rounding before the range check would not give
// all three results. An empty answer acts like 0, and 1E0 is read as 1.
TEST(MainMenu, ChoiceIsDispatchedAsANumber) {
    struct Case {
        std::string answer;
        Next next;
    };
    for (const Case& c :
         {Case{"0", Next::main_menu}, Case{"6", Next::main_menu}, Case{"-1", Next::main_menu},
          Case{"", Next::main_menu}, Case{"0.5", Next::main_menu}, Case{"5.5", Next::main_menu},
          Case{"1", Next::narrative}, Case{"2.5", Next::utilities}, Case{"3", Next::utilities},
          Case{"4", Next::customer_service}, Case{"2", Next::planning_module},
          Case{"5", Next::exit_screen}, Case{"1E0", Next::narrative}}) {
        InMemoryFiles files;
        Flow flow({c.answer});
        flow.state.control.program_mode = kRegularMode;
        EXPECT_EQ(flow.step(Next::main_menu), c.next) << c.answer;
    }
}

// Text that is not a number does not count as a choice. The question is repeated within the same
// menu step, which then returns the route for the second answer, 4.
TEST(MainMenu, UnreadableAnswerIsAskedAgain) {
    InMemoryFiles files;
    Flow flow({"two", "4"});
    flow.state.control.program_mode = kRegularMode;
    EXPECT_EQ(flow.step(Next::main_menu), Next::customer_service);
    EXPECT_TRUE(contains(flow.console.transcript(), "two\nRedo from start\n"));
}

TEST(StartingTheModule, RegularModeWritesTheExampleRecordAndShowsTheLoadingLine) {
    InMemoryFiles files;
    // A start keeps the printer setup, so the laser printer stored here has to appear again in the
    // record written for the module.
    ControlRecord laser;
    laser.printer_setup = kLaserPrinter;
    store(laser);
    Flow flow({"", "2"});
    EXPECT_EQ(flow.run(), Next::start_module);

    const unsigned char example[] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                                     0x00, 0x20, 0x20, 0x20, 0x00, 0x00, 0x04, 0x00, 0x03,
                                     0x00, 0x20, 0x20, 0x00, 0x00, 0x20, 0x20, 0x01, 0x00};
    // Comparing the raw bytes fixes the layout of the file, which a record written and read back
    // by the same code would not do. The string is built from the two ends of the array because
    // the data contains zero bytes, and a plain C string would stop at the first.
    EXPECT_EQ(read_file(kControlFileName), std::string(std::begin(example), std::end(example)));
    EXPECT_EQ(lines_of(flow.last_screen()), (std::vector<std::string>{"", "", "", kLoadingLine}));
}

TEST(StartingTheModule, DemonstrationShowsTheExplanationAndWritesAnalysisModeTwo) {
    InMemoryFiles files;
    // The stored mode is REGULAR, so the DEMONSTRATION mode found in the file at the end can only
    // come from the answer given in this run.
    ControlRecord regular_before;
    regular_before.program_mode = kRegularMode;
    store(regular_before);
    // After the 1 come three empty answers for the introduction screens, then 2 at the main menu
    // and one more empty answer for the module explanation. That makes the menu screen 5 and the
    // explanation screen 6.
    Flow flow({"1", "", "", "", "2", ""});
    EXPECT_EQ(flow.run(), Next::start_module);

    std::vector<std::string> screens = flow.screens();
    std::string menu = screens[5];
    EXPECT_TRUE(contains(menu, kDemoExitLine1 + "\n" + kDemoExitLine2 + "\n"));
    EXPECT_FALSE(contains(menu, ">>>>>"));

    std::vector<std::string> explanation = lines_of(screens[6]);
    EXPECT_EQ(explanation[1], "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE");
    EXPECT_TRUE(
        contains(screens[6],
                 "In the sample case, the current situation shows a capital shortage of $228,409.\n"
                 "For the Proposed situation, we increased personal life insurance $150,000 and\n"
                 "converted $12,000 insurance cash value to an annuity. We decreased the funding\n"
                 "for education and increased the emergency fund as death expense items. These\n"
                 "actions and the reduction of the marginal tax bracket allows for the goal to\n"
                 "be reached.\n"));
    // The tour was declined at the offer, so the explanation must leave out the text meant for the
    // presentation.
    EXPECT_FALSE(contains(screens[6], "For the Automatic Presentation"));
    EXPECT_EQ(flow.console.prompts().back(),
              "Press Return for CAPITAL NEEDS PLANNING MODULE:......   ");
    EXPECT_TRUE(contains(flow.last_screen(), "LOADING CAPITAL NEEDS PLANNING MODULE"));

    // This write takes the mode choice from memory to the file and sets back_to_shell, the code
    // that makes the next start skip the introduction and go straight to the menu.
    EXPECT_EQ(stored_record(), (ControlRecord{.module_request = module_request::fresh_start,
                                              .analysis_mode = kCurrentVsProposedMode,
                                              .program_mode = kDemonstrationMode,
                                              .handover_code = handover_code::back_to_shell}));
    expect_screens_fit(flow);
}

TEST(ShellExit, ExitScreenAndLastWrite) {
    InMemoryFiles files;
    Flow flow({"", "5"});
    EXPECT_EQ(flow.run(), Next::exit_program);
    std::vector<std::string> exit = lines_of(flow.last_screen());
    ASSERT_EQ(exit.size(), 21u);
    EXPECT_EQ(exit[15], kHyphens80);
    EXPECT_EQ(exit[19], kHyphens80);  // the notice, then no " " line
    EXPECT_EQ(exit[20], kThankYou);
    // The banner and notice are those of the introduction.
    std::vector<std::string> intro = lines_of(flow.screens()[1]);
    // Rows 0 to 18 cover the banner, the first hyphen line and the notice. Row 19 is left out
    // because the screens part there: the introduction has its blank line, the exit screen already
    // has hyphens.
    for (size_t row = 0; row < 19; ++row) EXPECT_EQ(exit[row], intro[row]);

    const ControlRecord last{.module_request = module_request::fresh_start,
                             .analysis_mode = kCurrentMode,
                             .program_mode = kRegularMode};
    // The file must now hold REGULAR, which start-up had set only in memory. File and memory have
    // to agree after the last write.
    EXPECT_EQ(stored_record(), last);
    EXPECT_EQ(flow.state.control, last);
}

TEST(ShellExit, ExitDuringThePresentationClearsTheFlag) {
    InMemoryFiles files;
    Flow flow({"5"});
    flow.state.control = {.presentation_flag = presentation_flag::running,
                          .status_code = status_code::module_started,
                          .presentation_step = presentation_step::utilities_done,
                          .program_mode = kRegularMode,
                          .handover_code = handover_code::back_to_shell,
                          .printer_setup = kLaserPrinter};
    // Entering at the main menu bypasses start-up, which would otherwise reset the state set by
    // hand above.
    EXPECT_EQ(flow.run(Next::main_menu), Next::exit_program);
    // The flag, the status code and the hand-over code are back at their defaults, but the step
    // stays at utilities_done and the printer setup is kept. Ending the tour through end_tour
    // would have set the step to none, so this exit is a different route.
    EXPECT_EQ(stored_record(),
              (ControlRecord{.module_request = module_request::fresh_start,
                             .analysis_mode = kCurrentMode,
                             .presentation_step = presentation_step::utilities_done,
                             .program_mode = kRegularMode,
                             .printer_setup = kLaserPrinter}));
}

}  // namespace
}  // namespace voldrin::shell::test
