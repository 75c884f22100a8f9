// The shell program VOLDRIN end to end: the built programs run with a piped
// script in a temporary data directory.
#include <gtest/gtest.h>

#include <regex>

#include "platform/program.h"
#include "storage/control_record.h"
#include "support/expected_texts.h"
#include "support/module_bin.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

// The size test comes first because the sizes are unsigned: with a text shorter than end, the
// subtraction would wrap to a huge position and compare would throw std::out_of_range. An empty
// end matches every text.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Return at the start-up prompt picks REGULAR, and 5 leaves from the main menu, so the control
// file is created even though the module never runs.
TEST(ShellEndToEnd, FirstStartInAnEmptyDirectoryCreatesTheControlFileAndExits) {
    TempDir dir;
    RunResult r = run_shell(dir, {"", "5"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "                   5 = Exit KOVAR Program.\n"));
    EXPECT_TRUE(ends_with(r.output, kThankYou + "\n")) << r.output;
    // An assertion, not an expectation: a file of any other size ends the test here, before
    // control_of has to make a record of it.
    ASSERT_EQ(dir.read(kControlFileName).size(), 27u);
    // Fields not named in the initializer keep the defaults of ControlRecord, so the comparison
    // covers the whole record and not just the fields listed.
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        (ControlRecord{.module_request = module_request::fresh_start,
                                       .presentation_flag = presentation_flag::off,
                                       .status_code = status_code::none,
                                       .analysis_mode = kCurrentMode,
                                       .program_mode = kRegularMode,
                                       .handover_code = handover_code::none}));
}

// Checks the record byte for byte instead of through the decoder, so an error made alike in
// encoding and decoding would still show.
TEST(ShellEndToEnd, RegularCurrentLaserStartWritesTheExampleRecord) {
    TempDir dir;
    write_control(dir, {.printer_setup = kLaserPrinter});
    // The stand-in module keeps the record as the shell left it.
    ShellBin bin("cp OPNS.CTR shell-wrote.ctr\n");
    RunResult r = run_shell(dir, {"", "2"}, bin.shell());
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_TRUE(ends_with(r.output, kLoadingLine + "\n")) << r.output;
    const unsigned char example[] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                                     0x00, 0x20, 0x20, 0x20, 0x00, 0x00, 0x04, 0x00, 0x03,
                                     0x00, 0x20, 0x20, 0x00, 0x00, 0x20, 0x20, 0x01, 0x00};
    // The string is built from the two ends of the array because the record holds zero bytes;
    // taken as a C string it would stop after the first byte.
    EXPECT_EQ(dir.read("shell-wrote.ctr"), std::string(std::begin(example), std::end(example)));
}

TEST(ShellEndToEnd, PrinterSetUpReachesTheModuleThroughTheNextWrite) {
    TempDir dir;
    write_control(dir, {.printer_setup = 3});  // a value no program writes there
    ShellBin bin("cp OPNS.CTR shell-wrote.ctr\n");
    // REGULAR, utilities, option 3: a stored 3 shows REGULAR PRINTERS and
    // switches to LASER; Return, then back to the main menu and start the module.
    RunResult r = run_shell(dir, {"", "3", "3", "1", "", "", "2"}, bin.shell());
    EXPECT_EQ(r.exit_status, 0) << r.output;
    size_t regular = r.output.find("     This Program is now set-up for REGULAR PRINTERS");
    size_t laser = r.output.find("     This Program is now set-up for LASER PRINTERS");
    // Both positions are asserted before they are compared: npos is the largest size_t, so a
    // missing LASER line would otherwise pass as coming after the REGULAR one.
    ASSERT_NE(regular, std::string::npos);
    ASSERT_NE(laser, std::string::npos);
    EXPECT_LT(regular, laser);
    EXPECT_PRED_FORMAT2(same_record, decode_control_record(dir.read("shell-wrote.ctr")),
                        (ControlRecord{.module_request = module_request::fresh_start,
                                       .analysis_mode = kCurrentMode,
                                       .program_mode = kRegularMode,
                                       .handover_code = handover_code::back_to_shell,
                                       .printer_setup = kLaserPrinter}));
}

TEST(ShellEndToEnd, MissingModuleEndsWithTheReportAndTheNextStartGoesToTheMainMenu) {
    TempDir dir;
    ShellBin bin;  // no VOLDRINM beside the shell
    // The third line answers the key wait at the end of the fatal report.
    RunResult r = run_shell(dir, {"", "2", "any key"}, bin.shell());
    EXPECT_EQ(r.exit_status, 1) << r.output;
    EXPECT_TRUE(std::regex_search(
        r.output, fatal_report(kLoadingLine + "\nFile not found", kShellProgramName)))
        << r.output;
    // The record is written before the module is started, so the failed start leaves back_to_shell
    // in the file. The second run below depends on that.
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        (ControlRecord{.module_request = module_request::fresh_start,
                                       .analysis_mode = kCurrentMode,
                                       .program_mode = kRegularMode,
                                       .handover_code = handover_code::back_to_shell}));

    // The single answer is meant for the main menu. If the start-up prompt came first, it would
    // take the 5 and the menu would find no input.
    RunResult again = run_shell(dir, {"5"}, bin.shell());
    EXPECT_EQ(again.exit_status, 0) << again.output;
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the output begins with the cleared screen and the rule.
    EXPECT_EQ(again.output.rfind("\f--------", 0), 0u) << again.output;
    EXPECT_TRUE(contains(again.output, "MAIN MENU OF OPTIONS:"));
    EXPECT_FALSE(contains(again.output, "Just Press Return for REGULAR Program"));
    EXPECT_TRUE(ends_with(again.output, kThankYou + "\n"));
}

TEST(ShellEndToEnd, TypicalRunThroughTheModuleAndOut) {
    TempDir dir;
    // REGULAR, module, save and leave, exit.
    RunResult r = run_shell(dir, {"", "2", "5", "5"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    // Each search starts where the one before matched, so the texts must come in this order; the
    // menu found last is the one after the save, not the one shown before the module. A failed
    // search gives npos, from which the later ones fail too, so the first assertion to fail names
    // the text that is missing.
    size_t loading = r.output.find(kLoadingLine);
    size_t module_screen = r.output.find("CAPITAL NEEDS PLANNING MODULE", loading);
    size_t saving = r.output.find("SAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN", module_screen);
    size_t menu_again = r.output.find("MAIN MENU OF OPTIONS:", saving);
    ASSERT_NE(loading, std::string::npos) << r.output;
    ASSERT_NE(module_screen, std::string::npos) << r.output;
    ASSERT_NE(saving, std::string::npos) << r.output;
    ASSERT_NE(menu_again, std::string::npos) << r.output;
    EXPECT_TRUE(ends_with(r.output, kThankYou + "\n")) << r.output;
    // A normal exit resets the hand-over code to none, unlike the failed module start above, which
    // leaves back_to_shell.
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        (ControlRecord{.module_request = module_request::fresh_start,
                                       .presentation_flag = presentation_flag::off,
                                       .status_code = status_code::none,
                                       .analysis_mode = kCurrentMode,
                                       .program_mode = kRegularMode,
                                       .handover_code = handover_code::none}));
    for (const char* name : kSavedSet) EXPECT_TRUE(dir.exists(name)) << name;
}

TEST(ShellEndToEnd, DemonstrationWithoutThePresentation) {
    TempDir dir;
    // DEMONSTRATION, no presentation, module (explanation screen), leave
    // without saving, exit.
    RunResult r = run_shell(dir, {"1", "", "", "", "2", "", "3", "5"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    // These marks open the presentation's continue-or-stop prompt, so their absence shows that it
    // did not run.
    EXPECT_FALSE(contains(r.output, ">>>>>"));
    EXPECT_TRUE(contains(
        r.output,
        "                   5 = Exit KOVAR Demonstration Program. (To Use the Automatic\n"
        "                            Presentation, you must exit and Restart the Program)\n"));
    size_t explanation = r.output.find(
        "In the sample case, the current situation shows a capital shortage of $228,409.");
    size_t module_screen = r.output.find(
        "CAPITAL NEEDS PLANNING DEMO MODULE      CURRENT    PROPOSED     CHANGE", explanation);
    ASSERT_NE(explanation, std::string::npos) << r.output;
    ASSERT_NE(module_screen, std::string::npos) << r.output;
    // Cutting the output at the module screen keeps the explanation before it out of the search.
    // The assertion above must come first, since substr throws when given npos.
    EXPECT_TRUE(contains(r.output.substr(module_screen), "$  228,409"));
    EXPECT_TRUE(ends_with(r.output, kThankYou + "\n"));
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        (ControlRecord{.module_request = module_request::fresh_start,
                                       .analysis_mode = kCurrentVsProposedMode,
                                       .program_mode = kDemonstrationMode}));
}

TEST(ShellEndToEnd, GeneralHelpFromTheUtilitiesAndBack) {
    TempDir dir;
    // REGULAR, utilities, option 4, help option 2, Return, Return (back to the
    // utilities), Return (main menu), exit.
    RunResult r = run_shell(dir, {"", "3", "4", "2", "", "", "", "5"});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    const std::string help_prompt =
        "CHOOSE OPTION DESIRED OR PRESS RETURN FOR MAIN UTILITIES MENU:..... ";
    const std::string utilities_prompt =
        "                             Just Press Return for MAIN MENU OF OPTIONS:..... ";
    // The shell echoes each piped answer after its prompt, so an entry such as the utilities
    // prompt with 4 checks the question and the answer together, and a bare line end stands for
    // Return.
    std::vector<std::string> in_order = {
        utilities_prompt + "4\n",
        "GENERAL HELP/TRAINING MENU\n--------------------------\n",
        help_prompt + "2\n",
        "GENERAL HELP/TRAINING MENU OPTION #2: STARTING & OPERATING PROGRAM\n",
        "Press RETURN For GENERAL HELP/TRAINING MENU:...  \n",
        help_prompt + "\n",
        "MAIN UTILITIES MENU\n-------------------\n",
        utilities_prompt + "\n",
        "MAIN MENU OF OPTIONS:",
        kThankYou};
    size_t at = 0;
    for (const std::string& part : in_order) {
        // The search resumes after the end of the last match, so a text listed twice must appear
        // twice: the utilities prompt is matched first with 4 and later with an empty answer.
        size_t found = r.output.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << part << "\n" << r.output;
        at = found + part.size();
    }
}

TEST(ShellEndToEnd, EndOfInputAtAPromptEndsTheShell) {
    TempDir dir;
    // The one line answers the start-up prompt, so input runs out at the main menu. The status is
    // then 2, distinct from 0 for a normal exit and 1 for the fatal report.
    RunResult r = run_shell(dir, {""});
    EXPECT_EQ(r.exit_status, 2) << r.output;
    EXPECT_FALSE(r.timed_out);
}

}  // namespace
}  // namespace voldrin::test
