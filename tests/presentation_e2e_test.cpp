// The automatic presentation end to end: the built shell and module run with
// a piped script, the tour crossing from one program to the other and back.
#include <gtest/gtest.h>

#include "storage/control_record.h"
#include "support/expected_texts.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/sessions.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

// Both lines with their line ends, as the main menu shows them in DEMONSTRATION mode. The tests
// look for them to tell that the ordinary menu is back after the tour.
const std::string kDemoExit = kDemoExitLine1 + "\n" + kDemoExitLine2 + "\n";

// The control file after a stop of the tour: flag and step cleared. The
// tour's module step (main option 3) leaves its status code and the
// CURRENT VS. PROPOSED mode the demonstration starts the module in.
const ControlRecord kStoppedBeforeTheModule = {.module_request = module_request::fresh_start,
                                               .presentation_flag = presentation_flag::off,
                                               .status_code = status_code::none,
                                               .analysis_mode = kCurrentMode,
                                               .presentation_step = presentation_step::none,
                                               .program_mode = kDemonstrationMode};
// Expected for every stop from main option 3 onward and for a completed tour. It differs from the
// record above only in the status code and the analysis mode.
const ControlRecord kStoppedAfterTheModule = {.module_request = module_request::fresh_start,
                                              .presentation_flag = presentation_flag::off,
                                              .status_code = status_code::module_started,
                                              .analysis_mode = kCurrentVsProposedMode,
                                              .presentation_step = presentation_step::none,
                                              .program_mode = kDemonstrationMode};

// Takes the tour to its end with Return at the prompts, then answers 5 at the ordinary menu to
// leave the shell normally. The expected texts cover both programs, because the module runs
// between main options 2 and 3 and its output lands in the same stream.
TEST(PresentationEndToEnd, ReturnAtEveryPromptWalksTheWholeTour) {
    TempDir dir;
    std::vector<std::string> answers = tour_until("");
    answers.push_back("5");
    RunResult r = run_shell(dir, answers);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    expect_in_order(
        r.output,
        {"Just Press Return for MAIN MENU OF OPTIONS:..... 1\n",
         kStopContinue,
         "             >>>>> 1 = Program Narrative Presentation.",
         "Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... ",
         ">>>>> Press Return to Continue:.....  ",  // the shareware notice
         "             >>>>> 2 = CAPITAL NEEDS FINANCIAL PLANNER MODULE",
         "Press Return for MAIN OPTION #2 (or Type z and Press Return to STOP):..... ",
         "     For the Automatic Presentation we will only view the module screen for",
         "Press Return for CAPITAL NEEDS MODULE (or Type z and Press Return to STOP):. ",
         kLoadingLine,
         "CAPITAL NEEDS PLANNING DEMO MODULE      CURRENT    PROPOSED     CHANGE",
         "$  228,409",
         ">>>>> Press Return to continue with AUTOMATIC PRESENTATION:.....  ",
         "-----  RETURNING TO MAIN MENU, WAIT FOR NEW SCREEN  -----",
         "             >>>>> 3 = Main Utilities Options Menu.",
         "Press Return for MAIN OPTION #3 (or Type z and Press Return to STOP):..... ",
         "  OPTION 2. DETAILS OF A TOTAL PRELIMINARY FINANCIAL ANALYSIS PROGRAM:",
         kStopContinue,
         " >>>>> 2. DETAILS OF A TOTAL PRELIMINARY FINANCIAL ANALYSIS PROGRAM",
         "Press Return for UTILITIES OPTION #2 (or Type z and Press Return to STOP):... ",
         "Utilities Option 2 - Instructions for TOTAL PRELIMINARY FINANCIAL ANALYSIS",
         ">>>>> Press Return to Continue:.....  ",
         " >>>>> 3. SPECIAL INSTRUCTIONS FOR PRINTING",
         "Press Return for UTILITIES OPTION #3 (or Type z and Press Return to STOP):... ",
         "     NOTE: Using this Option Now will not affect the AUTOMATIC Presentation.",
         ">>>>> Type 1 and Press Return to CHANGE PRINTER SET-UP or\n"
         "                       Just Press Return for UTILITIES MENU (z to STOP):..... ",
         " >>>>> 4. GENERAL HELP/TRAINING MENU",
         "Press Return for UTILITIES OPTION #4 (or Type z and Press Return to STOP):... ",
         "Utilities Option 4 - GENERAL HELP/TRAINING MENU",
         "CAPITAL NEEDS PLANNER MODULE HELP/TRAINING MENU",
         " >>>>> 5. LICENSE AGREEMENT",
         "Press Return for UTILITIES OPTION #5 (or Type z and Press Return to STOP):... ",
         ">>>>> Press Return for UTILITIES MENU (or Type z and Press Return to STOP):. ",
         ">>>>> Press Return for the MAIN MENU (or Type z and Press Return to STOP):.. ",
         "             >>>>> 4 = Customer Service and Order Information/Form.",
         "Press Return for MAIN OPTION #4 (or Type z and Press Return to STOP):..... ",
         "   KOVAR FINANCIAL PLANNER SERIES - CUSTOMER SERVICE AND ORDER INFORMATION",
         ">>>>> Type 1 to PRINT ORDER FORM or Just Return for MAIN MENU (z to STOP):. ",
         ">>>>> This ENDS the AUTOMATIC PRESENTATION - When MAIN MENU reappears,\n"
         "                you may proceed at your choice - Press Return for Main Menu:.. ",
         "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n",
         kDemoExit,
         kMainMenuPrompt + "5\n",
         kThankYou + "\n"});
    // The ordinary menu at the end carries no mark.
    size_t closing = r.output.find("This ENDS the AUTOMATIC PRESENTATION");
    // Fatal because the position is the starting point of the next search.
    ASSERT_NE(closing, std::string::npos);
    // The main menu appears several times during the tour with a marked option, so the search
    // starts at the closing prompt to find the ordinary one.
    size_t menu = r.output.find("MAIN MENU OF OPTIONS:", closing);
    size_t exit_screen = r.output.find(kThankYou + "\n", menu);
    // Only the stretch from that menu to the exit screen is checked, since the tour's own screens
    // before it are full of marks.
    EXPECT_FALSE(contains(r.output.substr(menu, exit_screen - menu), ">>>>>"));
    // Return at the printer and order form prompts declines printing, so the whole tour must leave
    // the spooler without a job.
    EXPECT_TRUE(lp_jobs(dir).empty());
}

// No 5 is sent here, so the control file is read as the tour left it. A normal exit from the shell
// would clear the status code, and the record would no longer show that the module had run.
TEST(PresentationEndToEnd, TourEndsWithFlagAndStepZeroInTheControlFile) {
    TempDir dir;
    RunResult r = run_shell(dir, tour_until(""));
    // The script ends at the ordinary menu after the tour.
    EXPECT_EQ(r.exit_status, 2) << r.output;
    // The last screen alone is examined, because earlier tour menus in the output carry the marks
    // that must be gone here.
    std::string menu = last_screen(r.output);
    EXPECT_TRUE(contains(menu, kDemoExit)) << menu;
    EXPECT_FALSE(contains(menu, ">>>>>"));
    EXPECT_PRED_FORMAT2(same_record, control_of(dir), kStoppedAfterTheModule);
}

// z or Z at a prompt of each kind ends the tour: the ordinary menu follows
// (at once, or, where the prompt leads on by itself, after the next screen).
TEST(PresentationEndToEnd, ZStopsTheTourAtAPromptOfEachKind) {
    // One stop of the tour: where the z is typed, what else must be answered to reach the main
    // menu, and the record that must be on disk then.
    struct Case {
        std::string stage;  // the stage whose first prompt gets the z
        std::string answer;
        std::vector<std::string> after;  // answers that lead on to the main menu
        ControlRecord stored;            // the control file after the stop
    };
    // Both letter cases appear among the answers. Only the first row stops before the module has
    // run, so it alone expects the CURRENT analysis mode and no status code.
    for (const Case& c : {Case{"main menu, option 1", "z", {}, kStoppedBeforeTheModule},
                          Case{"main menu, option 3", "Z", {}, kStoppedAfterTheModule},
                          // continue prompt, then the menu
                          Case{"utilities explanation", "z", {""}, kStoppedAfterTheModule},
                          Case{"utilities, option 2", "Z", {}, kStoppedAfterTheModule},
                          Case{"printer instructions", "z", {}, kStoppedAfterTheModule},
                          Case{"main menu, option 4", "z", {}, kStoppedAfterTheModule}}) {
        SCOPED_TRACE(c.stage);
        TempDir dir;
        // The script covers the prompts before the named stage and none of its own, so the answer
        // added next is the first one that stage receives.
        std::vector<std::string> answers = tour_until(c.stage);
        answers.push_back(c.answer);
        // For the utilities explanation this adds one Return: its z does not lead straight to the
        // menu, and a continue prompt has to be answered first.
        answers.insert(answers.end(), c.after.begin(), c.after.end());
        RunResult r = run_shell(dir, answers);
        // Status 2 is what the shell gives when the script runs out at a prompt, here at the main
        // menu. A stop that led to the exit would give 0 instead.
        EXPECT_EQ(r.exit_status, 2) << r.output;
        std::string menu = last_screen(r.output);
        EXPECT_TRUE(contains(menu, "MAIN MENU OF OPTIONS:")) << menu;
        EXPECT_TRUE(contains(menu, kDemoExit)) << menu;
        // The menu text alone is not enough, as the tour shows the same menu with a mark; the stop
        // is proved by the mark being absent.
        EXPECT_FALSE(contains(menu, ">>>>>")) << menu;
        EXPECT_TRUE(contains(menu, kMainMenuPrompt));
        EXPECT_PRED_FORMAT2(same_record, control_of(dir), c.stored);
    }
}

// Only a lone z or Z stops the tour. The six added answers are used up as follows: "zz" at the
// prompt for main option 1, "x" and "Zz" on the two narrative pages, and three Returns on the
// shareware screens.
TEST(PresentationEndToEnd, OtherTextDoesNotStopTheTour) {
    TempDir dir;
    std::vector<std::string> answers = tour_until("main menu, option 1");
    // The narrative's two pages take text (other text goes on), its three
    // shareware screens a number.
    answers.insert(answers.end(), {"zz", "x", "Zz", "", "", ""});
    RunResult r = run_shell(dir, answers);
    std::string menu = last_screen(r.output);
    // A marked option 2 on the last screen shows that the tour advanced past option 1; a stopped
    // tour would show the unmarked menu.
    EXPECT_TRUE(contains(menu, "             >>>>> 2 = CAPITAL NEEDS FINANCIAL PLANNER MODULE"))
        << menu;
    EXPECT_TRUE(contains(
        menu, "Press Return for MAIN OPTION #2 (or Type z and Press Return to STOP):..... "));
}

// Here z ends the tour but not the step in progress: the module still starts, now with its
// ordinary options prompt. That is why the script needs a 3 to leave the module before the 5 that
// leaves the shell.
TEST(PresentationEndToEnd, ZAtTheModuleExplanationStartsTheModuleInOrdinaryDemonstration) {
    TempDir dir;
    std::vector<std::string> answers = tour_until("module explanation screen");
    answers.push_back("z");
    answers.push_back("3");  // the module's ordinary options menu: leave without saving
    answers.push_back("5");
    RunResult r = run_shell(dir, answers);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    size_t module_screen =
        r.output.find("CAPITAL NEEDS PLANNING DEMO MODULE      CURRENT    PROPOSED     CHANGE");
    ASSERT_NE(module_screen, std::string::npos) << r.output;
    // Everything before the module screen belongs to the tour and rightly contains marks, so it is
    // cut off before checking that none follow.
    std::string after = r.output.substr(module_screen);
    EXPECT_FALSE(contains(after, "continue with AUTOMATIC PRESENTATION"));
    EXPECT_FALSE(contains(after, ">>>>>"));
    expect_in_order(after, {"TYPE OPTION # DESIRED & PRESS RETURN",
                            "MAIN MENU OF OPTIONS:", kDemoExit, kThankYou + "\n"});
}

// "1" at the tour's order prompt prints the form as one spooler job and shows
// the customer service pages again; the set-up chosen at stage 10 of the same
// tour decides its layout.
TEST(PresentationEndToEnd, OrderFormPrintedDuringTheTourInEitherSetUp) {
    // One printer set-up: the answers that choose it at the printer instructions, and the line
    // count and the first and last lines of the printed form.
    struct Case {
        const char* name;
        std::vector<std::string> at_printer_instructions;
        size_t job_lines;
        std::string first_line, last_line;
    };
    // One space and 77 dashes, so the rule fills columns 2 to 78 and stays inside the 79-column
    // rows checked below.
    const std::string top_rule = " " + std::string(77, '-');
    // The regular case keeps the set-up the tour begins with by pressing Return. The laser case
    // types 1 to switch and then Return to go on, so its script is one answer longer.
    for (const Case& c : {Case{"regular", {""}, 51, top_rule, ""},
                          Case{"laser", {"1", ""}, 52, "", std::string(79, '-')}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The tour up to the customer service pages, with the printer
        // instructions' one Return replaced by the case's answers.
        std::vector<std::string> answers = tour_until("customer service pages and order prompt");
        // The shorter script is the beginning of the longer one, so its length is the index of the
        // answer given at the printer instructions.
        const auto printer_instructions =
            answers.begin() + static_cast<long>(tour_until("printer instructions").size());
        // erase returns the position after the removed Return, and the case's answers go in there.
        // The old iterator must not be used after this, as the erase and the insert invalidate it.
        answers.insert(answers.erase(printer_instructions), c.at_printer_instructions.begin(),
                       c.at_printer_instructions.end());
        // Pages, "1", printer ready, the pages again and Return, the closing prompt.
        answers.insert(answers.end(), {"", "", "1", "", "", "", "", "", "5"});
        RunResult r = run_shell(dir, answers);
        EXPECT_EQ(r.exit_status, 0) << r.output;

        std::vector<std::string> jobs = lp_jobs(dir);
        // Fatal because jobs[0] is read next. The count also shows that the form is sent as one
        // job rather than one per line.
        ASSERT_EQ(jobs.size(), 1u) << r.output;
        std::vector<std::string> lines;
        // Splits the job at each CR LF pair; adding 2 steps over both characters. A blank line
        // gives an empty string and is counted, while text after the last pair is left out. For
        // example, "a\r\n\r\n" gives "a" and "".
        for (size_t at = 0, end; (end = jobs[0].find("\r\n", at)) != std::string::npos;
             at = end + 2) {
            lines.push_back(jobs[0].substr(at, end - at));
        }
        EXPECT_EQ(lines.size(), c.job_lines);
        EXPECT_EQ(lines.front(), c.first_line);
        EXPECT_EQ(lines.back(), c.last_line);
        // Rows of the form that start with a border must be exactly 79 characters wide, whichever
        // values and set-up they were printed with. Blank lines are skipped before their first
        // character is read.
        for (const std::string& line : lines) {
            if (!line.empty() && line[0] == '|') {
                EXPECT_EQ(line.size(), 79u) << line;
            }
        }

        const std::string tour_page = ">>>>> Press Return to Continue:... ";
        // The prompt is expected twice, and the echoed answer tells the two apart: "1" asks for
        // the form, the bare Return moves on to the closing prompt.
        const std::string order =
            ">>>>> Type 1 to PRINT ORDER FORM or Just Return for MAIN MENU (z to STOP):. ";
        // After the printing message, the service heading and both page prompts must come again,
        // which shows that printing returns to the start of these pages and does not end the tour.
        expect_in_order(
            r.output,
            {order + "1\n", "(Printing of Order Form will not affect Automatic Presentation)",
             "- Printer Ready? (If NOT, Type 1) - Press Return to Print Order Form   \n",
             "----- Printing KOVAR Registration/Order Form - Wait for New Screen -----",
             "   KOVAR FINANCIAL PLANNER SERIES - CUSTOMER SERVICE AND ORDER INFORMATION",
             tour_page, tour_page, order + "\n",
             ">>>>> This ENDS the AUTOMATIC PRESENTATION - When MAIN MENU reappears,", kDemoExit,
             kThankYou + "\n"});
    }
}

// Each 1 toggles the set-up and shows the screen again, so three of them go from REGULAR to LASER,
// back to REGULAR and to LASER. The final Return moves the tour on to utilities option 4.
TEST(PresentationEndToEnd, PrinterSetUpSwitchesDuringTheTour) {
    TempDir dir;
    std::vector<std::string> answers = tour_until("printer instructions");
    answers.insert(answers.end(), {"1", "1", "1", ""});
    RunResult r = run_shell(dir, answers);
    // Starts at the printer instructions so that earlier screens cannot supply a match. If the
    // heading is missing, substr throws std::out_of_range and the test fails there.
    std::string printer =
        r.output.substr(r.output.find("Utilities Option 3 - Special Instructions for Printing"));
    // The set-up lines repeat, so their order is the real check: four screens for three changes,
    // beginning with the set-up in force on arrival.
    expect_in_order(
        printer,
        {"set-up for REGULAR PRINTERS", "set-up for LASER PRINTERS", "set-up for REGULAR PRINTERS",
         "set-up for LASER PRINTERS",
         "Press Return for UTILITIES OPTION #4 (or Type z and Press Return to STOP):... "});
}

}  // namespace
}  // namespace voldrin::test
