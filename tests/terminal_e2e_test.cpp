// The real terminal layer end to end: the probe program run with a piped
// script, a fake spooler and a temporary data directory.
#include <gtest/gtest.h>

#include <regex>

#include "platform/program.h"
#include "support/expected_texts.h"
#include "support/live_process.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

const std::string kProbe = std::string(TEST_PROGRAMS_DIR) + "/term_probe";

RunResult probe(const TempDir& dir, const std::vector<std::string>& answers,
                FakeLp lp = FakeLp::records) {
    return run_program(dir, kProbe, answers, lp);
}

TEST(TerminalEndToEnd, PipedAnswersAreEchoedAfterTheirPrompts) {
    TempDir dir;
    RunResult r = probe(dir, {"ask", "  12.5  ", " z "});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, "Mode:  ask\n" + kMainMenuPrompt +
                            "  12.5  \n"
                            "number 12.5\n"
                            "Text:   z \n"
                            "text [z]\n");
}

TEST(TerminalEndToEnd, StartedProgramGoesOnReadingTheSameScript) {
    TempDir dir;
    RunResult r = probe(dir, {"chain", "one", "chain", "two", "ask", "7", "three"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output,
              "Mode:  chain\n"
              "Before the start:  one\n"
              "first program read [one]\n"
              "Mode:  chain\n"
              "Before the start:  two\n"
              "first program read [two]\n"
              "Mode:  ask\n" +
                  kMainMenuPrompt +
                  "7\n"
                  "number 7\n"
                  "Text:  three\n"
                  "text [three]\n");
}

// A Ctrl-C that comes while one program starts the next is neither lost nor
// fatal to the new program: held back across the exec, it is the new
// program's break as soon as its handlers are in place.
TEST(TerminalEndToEnd, CtrlCDuringAProgramStartIsTheNextProgramsBreak) {
    TempDir dir;
    RunResult r = probe(dir, {"held", "any key"});
    EXPECT_EQ(r.exit_status, kExitBreak) << r.output;
    EXPECT_EQ(r.output, "Mode:  held\n*Break*\nHit any key to return to system\n");
}

TEST(TerminalEndToEnd, PrintoutGoesToTheSpoolerAsOneJob) {
    TempDir dir;
    RunResult r = probe(dir, {"print"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, "Mode:  print\nprinted\n");
    EXPECT_EQ(lp_jobs(dir), std::vector<std::string>{"LINE ONE\r\n             LINE TWO\r\n"});
}

TEST(TerminalEndToEnd, PlatformFailuresEndWithTheFixedReport) {
    struct Case {
        FakeLp lp;
        std::string mode;
        std::string text;
    };
    for (const Case& c : {Case{FakeLp::missing, "print", "Device timeout"},
                          Case{FakeLp::fails, "print", "Device fault"},
                          // The spooler ends at once without taking the job.
                          Case{FakeLp::closes_input, "print", "Device fault"},
                          Case{FakeLp::records, "missing", "File not found"}}) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        RunResult r = probe(dir, {c.mode, "any key"}, c.lp);
        EXPECT_EQ(r.exit_status, 1) << r.output;
        EXPECT_TRUE(std::regex_match(
            r.output, fatal_report("Mode:  " + c.mode + "\n" + c.text, kModuleProgramName)))
            << r.output;
        EXPECT_TRUE(lp_jobs(dir).empty());
    }
}

TEST(TerminalEndToEnd, EndOfInputEndsAtOnceWithoutWritingAFile) {
    for (const std::string& input : {std::string(), std::string("save\n"), std::string("save")}) {
        SCOPED_TRACE(input);
        TempDir dir;
        RunOptions options;
        options.input = input;
        RunResult r = run_in(dir, kProbe, options);
        EXPECT_EQ(r.exit_status, 2) << r.output;
        EXPECT_FALSE(r.timed_out);
        EXPECT_FALSE(dir.exists("OPNS.CTR"));
        EXPECT_EQ(r.output.find("Redo from start"), std::string::npos) << r.output;
    }
}

// A closed standard input is an empty one: the same screens, status and
// files as with an input that ends at once (the probe writes none).
TEST(TerminalEndToEnd, ClosedStandardInputIsEndOfInput) {
    for (const std::string& program :
         {kProbe, std::string(VOLDRIN_BIN), std::string(VOLDRINM_BIN)}) {
        SCOPED_TRACE(program);
        TempDir empty_dir;
        RunResult empty = run_in(empty_dir, program, RunOptions{});
        TempDir dir;
        RunOptions options;
        options.input_closed = true;
        options.timeout_seconds = 10;
        RunResult r = run_in(dir, program, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 2) << r.output;
        EXPECT_EQ(r.output, empty.output);
        EXPECT_EQ(directory_files(dir), directory_files(empty_dir));
    }
    TempDir dir;
    RunOptions options;
    options.input_closed = true;
    run_in(dir, kProbe, options);
    EXPECT_TRUE(directory_files(dir).empty());
}

TEST(TerminalEndToEnd, EchoOfPipedAnswersIsPrintableAndTheAnswerParsedAsTyped) {
    TempDir dir;
    const std::string typed(
        "a\a"
        "b\0"
        "c\x7f\xe9\t",
        8);
    RunResult r = probe(dir, {"ask", "\x1b[31m5", "7", typed});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, "Mode:  ask\n" + kMainMenuPrompt +
                            "^[[31m5\n"
                            "Redo from start\n" +
                            kMainMenuPrompt +
                            "7\n"
                            "number 7\n"
                            "Text:  a^Gb^@c^?M-i^I\n"
                            // The probe shows what it got: the bytes as typed.
                            "text [" +
                            typed.substr(0, 7) + "]\n");
}

// An escape sequence in the answers (here: set the terminal's title) must
// not reach the terminal: only printable ASCII, line ends and form feeds.
TEST(TerminalEndToEnd, ControlBytesInPipedAnswersNeverReachTheOutput) {
    TempDir dir;
    RunOptions options;
    options.input = std::string("\033]2;X\007\n\0\x9b\n\n5\n", 12);
    RunResult r = run_in(dir, VOLDRIN_BIN, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.output.find("^[]2;X^G"), std::string::npos) << r.output;
    for (char c : r.output) {
        auto byte = static_cast<unsigned char>(c);
        bool allowed = (byte >= 0x20 && byte <= 0x7E) || c == '\r' || c == '\n' || c == '\f';
        EXPECT_TRUE(allowed) << "byte " << static_cast<int>(byte) << " in\n" << r.output;
    }
}

TEST(TerminalEndToEnd, SpoolerGetsTheStandardDescriptorsOnly) {
    TempDir dir;
    RunOptions options;
    options.input = script({"print"});
    options.lp_program = std::string(TEST_PROGRAMS_DIR) + "/lp_descriptors";
    RunResult r = run_in(dir, kProbe, options);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(dir.read("lp-descriptors"), "0\n1\n2\n");
    EXPECT_EQ(lp_jobs(dir), std::vector<std::string>{"LINE ONE\r\n             LINE TWO\r\n"});
}

TEST(TerminalEndToEnd, AnswerWithoutFinalLineEndIsStillRead) {
    TempDir dir;
    RunOptions options;
    options.input = "save\n2";
    RunResult r = run_in(dir, kProbe, options);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(dir.read("OPNS.CTR").substr(0, 2), std::string("\x02\x00", 2));
}

}  // namespace
}  // namespace voldrin::test
