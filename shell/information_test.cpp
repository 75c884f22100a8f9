/*
 * Plays scripted answers into the information screens and checks the prompts, the screens, the
 * control record and the printed form that result. The narrative and customer service tests enter
 * at a Next value and let run_to drive the shell until it reaches the main menu, while the
 * description tests call their function directly below a heading they draw themselves. Two copies
 * of the control record matter throughout: shell.control in memory and the record on file. They
 * may differ, so a test whose screen reads the file has to write it first. Prompt lists are
 * compared whole, so they also fix the order and number of the screens.
 */
#include "shell/information.h"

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
using test::kMainMenuPrompt;
using test::run_to;
using voldrin::test::CapturePrinter;
using voldrin::test::ScriptedConsole;

// The prompt texts are compared character by character, so the blanks at the end count as well:
// two here, one in kPageContinue.
const char* const kPlainContinue = "Press Return to Continue:.....  ";
// The tour's prompt on the notice and description screens. It has the arrow but no offer to stop,
// unlike kTourContinue, and the tests use that difference to show that z is not taken there.
const char* const kTourNoticeContinue = ">>>>> Press Return to Continue:.....  ";
const char* const kTourContinue =
    ">>>>> Press Return to Continue (or Type z and Press Return to STOP):.....  ";
const char* const kPageContinue = "Press Return to Continue:... ";
const char* const kTourPageContinue = ">>>>> Press Return to Continue:... ";
const char* const kOrderPrompt =
    "Type 1 to PRINT ORDER FORM or Just Press Return for MAIN MENU OF OPTIONS:. ";
const char* const kTourOrderPrompt =
    ">>>>> Type 1 to PRINT ORDER FORM or Just Return for MAIN MENU (z to STOP):. ";
// This prompt has no tour variant: the presentation cases expect the same text without an arrow.
const char* const kPrinterReady =
    "- Printer Ready? (If NOT, Type 1) - Press Return to Print Order Form   ";

// The heading of the notice and description screens in REGULAR mode.
bool starts_with_regular_heading(const std::string& screen) {
    // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
    // prefix test that does not search the rest of the screen.
    return screen.rfind(
               kHyphens79 + "\nKOVAR - CAPITAL NEEDS PLANNER - REGULAR MODE\n" + kHyphens79 + "\n",
               0) == 0;
}

// A scripted console that notes the control record on disk at every prompt,
// and can change it there before a given prompt is answered.

class ProbeConsole : public ScriptedConsole {
  public:
    using ScriptedConsole::ScriptedConsole;
    // One record per prompt, in the order asked. A prompt that is repeated after a refused answer
    // gets an entry of its own, which shifts the indexes of the screens after it.
    std::vector<ControlRecord> on_disk;
    // The largest size_t equals no prompt index, so a test that leaves this alone gets no change
    // on file.
    size_t change_at = static_cast<size_t>(-1);
    ControlRecord change_to;

  protected:
    // Runs once for every line the screens ask for, before the scripted answer is handed out. The
    // snapshot comes first and the change second, so on_disk[change_at] still shows the record the
    // screen itself had left, and the new values appear from the next entry on.
    std::optional<std::string> read_line() override {
        on_disk.push_back(read_control_record(voldrin::test::test_records()));
        if (on_disk.size() - 1 == change_at)
            write_control_record(voldrin::test::test_records(), change_to);
        // The base class supplies the answer last, so whatever the screen reads from the file
        // after the prompt already includes the change.
        return ScriptedConsole::read_line();
    }
};

// The screens read and write the control record in the current directory:
// every test runs in a fresh directory of its own.
class InformationTest : public ::testing::Test {
  protected:
    // Sets the mode in memory and writes nothing. A test that needs the mode on file must write
    // the record itself.
    static Shell regular() {
        Shell shell{voldrin::test::test_records()};
        shell.control.program_mode = kRegularMode;
        return shell;
    }
    // A shell in the middle of the automatic presentation: DEMONSTRATION mode, flag running, and
    // the tour standing at the given step. Like regular(), it leaves the file alone.
    static Shell touring(float step) {
        Shell shell{voldrin::test::test_records()};
        shell.control.program_mode = kDemonstrationMode;
        shell.control.presentation_flag = presentation_flag::running;
        shell.control.presentation_step = step;
        return shell;
    }

    // Runs main menu option 1 through the shell's loop up to the main menu.
    Next run_narrative(Shell& shell, Console& con) {
        return run_to(Next::narrative, Next::main_menu, shell, con, printer_);
    }

    // Google Test builds a new fixture object for each test, so the files and printer_ start
    // afresh every time. Cases looped inside one test do share them.
    voldrin::test::InMemoryFiles files_;
    CapturePrinter printer_;
};

// ---------------------------------------------------------------------------
// Program narrative and shareware notice

TEST_F(InformationTest, NarrativeWritesNoticeCodeAndReadsTheRecordBack) {
    Shell shell = regular();
    shell.control.analysis_mode = kCurrentVsProposedMode;
    // Five answers for five screens: prompts 0 and 1 belong to the narrative pages, prompts 2 to 4
    // to the three notice screens.
    ProbeConsole con({"", "", "", "", ""});
    // While the notice runs, the record on disk gets a new printer set-up: the
    // shell must take it from the file afterwards.
    con.change_at = 2;
    // Starts from the shell's own record so that the printer set-up is the one real difference.
    // The notice code has to be set here because the memory copy does not have it yet, and the
    // loop below expects it on file at prompts 3 and 4 too.
    con.change_to = shell.control;
    con.change_to.handover_code = handover_code::notice;
    con.change_to.printer_setup = kLaserPrinter;

    EXPECT_EQ(run_narrative(shell, con), Next::main_menu);
    EXPECT_EQ(con.prompts(), std::vector<std::string>(5, kPlainContinue));
    ASSERT_EQ(con.on_disk.size(), 5u);
    EXPECT_NE(con.on_disk[1].handover_code, handover_code::notice);  // page 2: nothing written yet
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(con.on_disk[i].handover_code, handover_code::notice) << i;
        EXPECT_EQ(con.on_disk[i].analysis_mode, kCurrentVsProposedMode) << i;
    }
    EXPECT_EQ(shell.control.printer_setup, kLaserPrinter);
    // The code is gone from memory although the file still held it at the last prompt.
    EXPECT_EQ(shell.control.handover_code, handover_code::none);

    std::vector<std::string> screens = con.screens();
    // Five screens give six entries, because entry 0 is what stood before the first clear. The
    // pages are therefore entries 1 and 2, and the notice screens 3 to 5.
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_NE(
        screens[1].find(
            "\n     This Financial Planner module is designed to assist individuals in the\n"),
        std::string::npos);
    for (size_t i = 3; i < 6; ++i) EXPECT_TRUE(starts_with_regular_heading(screens[i])) << i;
    EXPECT_NE(screens[3].find(
                  "\n      'SHAREWARE' is a term used to describe a system for distribution\n"),
              std::string::npos);
    // The screens must fit a display of 24 rows, or their top lines would scroll away before they
    // are read.
    EXPECT_LE(con.most_rows_used(), 24);
}

TEST_F(InformationTest, NarrativeInPresentationTakesNoStopAtTheNotice) {
    Shell shell = touring(presentation_step::none);
    // z at the first notice screen is no number: "Redo from start".
    ProbeConsole con({"", "", "z", "", "", ""});
    EXPECT_EQ(run_narrative(shell, con), Next::main_menu);
    // Six prompts for five screens: the first notice prompt appears twice because z was refused
    // there.
    EXPECT_EQ(con.prompts(), (std::vector<std::string>{kTourContinue, kTourContinue,
                                                       kTourNoticeContinue, kTourNoticeContinue,
                                                       kTourNoticeContinue, kTourNoticeContinue}));
    EXPECT_NE(con.transcript().find("z\nRedo from start\n"), std::string::npos);
    EXPECT_NE(
        con.transcript().find(
            "\nKOVAR - CAPTIAL NEEDS PLANNER - DEMONSTRATION MODE -     AUTOMATIC PRESENTATION\n"),
        std::string::npos);
    // Entry 3 is the repeated prompt of the first notice screen. The step had already moved on by
    // then and was written together with the notice code.
    EXPECT_EQ(con.on_disk[3].presentation_step, presentation_step::narrative_visited);
    EXPECT_EQ(shell.control.presentation_flag, presentation_flag::running);
    EXPECT_EQ(shell.control.presentation_step, presentation_step::narrative_visited);
    EXPECT_FALSE(shell.stopped);
    EXPECT_EQ(shell.control.handover_code, handover_code::none);
    EXPECT_LE(con.most_rows_used(), 24);
}

// A stop on page 1 leads straight to the main menu, so one prompt is all that appears. The stopped
// flag is still set at the end because run_to returns before the main menu screen, which clears
// it, has run.
TEST_F(InformationTest, StopAtFirstNarrativePageSkipsTheRest) {
    Shell shell = touring(presentation_step::none);
    ScriptedConsole con({"z"});
    EXPECT_EQ(run_narrative(shell, con), Next::main_menu);
    EXPECT_EQ(con.prompts(), std::vector<std::string>{kTourContinue});
    EXPECT_TRUE(shell.stopped);
    // Flag and step 0 in DEMONSTRATION mode: every field 0.
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), ControlRecord{});
}

// On page 2 a stop ends the tour but not the sequence: the notice still follows, now with plain
// prompts and the plain demonstration title. The capital Z shows that either case is accepted.
TEST_F(InformationTest, StopAtSecondNarrativePageStillShowsThePlainNotice) {
    Shell shell = touring(presentation_step::none);
    ScriptedConsole con({"", "Z", "", "", ""});
    EXPECT_EQ(run_narrative(shell, con), Next::main_menu);
    EXPECT_EQ(con.prompts(), (std::vector<std::string>{kTourContinue, kTourContinue, kPlainContinue,
                                                       kPlainContinue, kPlainContinue}));
    // Rows count from 0, so row 1 is the title between the two rules.
    EXPECT_EQ(con.screen().row(1), "KOVAR - CAPITAL NEEDS PLANNER - DEMONSTRATION MODE");
    EXPECT_EQ(shell.control.presentation_flag, presentation_flag::off);
}

// ---------------------------------------------------------------------------
// Customer service and the order form

struct OrderRoute {
    // The answers are used up in the order of the prompts, so entry n here replies to entry n of
    // the list below. Both lists have the same length in every case.
    std::vector<std::string> answers;
    std::vector<std::string> prompts;
    size_t printouts;
};

TEST_F(InformationTest, OrderPromptRoutesEveryAnswer) {
    // Short names keep each case readable as a route: p for a page, o for the order prompt, r for
    // the printer prompt.
    const std::string p = kPageContinue, o = kOrderPrompt, r = kPrinterReady;
    // At the order prompt Return ends at the main menu, 2 shows the pages again, and 1, -1 and 0.5
    // all go to the printer prompt. There 1 means not ready and prints nothing, while Return and 2
    // both print. Either way the pages follow, so a route through the form needs three more
    // answers to finish. The last case goes round twice and prints two forms.
    const std::vector<OrderRoute> cases = {
        {{"", "", ""}, {p, p, o}, 0},
        {{"", "", "2", "", "", ""}, {p, p, o, p, p, o}, 0},
        {{"", "", "1", "1", "", "", ""}, {p, p, o, r, p, p, o}, 0},
        {{"", "", "1", "", "", "", ""}, {p, p, o, r, p, p, o}, 1},
        {{"", "", "-1", "2", "", "", ""}, {p, p, o, r, p, p, o}, 1},
        {{"", "", "0.5", "", "", "", ""}, {p, p, o, r, p, p, o}, 1},
        {{"", "", "1", "", "", "", "1", "", "", "", ""}, {p, p, o, r, p, p, o, r, p, p, o}, 2},
    };
    for (const OrderRoute& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answers));
        Shell shell = regular();
        ScriptedConsole con(c.answers);
        // A printer for this case alone. With the fixture's printer_ the jobs of earlier cases
        // would be counted too.
        CapturePrinter printer;
        EXPECT_EQ(run_to(Next::customer_service, Next::main_menu, shell, con, printer),
                  Next::main_menu);
        // An answer left over would mean that the route ended earlier than the case describes.
        EXPECT_EQ(con.answers_left(), 0u);
        EXPECT_EQ(con.prompts(), c.prompts);
        EXPECT_EQ(printer.jobs.size(), c.printouts);
        EXPECT_LE(con.most_rows_used(), 24);
    }
}

TEST_F(InformationTest, CustomerServicePagesShowTheirHeadings) {
    Shell shell = regular();
    // The route passes every customer service screen: three pages, 1 for the form, Return to
    // print, then the three pages again.
    ScriptedConsole con({"", "", "1", "", "", "", ""});
    CapturePrinter printer;
    run_to(Next::customer_service, Next::main_menu, shell, con, printer);
    std::vector<std::string> screens = con.screens();
    // Entry 0 comes before the first clear, 1 to 3 are the pages, 4 is the printer prompt, 5 the
    // printing message, and 6 to 8 the pages once more.
    ASSERT_EQ(screens.size(), 9u);
    const std::string title = "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE";
    EXPECT_EQ(
        screens[1].rfind(
            kHyphens78 + "\n" + title + "\n" + kHyphens80 +
                "\n   KOVAR FINANCIAL PLANNER SERIES - CUSTOMER SERVICE AND ORDER INFORMATION\n",
            0),
        0u);
    // The rules differ from page to page and are checked exactly: 78 and 80 hyphens around the
    // title on page 1, 80 and 80 on page 2, and 79 at the top of page 3.
    EXPECT_EQ(screens[2].rfind(kHyphens80 + "\n" + title + "\n" + kHyphens80 + "\n", 0), 0u);
    EXPECT_EQ(screens[3].rfind(kHyphens79 + "\n", 0), 0u);
    EXPECT_EQ(screens[4],
              "\n\n\n- Printer Ready? (If NOT, Type 1) - Press Return to Print Order Form\n");
    EXPECT_EQ(screens[5],
              "\n\n\n----- Printing KOVAR Registration/Order Form - Wait for New Screen -----\n");
    EXPECT_EQ(screens[6].rfind(kHyphens78 + "\n", 0), 0u);  // page 1 again
}

struct FormCase {
    float printer_setup;
    // Four empty lines before the form, or none.
    bool leading_blank_lines;
    // True for three empty lines and a rule of hyphens after the form, false for seven empty
    // lines.
    bool closing_hyphen_line;
    size_t total_lines;
};

TEST_F(InformationTest, OrderFormLayoutForEachPrinterSetUp) {
    const std::string top_rule = " " + std::string(77, '-');
    const std::string remarks_end = " ----------------------------- (WRITE ON REVERSE, IF DESIRED)";
    // 1 is LASER PRINTER, 0 REGULAR PRINTER; a stray 3 counts as laser for
    // the opening lines and as regular for the closing ones.
    const std::vector<FormCase> cases = {
        {kLaserPrinter, true, true, 52}, {kRegularPrinter, false, false, 51}, {3, true, false, 55}};
    // Length of the form without its opening and closing lines; 0 means not measured yet. The
    // first case sets it and the others must match: 52 - 4 - 4, 51 - 0 - 7 and 55 - 4 - 7 all give
    // 44.
    size_t form_lines = 0;
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.printer_setup);
        Shell shell = regular();
        shell.control.printer_setup = c.printer_setup;
        ScriptedConsole con({"", "", "1", "", "", "", ""});
        CapturePrinter printer;
        run_to(Next::customer_service, Next::main_menu, shell, con, printer);
        // The lines are read from job 0 below, so the test has to end here if nothing was printed.
        ASSERT_EQ(printer.jobs.size(), 1u);
        const std::vector<std::string>& lines = printer.jobs[0];
        EXPECT_EQ(lines.size(), c.total_lines);

        size_t top = c.leading_blank_lines ? 4 : 0;
        for (size_t i = 0; i < top; ++i) EXPECT_EQ(lines.at(i), "") << i;
        EXPECT_EQ(lines.at(top), top_rule);
        EXPECT_EQ(
            lines.at(top + 1),
            "|         KOVAR - FINANCIAL PLANNER SERIES - REGISTRATION/ORDER FORM          |");

        // Finds the form's last line by its text, since its position depends on the opening lines.
        // If the text is missing, end stops at lines.size() and the assertion ends the test before
        // lines is indexed with it.
        size_t end = 0;
        while (end < lines.size() && lines[end] != remarks_end) ++end;
        ASSERT_LT(end, lines.size());
        EXPECT_EQ(lines[end - 2], top_rule);  // closing rule, then the remarks line
        if (form_lines == 0) form_lines = end + 1 - top;
        EXPECT_EQ(end + 1 - top, form_lines);  // the same form in every set-up

        // What is left after the form is compared as a whole, so an extra or missing line at the
        // end fails as well. The cast is there because iterator offsets are signed.
        std::vector<std::string> after(lines.begin() + static_cast<long>(end) + 1, lines.end());
        if (c.closing_hyphen_line) {
            EXPECT_EQ(after, (std::vector<std::string>{"", "", "", kHyphens79}));
        } else {
            EXPECT_EQ(after, std::vector<std::string>(7, ""));
        }

        size_t framed = 0;
        for (const std::string& line : lines) {
            if (line.empty() || line[0] != '|') continue;
            ++framed;
            EXPECT_EQ(line.size(), 79u) << line;
            EXPECT_EQ(line.back(), '|') << line;
        }
        // Without this the width checks would pass on a form that has no framed lines at all.
        EXPECT_GT(framed, 20u);
        // The form must not eject the page itself. The check uses the raw output, where control
        // characters can still be seen.
        EXPECT_EQ(printer.raw_jobs[0].find('\f'), std::string::npos);
    }
}

TEST_F(InformationTest, CustomerServiceInPresentation) {
    struct TourCase {
        std::vector<std::string> answers;
        // The order answer held before the pages start. It shows whether a reply replaces the old
        // value or leaves it standing.
        float start_order_answer;
        std::vector<std::string> prompts;
        size_t printouts;
        // The state expected once the main menu is reached.
        float flag, step, order_answer;
        bool stopped;
    };
    const std::string p = kTourPageContinue, o = kTourOrderPrompt, r = kPrinterReady;
    const std::string pp = kPageContinue, po = kOrderPrompt;
    // A single z or Z stops the tour, while zz is ordinary text like x and lets it run on to its
    // closing step. The last case starts with an order answer of 1: the stop must reset it to 0,
    // or the old value would lead to the order form.
    const std::vector<TourCase> cases = {
        {{"", "", ""},
         0,
         {p, p, o},
         0,
         presentation_flag::running,
         presentation_step::closing,
         0,
         false},
        // "1" prints the form; the pages come again, Return ends at the main menu.
        {{"", "", "1", "", "", "", ""}, 0, {p, p, o, r, p, p, o}, 1, 1, 21, 0, false},
        // Other text leaves the order answer as it was.
        {{"", "", "x"},
         0,
         {p, p, o},
         0,
         presentation_flag::running,
         presentation_step::closing,
         0,
         false},
        {{"", "", "zz"},
         0,
         {p, p, o},
         0,
         presentation_flag::running,
         presentation_step::closing,
         0,
         false},
        {{"", "", "z"}, 0, {p, p, o}, 0, presentation_flag::off, presentation_step::none, 0, true},
        // A stop goes to the main menu even after an earlier "1".
        {{"", "", "Z"}, 1, {p, p, o}, 0, presentation_flag::off, presentation_step::none, 0, true},
    };
    for (const TourCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answers));
        // Every case starts at the step that opens customer service, with the tour running.
        Shell shell = touring(presentation_step::customer_service_next);
        shell.order_answer = c.start_order_answer;
        ScriptedConsole con(c.answers);
        CapturePrinter printer;
        EXPECT_EQ(run_to(Next::customer_service, Next::main_menu, shell, con, printer),
                  Next::main_menu);
        EXPECT_EQ(con.answers_left(), 0u);
        EXPECT_EQ(con.prompts(), c.prompts);
        EXPECT_EQ(printer.jobs.size(), c.printouts);
        EXPECT_EQ(shell.control.presentation_flag, c.flag);
        EXPECT_EQ(shell.control.presentation_step, c.step);
        EXPECT_EQ(shell.order_answer, c.order_answer);
        EXPECT_EQ(shell.stopped, c.stopped);
        EXPECT_LE(con.most_rows_used(), 24);
        // Picks the case that went through the printer prompt while the tour ran. The length is
        // tested first because the other cases have just three prompts and no entry 3. The form
        // feed in the expected text stands for a cleared screen, so the note must be at its top.
        if (c.flag == 1 && c.prompts.size() > 3 && c.prompts[3] == r) {
            EXPECT_NE(con.transcript().find("\f\n\n\n(Printing of Order Form will not affect "
                                            "Automatic Presentation)\n\n\n\n" +
                                            r),
                      std::string::npos);
        }
    }
}

TEST_F(InformationTest, MainMenuOptionsOneAndFourComeBackToTheMainMenu) {
    Shell shell = regular();
    // Ten answers: 1 at the menu, five for the narrative and notice, 4 at the menu, and three for
    // the customer service pages.
    ScriptedConsole con({"1", "", "", "", "", "", "4", "", "", ""});
    CapturePrinter printer;
    std::vector<Next> route;
    Next where = Next::main_menu;
    // Goes screen by screen instead of using run_to, because the main menu has to run as a screen
    // here and the route itself is checked. Eight steps end with the menu as the next screen, not
    // yet shown.
    for (int i = 0; i < 8; ++i) {
        where = show_screen(where, shell, con, printer);
        route.push_back(where);
    }
    EXPECT_EQ(route, (std::vector<Next>{Next::narrative, Next::narrative_page_2,
                                        Next::shareware_notice, Next::main_menu,
                                        Next::customer_service, Next::customer_service_page_2,
                                        Next::customer_service_page_3, Next::main_menu}));
    EXPECT_EQ(con.prompts().front(), kMainMenuPrompt);
    EXPECT_EQ(con.prompts()[6], kMainMenuPrompt);
    EXPECT_EQ(con.prompts().back(), kOrderPrompt);
    // The notice's write; nothing since.
    EXPECT_EQ(
        read_control_record(voldrin::test::test_records()),
        (ControlRecord{.program_mode = kRegularMode, .handover_code = handover_code::notice}));
    // Memory and file differ on purpose here: the code was cleared in memory and nothing has been
    // written since the notice.
    EXPECT_EQ(shell.control, (ControlRecord{.program_mode = kRegularMode}));
}

// ---------------------------------------------------------------------------
// Description of the total analysis program

// What utilities option 2 shows before the description.
void option_2_heading(Console& con, const Shell& shell) {
    // Clears before drawing, so the first description screen, which does not clear, lands on the
    // same screen entry as this heading.
    con.clear();
    title_block(shell, con);
    con.line("Utilities Option 2 - Instructions for TOTAL PRELIMINARY FINANCIAL ANALYSIS");
    con.line("-------------------------------------------------------------------------");
}

TEST_F(InformationTest, DescriptionContinuesBelowTheHeading) {
    Shell shell = regular();
    shell.control.handover_code = handover_code::description;
    // The description receives the record store and not the shell, so the mode and flag have to be
    // on file before it runs.
    write_control_record(voldrin::test::test_records(), shell.control);
    ScriptedConsole con({"", "", ""});
    option_2_heading(con, shell);
    total_analysis_description(voldrin::test::test_records(), con);
    EXPECT_EQ(con.prompts(), std::vector<std::string>(3, kPlainContinue));
    std::vector<std::string> screens = con.screens();
    ASSERT_EQ(screens.size(), 4u);  // the first description screen shares the heading's
    // The empty line directly after the underline shows that the description goes on below the
    // heading and has not started a new screen.
    EXPECT_NE(screens[1].find(
                  "-------------------------------------------------------------------------\n\n"),
              std::string::npos);
    for (size_t i = 2; i < 4; ++i) EXPECT_TRUE(starts_with_regular_heading(screens[i])) << i;
    EXPECT_LE(con.most_rows_used(), 24);
}

TEST_F(InformationTest, DescriptionInPresentationTakesNoStop) {
    Shell shell = touring(presentation_step::printer_setup_next);
    shell.control.handover_code = handover_code::description;
    write_control_record(voldrin::test::test_records(), shell.control);
    // Four answers for three screens: the z is refused and its prompt comes again.
    ScriptedConsole con({"", "z", "", ""});
    option_2_heading(con, shell);
    total_analysis_description(voldrin::test::test_records(), con);
    EXPECT_EQ(con.prompts(), std::vector<std::string>(4, kTourNoticeContinue));
    EXPECT_NE(con.transcript().find("z\nRedo from start\n"), std::string::npos);
    EXPECT_EQ(con.screen().row(1),
              "KOVAR - CAPTIAL NEEDS PLANNER - DEMONSTRATION MODE -     AUTOMATIC PRESENTATION");
    // The record is still the one written above, so the refused z has neither stopped the tour nor
    // moved its step.
    EXPECT_EQ(read_control_record(voldrin::test::test_records()),
              shell.control);  // the description writes nothing
}

TEST_F(InformationTest, DescriptionInPlainDemonstration) {
    // Only the mode is set, not the presentation flag, so the prompts must be the plain ones and
    // the title must lack the presentation text.
    Shell shell{voldrin::test::test_records()};
    shell.control.program_mode = kDemonstrationMode;
    write_control_record(voldrin::test::test_records(), shell.control);
    ScriptedConsole con({"", "", ""});
    option_2_heading(con, shell);
    total_analysis_description(voldrin::test::test_records(), con);
    EXPECT_EQ(con.prompts(), std::vector<std::string>(3, kPlainContinue));
    EXPECT_EQ(con.screen().row(1), "KOVAR - CAPITAL NEEDS PLANNER - DEMONSTRATION MODE");
}

}  // namespace
}  // namespace voldrin::shell
