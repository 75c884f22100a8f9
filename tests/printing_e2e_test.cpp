// Printing end to end: the real VOLDRINM with a fake spooler,
// started with a control record written into a temporary data directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "storage/control_record.h"
#include "console/printer.h"
#include "platform/program.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

// The record the shell writes when it starts the module.
void write_control(const TempDir& dir, float program_mode, float analysis_mode,
                   float printer_setup = kRegularPrinter) {
    write_control(dir, {.module_request = module_request::fresh_start,
                        .analysis_mode = analysis_mode,
                        .program_mode = program_mode,
                        .handover_code = handover_code::back_to_shell,
                        .printer_setup = printer_setup});
}

RunResult run_module(const TempDir& dir, const std::vector<std::string>& answers,
                     FakeLp lp = FakeLp::records) {
    RunOptions options;
    options.input = script(answers);
    options.lp = lp;
    return run_in(dir, VOLDRINM_BIN, options);
}

TEST(PrintingEndToEnd, ReturnAtTheOptionsMenuPrintsOneIllustration) {
    TempDir dir;
    write_control(dir, kRegularMode, kCurrentVsProposedMode, kLaserPrinter);
    write_data_set_in(dir, saved_case());
    // Return at the options prompt, Return at the print prompt; the script
    // then ends at the module screen.
    const RunResult r = run_module(dir, {"", ""});
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(contains(r.output, "WILL PRINT CURRENT VS. PROPOSED SITUATION ILLUSTRATION"))
        << r.output;
    const std::vector<std::string> jobs = lp_jobs(dir);
    ASSERT_EQ(jobs.size(), 1u) << r.output;
    EXPECT_TRUE(jobs[0].starts_with(
        "\r\n\r\n\r\n\r\n\r\n\r\n                            CAPITAL NEEDS PLANNING\r\n"));
    EXPECT_TRUE(contains(
        jobs[0], "        Personal Life Insurance:...  $  125,000  $  250,000  $  125,000\r\n"));
    // One page: neither column is short, LASER PRINTER.
    size_t lines = 0;
    for (size_t at = jobs[0].find("\r\n"); at != std::string::npos;
         at = jobs[0].find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 66u);
}

TEST(PrintingEndToEnd, CancelPrintsNothing) {
    TempDir dir;
    write_control(dir, kRegularMode, kCurrentVsProposedMode);
    write_data_set_in(dir, saved_case());
    const RunResult r = run_module(dir, {"", "1", "4", "1", "1", "2", "1", "0"});
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(contains(r.output, "QUESTIONNAIRE PRINT MENU:")) << r.output;
    EXPECT_TRUE(lp_jobs(dir).empty());
}

TEST(PrintingEndToEnd, QuestionnaireNotesTheFiguresTheModuleSaved) {
    TempDir dir;
    write_control(dir, kRegularMode, kCurrentVsProposedMode);
    write_data_set_in(dir, saved_case());
    const RunResult r = run_module(dir, {"4", "2", "", "", "0"});
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(
        contains(r.output, "-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----"))
        << r.output;
    const std::vector<std::string> jobs = lp_jobs(dir);
    ASSERT_EQ(jobs.size(), 2u) << r.output;
    const std::vector<std::pair<std::string, int>> page_1 = {
        {" F (1) Your assumed before-tax yield rate:.............. ________ %     9.00%\r\n", 0},
        {" F (2) Your assumed Marginal Tax Rate:.................. ________ %    28.00%\r\n", 0},
        {" I (1)  Monthly income desired, if deceased:.......... $ ________  $    5,500\r\n", 0},
        {" I (2)  Total face amount of personal life insurance:. $ ________  $  125,000\r\n", 0},
        {" I (3)  Total face amount of group life insurance:.... $ ________  $   40,000\r\n", 1},
        {" I (8)  If YES, Monthly amount of this income ........ $ ________  $    1,800\r\n", 1},
        {"        of a preference, suggest using $ 5,000) ...... $ ________  $    7,000\r\n", 1},
        {" I (11) Balance of Saving and Investment Accounts:.... $ ________  $   64,000\r\n", 1},
        {" I (13) Emergency Fund Requirements:.................. $ ________  $   15,000\r\n", 1},
        {" I (15) Mortgage Balance To Be Paid Off:.............. $ ________  $   98,000\r\n", 1},
        {" I (18) Net Proceeds from any Sale of Assets:......... $ ________  $   30,000\r\n", 1},
    };
    for (const auto& [line, page] : page_1) EXPECT_TRUE(contains(jobs[page], line)) << line;
}

// Current figures typed in this run and not saved reach the questionnaire
// through the working data set the module writes at the hand-over.
TEST(PrintingEndToEnd, QuestionnaireNotesCurrentFiguresTypedBeforeTheHandover) {
    TempDir dir;
    write_control(dir, kRegularMode, kCurrentVsProposedMode);
    write_data_set_in(dir, saved_case());
    // UTILITIES/EDIT MENU: to CURRENT mode, I(13) and I(16) current, back to
    // CURRENT VS. PROPOSED mode, edit complete; then option 4 and answer 2.
    const RunResult r = run_module(
        dir, {"2", "4", "I13", "17000", "I16", "41000", "4", "2", "4", "2", "", "", "0"});
    EXPECT_FALSE(r.timed_out);
    const std::vector<std::string> jobs = lp_jobs(dir);
    ASSERT_EQ(jobs.size(), 2u) << r.output;
    EXPECT_TRUE(contains(
        jobs[1],
        " I (13) Emergency Fund Requirements:.................. $ ________  $   17,000\r\n"))
        << jobs[1];
    EXPECT_TRUE(contains(
        jobs[1],
        " I (16) Other Debts To Be Paid Off:................... $ ________  $   41,000\r\n"))
        << jobs[1];
}

TEST(PrintingEndToEnd, DemonstrationQuestionnaireAndDataSheet) {
    TempDir dir;
    write_control(dir, kDemonstrationMode, kCurrentMode);
    const RunResult r = run_module(dir, {"4", "1", "", "2", "", "", "0"});
    EXPECT_FALSE(r.timed_out);
    const std::vector<std::string> jobs = lp_jobs(dir);
    ASSERT_EQ(jobs.size(), 3u) << r.output;
    EXPECT_TRUE(contains(jobs[0], "                          INSURANCE INFORMATION DATA\r\n"));
    EXPECT_TRUE(contains(jobs[1], "CAPITAL NEEDS QUESTIONNAIRE (SAMPLE)\r\n"));
    EXPECT_TRUE(contains(jobs[2], "Page 2 of 2 Pages\r\n"));
    for (const std::string& name : data_files()) EXPECT_FALSE(dir.exists(name)) << name;
}

TEST(PrintingEndToEnd, FailingSpoolerEndsWithDeviceFaultAndKeepsTheSavedData) {
    TempDir dir;
    write_control(dir, kRegularMode, kCurrentVsProposedMode);
    write_data_set_in(dir, saved_case());
    std::vector<std::string> before;
    for (const std::string& name : data_files()) before.push_back(dir.read(name));
    const std::string control_before = dir.read(kControlFileName);

    const RunResult r = run_module(dir, {"", "", "x"}, FakeLp::fails);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, kExitFatalError) << r.output;
    EXPECT_TRUE(contains(r.output, "Device fault in module VOLDRINM at address ")) << r.output;
    EXPECT_TRUE(contains(r.output, "Hit any key to return to system")) << r.output;
    std::vector<std::string> after;
    for (const std::string& name : data_files()) after.push_back(dir.read(name));
    EXPECT_EQ(after, before);
}

// The spooler in this process, with a stand-in `lp` (a shell script) first
// on PATH that notes its process id, and a short timeout.
class StalledSpooler : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = ::getenv("PATH");
        saved_path_ = path ? path : "";
        ::mkdir(dir_.file("bin").c_str(), 0755);
        ::setenv("PATH", (dir_.file("bin") + ":" + saved_path_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

    void lp(const std::string& body) {
        dir_.write("bin/lp", "#!/bin/sh\necho $$ >> '" + dir_.file("lp-pids") + "'\n" + body);
        ::chmod(dir_.file("bin/lp").c_str(), 0755);
    }
    // Each `lp` started, by process id.
    std::vector<pid_t> started() const {
        std::vector<pid_t> pids;
        std::istringstream in(dir_.read("lp-pids"));
        for (pid_t pid; in >> pid;) pids.push_back(pid);
        return pids;
    }

    TempDir dir_;
    std::string saved_path_;
};

// An `lp` that does not take the whole job and end in time: "Device
// timeout"; it is ended and reaped (even one that ignores SIGTERM), and the
// job is not sent again.
TEST_F(StalledSpooler, SpoolerThatDoesNotAnswerTimesOut) {
    struct Case {
        std::string name;
        std::string body;
        size_t job_size;
    };
    for (const Case& c : {Case{"takes the job, never ends", "cat > /dev/null\nexec sleep 600\n", 100},
                          Case{"never reads", "exec sleep 600\n", 1 << 20},
                          Case{"ignores SIGTERM", "trap '' TERM\ncat > /dev/null\nexec sleep 600\n",
                               100}}) {
        SCOPED_TRACE(c.name);
        dir_.write("lp-pids", "");
        lp(c.body);
        SpoolerPrinter printer(std::chrono::milliseconds(300));
        printer.print(std::string(c.job_size, 'x'));
        try {
            printer.end_printout();
            ADD_FAILURE() << "the job counted as printed";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.text, "Device timeout");
        }
        ASSERT_EQ(started().size(), 1u);
        // Reaped: no such process any more, not even a zombie.
        EXPECT_EQ(::kill(started()[0], 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

}  // namespace
}  // namespace voldrin::test
