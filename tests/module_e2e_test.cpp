// VOLDRINM end to end: the real program in a temporary data directory with a
// piped script, next to a stand-in VOLDRIN that it starts on the way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/control_record.h"
#include "support/module_bin.h"
#include "support/planner_files.h"
#include "support/process.h"

namespace voldrin::test {
namespace {

namespace fs = std::filesystem;

// The control record that a shell start in REGULAR mode hands to the module, with the analysis
// mode set to CURRENT VS. PROPOSED. Tests write it to OPNS.CTR before the module runs.
ControlRecord regular_start() {
    return regular_module_start(kCurrentVsProposedMode);
}

// The record expected once the module has started from regular_start(). A completed save and a
// failed one are both compared with it, so neither may change the control file beyond what the
// start-up wrote.
const ControlRecord kRegularStarted = regular_module_started(kCurrentVsProposedMode);

// Each answer in the list becomes one reply in the piped script. The limit is in bytes and applies
// to files the module writes; only the failing save sets it.
RunResult run(const ModuleBin& bin, const TempDir& dir, const std::vector<std::string>& answers,
              long file_size_limit = -1) {
    RunOptions options;
    options.input = script(answers);
    options.file_size_limit = file_size_limit;
    return run_in(dir, bin.module(), options);
}

// With no control file the record reads as all zeros, which selects the sample case. The CHANGE
// column is proposed minus current: 926,200 - 764,200 = 162,000 and 0 - 228,409 = -228,409.
TEST(ModuleEndToEnd, DemonstrationStartShowsTheSampleCaseAndOption3StartsTheShell) {
    ModuleBin bin;
    TempDir dir;  // no control file: DEMONSTRATION mode, analysis mode 0
    RunResult r = run(bin, dir, {"3"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    // Each text is searched from the start of the output, so this loop proves presence but not
    // order.
    for (const char* line : {
             "CAPITAL NEEDS PLANNING DEMO MODULE      CURRENT    PROPOSED     CHANGE\n",
             "TOTAL CAPITAL AVAILABLE:............  $  764,200  $  926,200  $  162,000\n",
             "CAPITAL INCREASE REQUIRED:..........  $  228,409  $        0  $ -228,409\n",
             "TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):.. 3\n",
             "\n\n\n-----  RETURNING TO MAIN MENU, WAIT FOR NEW SCREEN  -----\n",
         }) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << r.output;
    }
    // The started shell's line must come last, which shows that the module wrote nothing after
    // handing over.
    EXPECT_TRUE(r.output.ends_with("SHELL STARTED\n")) << r.output;
    // An empty record is DEMONSTRATION mode, analysis mode 0.
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        (ControlRecord{.status_code = status_code::module_started,
                                       .program_mode = kDemonstrationMode,
                                       .handover_code = handover_code::back_to_shell}));
    // Option 3 leaves without saving, so none of the saved files may appear in a directory that
    // began empty.
    for (const char* name : kSavedSet) EXPECT_FALSE(dir.exists(name)) << name;
}

// The directory holds only the control file, so this also covers a REGULAR start whose data files
// do not exist yet.
TEST(ModuleEndToEnd, RegularOption5SavesAndStartsTheShell) {
    ModuleBin bin;
    TempDir dir;
    dir.write("OPNS.CTR", control_bytes(regular_start()));
    RunResult r = run(bin, dir, {"5"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_NE(r.output.find("\n\n\nGETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN\n"),
              std::string::npos);
    EXPECT_NE(r.output.find("          CAPITAL NEEDS PLANNING MODULE          CURRENT\n"),
              std::string::npos);
    EXPECT_NE(r.output.find("\n\n\nSAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN\n"),
              std::string::npos);
    EXPECT_TRUE(r.output.ends_with("SHELL STARTED\n")) << r.output;
    // Byte lengths in the order of kSavedSet; reordering one list without the other breaks the
    // loop below.
    const size_t lengths[] = {140, 140, 98, 44, 112};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(dir.read(kSavedSet[i]).size(), lengths[i]) << kSavedSet[i];
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        kRegularStarted);  // option 5 keeps the mode the file held
}

// A save replaces the whole set or nothing. The limit of 100 bytes lets small files through and
// stops larger ones, so the failure comes after the save has begun.
TEST(ModuleEndToEnd, SaveThatFailsPartWayKeepsThePreviousSave) {
    ModuleBin bin;
    TempDir dir;
    dir.write("OPNS.CTR", control_bytes(regular_start()));
    // A previous save of all zeros; this start-up raises the rates to 0.001,
    // so the new save would differ from it.
    const size_t lengths[] = {140, 140, 98, 44, 112};
    for (size_t i = 0; i < 5; ++i) dir.write(kSavedSet[i], std::string(lengths[i], '\0'));

    // LIFE.DAT (112 bytes) is over the limit; the control file and LIFD.DAT are not.
    RunResult r = run(bin, dir, {"5", "x"}, 100);
    // The extra answer "x" is the key press that the error screen waits for before the module ends
    // with status 1.
    EXPECT_EQ(r.exit_status, 1) << r.output;
    EXPECT_NE(r.output.find("\nDisk full in module VOLDRINM at address "), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Hit any key to return to system"), std::string::npos);
    EXPECT_EQ(r.output.find("SHELL STARTED"), std::string::npos);
    // Every file must still hold its old zeros, including those small enough to be written under
    // the limit, and no temporary file may stay behind.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dir.read(kSavedSet[i]), std::string(lengths[i], '\0')) << kSavedSet[i];
        EXPECT_FALSE(dir.exists(std::string(kSavedSet[i]) + ".tmp")) << kSavedSet[i];
    }
    EXPECT_PRED_FORMAT2(same_record, control_of(dir), kRegularStarted);
}

TEST(ModuleEndToEnd, QuestionnaireHandoverRestartsTheModule) {
    ModuleBin bin;
    TempDir dir;
    dir.write("OPNS.CTR", control_bytes(regular_start()));
    RunResult r = run(bin, dir, {"4", "0", "3"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    size_t loading =
        r.output.find("-----  LOADING QUESTIONNAIRE PRINT MODULE, WAIT FOR NEW SCREEN  -----\n");
    size_t returning =
        r.output.find("-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----\n");
    // These must be fatal: npos is the largest size_t, so a missing "returning" line would
    // otherwise satisfy the EXPECT_LT below.
    ASSERT_NE(loading, std::string::npos) << r.output;
    ASSERT_NE(returning, std::string::npos) << r.output;
    EXPECT_LT(loading, returning);
    // Searching from the return message makes sure the answer 3 was taken by the restarted module
    // and not by the first run.
    EXPECT_NE(r.output.find("(Just Press Return to Print Report):.. 3\n", returning),
              std::string::npos);
    EXPECT_TRUE(r.output.ends_with("SHELL STARTED\n")) << r.output;
    EXPECT_TRUE(dir.exists("LIFF.DAT"));
    // The start-up after the hand-over found I(1) current 0 and turned the
    // analysis mode to CURRENT mode.
    EXPECT_PRED_FORMAT2(same_record, control_of(dir), regular_module_started(kCurrentMode));
}

// Only the module is copied into the program directory, so starting the shell from option 3 fails.
// The "x" answers the key prompt of the error screen.
TEST(ModuleEndToEnd, MissingShellEndsWithFileNotFound) {
    TempDir bin;
    fs::copy_file(VOLDRINM_BIN, bin.file("VOLDRINM"));
    TempDir dir;
    RunOptions options;
    options.input = script({"3", "x"});
    RunResult r = run_in(dir, bin.file("VOLDRINM"), options);
    EXPECT_EQ(r.exit_status, 1) << r.output;
    EXPECT_NE(r.output.find("\nFile not found in module VOLDRINM at address "), std::string::npos)
        << r.output;
}

}  // namespace
}  // namespace voldrin::test
