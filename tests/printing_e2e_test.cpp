// Printing end to end: the real VOLDRINM with a fake spooler,
// started with a control record written into a temporary data directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program.h"
#include "print/printer.h"
#include "storage/control_record.h"
#include "support/planner_files.h"
#include "support/printouts.h"
#include "support/process.h"
#include "support/runs.h"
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
    return run_program(dir, kModule, answers, lp);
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
    const std::vector<std::pair<std::string, size_t>> page_1 = {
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
    for (const Case& c :
         {Case{"takes the job, never ends", "cat > /dev/null\nexec sleep 600\n", 100},
          Case{"never reads", "exec sleep 600\n", 1 << 20},
          Case{"ignores SIGTERM", "trap '' TERM\ncat > /dev/null\nexec sleep 600\n", 100}}) {
        SCOPED_TRACE(c.name);
        dir_.write("lp-pids", "");
        lp(c.body);
        SpoolerPrinter printer(std::chrono::milliseconds(300));
        printer.print(std::string(c.job_size, 'x'));
        try {
            printer.end_printout(voldrin::Printout::other);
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

// Each job sent to `lp` carries the printout's title (`lp -t`), as a print
// queue lists it.
TEST_F(StalledSpooler, EachJobIsTitledAsItsPrintout) {
    const std::pair<voldrin::Printout, const char*> cases[] = {
        {voldrin::Printout::current_illustration, "KOVAR current situation illustration"},
        {voldrin::Printout::current_vs_proposed_illustration,
         "KOVAR current vs. proposed situation illustration"},
        {voldrin::Printout::blank_questionnaire_page_2, "KOVAR blank questionnaire, page 2"},
        {voldrin::Printout::noted_questionnaire_page_1,
         "KOVAR questionnaire with current data noted, page 1"},
        {voldrin::Printout::data_sheet, "KOVAR insurance information data sheet"},
        {voldrin::Printout::order_form, "KOVAR registration/order form"},
    };
    for (const auto& [printout, title] : cases) {
        SCOPED_TRACE(title);
        lp("printf '%s|' \"$@\" > '" + dir_.file("arguments") + "'\ncat > /dev/null\n");
        SpoolerPrinter printer(std::chrono::seconds(10), PrintSettings{.folder = "", .text = true});
        printer.line("A LINE");
        printer.end_printout(printout);
        EXPECT_EQ(dir_.read("arguments"), std::string("-t|") + title + "|");
    }
}

// The files in a folder, by name.
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string time_stamp(std::time_t at) {
    std::tm local{};
    ::localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    return text;
}

// Each printout kept as a PDF file, named after it and the time: the same
// lines as the text job, one page of A4 (the locale has no paper), sound.
TEST(PrintingEndToEnd, EveryPrintoutBecomesAPdfFileInTheFolder) {
    std::string missing;
    if (!have_tools({"pdfinfo", "pdftotext", "qpdf"}, missing)) GTEST_SKIP() << missing;
    const EnvSetting locale("LC_ALL", "C");
    const EnvSetting paper("PAPERCONF", "/nonexistent");
    for (const Printout& p : printouts()) {
        SCOPED_TRACE(p.name);
        RunOptions options;
        options.input = script(p.answers);
        TempDir as_text;
        p.lay_out(as_text);
        ASSERT_FALSE(run_in(as_text, p.program, options).timed_out);
        const std::vector<std::string> text = lp_jobs(as_text);
        ASSERT_EQ(text.size(), p.jobs);

        TempDir dir;
        p.lay_out(dir);
        const std::string folder = dir.file("printouts");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const EnvSetting print_to("VOLDRIN_PRINT_TO", folder.c_str());
        const RunResult r = run_in(dir, p.program, options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_FALSE(contains(r.output, "Device")) << r.output;
        EXPECT_TRUE(lp_jobs(dir).empty());
        const std::vector<std::string> files = files_in(folder);
        ASSERT_EQ(files.size(), p.jobs) << r.output;
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i]);
            const std::string wanted = p.file_names[i];
            // Questionnaire pages come out in the order printed; a name sorts
            // by its page.
            EXPECT_TRUE(files[i].starts_with("20")) << wanted;
            EXPECT_TRUE(files[i].ends_with("-" + wanted + ".pdf")) << wanted;
            const std::string pdf = folder + "/" + files[i];
            EXPECT_EQ(pdf_pages(pdf), 1);
            EXPECT_TRUE(contains(run_command("pdfinfo " + shell_quoted(pdf)).output, "(A4)"));
            expect_pdf_has_lines(pdf, text[i]);
            expect_content_is_text(dir.read("printouts/" + files[i]), text[i]);
            expect_qpdf_clean(pdf);
        }
    }
}

// Printout files are on the locale's paper as the system has it: PAPERSIZE,
// then the PAPERCONF file, then LC_PAPER (a locale made for the test with
// localedef, where it can be), then A4.
TEST(PrintingEndToEnd, PrintoutFilesAreOnTheLocalesPaper) {
    std::string missing;
    if (!have_tools({"pdfinfo"}, missing)) GTEST_SKIP() << missing;
    TempDir locales;
    const bool made_locale =
        run_command("localedef -i en_US -f UTF-8 " + shell_quoted(locales.file("en_US.UTF-8")) +
                    " >/dev/null 2>&1")
            .status == 0;
    locales.write("papersize", "# the system's paper\nletter\n");
    const struct {
        const char* name;
        const char* papersize;
        const char* paperconf;
        const char* lc_paper;
        const char* size;
    } cases[] = {
        {"PAPERSIZE", "legal", "papersize", "en_US.UTF-8", "612 x 1008 pts"},
        {"PAPERCONF", nullptr, "papersize", "C", "612 x 792 pts (letter)"},
        {"LC_PAPER", nullptr, "none", "en_US.UTF-8", "612 x 792 pts (letter)"},
        {"none", nullptr, "none", "C", "595.28 x 841.89 pts (A4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "LC_PAPER" && !made_locale) continue;
        TempDir dir;
        module_with(kDemonstrationMode, kCurrentMode, kRegularPrinter)(dir);
        ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
        const EnvSetting print_to("VOLDRIN_PRINT_TO", dir.file("out").c_str());
        const EnvSetting papersize("PAPERSIZE", c.papersize);
        const EnvSetting paperconf("PAPERCONF", locales.file(c.paperconf).c_str());
        const EnvSetting locale_path("LOCPATH", locales.path().c_str());
        const EnvSetting all("LC_ALL", nullptr);
        const EnvSetting paper("LC_PAPER", c.lc_paper);
        RunOptions options;
        options.input = script({"4", "1", "", "0"});
        ASSERT_FALSE(run_in(dir, VOLDRINM_BIN, options).timed_out);
        const std::vector<std::string> files = files_in(dir.file("out"));
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(
            contains(run_command("pdfinfo " + shell_quoted(dir.file("out/" + files[0]))).output,
                     std::string("Page size:       ") + c.size));
    }
}

// A name already taken is never written over: the new file gets "_2",
// which sorts after it; a folder missing, or one that cannot be written, is
// "Device fault" with nothing left in it, half written or whole.
TEST(PrintingEndToEnd, PrintoutFilesNeverReplaceOrHalfWrite) {
    const std::vector<std::string> data_sheet = {"4", "1", "", "0"};
    // The demonstration: no data file is written, only the printout.
    auto lay_out = module_with(kDemonstrationMode, kCurrentMode, kRegularPrinter);
    {
        TempDir dir;
        lay_out(dir);
        ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
        const std::time_t now = std::time(nullptr);
        std::vector<std::string> earlier;
        for (std::time_t at = now; at < now + 15; ++at) {
            earlier.push_back(time_stamp(at) + "-data-sheet.pdf");
            dir.write("out/" + earlier.back(), "EARLIER");
        }
        const EnvSetting print_to("VOLDRIN_PRINT_TO", dir.file("out").c_str());
        RunOptions options;
        options.input = script(data_sheet);
        const RunResult r = run_in(dir, VOLDRINM_BIN, options);
        ASSERT_FALSE(r.timed_out);
        const std::vector<std::string> files = files_in(dir.file("out"));
        ASSERT_EQ(files.size(), earlier.size() + 1) << r.output;
        for (const std::string& name : earlier) EXPECT_EQ(dir.read("out/" + name), "EARLIER");
        bool new_one = false;
        for (size_t i = 1; i < files.size(); ++i) {
            if (!files[i].ends_with("_2.pdf")) continue;
            new_one = dir.read("out/" + files[i]).starts_with("%PDF-");
            // Right after the one whose name it would have had.
            EXPECT_EQ(files[i - 1].substr(0, files[i - 1].size() - 4),
                      files[i].substr(0, files[i].size() - 6));
        }
        EXPECT_TRUE(new_one);
    }
    struct Case {
        std::string name;
        std::function<std::string(const TempDir&)> folder;  // made ready, then named
        long file_size_limit;
    };
    const Case cases[] = {
        {"missing", [](const TempDir& d) { return d.file("no-such-folder"); }, -1},
        {"a file, not a folder",
         [](const TempDir& d) {
             d.write("plain", "");
             return d.file("plain");
         },
         -1},
        // The disk full part way through (here: a file size limit below the
        // printout's size).
        {"cannot be written whole",
         [](const TempDir& d) {
             ::mkdir(d.file("out").c_str(), 0755);
             return d.file("out");
         },
         2000},
        {"read-only",
         [](const TempDir& d) {
             ::mkdir(d.file("out").c_str(), 0555);
             return d.file("out");
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser writes into a read-only folder all the same.
        if (c.name == "read-only" && ::geteuid() == 0) continue;
        TempDir dir;
        lay_out(dir);
        const std::string folder = c.folder(dir);
        const EnvSetting print_to("VOLDRIN_PRINT_TO", folder.c_str());
        RunOptions options;
        options.input = script(data_sheet);
        options.file_size_limit = c.file_size_limit;
        const RunResult r = run_in(dir, VOLDRINM_BIN, options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, kExitFatalError) << r.output;
        EXPECT_TRUE(contains(r.output, "Device fault in module VOLDRINM at address ")) << r.output;
        EXPECT_TRUE(lp_jobs(dir).empty());
        if (c.name != "a file, not a folder") {
            EXPECT_TRUE(files_in(folder).empty());
        }
    }
}

// VOLDRIN --print-to sets the folder for the whole session, the module's
// printouts too.
TEST(PrintingEndToEnd, PrintToOptionHoldsForTheSession) {
    TempDir dir;
    lay_out_saved_case(dir);
    const std::string folder = dir.file("Printouts");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    dir.write("with-option",
              "#!/bin/sh\nexec '" + std::string(VOLDRIN_BIN) + "' --print-to '" + folder + "'\n");
    ::chmod(dir.file("with-option").c_str(), 0755);
    RunOptions options;
    // To the module, print the illustration, back without saving, exit.
    options.input = script({"2", "", "", "3", "5"});
    const RunResult r = run_in(dir, dir.file("with-option"), options);
    EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
    const std::vector<std::string> files = files_in(folder);
    ASSERT_EQ(files.size(), 1u) << r.output;
    EXPECT_TRUE(files[0].starts_with("20") && files[0].ends_with("-illustration-current.pdf"))
        << files[0];
    EXPECT_TRUE(lp_jobs(dir).empty());
}

// The command line: help, version and usage errors end the program at once,
// before it reads or makes any file.
TEST(PrintingEndToEnd, CommandLineAnswersWithoutTouchingAFile) {
    const struct {
        const char* arguments;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", 0, "Usage: NAME [--print-to DIR]\n", ""},
        {"-h", 0, "Usage: NAME [--print-to DIR]\n", ""},
        {"--version", 0, "NAME 3.0\n", ""},
        {"--bogus", 2, "", "NAME: unknown option --bogus\nUsage: NAME"},
        {"--print-to", 2, "", "NAME: option --print-to needs a folder\nUsage: NAME"},
        {"figures", 2, "", "NAME: unexpected argument figures\nUsage: NAME"},
    };
    for (const auto& run :
         {std::pair{VOLDRIN_BIN, "VOLDRIN"}, std::pair{VOLDRINM_BIN, "VOLDRINM"}}) {
        const std::string program = run.first;
        const std::string name = run.second;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.arguments);
            TempDir dir;
            TempDir outside;
            const Command r =
                run_command("cd " + shell_quoted(dir.path()) + " && " + shell_quoted(program) +
                            " " + c.arguments + " >" + shell_quoted(outside.file("out")) + " 2>" +
                            shell_quoted(outside.file("err")) + " </dev/null; echo $?");
            EXPECT_EQ(r.output, std::to_string(c.status) + "\n");
            auto named = [&](std::string text) {
                for (size_t at; (at = text.find("NAME")) != std::string::npos;) {
                    text.replace(at, 4, name);
                }
                return text;
            };
            EXPECT_TRUE(outside.read("out").starts_with(named(c.out))) << outside.read("out");
            EXPECT_TRUE(outside.read("err").starts_with(named(c.err))) << outside.read("err");
            EXPECT_EQ(outside.read("out").empty(), std::string(c.out).empty());
            EXPECT_EQ(outside.read("err").empty(), std::string(c.err).empty());
            EXPECT_TRUE(files_in(dir.path()).empty());
        }
    }
}

}  // namespace
}  // namespace voldrin::test
