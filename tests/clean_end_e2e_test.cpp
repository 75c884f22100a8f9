// After a session that ended cleanly the folder's files are the whole truth:
// copied in, restored from a copy, deleted, or standing beside a damaged or
// foreign journal, the next start reads them as they are and writes nothing
// over them. Run with the real programs, for each way a session ends cleanly.
// Also: one file under two data file names is refused before anything is
// written, and a folder shared by a group is used by its members in turn.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/program.h"
#include "storage/control_record.h"
#include "storage/journal_codec.h"
#include "storage/record_file.h"
#include "support/expected_texts.h"
#include "support/live_process.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/text.h"
#include "support/windows_build.h"

namespace voldrin::test {
namespace {

using Files = std::map<std::string, std::string>;

const std::string kHitAnyKey = "Hit any key to return to system";

// At the module screen: I(2) raised to 300,000 and saved with option 5, which
// hands over to the shell's main menu.
const std::vector<std::string> kEditAndSave = {"2", "I2", "300000", "2", "5"};

enum class End { shell_exit, ctrl_c, sigterm, end_of_input };

// The saved case laid out, then a session that saves the edited case and
// ends at the shell's main menu in the given way.
void save_edited_case_and_end(const TempDir& dir, End end, const std::string& module) {
    lay_out_saved_case(dir);
    if (end == End::shell_exit || end == End::end_of_input) {
        std::vector<std::string> answers = kEditAndSave;
        if (end == End::shell_exit) answers.push_back("5");
        RunOptions options;
        options.input = script(answers);
        RunResult r = run_in(dir, module, options);
        EXPECT_FALSE(r.timed_out) << r.output;
        if (end == End::shell_exit) {
            EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
        }
        return;
    }
    LiveProcess run(dir, module);
    run.send(script(kEditAndSave));
    ASSERT_TRUE(run.wait_for(kMainMenuPrompt)) << run.output();
    run.signal(end == End::ctrl_c ? SIGINT : SIGTERM);
    if (end == End::ctrl_c) {
        EXPECT_TRUE(run.wait_for(kHitAnyKey)) << run.output();
        run.send("\n");
    }
    RunResult r = run.finish();
    EXPECT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_status, end == End::ctrl_c ? kExitBreak : kExitSignalBase + SIGTERM)
        << r.output;
}

// The journal holds no live block: no start gives any file a journal record.
void expect_no_live_block(const TempDir& dir) {
    const JournalContents journal = decode_journal(dir.read(kJournalFileName));
    EXPECT_TRUE(journal.ours);
    EXPECT_TRUE(journal.live.empty()) << journal.live.size() << " live blocks";
}

Files data_files_of(const TempDir& dir) {
    Files files;
    for (const std::string& name : data_files()) {
        if (dir.exists(name)) files[name] = dir.read(name);
    }
    return files;
}

void copy_data_files(const TempDir& from, const TempDir& to) {
    for (const std::string& name : data_files()) to.write(name, from.read(name));
}

// A folder with the saved case on its disk and no journal, as a copy of it.
void lay_out_copy(const TempDir& dir) {
    lay_out_saved_case(dir);
}

// The table of what a user does between two sessions, after each way the
// first one ends, with the module program given (the native one, or a
// script that runs the Windows one under Wine).
void next_start_reads_the_folder_as_it_is(const std::string& module,
                                          const std::vector<std::pair<End, const char*>>& ends) {
    struct Case {
        std::string name;
        // What the user does between the sessions; `aside` holds the saved
        // case as a copy of the folder taken before the session.
        std::function<void(const TempDir& dir, const TempDir& aside, const TempDir& outside)> act;
        std::string total;  // the module screen's total at the next start; "" when none
    };
    const Case cases[] = {
        {"another folder's data files copied in",
         [](const TempDir& dir, const TempDir& aside, const TempDir&) {
             TempDir other;
             lay_out_copy(other);
             (void)aside;
             copy_data_files(other, dir);
         },
         kSavedTotal},
        {"data files restored from a copy",
         [](const TempDir& dir, const TempDir& aside, const TempDir&) {
             copy_data_files(aside, dir);
         },
         kSavedTotal},
        {"data files deleted",
         [](const TempDir& dir, const TempDir&, const TempDir&) {
             for (const std::string& name : data_files()) ::unlink(dir.file(name).c_str());
         },
         ""},
        {"files restored, the journal truncated",
         [](const TempDir& dir, const TempDir& aside, const TempDir&) {
             copy_data_files(aside, dir);
             ASSERT_EQ(::truncate(dir.file(kJournalFileName).c_str(), 100), 0);
         },
         kSavedTotal},
        {"files restored, the journal damaged",
         [](const TempDir& dir, const TempDir& aside, const TempDir&) {
             copy_data_files(aside, dir);
             std::string journal = dir.read(kJournalFileName);
             for (size_t i = 20; i < 80; ++i) journal[i] = static_cast<char>(~journal[i]);
             dir.write(kJournalFileName, journal);
         },
         kSavedTotal},
        {"another folder's journal copied in",
         [](const TempDir& dir, const TempDir&, const TempDir&) {
             TempDir other;
             lay_out_saved_case(other);
             RunOptions options;
             options.input = script({"2", "I2", "100000", "2", "5", "5"});
             run_in(other, kModule, options);
             dir.write(kJournalFileName, other.read(kJournalFileName));
         },
         kEditedTotal},
    };
    for (const auto& [end, end_name] : ends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", after " + end_name);
            TempDir dir, aside, outside;
            lay_out_copy(aside);
            save_edited_case_and_end(dir, end, module);
            expect_no_live_block(dir);
            c.act(dir, aside, outside);
            const Files before = data_files_of(dir);
            const std::string outside_before = outside.read("LIFA.DAT");
            // The next start: the module as the shell starts it, shown the
            // saved figures, left without saving.
            write_control(dir, kSavedCaseControl);
            RunOptions options;
            options.input = script({"3", "5"});
            RunResult next = run_in(dir, module, options);
            EXPECT_EQ(next.exit_status, kExitNormal) << next.output;
            if (!c.total.empty()) {
                EXPECT_TRUE(contains(next.output, c.total)) << next.output;
            }
            EXPECT_FALSE(c.total != kEditedTotal && contains(next.output, kEditedTotal))
                << next.output;
            Files after = data_files_of(dir);
            if (before.empty()) {
                // Read as missing files are: created empty.
                for (const auto& [name, bytes] : after) EXPECT_EQ(bytes, "") << name;
            } else {
                EXPECT_EQ(after, before);
            }
            EXPECT_EQ(outside.read("LIFA.DAT"), outside_before);
        }
    }
}

TEST(CleanEndEndToEnd, NextStartReadsTheFolderAsItIsAndWritesNothingOverIt) {
    next_start_reads_the_folder_as_it_is(kModule, {{End::shell_exit, "option 5 out of the shell"},
                                                   {End::ctrl_c, "Ctrl-C"},
                                                   {End::sigterm, "SIGTERM"},
                                                   {End::end_of_input, "end of input"}});
}

// The same with the Windows programs under Wine, for the ends a pipe can give.
TEST(CleanEndEndToEnd, WindowsNextStartReadsTheFolderAsItIsAndWritesNothingOverIt) {
    const WindowsBuild build = windows_build();
    REQUIRE_WINDOWS_BUILD(build);
    TempDir bin;
    next_start_reads_the_folder_as_it_is(
        windows_module_runner(bin, build),
        {{End::shell_exit, "option 5 out of the shell"}, {End::end_of_input, "end of input"}});
}

// A hard link and a pair of symlinks to one file, between the working and the
// saved set: the hand-over to the questionnaire print menu writes the working
// set, and is refused before any file changes.
TEST(CleanEndEndToEnd, OneFileUnderTwoDataFileNamesIsRefusedBeforeAnythingIsWritten) {
    for (bool symlinks : {false, true}) {
        SCOPED_TRACE(symlinks ? "symlinks to one file" : "hard link");
        TempDir dir, outside;
        lay_out_saved_case(dir);
        if (symlinks) {
            outside.write("target", dir.read("LIFA.DAT"));
            for (const char* name : {"LIFA.DAT", "LIFF.DAT"}) {
                ::unlink(dir.file(name).c_str());
                ASSERT_EQ(::symlink(outside.file("target").c_str(), dir.file(name).c_str()), 0);
            }
        } else {
            ASSERT_EQ(::link(dir.file("LIFA.DAT").c_str(), dir.file("LIFF.DAT").c_str()), 0);
        }
        const Files before = directory_files(dir);
        const std::string target_before = outside.read("target");
        RunOptions options;
        options.input = script({"2", "I2", "300000", "2", "4", "", "3", "5"});
        RunResult r = run_in(dir, kModule, options);
        EXPECT_EQ(r.exit_status, kExitFatalError) << r.output;
        EXPECT_TRUE(contains(r.output, "Path/File access error")) << r.output;
        EXPECT_EQ(directory_files(dir), before);
        EXPECT_EQ(outside.read("target"), target_before);
    }
}

// A folder shared by a group (setgid, umask 002): one member saves, then
// another, one session after the other; each one's figures reach the other.
TEST(CleanEndEndToEnd, GroupSharedFolderIsUsedByItsMembersInTurn) {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run as two users";
    }
    TempDir dir;
    const gid_t group = 65534;  // nogroup: shared by root and nobody here
    ASSERT_EQ(::chown(dir.path().c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 02775), 0);
    TempDir bin;
    ::chmod(bin.path().c_str(), 0755);
    auto with_umask = [&](const std::string& name, const std::string& prefix,
                          const std::string& program) {
        bin.write(name, "#!/bin/sh\numask 002\nexec " + prefix + program + "\n");
        ::chmod(bin.file(name).c_str(), 0755);
        return bin.file(name);
    };
    const std::string kAsNobody = "setpriv --reuid=65534 --regid=65534 --groups=65534 ";
    const std::string first = with_umask("first", "", kModule);
    const std::string second = with_umask("second", kAsNobody, kModule);
    if (run_in(dir,
               with_umask("probe", kAsNobody, "/bin/sh -c 'test -x " + kModule + " && test -w .'"),
               RunOptions{})
            .exit_status != 0) {
        GTEST_SKIP() << "the second user cannot run the programs here";
    }
    // The first user saves, the second sees it; then the other way round.
    for (const auto& [program, figure, total] :
         {std::tuple{first, "300000", "AVAILABLE:............ $  300,000\n"},
          std::tuple{second, "125000", "AVAILABLE:............ $  125,000\n"}}) {
        write_control(dir, kSavedCaseControl);
        ::chmod(dir.file(kControlFileName).c_str(), 0664);
        RunOptions options;
        options.input = script({"2", "I2", figure, "2", "5", "5"});
        RunResult r = run_in(dir, program, options);
        EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
        RunOptions look;
        look.input = script({"3", "5"});
        RunResult next = run_in(dir, program == first ? second : first, look);
        EXPECT_EQ(next.exit_status, kExitNormal) << next.output;
        EXPECT_TRUE(contains(next.output, total)) << next.output;
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(kJournalFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_EQ(st.st_gid, group);
}

}  // namespace
}  // namespace voldrin::test
