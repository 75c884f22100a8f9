// The POSIX build and the Windows build side by side: the same scripted
// sessions run on the POSIX programs and, under Wine, on the Windows
// programs, each in a fresh directory with the same starting files. The
// output, the exit status and every file left in the directory must be the
// same, byte for byte.
// The Windows build is found as support/windows_build.h says.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/program.h"
#include "storage/control_record.h"
#include "storage/journal_codec.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/sessions.h"
#include "support/text.h"
#include "support/windows_build.h"

namespace voldrin::test {
namespace {

namespace fs = std::filesystem;

// A directory with the pair of programs (or the shell alone), and the
// program the session starts: VOLDRIN itself on POSIX, a script that runs
// VOLDRIN.exe under Wine for the Windows build.
class Pair {
  public:
    static Pair posix(bool with_module) {
        Pair pair;
        fs::copy_file(VOLDRIN_BIN, pair.bin_->file("VOLDRIN"));
        if (with_module) fs::copy_file(VOLDRINM_BIN, pair.bin_->file("VOLDRINM"));
        pair.start_ = pair.bin_->file("VOLDRIN");
        return pair;
    }
    static Pair windows(const WindowsBuild& build, bool with_module) {
        Pair pair;
        fs::copy_file(build.directory + "/VOLDRIN.exe", pair.bin_->file("VOLDRIN.exe"));
        if (with_module)
            fs::copy_file(build.directory + "/VOLDRINM.exe", pair.bin_->file("VOLDRINM.exe"));
        pair.bin_->write("run", "#!/bin/sh\nexec '" + build.wine + "' '" +
                                    pair.bin_->file("VOLDRIN.exe") + "'\n");
        ::chmod(pair.bin_->file("run").c_str(), 0755);
        pair.start_ = pair.bin_->file("run");
        return pair;
    }
    const std::string& start() const { return start_; }

  private:
    Pair() : bin_(std::make_unique<TempDir>()) {}
    std::unique_ptr<TempDir> bin_;
    std::string start_;
};

// What a journal says, without the session tokens (each session has its
// own, and so do the blocks' checksums): its size, version, generation and
// live blocks.
std::string journal_summary(const std::string& bytes) {
    const JournalContents journal = decode_journal(bytes);
    std::string out = "journal of " + std::to_string(bytes.size()) + " bytes, ours " +
                      std::to_string(journal.ours) + ", version " +
                      std::to_string(journal.version) + ", generation " +
                      std::to_string(journal.generation);
    for (const LoggedSet& set : journal.live) {
        out += set.removal ? "\nremoval:" : "\nwrite:";
        for (const LoggedFile& file : set.files) {
            out += " " + file.path + " [" + file.record + "]";
            if (file.base) out += " over [" + *file.base + "]";
        }
    }
    return out;
}

// Every file below the directory, by its path relative to it, except the
// test's own fake spooler; the journal as what it says.
std::map<std::string, std::string> files_in(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir.path());
         it != fs::recursive_directory_iterator(); ++it) {
        std::string name = fs::relative(it->path(), dir.path()).string();
        if (name == ".fake-bin") {
            it.disable_recursion_pending();
            continue;
        }
        files[name] = it->is_directory()         ? std::string("<directory>")
                      : name == kJournalFileName ? journal_summary(dir.read(name))
                                                 : dir.read(name);
    }
    return files;
}

struct Session {
    const char* name;
    std::function<void(const TempDir&)> lay_out;  // the starting files
    std::vector<std::string> answers;
    int exit_status;  // on both builds
    bool with_module = true;
};

void nothing(const TempDir&) {}

const std::vector<Session>& sessions() {
    static const std::vector<Session> table = {
        {"typical session: entry, questionnaire print menu and back, save", nothing,
         joined({{"", "2", "1"},
                 {"8", "28", ""},  // F(1), F(2), confirmed
                 entry_screens("100000"),
                 {"4", "0"},  // the questionnaire print menu and back
                 {"5", "5"}}),
         kExitNormal},
        {"automatic presentation", nothing, joined({tour_until(""), {"5"}}), kExitNormal},
        {"edits by line code with a mode switch",
         lay_out_saved_case,
         // The edit menu: I(2) current, to CURRENT VS. PROPOSED mode, I(2)
         // proposed (typed in lower case), back to the module screen, save.
         {"2", "2", "I2", "300000", "4", "i2", "350000", "2", "5", "5"},
         kExitNormal},
        {"deleting all data", lay_out_saved_case, {"2", "2", "3", "1", "2", "5", "5"}, kExitNormal},
        {"fatal report for a missing module",
         nothing,
         {"", "2", "any key"},
         kExitFatalError,
         false},
        {"end of input in the middle of an entry screen",
         nothing,
         {"", "2", "1", "8", "28", "", "6000", "100000"},
         kExitEndOfInput},
    };
    return table;
}

RunResult run_session(const Pair& pair, const TempDir& dir, const Session& session) {
    RunOptions options;
    options.input = script(session.answers);
    options.timeout_seconds = 120;
    return run_in(dir, pair.start(), options);
}

// Each session on the POSIX build: it ends as it should (the table is an
// end-to-end test of its own), and the Windows build does exactly the same.
TEST(WindowsDifferential, SessionsGiveTheSameOutputExitStatusAndFiles) {
    const WindowsBuild build = windows_build();
    for (const Session& session : sessions()) {
        SCOPED_TRACE(session.name);
        TempDir posix_dir;
        session.lay_out(posix_dir);
        const RunResult posix = run_session(Pair::posix(session.with_module), posix_dir, session);
        EXPECT_EQ(posix.exit_status, session.exit_status) << posix.output;
        EXPECT_FALSE(posix.timed_out);
        if (!build.missing.empty()) continue;

        TempDir windows_dir;
        session.lay_out(windows_dir);
        const RunResult windows =
            run_session(Pair::windows(build, session.with_module), windows_dir, session);
        EXPECT_FALSE(windows.timed_out);
        EXPECT_EQ(windows.exit_status, posix.exit_status);
        EXPECT_EQ(windows.output, posix.output);
        EXPECT_EQ(files_in(windows_dir), files_in(posix_dir));
    }
    REQUIRE_WINDOWS_BUILD(build);
}

// The contents of a file in /proc, read at once: the process may end at any moment.
std::string proc_file(const std::string& path) {
    std::string bytes(4096, '\0');
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

// Whether the process is a fork that has not yet run a program of its own
// (PF_FORKNOEXEC): Wine starts a Windows process by forking the parent and
// then loading the new program in the fork, and in between the fork still
// shows the parent's command line.
bool forked_not_yet_started(const std::string& stat) {
    constexpr unsigned long kForkNoExec = 0x40;
    size_t end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) return false;
    // After the name: state, parent, group, session, terminal, terminal
    // group, then the flags.
    std::istringstream fields(stat.substr(end_of_name + 1));
    std::string field;
    for (int i = 0; i < 6; ++i) fields >> field;
    unsigned long flags = 0;
    fields >> flags;
    return (flags & kForkNoExec) != 0;
}

// The planner processes of a session under Wine (each Windows process is a
// process of its own here): those whose command line names one of the pair
// and whose working directory is the session's.
int planner_processes_in(const std::string& directory) {
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::string base = std::string("/proc/") + entry->d_name;
        std::error_code error;
        if (fs::read_symlink(base + "/cwd", error) != fs::path(directory)) continue;
        std::string command_line = proc_file(base + "/cmdline");
        if (command_line.find("VOLDRIN.exe") == std::string::npos &&
            command_line.find("VOLDRINM.exe") == std::string::npos) {
            continue;
        }
        if (!forked_not_yet_started(proc_file(base + "/stat"))) ++count;
    }
    ::closedir(proc);
    return count;
}

// Windows has no exec: the hand-overs of a long session must not pile up
// processes waiting for each other, and the script must be read on by each
// program to the end.
TEST(WindowsDifferential, FiftyHandOversKeepAtMostTwoPlannerProcesses) {
    const WindowsBuild build = windows_build();
    REQUIRE_WINDOWS_BUILD(build);
    constexpr int kRounds = 25;  // each: the shell starts the module, which starts the shell
    std::vector<std::string> answers = {""};
    for (int i = 0; i < kRounds; ++i) {
        answers.push_back("2");
        answers.push_back("3");
    }
    answers.push_back("5");

    TempDir dir;
    Pair pair = Pair::windows(build, true);
    std::atomic<bool> done = false;
    std::atomic<int> most = 0;
    std::thread watch([&] {
        while (!done) {
            int now = planner_processes_in(dir.path());
            if (now > most) most = now;
            // A program lives a tenth of a second at least under Wine.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    RunOptions options;
    options.input = script(answers);
    options.timeout_seconds = 240;
    const RunResult r = run_in(dir, pair.start(), options);
    done = true;
    watch.join();

    EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
    std::string menu = "MAIN MENU OF OPTIONS:";
    size_t menus = 0;
    for (size_t at = r.output.find(menu); at != std::string::npos; at = r.output.find(menu, at + 1))
        ++menus;
    EXPECT_EQ(menus, kRounds + 1u);
    EXPECT_TRUE(r.output.ends_with(" You may turn off your system. Thank You.\n")) << r.output;
    EXPECT_GE(most, 2);
    EXPECT_LE(most, 2);
    std::printf("most planner processes at once in %d hand-overs: %d\n", 2 * kRounds, most.load());
}

}  // namespace
}  // namespace voldrin::test
