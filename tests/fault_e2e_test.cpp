// Faults end to end with the real programs: a save that cannot be made, the
// end of input and a hang-up at a prompt, and Ctrl-C in either program. In
// each case no file changes after the last write the program finished, and
// the next start picks up from what is on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/program.h"
#include "storage/control_record.h"
#include "storage/record_file.h"
#include "support/expected_texts.h"
#include "support/live_process.h"
#include "support/module_bin.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

using Files = std::map<std::string, std::string>;

const std::string kOptionsPrompt =
    "TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):.. ";
const std::string kEditPrompt = "ENTER ITEM DESIRED OR LINE NUMBER FROM QUESTIONNAIRE TO EDIT: ";
const std::string kHitAnyKey = "Hit any key to return to system";
const std::string kStartUpPromptTail = "Just Press Return for REGULAR Program:....  ";

// From the module screen: I(2) raised to 300,000 at the UTILITIES/EDIT MENU,
// then back to the module screen.
const std::vector<std::string> kEditPersonalInsurance = {"2", "I2", "300000", "2"};

// The next start of the shell after the module handed back: straight to the
// MAIN MENU OF OPTIONS, option 2 starts the module, which shows the saved
// figures; leave without saving and exit.
void expect_next_start_shows_the_saved_case(const TempDir& dir) {
    RunOptions options;
    options.input = script({"2", "3", "5"});
    RunResult next = run_in(dir, kShell, options);
    EXPECT_EQ(next.exit_status, kExitNormal) << next.output;
    EXPECT_FALSE(contains(next.output, kStartUpPromptTail)) << next.output;
    EXPECT_TRUE(contains(next.output, "GETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN"));
    EXPECT_TRUE(contains(next.output, kSavedTotal)) << next.output;
}

TEST(FaultEndToEnd, SaveThatCannotCommitKeepsThePreviousSaveAndTheNextStartLoadsIt) {
    // The save commits the five files through one journal before it changes
    // any of them (failures at every step are covered on the memory file
    // system). Here the journal cannot be written: a file size limit below
    // its size, or a directory in its place.
    struct Case {
        std::string name;
        long file_size_limit;  // -1: a directory blocks the journal instead
        std::string error;
    };
    const Case cases[] = {
        {"disk full", 100, "Disk full"},
        {"journal blocked", -1, "Path/File access error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        lay_out_saved_case(dir);
        const std::string blocker = dir.file(kJournalFileName);
        if (c.file_size_limit < 0) {
            ASSERT_EQ(::mkdir(blocker.c_str(), 0755), 0);
        }
        Files before = directory_files(dir);

        RunOptions options;
        options.input = script(joined({kEditPersonalInsurance, {"5", "x"}}));
        options.file_size_limit = c.file_size_limit;
        RunResult r = run_in(dir, kModule, options);

        EXPECT_EQ(r.exit_status, kExitFatalError) << r.output;
        EXPECT_TRUE(contains(r.output, kEditedTotal)) << r.output;
        EXPECT_TRUE(std::regex_search(
            r.output, fatal_report("SAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN\n" + c.error,
                                   kModuleProgramName)))
            << r.output;
        // Every file as it was (the control file kept what start-up wrote),
        // and no journal left behind.
        EXPECT_EQ(directory_files(dir), before);
        EXPECT_PRED_FORMAT2(same_record, control_of(dir), kSavedCaseControl);

        if (c.file_size_limit < 0) {
            ASSERT_EQ(::rmdir(blocker.c_str()), 0);
        }
        expect_next_start_shows_the_saved_case(dir);
    }
}

// What a run starts with.
enum class Setup {
    shell,        // VOLDRIN in an empty data directory
    shell_alone,  // the same, with no VOLDRINM beside VOLDRIN
    saved_case,   // VOLDRINM with the saved case laid out
    failing_save  // the same, with a directory where the save's journal goes
};

bool runs_module(Setup setup) {
    return setup == Setup::saved_case || setup == Setup::failing_save;
}

// Where a run is stopped: the program, the answers that lead there, and the
// texts that show it has arrived, in order (the last one is the prompt).
struct Stop {
    std::string name;
    Setup setup;
    std::vector<std::string> answers;
    std::vector<std::string> arrived;
    int fatal_status;  // the status when the program is stopped at this prompt
};

std::vector<Stop> prompts_of_each_kind() {
    return {
        {"shell number prompt", Setup::shell, {""}, {kMainMenuPrompt}, kExitEndOfInput},
        {"shell text prompt (the tour)",
         Setup::shell,
         {"1", "", "1", ""},
         {"Press Return for MAIN OPTION #1 (or Type z and Press Return to STOP):..... "},
         kExitEndOfInput},
        {"shell hit any key after File not found",
         Setup::shell_alone,
         {"", "2"},
         {"File not found", kHitAnyKey},
         kExitFatalError},
        {"module number prompt, unsaved edit",
         Setup::saved_case,
         kEditPersonalInsurance,
         {kEditedTotal, kOptionsPrompt},
         kExitEndOfInput},
        {"module text prompt, unsaved edit",
         Setup::saved_case,
         {"2", "I2", "300000"},
         {kEditPrompt, kEditPrompt},
         kExitEndOfInput},
        {"module hit any key after a failed save",
         Setup::failing_save,
         joined({kEditPersonalInsurance, {"5"}}),
         {"Path/File access error", kHitAnyKey},
         kExitFatalError},
    };
}

// Starts the run of the stop in dir and waits until it is at its prompt.
std::unique_ptr<LiveProcess> start_until(const Stop& stop, const TempDir& dir,
                                         const ShellBin& lone_shell) {
    std::string program = kShell;
    if (runs_module(stop.setup)) {
        program = kModule;
        lay_out_saved_case(dir);
        if (stop.setup == Setup::failing_save) ::mkdir(dir.file(kJournalFileName).c_str(), 0755);
    } else if (stop.setup == Setup::shell_alone) {
        program = lone_shell.shell();
    }
    auto run = std::make_unique<LiveProcess>(dir, program);
    run->send(script(stop.answers));
    for (const std::string& text : stop.arrived) {
        EXPECT_TRUE(run->wait_for(text)) << "waiting for: " << text << "\n" << run->output();
    }
    return run;
}

TEST(FaultEndToEnd, EndOfInputOrHangUpAtAPromptEndsTheProgramAndChangesNoFile) {
    ShellBin lone_shell;
    for (const Stop& stop : prompts_of_each_kind()) {
        for (bool hang_up : {false, true}) {
            SCOPED_TRACE(stop.name + (hang_up ? ", SIGHUP" : ", end of input"));
            TempDir dir;
            auto run = start_until(stop, dir, lone_shell);
            Files at_prompt = directory_files(dir);
            if (hang_up) {
                run->signal(SIGHUP);
            } else {
                run->close_input();
            }
            RunResult r = run->finish();
            EXPECT_FALSE(r.timed_out) << r.output;
            EXPECT_EQ(r.exit_status, stop.fatal_status) << r.output;
            EXPECT_NE(r.exit_status, kExitNormal);
            EXPECT_EQ(directory_files(dir), at_prompt);
        }
    }
}

TEST(FaultEndToEnd, CtrlCEndsWithBreakAndTheNextStartResumesByTheHandOverCode) {
    struct Case {
        Stop stop;
        ControlRecord at_break;                 // the control file when the break comes
        std::vector<std::string> next_answers;  // the next start of the shell, to its exit
    };
    const std::string help_prompt = "Just Press Return for CAPITAL NEEDS MODULE Screen & Menu:. ";
    const Case cases[] = {
        // The module was started by the shell (code 3): the shell resumes at
        // its MAIN MENU OF OPTIONS, and the module loads the last save.
        {{"module at the options prompt, unsaved edit",
          Setup::saved_case,
          kEditPersonalInsurance,
          {kEditedTotal, kOptionsPrompt},
          kExitBreak},
         kSavedCaseControl,
         {"2", "3", "5"}},
        // The help part runs with code 1: an ordinary start of the shell.
        {{"module in its help/training menu",
          Setup::saved_case,
          joined({kEditPersonalInsurance, {"2", "5"}}),
          {help_prompt},
          kExitBreak},
         {.module_request = module_request::help_training,
          .status_code = status_code::module_started,
          .analysis_mode = kCurrentMode,
          .program_mode = kRegularMode,
          .handover_code = handover_code::working_set},
         {"", "2", "3", "5"}},
        {{"shell at the main menu", Setup::shell, {""}, {kMainMenuPrompt}, kExitBreak},
         // As the start-up wrote it, before the program mode was chosen.
         {.module_request = module_request::fresh_start, .analysis_mode = kCurrentMode},
         {"", "5"}},
        {{"shell in the total analysis description",
          Setup::shell,
          {"", "3", "2"},
          {"Press Return to Continue:.....  "},
          kExitBreak},
         {.module_request = module_request::fresh_start,
          .analysis_mode = kCurrentMode,
          .program_mode = kRegularMode,
          .handover_code = handover_code::description},
         {"", "5"}},
    };
    ShellBin unused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop.name);
        TempDir dir;
        auto run = start_until(c.stop, dir, unused);
        Files at_prompt = directory_files(dir);
        const std::string prompt = c.stop.arrived.back();
        run->signal(SIGINT);
        EXPECT_TRUE(run->wait_for(kHitAnyKey)) << run->output();
        run->send("\n");
        RunResult r = run->finish();
        EXPECT_FALSE(r.timed_out) << r.output;
        EXPECT_TRUE(r.output.ends_with(prompt + "\n*Break*\n" + kHitAnyKey + "\n")) << r.output;
        EXPECT_EQ(r.exit_status, kExitBreak) << r.output;
        // The files as they were; the journal emptied by the end of the session.
        Files after = directory_files(dir);
        after.erase(kJournalFileName);
        at_prompt.erase(kJournalFileName);
        EXPECT_EQ(after, at_prompt);
        EXPECT_PRED_FORMAT2(same_record, control_of(dir), c.at_break);

        RunOptions options;
        options.input = script(c.next_answers);
        RunResult next = run_in(dir, kShell, options);
        EXPECT_EQ(next.exit_status, kExitNormal) << next.output;
        EXPECT_EQ(contains(next.output, kStartUpPromptTail),
                  c.at_break.handover_code != handover_code::back_to_shell)
            << next.output;
        EXPECT_TRUE(contains(next.output, "MAIN MENU OF OPTIONS:"));
        // The edit made before the break is lost: the module shows the save.
        if (runs_module(c.stop.setup)) {
            EXPECT_TRUE(contains(next.output, kSavedTotal)) << next.output;
        }
    }
}

}  // namespace
}  // namespace voldrin::test
