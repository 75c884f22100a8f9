/*
 * Checks the automatic tour at two levels: tour_prompt called on its own with one scripted answer,
 * and whole shell screens stepped or run through a Flow. A test puts the shell at a chosen tour
 * step with touring, types its way in from start-up, or stores a control record for start-up to
 * read. It then compares the prompts asked, the screen text and the stored control record. The
 * record matters as much as the screens, because a stop has to reach storage at once. An
 * InMemoryFiles object is created ahead of the Flow in each case.
 */
#include "shell/presentation.h"

#include <gtest/gtest.h>

#include "support/shell_flow.h"
#include "support/test_records.h"

namespace voldrin::shell::test {
namespace {

// This prompt and the two below are compared as whole strings, so the leading blanks and the run
// of dots count.
const std::string kPrinterTourPrompt =
    "                       Just Press Return for UTILITIES MENU (z to STOP):..... ";
const std::string kLicenseTourPrompt =
    ">>>>> Press Return for UTILITIES MENU (or Type z and Press Return to STOP):. ";
const std::string kClosingPrompt =
    "                you may proceed at your choice - Press Return for Main Menu:.. ";

// Starts in the middle of the tour without passing the start-up screens. Only mode, flag and step
// are set; the other fields keep their defaults, which lets the tests compare a stopped tour with
// a plain ControlRecord{}.
Flow touring(std::vector<std::string> answers, float step) {
    Flow flow(std::move(answers));
    flow.state.control.program_mode = kDemonstrationMode;
    flow.state.control.presentation_flag = presentation_flag::running;
    flow.state.control.presentation_step = step;
    return flow;
}

// Looks for the expected prompts as a subsequence, so other prompts may come between them but the
// order must hold. For prompts A, X, B and expected A, B, the index goes 1, 1, 2 and the result is
// true; for expected B, A it ends at 1 and the result is false. A text listed twice must also be
// asked twice, since one prompt advances the index by one at most.
bool prompts_in_order(const std::vector<std::string>& prompts,
                      const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& p : prompts)
        if (at < expected.size() && p == expected[at]) ++at;
    return at == expected.size();
}

// Walks the tour table row by row: menu and step going in, prompt, returned choice and new step
// coming out.
TEST(TourPrompt, EachStepAsksForItsOptionAndMovesOn) {
    struct Case {
        TourMenu menu;
        float step;
        std::string prompt;
        float choice;
        float new_step;
    };
    const TourMenu main = TourMenu::main_menu, util = TourMenu::utilities_menu;
    namespace step = presentation_step;
    // The rows for step none and for -3 expect the same prompt and an unchanged step: a negative
    // step counts as the beginning of the tour, and asking for option 1 does not move it on. The
    // utilities_done row returns 0 like a stop does, yet the tour goes on at the main menu.
    for (const Case& c : {
             Case{main, step::none,
                  "Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... ", 1,
                  step::none},
             Case{main, -3,
                  "Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... ", 1,
                  -3},
             Case{main, step::narrative_visited,
                  "Press Return for MAIN OPTION #2 (or Type z and Press Return to STOP):..... ", 2,
                  step::module_chosen},
             Case{main, step::module_visited,
                  "Press Return for MAIN OPTION #3 (or Type z and Press Return to STOP):..... ", 3,
                  step::total_analysis_next},
             Case{util, step::total_analysis_next,
                  "Press Return for UTILITIES OPTION #2 (or Type z and Press Return to STOP):... ",
                  2, step::printer_setup_next},
             Case{util, step::printer_setup_next,
                  "Press Return for UTILITIES OPTION #3 (or Type z and Press Return to STOP):... ",
                  3, step::general_help_next},
             Case{util, step::general_help_next,
                  "Press Return for UTILITIES OPTION #4 (or Type z and Press Return to STOP):... ",
                  4, step::license_next},
             Case{util, step::license_next,
                  "Press Return for UTILITIES OPTION #5 (or Type z and Press Return to STOP):... ",
                  5, step::utilities_done},
             Case{util, step::utilities_done,
                  ">>>>> Press Return for the MAIN MENU (or Type z and Press Return to STOP):.. ",
                  0, step::customer_service_next},
             Case{main, step::customer_service_next,
                  "Press Return for MAIN OPTION #4 (or Type z and Press Return to STOP):..... ", 4,
                  step::closing},
         }) {
        // Whatever is not a z counts as Return. "zz" is the close call: the stop check compares
        // the whole answer, not its first letter.
        for (std::string answer : {"", "zz", "x"}) {
            InMemoryFiles files;
            // A new Flow for each answer, because the prompt itself changes the step in the state.
            Flow flow = touring({answer}, c.step);
            EXPECT_EQ(tour_prompt(flow.state, flow.console, c.menu), c.choice) << c.step;
            // ASSERT rather than EXPECT, since the next line reads the first prompt and must not
            // run on an empty list.
            ASSERT_EQ(flow.console.prompts().size(), 1u);
            EXPECT_EQ(flow.console.prompts()[0], c.prompt);
            EXPECT_EQ(flow.state.control.presentation_step, c.new_step) << c.step;
            EXPECT_EQ(flow.state.control.presentation_flag, presentation_flag::running);
            EXPECT_FALSE(flow.state.stopped);
        }
    }
}

// A stop returns 0, sets the stopped flag and is already in the stored record when tour_prompt
// returns, with no later screen needed to save it.
TEST(TourPrompt, ZStopsTheTourAndIsWrittenAtOnce) {
    for (float step :
         {presentation_step::none, presentation_step::narrative_visited,
          presentation_step::module_visited, presentation_step::total_analysis_next,
          presentation_step::utilities_done, presentation_step::customer_service_next}) {
        // presentation_stop_check compares with the bare letter, so the padded answer can only
        // stop the tour if its blanks are removed before it gets there.
        for (std::string answer : {"z", "Z", "  z  "}) {
            InMemoryFiles files;
            Flow flow = touring({answer}, step);
            // Asks at the menu that has a prompt for the step: total_analysis_next up to
            // utilities_done belong to the utilities menu, the other steps in the list to the main
            // menu. At the wrong menu the tour would end without reading the z.
            TourMenu menu = step >= presentation_step::total_analysis_next &&
                                    step <= presentation_step::utilities_done
                                ? TourMenu::utilities_menu
                                : TourMenu::main_menu;
            EXPECT_EQ(tour_prompt(flow.state, flow.console, menu), 0);
            EXPECT_TRUE(flow.state.stopped);
            // Flag and step 0 in DEMONSTRATION mode: every field 0.
            EXPECT_EQ(stored_record(), ControlRecord{});
        }
    }
}

TEST(TourPrompt, StepWithoutAPromptAtThisMenuEndsTheTour) {
    struct Case {
        TourMenu menu;
        float step;
    };
    // The named steps are real stops of the tour, but each is asked for at the menu that has no
    // prompt for it.
    for (const Case& c : {Case{TourMenu::main_menu, 5},
                          Case{TourMenu::main_menu, presentation_step::total_analysis_next},
                          Case{TourMenu::utilities_menu, presentation_step::none},
                          Case{TourMenu::utilities_menu, presentation_step::customer_service_next},
                          Case{TourMenu::utilities_menu, 2.5f}}) {
        InMemoryFiles files;
        // No answers are scripted, as this path must not ask for one.
        Flow flow = touring({}, c.step);
        EXPECT_EQ(tour_prompt(flow.state, flow.console, c.menu), 0);
        EXPECT_TRUE(flow.console.prompts().empty());
        EXPECT_EQ(stored_record(), ControlRecord{});
        // The copy in the state has to be reset together with the stored one: the shell writes its
        // record from that copy, so a leftover flag or step would come back with the next write.
        EXPECT_EQ(flow.state.control, ControlRecord{});
    }
}

TEST(TourPrompt, ClosingPromptEndsTheTourWhateverIsTyped) {
    for (std::string answer : {"", "1", "x", "zz"}) {
        InMemoryFiles files;
        // The first answer goes to the closing prompt, the "0" to the ordinary main menu of the
        // second step. The "1" among the answers shows that the closing prompt does not take it as
        // a menu choice.
        Flow flow = touring({answer, "0"}, presentation_step::closing);
        flow.step(Next::main_menu);
        // The transcript holds the typed answer right behind its prompt, so the expected text is
        // built with the answer and its line end.
        EXPECT_TRUE(
            contains(flow.console.transcript(),
                     ">>>>> This ENDS the AUTOMATIC PRESENTATION - When MAIN MENU reappears,\n" +
                         kClosingPrompt + answer + "\n"));
        EXPECT_EQ(stored_record().presentation_flag, presentation_flag::off);
        EXPECT_EQ(stored_record().presentation_step, presentation_step::none);
        // The menu comes back as ordinary demonstration.
        EXPECT_EQ(flow.step(Next::main_menu), Next::main_menu);
        EXPECT_FALSE(contains(flow.last_screen(), ">>>>>"));
        EXPECT_TRUE(contains(flow.last_screen(), kDemoExitLine2));
        EXPECT_EQ(flow.console.prompts().back(), kMainMenuPrompt);
    }
}

TEST(TourPrompt, StopAtTheMainMenuShowsTheOrdinaryMenu) {
    InMemoryFiles files;
    Flow flow = touring({"Z", "0"}, presentation_step::none);
    EXPECT_EQ(flow.step(Next::main_menu), Next::main_menu);
    // The marker is still there after the Z because the menu is drawn before the question is
    // asked. Only the next showing of the menu is the ordinary one.
    EXPECT_TRUE(
        contains(flow.last_screen(), "             >>>>> 1 = Program Narrative Presentation."));
    EXPECT_EQ(flow.step(Next::main_menu), Next::main_menu);
    EXPECT_FALSE(contains(flow.last_screen(), ">>>>>"));
    EXPECT_TRUE(contains(flow.last_screen(), kDemoExitLine2));
}

TEST(Tour, UtilitiesMenuMarksTheOptionOfTheStep) {
    namespace tour = presentation_step;
    // Each step and the option it marks (0: none).
    const std::pair<float, int> marks[] = {{tour::total_analysis_next, 2},
                                           {tour::printer_setup_next, 3},
                                           {tour::general_help_next, 4},
                                           {tour::license_next, 5},
                                           {tour::utilities_done, 0}};
    for (auto [step, marked] : marks) {
        InMemoryFiles files;
        Flow flow = touring({"z"}, step);
        flow.state.utilities_explanation_shown = true;
        // The z sends the utilities menu back to the main menu, but the last screen is still the
        // marked menu drawn before the answer.
        EXPECT_EQ(flow.step(Next::utilities_menu), Next::main_menu);
        std::vector<std::string> menu = lines_of(flow.last_screen());
        EXPECT_EQ(
            menu[1],
            "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE    - AUTOMATIC PRESENTATION");
        for (int option = 2; option <= 5; ++option) {
            // Options stand two rows apart: option 2 is at index 6, option 3 at 8, option 5 at 12.
            const std::string& line = menu[static_cast<size_t>(2 * option + 2)];
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test. Comparing it with option == marked also fails when an unmarked option carries
            // the arrows; at utilities_done marked is 0 and no option may have them.
            EXPECT_EQ(line.rfind(" >>>>> ", 0) == 0, option == marked) << line;
        }
        EXPECT_EQ(menu.size(), 16u);  // no "Type Number of ITEM" line
    }
}

TEST(Tour, ModuleExplanationInThePresentationSetsStepTen) {
    InMemoryFiles files;
    Flow flow = touring({"", ""}, presentation_step::narrative_visited);
    // The step moves twice on this way: the main menu prompt sets module_chosen, and the module
    // explanation then sets module_visited, which the stored record below must show.
    EXPECT_EQ(flow.step(Next::main_menu), Next::planning_module);
    EXPECT_EQ(flow.step(Next::planning_module), Next::start_module);
    std::vector<std::string> screens = flow.screens();
    std::vector<std::string> explanation = lines_of(screens[2]);
    EXPECT_EQ(explanation.size(), 24u);
    EXPECT_EQ(explanation[1],
              "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE    - AUTOMATIC PRESENTATION");
    EXPECT_EQ(explanation[19],
              "     For the Automatic Presentation we will only view the module screen for");
    EXPECT_EQ(explanation[21],
              "the Questionnaire and Illustration from the Regular or Non-Automatic Demo Mode.");
    EXPECT_EQ(flow.console.prompts()[1],
              "Press Return for CAPITAL NEEDS MODULE (or Type z and Press Return to STOP):. ");
    // Fields not named here are expected at their defaults, so the comparison also catches a field
    // that changed unasked. The outer parentheses are needed because the macro would otherwise
    // split its arguments at the commas inside the braces.
    EXPECT_EQ(stored_record(),
              (ControlRecord{.presentation_flag = presentation_flag::running,
                             .analysis_mode = kCurrentVsProposedMode,
                             .presentation_step = presentation_step::module_visited,
                             .handover_code = handover_code::back_to_shell}));
    EXPECT_TRUE(contains(flow.last_screen(), "LOADING CAPITAL NEEDS PLANNING MODULE"));
    expect_screens_fit(flow);
}

TEST(Tour, ZAtTheModuleExplanationStillStartsTheModuleOutsideTheTour) {
    InMemoryFiles files;
    Flow flow = touring({"", "z"}, presentation_step::narrative_visited);
    EXPECT_EQ(flow.step(Next::main_menu), Next::planning_module);
    EXPECT_EQ(flow.step(Next::planning_module), Next::start_module);
    // Flag and step are back at their defaults while analysis mode and handover code are filled
    // in: the stop drops the tour but not the start of the module.
    EXPECT_EQ(stored_record(), (ControlRecord{.analysis_mode = kCurrentVsProposedMode,
                                              .handover_code = handover_code::back_to_shell}));
}

TEST(Tour, ZAtAContinuePromptStopsTheTour) {
    // The main menu explanation screen of a start with the presentation.
    InMemoryFiles files;
    // The first three answers pass the introduction, the suggested instructions and the tour
    // offer, where "1" accepts; the z meets the continue prompt of the explanation. The "0" is
    // left for the main menu below.
    Flow flow({"1", "", "1", "z", "0"});
    EXPECT_EQ(flow.run_to(Next::start_up, Next::main_menu), Next::main_menu);
    EXPECT_EQ(flow.console.prompts().back(), kStopContinue);
    // Still set, because run_to halts before the main menu is shown, and it is the main menu that
    // clears it.
    EXPECT_TRUE(flow.state.stopped);
    EXPECT_EQ(stored_record(), (ControlRecord{.module_request = module_request::fresh_start,
                                              .analysis_mode = kCurrentMode}));
    flow.step(Next::main_menu);
    EXPECT_FALSE(contains(flow.last_screen(), ">>>>>"));
    EXPECT_EQ(flow.console.prompts().back(), kMainMenuPrompt);
}

TEST(Tour, StopAtTheUtilitiesExplanationLeavesPrinterInstructionsWithoutAPrompt) {
    InMemoryFiles files;
    // Step 10 prompt, z at the utilities explanation, then the ordinary
    // utilities menu: 3 shows the printer screen and goes to the main menu.
    Flow flow = touring({"", "z", "3"}, presentation_step::module_visited);
    EXPECT_EQ(flow.step(Next::main_menu), Next::utilities);
    EXPECT_EQ(flow.step(Next::utilities), Next::utilities_explanation);
    EXPECT_EQ(flow.step(Next::utilities_explanation), Next::utilities_menu);
    EXPECT_EQ(flow.step(Next::utilities_menu), Next::printer_setup);
    EXPECT_EQ(flow.step(Next::printer_setup), Next::main_menu);
    EXPECT_TRUE(
        contains(flow.last_screen(), "Utilities Option 3 - Special Instructions for Printing"));
    EXPECT_FALSE(contains(flow.last_screen(), "NOTE:"));
    std::vector<std::string> prompts = flow.console.prompts();
    // The last prompt is still the one the utilities menu asked before option 3 was chosen.
    // Together with the used-up answers this shows that the printer screen returned without asking
    // anything.
    EXPECT_EQ(prompts.back(),
              "                             Just Press Return for MAIN MENU OF OPTIONS:..... ");
    EXPECT_EQ(flow.console.answers_left(), 0u);
}

TEST(Tour, PrinterInstructionsDuringTheTour) {
    InMemoryFiles files;
    // Step 13 opens option 3. "1" switches and shows the screen again; other
    // text keeps the earlier answer, so the set-up switches again; Return
    // goes back to the utilities.
    Flow flow = touring({"", "1", "x", ""}, presentation_step::printer_setup_next);
    flow.state.utilities_explanation_shown = true;
    EXPECT_EQ(flow.run_to(Next::utilities_menu, Next::utilities), Next::utilities);
    EXPECT_EQ(flow.visited, (std::vector<Next>{Next::utilities_menu, Next::printer_setup,
                                               Next::printer_setup, Next::printer_setup}));
    std::vector<std::string> screens = flow.screens();
    std::vector<std::string> first = lines_of(screens[2]);
    EXPECT_EQ(first[6], "     This Program is now set-up for REGULAR PRINTERS");
    EXPECT_EQ(first[16],
              "     NOTE: Using this Option Now will not affect the AUTOMATIC Presentation.");
    EXPECT_EQ(first[18], ">>>>> Type 1 and Press Return to CHANGE PRINTER SET-UP or");
    EXPECT_TRUE(contains(screens[4], "     This Program is now set-up for LASER PRINTERS"));
    EXPECT_TRUE(contains(screens[6], "     This Program is now set-up for REGULAR PRINTERS"));
    // Prompt 0 belongs to the utilities menu; 1 to 3 are those of the three printer visits.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(flow.console.prompts()[i], kPrinterTourPrompt);
    EXPECT_EQ(flow.state.control.printer_setup, kRegularPrinter);
    EXPECT_EQ(flow.state.change_answer, 0);
    // The step moved once, at the menu prompt that opened option 3; showing the printer screen
    // again does not move it further.
    EXPECT_EQ(flow.state.control.presentation_step, presentation_step::general_help_next);
    expect_screens_fit(flow);
}

TEST(Tour, ZAtThePrinterInstructionsGoesToTheMainMenu) {
    InMemoryFiles files;
    Flow flow = touring({"", "z"}, presentation_step::printer_setup_next);
    flow.state.utilities_explanation_shown = true;
    EXPECT_EQ(flow.step(Next::utilities_menu), Next::printer_setup);
    // Return at this prompt leads back to the utilities; a z leaves them for the main menu.
    EXPECT_EQ(flow.step(Next::printer_setup), Next::main_menu);
    EXPECT_EQ(stored_record(), ControlRecord{});
    EXPECT_TRUE(flow.state.stopped);
}

// From the presentation offer to the start of the module, Return at every
// prompt.
TEST(Tour, FirstHalfWalksToTheModule) {
    InMemoryFiles files;
    std::vector<std::string> answers = {"1", "", "1"};
    // Pads the script with more Returns than the walk needs. The run ends at start_module, so the
    // surplus is never read.
    answers.resize(20, "");
    Flow flow(answers);
    EXPECT_EQ(flow.run(), Next::start_module);
    EXPECT_TRUE(prompts_in_order(
        flow.console.prompts(),
        {kStopContinue,
         "Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... ",
         "Press Return for MAIN OPTION #2 (or Type z and Press Return to STOP):..... ",
         "Press Return for CAPITAL NEEDS MODULE (or Type z and Press Return to STOP):. "}));
    EXPECT_EQ(stored_record(),
              (ControlRecord{.module_request = module_request::fresh_start,
                             .presentation_flag = presentation_flag::running,
                             .analysis_mode = kCurrentVsProposedMode,
                             .presentation_step = presentation_step::module_visited,
                             .program_mode = kDemonstrationMode,
                             .handover_code = handover_code::back_to_shell}));
    expect_screens_fit(flow);
}

// From the module's hand-back (step 10) to the end of the tour, Return at
// every prompt.
TEST(Tour, SecondHalfWalksEveryStageToTheOrdinaryMenu) {
    InMemoryFiles files;
    // Stored before the Flow runs, so that start-up finds a session handed back by the module and
    // goes on with the tour instead of the introduction.
    write_control_record(voldrin::test::test_records(),
                         {.module_request = module_request::fresh_start,
                          .presentation_flag = presentation_flag::running,
                          .status_code = status_code::module_started,
                          .analysis_mode = kCurrentVsProposedMode,
                          .presentation_step = presentation_step::module_visited,
                          .program_mode = kDemonstrationMode,
                          .handover_code = handover_code::back_to_shell});
    // Sixty Returns are more than the tour uses up. Afterwards Return just shows the ordinary main
    // menu again until the script runs dry, which is why the run finishes with input_ended and a
    // main menu prompt.
    Flow flow(std::vector<std::string>(60, ""));
    flow.run();
    EXPECT_TRUE(flow.input_ended);
    EXPECT_TRUE(prompts_in_order(
        flow.console.prompts(),
        {"Press Return for MAIN OPTION #3 (or Type z and Press Return to STOP):..... ",
         kStopContinue,
         "Press Return for UTILITIES OPTION #2 (or Type z and Press Return to STOP):... ",
         "Press Return for UTILITIES OPTION #3 (or Type z and Press Return to STOP):... ",
         kPrinterTourPrompt,
         "Press Return for UTILITIES OPTION #4 (or Type z and Press Return to STOP):... ",
         "Press Return for UTILITIES OPTION #5 (or Type z and Press Return to STOP):... ",
         kLicenseTourPrompt,
         ">>>>> Press Return for the MAIN MENU (or Type z and Press Return to STOP):.. ",
         "Press Return for MAIN OPTION #4 (or Type z and Press Return to STOP):..... ",
         kClosingPrompt, kMainMenuPrompt}));
    EXPECT_EQ(flow.console.prompts().back(), kMainMenuPrompt);
    EXPECT_FALSE(contains(flow.last_screen(), ">>>>>"));
    EXPECT_TRUE(contains(flow.last_screen(), kDemoExitLine2));
    // Besides flag and step, the handover code must be back at its default, while the module
    // request, status code and analysis mode outlive the tour.
    EXPECT_EQ(stored_record(), (ControlRecord{.module_request = module_request::fresh_start,
                                              .status_code = status_code::module_started,
                                              .analysis_mode = kCurrentVsProposedMode}));
    expect_screens_fit(flow);
}

}  // namespace
}  // namespace voldrin::shell::test
