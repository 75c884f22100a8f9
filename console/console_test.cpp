/*
 * Checks the answer parsers, the console's prompts and reports, and the printer's line and tab
 * rules. The console tests feed a ScriptedConsole with prepared answers and compare the screen it
 * builds up, so they cover the echo and the line ends as well as the values returned. The printer
 * tests do the same with a CapturePrinter and the raw bytes of its jobs. Rows and columns of the
 * screen count from 0, tab columns from 1.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <optional>

#include "console/fatal_report.h"
#include "platform/program.h"
#include "support/capture_printer.h"
#include "support/expected_texts.h"
#include "support/scripted_console.h"

namespace voldrin {
namespace {

using test::CapturePrinter;
using test::ScriptedConsole;

TEST(NumberAnswer, AcceptsOneDecimalNumberBetweenBlanks) {
    struct Case {
        const char* line;
        std::optional<float> value;
    };
    // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and goes to the even
    // one. 1E-50 is too small for a float and is accepted as 0, whereas a number too large is
    // refused.
    const Case cases[] = {
        {"", 0.0f},
        {"    ", 0.0f},
        {"5", 5.0f},
        {"  42  ", 42.0f},
        {"-3.25", -3.25f},
        {"+7", 7.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1E3", 1000.0f},
        {"1D3", 1000.0f},
        {"2.5E-1", 0.25f},
        {"-1.5D+2", -150.0f},
        {"0.1", 0.1f},
        {"16777217", 16777216.0f},  // rounded to single precision
        // Just above the halfway point between 1 and the next float: rounded
        // once, straight to single precision, it goes up (through a double it
        // would land on the halfway point and go down to 1).
        {"1.00000005960464478", 1.00000012f},
        {"3.4E38", 3.4E38f},
        {"1E-50", 0.0f},
        // Beyond the range of single precision: not a figure.
        {"1E39", std::nullopt},
        {"-1D40", std::nullopt},
        {"1E99999", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1,2", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1E", std::nullopt},
        {"E5", std::nullopt},
        {"1E+", std::nullopt},
        {"1 2", std::nullopt},
        {"- 1", std::nullopt},
        {"$5", std::nullopt},
    };
    for (const Case& c : cases) {
        // Compares exactly, with no tolerance: each value has to be the very float the compiler
        // makes of the literal. A refused line equals only nullopt, so a 0 returned for "abc"
        // would fail.
        EXPECT_EQ(parse_number_answer(c.line), c.value) << '"' << c.line << '"';
    }
}

TEST(TextAnswer, BlanksRemovedCaseKeptCommaRejected) {
    EXPECT_EQ(parse_text_answer(" z "), "z");
    EXPECT_EQ(parse_text_answer("Z"), "Z");
    EXPECT_EQ(parse_text_answer(""), "");
    EXPECT_EQ(parse_text_answer("   "), "");
    // Only the outer blanks go; the one inside the answer stays.
    EXPECT_EQ(parse_text_answer(" i 4 "), "i 4");
    EXPECT_EQ(parse_text_answer("z,x"), std::nullopt);
    EXPECT_EQ(parse_text_answer(","), std::nullopt);
    EXPECT_EQ(parse_text_answer(std::string(300, 'a')), std::string(255, 'a'));
    // The cut comes before the blanks are removed: what is kept is trimmed too
    // (found by the answer fuzzer), and a comma past the cut is not seen.
    EXPECT_EQ(parse_text_answer(std::string(250, 'a') + std::string(40, ' ') + "b"),
              std::string(250, 'a'));
    // The comma is the 256th character, the first one to be cut off, so the line is accepted.
    EXPECT_EQ(parse_text_answer(std::string(255, 'a') + ",b"), std::string(255, 'a'));
}

TEST(Console, PromptAndAnswerShareOneRow) {
    ScriptedConsole con({"5"});
    // The prompt must come out unchanged, with the answer right behind it. The line end after the
    // answer then puts the cursor at the start of row 1.
    EXPECT_EQ(con.ask_number(test::kMainMenuPrompt), 5.0f);
    EXPECT_EQ(con.screen().row(0), test::kMainMenuPrompt + "5");
    EXPECT_EQ(con.screen().cursor_row(), 1);
    EXPECT_EQ(con.screen().cursor_column(), 0);
}

// Three refused lines and one good one. The last answer is echoed with its own blanks, so the
// prompt's two and the answer's two make four before the 3.
TEST(Console, UnacceptableAnswerRedoesFromStartOnANewRow) {
    ScriptedConsole con({"12abc", "1,2", "-", "  3  "});
    EXPECT_EQ(con.ask_number("Amount:  "), 3.0f);
    EXPECT_EQ(con.screen().text(),
              "Amount:  12abc\n"
              "Redo from start\n"
              "Amount:  1,2\n"
              "Redo from start\n"
              "Amount:  -\n"
              "Redo from start\n"
              "Amount:    3\n");
    // One prompt for each try: three refused and one accepted.
    EXPECT_EQ(con.prompts().size(), 4u);
    EXPECT_EQ(con.answers_left(), 0u);
}

TEST(Console, TextAnswerWithCommaRedoesFromStart) {
    ScriptedConsole con({"z,x", " z "});
    EXPECT_EQ(con.ask_text("Press Return:  "), "z");
    EXPECT_EQ(
        con.screen().rows(),
        (std::vector<std::string>{"Press Return:  z,x", "Redo from start", "Press Return:   z"}));
}

TEST(Console, EndOfScriptEndsTheInput) {
    // "abc" is refused as a number, so the prompt is shown again and finds the script used up. The
    // text question after it has no answer from the start.
    ScriptedConsole con({"abc"});
    EXPECT_THROW(con.ask_number("Amount:  "), InputEnded);
    EXPECT_THROW(con.ask_text("Name:  "), InputEnded);
}

// A full row is the edge case: the line end after the 80th character must not leave an empty row
// before NEXT. The line of 79 characters shows that the ordinary case gives the same layout.
TEST(Console, LineOfEightyCharactersFillsOneRow) {
    ScriptedConsole con;
    con.clear();
    con.line(std::string(80, '-'));
    con.line("NEXT");
    con.line(std::string(79, '='));
    con.line("LAST");
    EXPECT_EQ(con.screen().rows(), (std::vector<std::string>{std::string(80, '-'), "NEXT",
                                                             std::string(79, '='), "LAST"}));
}

TEST(Console, FatalReportNamesModuleAndLocation) {
    ScriptedConsole con({"x"});
    // The name is padded to 8 characters, so VOLDRIN with its 7 is followed by two blanks before
    // "at". VOLDRINM in the next test fills all 8 and has one.
    report_fatal_error(con, "VOLDRIN", FatalError{"File not found", "2B00:0010"});
    // At column 1 already: the report starts on this row.
    EXPECT_EQ(con.screen().rows(),
              (std::vector<std::string>{"File not found in module VOLDRIN  at address 2B00:0010",
                                        "Hit any key to return to system"}));
    EXPECT_EQ(con.answers_left(), 0u);  // the key
}

TEST(Console, RunProgramMapsEveryEndToItsReportAndStatus) {
    {
        ScriptedConsole con;
        EXPECT_EQ(run_program(con, "VOLDRINM", [] { return 0; }), kExitNormal);
        // A normal end must add no output of its own, not even a line end.
        EXPECT_EQ(con.transcript(), "");
    }
    {
        ScriptedConsole con;  // no key left: the report still ends
        int status = run_program(con, "VOLDRINM", [&]() -> int {
            // Leaves the print position in the middle of row 0, so the report has to move to row 1
            // first.
            con.print("half a line");
            throw FatalError{"Device timeout", "3C00:0010"};
        });
        EXPECT_EQ(status, kExitFatalError);
        EXPECT_EQ(con.screen().row(1), "Device timeout in module VOLDRINM at address 3C00:0010");
        EXPECT_EQ(con.screen().row(2), "Hit any key to return to system");
    }
    {
        ScriptedConsole con;
        // A lambda that only throws would have the return type void, which does not fit the int
        // that run_program expects, so the type is written out.
        EXPECT_EQ(run_program(con, "VOLDRIN", []() -> int { throw BreakRequested{}; }), kExitBreak);
        EXPECT_EQ(con.screen().rows(),
                  (std::vector<std::string>{"*Break*", "Hit any key to return to system"}));
    }
    {
        ScriptedConsole con;
        // With no answers in the script the first read already meets the end of input.
        EXPECT_EQ(
            run_program(con, "VOLDRIN", [&] { return static_cast<int>(con.ask_number("N:  ")); }),
            kExitEndOfInput);
        // The end of input must not be taken for an unacceptable answer and asked again.
        EXPECT_EQ(con.transcript().find("Redo"), std::string::npos);
    }
}

// Text from print calls collects on one line until line() ends it, and the whole printout arrives
// as a single job.
TEST(Printer, LinesEndInCarriageReturnLineFeed) {
    CapturePrinter p;
    p.print("A");
    p.print("B");
    p.line();
    p.line("C");
    p.end_printout(Printout::other);
    p.end_printout(Printout::other);  // nothing printed since: no job
    EXPECT_EQ(p.raw_jobs, std::vector<std::string>{"AB\r\nC\r\n"});
}

TEST(Printer, TabRule) {
    struct Case {
        std::string before;
        int column;
        std::string printed;
    };
    // The column is where the next character is to go. After "abc" that is column 4, so tab 6 adds
    // two blanks; after "abcdefgh" it is 9, so tab 6 starts a new line and adds five. Column 160
    // comes down to 80, not to 0, which gives 79 blanks.
    const Case cases[] = {
        {"", 14, "             "},  // 13 blanks at the start of a line
        {"", 0, ""},                // below 1 counts as 1
        {"", -5, ""},
        {"", 1, ""},
        {"abc", 4, ""},  // already there
        {"abc", 6, "  "},
        {"abcdefgh", 6, "\r\n     "},  // past the column: the line ends first
        {"", 94, "             "},     // beyond 80: 94 - 80 = 14
        {"", 160, std::string(79, ' ')},
    };
    for (const Case& c : cases) {
        CapturePrinter p;
        p.print(c.before);
        p.tab(c.column);
        // Marks where the tab ended. It also makes sure that something is printed in the cases
        // where the tab adds nothing, as an empty printout makes no job.
        p.print("|");
        p.end_printout(Printout::other);
        // ASSERT rather than EXPECT, because the next line reads the first job and must not run
        // without one.
        ASSERT_EQ(p.raw_jobs.size(), 1u);
        EXPECT_EQ(p.raw_jobs[0], c.before + c.printed + "|")
            << '"' << c.before << "\" tab " << c.column;
    }
}

}  // namespace
}  // namespace voldrin
