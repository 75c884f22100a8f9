// Saves end to end with the real programs and the user's own files: files the
// user may not write, files that are not regular files, names planted where
// the programs write, and a save killed part way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/program.h"
#include "storage/control_record.h"
#include "storage/record_file.h"
#include "support/expected_texts.h"
#include "support/live_process.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/test_records.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

using Files = std::map<std::string, std::string>;

// At the module screen: I(2) raised to 300,000, save with option 5; the shell
// that follows resumes at its main menu and exits.
const std::vector<std::string> kEditAndSave = {"2", "I2", "300000", "2", "5", "5"};

// A program started through a command prefix (a shell script in its own
// directory, since the runner starts programs without arguments).
class Wrapped {
  public:
    Wrapped(const std::string& prefix, const std::string& program) {
        bin_.write("run", "#!/bin/sh\nexec " + prefix + " " + program + "\n");
        ::chmod(bin_.file("run").c_str(), 0755);
        ::chmod(bin_.path().c_str(), 0755);
    }
    std::string path() const { return bin_.file("run"); }

  private:
    TempDir bin_;
};

const std::string kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

// Whether a program can be run here as a user who is not root (and whose
// writes the file modes then decide).
bool can_run_as_nobody(const TempDir& dir) {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) return false;
    Wrapped probe(kNobody,
                  "/bin/sh -c 'test -x " + kModule + " && test -w . && test $(id -u) = 65534'");
    RunResult r = run_in(dir, probe.path(), RunOptions{});
    return r.exit_status == 0;
}

TEST(SaveEndToEnd, WriteProtectedFileEndsWithTheReportAndStaysAsItWas) {
    struct Case {
        std::string name;
        std::string program;
        std::string protected_file;
        std::vector<std::string> answers;
        std::string before_report;
    };
    const Case cases[] = {
        {"data file at a save", kModule, "LIFA.DAT", kEditAndSave,
         "SAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN\n"},
        {"control file at the shell's start-up", kShell, kControlFileName, {"x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0777);
        if (!can_run_as_nobody(dir))
            GTEST_SKIP() << "cannot run the programs as an unprivileged user here";
        lay_out_saved_case(dir);
        if (c.program == kShell) {
            // Nothing pending: an ordinary start, which writes the record first.
            ControlRecord control = control_of(dir);
            control.handover_code = handover_code::none;
            write_control(dir, control);
        }
        for (const auto& [name, bytes] : directory_files(dir)) {
            ::chmod(dir.file(name).c_str(), name == c.protected_file ? 0444 : 0666);
        }
        Files before = directory_files(dir);
        Wrapped as_nobody(kNobody, c.program);
        RunOptions options;
        options.input = script(c.answers);
        RunResult r = run_in(dir, as_nobody.path(), options);
        EXPECT_EQ(r.exit_status, kExitFatalError) << r.output;
        EXPECT_TRUE(std::regex_search(
            r.output, fatal_report(c.before_report + "Path/File access error",
                                   c.program == kModule ? kModuleProgramName : kShellProgramName)))
            << r.output;
        EXPECT_EQ(directory_files(dir), before);
        struct stat st {};
        ::stat(dir.file(c.protected_file).c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
}

TEST(SaveEndToEnd, FileThatIsNoRegularFileEndsWithTheReportWithoutHanging) {
    struct Case {
        std::string name;
        std::string program;
        std::string file;
        bool fifo;  // else a symlink to /dev/zero
        std::string before_report;
    };
    const Case cases[] = {
        {"FIFO as LIFA.DAT", kModule, "LIFA.DAT", true,
         "GETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN\n"},
        {"LIFB.DAT linked to /dev/zero", kModule, "LIFB.DAT", false,
         "GETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN\n"},
        {"FIFO as the control file", kShell, kControlFileName, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        lay_out_saved_case(dir);
        ::unlink(dir.file(c.file).c_str());
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(dir.file(c.file).c_str(), 0644), 0);
        } else {
            ASSERT_EQ(::symlink("/dev/zero", dir.file(c.file).c_str()), 0);
        }
        RunOptions options;
        options.input = script({"x"});
        options.timeout_seconds = 10;
        RunResult r = run_in(dir, c.program, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, kExitFatalError) << r.output;
        EXPECT_TRUE(std::regex_search(
            r.output, fatal_report(c.before_report + "Path/File access error",
                                   c.program == kModule ? kModuleProgramName : kShellProgramName)))
            << r.output;
    }
}

// The next start of the shell: to the module, which shows the saved figures,
// out without saving, and exit. Hand-over code 3 (the module ran) resumes at
// the main menu; otherwise the start-up prompt comes first.
RunOptions next_start(const TempDir& dir) {
    // The start's recovery first, so that the control record read here is
    // the one the start goes by (a run killed between a control record's
    // journal entry and its file is finished by it).
    char previous[PATH_MAX];
    if (::getcwd(previous, sizeof previous) && ::chdir(dir.path().c_str()) == 0) {
        voldrin::test::test_records().recover_files();
        if (::chdir(previous) != 0) ADD_FAILURE() << "cannot go back to " << previous;
    }
    RunOptions options;
    options.input = control_of(dir).handover_code == handover_code::back_to_shell
                        ? script({"2", "3", "5"})
                        : script({"", "2", "3", "5"});
    return options;
}

// Links to a file outside the directory planted at names beside the
// planner's own (those of temporaries some other tool might use): the file is
// never written, the links are left alone, the save is made, and the files
// keep their mode. (A link at one of the planner's own names is refused: the
// trust boundary tests.)
TEST(SaveEndToEnd, PlantedLinkIsNeverWrittenThroughAndTheSaveKeepsModes) {
    for (const std::string& planted : {std::string("OPNS.CTR.tmp"), std::string("LIFA.DAT.tmp")}) {
        SCOPED_TRACE(planted);
        TempDir dir;
        TempDir elsewhere;
        elsewhere.write("victim", "precious");
        lay_out_saved_case(dir);
        ASSERT_EQ(::symlink(elsewhere.file("victim").c_str(), dir.file(planted).c_str()), 0);
        ::chmod(dir.file("LIFA.DAT").c_str(), 0600);
        RunOptions options;
        options.input = script(kEditAndSave);
        RunResult r = run_in(dir, kModule, options);
        EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
        EXPECT_EQ(elsewhere.read("victim"), "precious");
        struct stat st {};
        ASSERT_EQ(::lstat(dir.file(planted).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ::stat(dir.file("LIFA.DAT").c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0600u);

        RunResult next = run_in(dir, kShell, next_start(dir));
        EXPECT_TRUE(contains(next.output, kEditedTotal)) << next.output;
    }
}

// What the five saved files hold.
Files saved_files(const TempDir& dir) {
    Files files;
    for (const char* name : kSavedSet) files[name] = dir.read(name);
    return files;
}

TEST(SaveEndToEnd, SaveKilledAtEachWriteIsWholeOldOrWholeNewAtTheNextStart) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    TempDir reference;
    lay_out_saved_case(reference);
    const Files old_files = saved_files(reference);
    RunOptions options;
    options.input = script(kEditAndSave);
    ASSERT_EQ(run_in(reference, kModule, options).exit_status, kExitNormal);
    const Files new_files = saved_files(reference);
    ASSERT_NE(new_files, old_files);

    bool reached_the_end = false;
    for (int n = 1; n <= 20 && !reached_the_end; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        TempDir dir;
        lay_out_saved_case(dir);
        // (The leak checker of a sanitizer build cannot run under a tracer.)
        Wrapped killed(
            "env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=pwrite64 "
            "-e inject=pwrite64:signal=KILL:when=" +
                std::to_string(n),
            kModule);
        RunResult r = run_in(dir, killed.path(), options);
        reached_the_end = r.exit_status == kExitNormal;

        RunResult next = run_in(dir, kShell, next_start(dir));
        Files now = saved_files(dir);
        EXPECT_TRUE(now == old_files || now == new_files);
        EXPECT_TRUE(contains(next.output, now == new_files ? kEditedTotal : kSavedTotal))
            << next.output;
        // The journal stays, holding no save the files lack: a further start
        // finds the same saved files.
        run_in(dir, kShell, next_start(dir));
        EXPECT_EQ(saved_files(dir), now);
    }
    EXPECT_TRUE(reached_the_end);
}

}  // namespace
}  // namespace voldrin::test
