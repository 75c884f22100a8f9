// The folder for printouts (--print-to, VOLDRIN_PRINT_TO) is checked when a
// session starts: one that cannot take printouts ends VOLDRIN at once with a
// usage error that names it, before any file is read or written. A hand-over
// does not check it again: a folder that fails later in the session gives
// "Device fault" at the printout (PrintingEndToEnd).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "platform/program.h"
#include "storage/control_record.h"
#include "support/printouts.h"
#include "support/process.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

bool is_empty_folder(const std::string& folder) {
    return std::filesystem::is_empty(folder);
}

TEST(PrintFolderEndToEnd, SessionStartRefusesAFolderThatCannotTakePrintouts) {
    const struct {
        const char* name;
        const char* problem;
        std::function<std::string(const TempDir&)> folder;
    } cases[] = {
        {"missing", "does not exist", [](const TempDir& d) { return d.file("no-such-folder"); }},
        {"a file", "is not a folder",
         [](const TempDir& d) {
             d.write("plain", "");
             return d.file("plain");
         }},
        {"unwritable", "cannot be written",
         [](const TempDir& d) {
             ::mkdir(d.file("read-only").c_str(), 0555);
             return d.file("read-only");
         }},
    };
    // The superuser may write anywhere: the unwritable folder is tried as
    // nobody.
    const bool root = ::geteuid() == 0;
    const bool can_drop = root && run_command("command -v setpriv >/dev/null 2>&1").status == 0;
    for (const auto& c : cases) {
        const bool drop = std::string(c.name) == "unwritable" && root;
        if (drop && !can_drop) {
            std::cout << "note: the unwritable folder is not tried (root without setpriv)\n";
            continue;
        }
        for (const bool option : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (option ? ", --print-to" : ", VOLDRIN_PRINT_TO"));
            TempDir dir;
            TempDir outside;
            ::chmod(dir.path().c_str(), 0755);  // open to nobody
            const std::string folder = c.folder(dir);
            const std::string start =
                (option ? "" : "VOLDRIN_PRINT_TO=" + shell_quoted(folder) + " ") +
                (drop ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") +
                shell_quoted(VOLDRIN_BIN) + (option ? " --print-to " + shell_quoted(folder) : "");
            const Command r =
                run_command("cd " + shell_quoted(dir.path()) + " && " + start + " >" +
                            shell_quoted(outside.file("out")) + " 2>" +
                            shell_quoted(outside.file("err")) + " </dev/null; echo $?");
            EXPECT_EQ(r.output, "2\n");
            const std::string expected =
                std::string("VOLDRIN: ") + (option ? "--print-to" : "VOLDRIN_PRINT_TO") +
                " folder " + folder + " " + c.problem + "\nUsage: VOLDRIN [--print-to DIR]\n";
            EXPECT_TRUE(outside.read("err").starts_with(expected)) << outside.read("err");
            EXPECT_EQ(outside.read("out"), "");
            // Nothing made or read in the directory: no control file, no lock.
            EXPECT_FALSE(dir.exists("OPNS.CTR"));
            if (std::string(c.name) == "unwritable") {
                EXPECT_TRUE(is_empty_folder(folder));
            }
        }
    }
}

// A session started in the module (VOLDRINM) hands over to the shell: the
// shell, started by the hand-over, does not check the missing folder and the
// session goes on to its end.
TEST(PrintFolderEndToEnd, AHandOverDoesNotCheckTheFolderAgain) {
    TempDir dir;
    module_with(kDemonstrationMode, kCurrentMode, kRegularPrinter)(dir);
    const EnvSetting print_to("VOLDRIN_PRINT_TO", dir.file("no-such-folder").c_str());
    RunOptions options;
    // Leave the module without saving (3), then the main menu's exit (5).
    options.input = script({"3", "5"});
    const RunResult r = run_in(dir, VOLDRINM_BIN, options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
    EXPECT_TRUE(contains(r.output, "You may turn off your system. Thank You.")) << r.output;
    EXPECT_FALSE(contains(r.output, "Usage:")) << r.output;
}

}  // namespace
}  // namespace voldrin::test
