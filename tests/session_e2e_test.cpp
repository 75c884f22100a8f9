// One session per directory, end to end with the real programs: while a
// session runs, in the shell or in the module, across its hand-overs, a
// second start of either program in the same directory ends with the fatal
// report and touches no file; the first session goes on and saves; once it is
// killed the next start works.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program.h"
#include "support/expected_texts.h"
#include "support/live_process.h"
#include "support/module_bin.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

const std::string kOptionsPrompt =
    "TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):.. ";

// The whole output of a start refused because another session holds the
// directory (the key at the end is the piped empty line).
std::string refusal(const std::string& program_name) {
    std::string name = program_name;
    name.resize(8, ' ');
    return "Path/File access error in module " + name + " at address 2B00:0020\n" +
           "Hit any key to return to system\n";
}

// Starts each program of the pair in dir while a session runs there: each is
// refused, and every file stays as it was, byte for byte.
void expect_second_session_refused(const TempDir& dir) {
    const auto before = directory_files(dir);
    const std::pair<std::string, const char*> programs[] = {{kShell, kShellProgramName},
                                                            {kModule, kModuleProgramName}};
    for (const auto& [program, name] : programs) {
        SCOPED_TRACE(name);
        RunOptions options;
        options.input = "\n";
        RunResult r = run_in(dir, program, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, kExitFatalError) << r.output;
        EXPECT_EQ(r.output, refusal(name));
        EXPECT_EQ(directory_files(dir), before);
    }
}

TEST(SessionEndToEnd, SecondSessionIsRefusedAcrossTheHandOversUntilTheFirstIsKilled) {
    TempDir dir;
    lay_out_saved_case(dir);  // hand-over code 3: the shell resumes at its main menu
    LiveProcess first(dir, kShell);
    ASSERT_TRUE(first.wait_for(kMainMenuPrompt)) << first.output();
    {
        SCOPED_TRACE("first session in the shell");
        expect_second_session_refused(dir);
    }

    first.send(script({"2"}));
    ASSERT_TRUE(first.wait_for(kSavedTotal)) << first.output();
    ASSERT_TRUE(first.wait_for(kOptionsPrompt)) << first.output();
    {
        SCOPED_TRACE("first session in the module, after the hand-over");
        expect_second_session_refused(dir);
    }

    // The first session is unaffected: it edits I(2), saves with option 5 and
    // hands back to the shell.
    first.send(script({"2", "I2", "300000", "2", "5"}));
    ASSERT_TRUE(first.wait_for(kEditedTotal)) << first.output();
    ASSERT_TRUE(first.wait_for("SAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN"))
        << first.output();
    ASSERT_TRUE(first.wait_for(kMainMenuPrompt)) << first.output();
    {
        SCOPED_TRACE("first session back in the shell");
        expect_second_session_refused(dir);
    }

    first.signal(SIGKILL);
    RunResult killed = first.finish();
    EXPECT_EQ(killed.exit_status, 128 + SIGKILL);

    // The kill left no lock behind: the next session starts, loads the first
    // one's save and leaves the normal way.
    RunOptions options;
    options.input = script({"2", "3", "5"});
    RunResult next = run_in(dir, kShell, options);
    EXPECT_EQ(next.exit_status, kExitNormal) << next.output;
    EXPECT_TRUE(contains(next.output, kEditedTotal)) << next.output;
    EXPECT_TRUE(next.output.ends_with(kThankYouLine)) << next.output;
}

// The lock crosses the hand-over held, not taken again by the next program:
// while the program the shell started (here a stand-in that only waits)
// runs, the directory is still locked.
TEST(SessionEndToEnd, LockIsHeldThroughTheStartOfTheOtherProgram) {
    ShellBin shell_beside_stand_in("echo MODULE STARTED\nread answer\n");
    TempDir dir;
    lay_out_saved_case(dir);
    LiveProcess first(dir, shell_beside_stand_in.shell());
    ASSERT_TRUE(first.wait_for(kMainMenuPrompt)) << first.output();
    first.send(script({"2"}));
    ASSERT_TRUE(first.wait_for("MODULE STARTED\n")) << first.output();
    expect_second_session_refused(dir);
}

// The lock's descriptor and its hand-over variable stay inside the pair: the
// print spooler, started by the module after a hand-over, sees neither.
TEST(SessionEndToEnd, SpoolerSeesNeitherTheLockNorItsHandOver) {
    TempDir bin;
    bin.write("lp",
              "#!/bin/sh\n"
              "env > lp-environment\n"
              "ls -l /proc/$$/fd/ > lp-descriptors\n"
              "cat > /dev/null\n");
    ASSERT_EQ(::chmod(bin.file("lp").c_str(), 0755), 0);
    TempDir dir;
    lay_out_saved_case(dir);
    RunOptions options;
    options.lp_program = bin.file("lp");
    // To the module, print the illustration, back without saving, exit.
    options.input = script({"2", "", "", "3", "5"});
    RunResult r = run_in(dir, kShell, options);
    EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
    ASSERT_TRUE(dir.exists("lp-environment")) << r.output;
    std::istringstream environment(dir.read("lp-environment"));
    for (std::string entry; std::getline(environment, entry);) {
        // Only what the test itself runs with.
        if (!entry.starts_with("VOLDRIN")) continue;
        EXPECT_NE(::getenv(entry.substr(0, entry.find('=')).c_str()), nullptr) << entry;
    }
    EXPECT_FALSE(contains(dir.read("lp-descriptors"), "OPNS.CTR")) << dir.read("lp-descriptors");
}

}  // namespace
}  // namespace voldrin::test
