// Control and data files holding values the programs never write: both
// programs start, run their screens and leave the normal way, treating each
// odd value as their rules for "any other value" say.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/program.h"
#include "storage/control_record.h"
#include "support/expected_texts.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

using module::DataSet;
using module::PlanningData;

const std::string kThreeColumns =
    "CAPITAL NEEDS PLANNING MODULE           CURRENT    PROPOSED     CHANGE\n";
const std::string kRegularTitle = "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE\n";

// At the module screen: Return opens the print menu, Return prints the
// illustration; the UTILITIES/EDIT MENU and straight back; the whole entry
// sequence with Return everywhere (keeps every value); option 3 leaves
// without saving.
std::vector<std::string> module_walk() {
    std::vector<std::string> answers = {"", "", "2", "2", "1"};
    answers.insert(answers.end(), 26, "");
    answers.push_back("3");
    return answers;
}

// At the shell's MAIN MENU OF OPTIONS in REGULAR mode: the MAIN UTILITIES
// MENU, the printer set-up left unchanged, back to the main menu.
const std::vector<std::string> kShellUtilities = {"3", "3", "", ""};

// A record as the module's start-up leaves it, with the fields a case varies.
ControlRecord record(float analysis_mode, float program_mode, float handover,
                     float printer_setup = kRegularPrinter) {
    return {.module_request = module_request::fresh_start,
            .status_code = status_code::module_started,
            .analysis_mode = analysis_mode,
            .program_mode = program_mode,
            .handover_code = handover,
            .printer_setup = printer_setup};
}

// An ordinary case: total capital available 259,000 (both columns).
PlanningData ordinary_case() {
    PlanningData d;
    d.income_required = {5500, 6500};
    d.personal_insurance = {125000, 125000};
    d.group_insurance = {40000, 40000};
    d.savings = {64000, 64000};
    d.entered_savings = 64000;
    d.sale_proceeds = {30000, 30000};
    d.burial_expenses = {7000, 7000};
    d.yield_rate = {9, 9};
    d.tax_bracket = {28, 28};
    d.after_tax_rate = {6.48f, 6.48f};
    return d;
}

// Figures no entry would give: negative, far too wide for any template,
// infinite and not a number, rates included.
PlanningData odd_figures() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PlanningData d;
    d.income_required = {nan, -2500};
    d.personal_insurance = {3e38f, -1e9f};
    d.group_insurance = {3e38f, 3e38f};
    d.mortgage_insurance = {-inf, inf};
    d.spouse_income = {nan, 1e30f};
    d.other_income = {-1e12f, nan};
    d.burial_expenses = {-7000, 1e20f};
    d.savings = {nan, -64000};
    d.entered_savings = 1e25f;
    d.retirement_balances = {-3e38f, nan};
    d.emergency_fund = {inf, -1};
    d.mortgage_balance = {1e15f, -1e15f};
    d.sale_proceeds = {nan, nan};
    d.yield_rate = {nan, -9};
    d.tax_bracket = {250, nan};
    d.after_tax_rate = {-1e30f, nan};
    d.current.capital_increase = nan;
    d.proposed.capital_available = inf;
    return d;
}

// A record of bytes no encoder makes: a repeating pattern of every byte value.
std::string pattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 37 + 11) % 256);
    return bytes;
}

struct Case {
    std::string name;
    bool module_first;                 // else the shell starts
    std::string control;               // bytes of OPNS.CTR
    void (*data)(const TempDir&);      // lays out the data files
    std::vector<std::string> answers;  // to the shell's exit
    std::vector<std::string> shown;    // texts that must appear, in order
    ControlRecord after;               // the record the shell's exit leaves
    std::vector<std::string> not_shown = {};
    size_t printouts = 1;  // the module walk prints once
};

void ordinary_data(const TempDir& dir) {
    write_data_set_in(dir, ordinary_case());
}
void odd_data(const TempDir& dir) {
    write_data_set_in(dir, odd_figures());
    write_data_set_in(dir, odd_figures(), DataSet::working);
}
// The saved set holds the ordinary case, the working set other figures.
void two_sets(const TempDir& dir) {
    write_data_set_in(dir, ordinary_case());
    PlanningData other = ordinary_case();
    other.personal_insurance = {500000, 500000};
    write_data_set_in(dir, other, DataSet::working);
}
void one_byte_files(const TempDir& dir) {
    for (const std::string& name : data_files()) dir.write(name, "\x01");
}
void ten_kilobyte_files(const TempDir& dir) {
    for (const std::string& name : data_files()) dir.write(name, pattern(10240));
}

std::vector<Case> cases() {
    const std::vector<std::string> proposed_menu = {
        "UTILITIES/EDIT MENU FOR PROPOSED ANALYSIS\n",
        "       4. CHANGE MODE FROM CURRENT TO CURRENT VS. PROPOSED ANALYSIS\n"};
    std::vector<Case> all;
    // Analysis modes other than 1 and 2 reach only a module started on its
    // own (the shell's writes turn them into 1): three columns, the print
    // menu and the UTILITIES/EDIT MENU word them as "not 2".
    for (float mode : {0.0f, 99.0f}) {
        all.push_back({"analysis mode " + std::to_string(static_cast<int>(mode)),
                       true,
                       control_bytes(record(mode, kRegularMode, handover_code::back_to_shell)),
                       ordinary_data,
                       joined({module_walk(), kShellUtilities, {"5"}}),
                       {kThreeColumns, "            WILL PRINT CURRENT SITUATION ILLUSTRATION\n",
                        proposed_menu[0], proposed_menu[1], "$  259,000  $  259,000",
                        "MAIN MENU OF OPTIONS:", kThankYouLine},
                       {.module_request = module_request::fresh_start,
                        .analysis_mode = kCurrentMode,
                        .program_mode = kRegularMode}});
    }
    // Program mode 7 reaches the module through a shell resumed by hand-over
    // code 3: both treat it as REGULAR; printer set-up 3 is REGULAR PRINTER
    // (7 and 3 are values no program writes there).
    all.push_back(
        {"program mode 7, printer set-up 3",
         false,
         control_bytes(record(kCurrentVsProposedMode, 7, handover_code::back_to_shell, 3)),
         ordinary_data,
         joined({kShellUtilities, {"2"}, module_walk(), {"5"}}),
         {"                   5 = Exit KOVAR Program.\n",
          "     This Program is now set-up for REGULAR PRINTERS\n",
          "LOADING CAPITAL NEEDS PLANNING MODULE", "GETTING DATA FROM DATA FILES", kThreeColumns,
          kRegularTitle, "            PRINTER SET-UP FOR: REGULAR PRINTER\n",
          "MAIN MENU OF OPTIONS:", kThankYouLine},
         {.module_request = module_request::fresh_start,
          .analysis_mode = kCurrentVsProposedMode,
          .program_mode = 7,
          .printer_setup = 3}});
    // Hand-over code 5 is not 1: the module loads the saved set, not the
    // working set; the shell makes an ordinary start.
    all.push_back({"hand-over code 5 in the module",
                   true,
                   control_bytes(record(kCurrentVsProposedMode, kRegularMode, 5)),
                   two_sets,
                   joined({module_walk(), kShellUtilities, {"5"}}),
                   {"$  259,000  $  259,000", "MAIN MENU OF OPTIONS:", kThankYouLine},
                   {.module_request = module_request::fresh_start,
                    .analysis_mode = kCurrentVsProposedMode,
                    .program_mode = kRegularMode},
                   {"634,000"}});
    {
        // Every number here but the flag is one no program writes in its field.
        const ControlRecord odd = {.module_request = module_request::fresh_start,
                                   .presentation_flag = presentation_flag::running,
                                   .status_code = -5,
                                   .analysis_mode = 99,
                                   .presentation_step = 42,
                                   .program_mode = 7,
                                   .handover_code = 5,
                                   .reserved_9 = -32768,
                                   .printer_setup = 3};
        all.push_back({"hand-over code 5 and other odd fields in the shell",
                       false,
                       control_bytes(odd),
                       ordinary_data,
                       joined({{""}, kShellUtilities, {"2"}, module_walk(), {"5"}}),
                       {"Just Press Return for REGULAR Program:....  ",
                        "     This Program is now set-up for REGULAR PRINTERS\n", kRegularTitle,
                        "            PRINTER SET-UP FOR: REGULAR PRINTER\n", kThankYouLine},
                       // The start-up clears the presentation fields and the
                       // first reserved one; the odd ones are kept.
                       {.module_request = module_request::fresh_start,
                        .analysis_mode = kCurrentMode,
                        .program_mode = kRegularMode,
                        .reserved_9 = -32768,
                        .printer_setup = 3},
                       {">>>>>"}});
    }
    all.push_back(
        {"negative, huge, infinite and NaN figures",
         true,
         control_bytes(record(kCurrentVsProposedMode, kRegularMode, handover_code::back_to_shell)),
         odd_data,
         joined({module_walk(), kShellUtilities, {"5"}}),
         {"GETTING DATA FROM DATA FILES", kThreeColumns, "%", kThankYouLine},
         {.module_request = module_request::fresh_start,
          .analysis_mode = kCurrentVsProposedMode,
          .program_mode = kRegularMode}});
    // A 1-byte control file: module request 4, everything else 0, so
    // DEMONSTRATION mode with the sample case.
    all.push_back({"1-byte files",
                   true,
                   "\x04",
                   one_byte_files,
                   joined({module_walk(), {"5"}}),
                   {"CAPITAL NEEDS PLANNING DEMO MODULE      CURRENT    PROPOSED     CHANGE\n",
                    "$  228,409", "MAIN MENU OF OPTIONS:", kThankYouLine},
                   {.module_request = module_request::fresh_start,
                    .analysis_mode = kCurrentMode,
                    .program_mode = kDemonstrationMode}});
    // Files far longer than their record: only the record is read, and the
    // control file keeps its tail when it is written.
    all.push_back(
        {"10 kB files",
         true,
         control_bytes(record(kCurrentVsProposedMode, kRegularMode, handover_code::back_to_shell)) +
             pattern(10240 - 27),
         ten_kilobyte_files,
         joined({module_walk(), kShellUtilities, {"5"}}),
         {"GETTING DATA FROM DATA FILES", kThreeColumns,
          "            PRINTER SET-UP FOR: REGULAR PRINTER\n",
          "MAIN MENU OF OPTIONS:", kThankYouLine},
         {.module_request = module_request::fresh_start,
          .analysis_mode = kCurrentVsProposedMode,
          .program_mode = kRegularMode}});
    // 0xFF bytes: every field -1. Program mode -1 is REGULAR, and a non-zero
    // presentation flag makes the module's prompt the presentation's, which
    // hands back at step 10: the shell marks option 3 but, not being in
    // DEMONSTRATION mode, asks with its ordinary prompt.
    all.push_back(
        {"control file of 0xFF bytes",
         true,
         std::string(27, '\xFF'),
         ordinary_data,
         joined({{""}, kShellUtilities, {"5"}}),
         {"GETTING DATA FROM DATA FILES", kThreeColumns,
          ">>>>> Press Return to continue with AUTOMATIC PRESENTATION:.....  \n",
          "-----  RETURNING TO MAIN MENU, WAIT FOR NEW SCREEN  -----", kRegularTitle,
          "             >>>>> 3 = Main Utilities Options Menu.\n", kMainMenuPrompt + "3\n",
          "     This Program is now set-up for REGULAR PRINTERS\n", kThankYouLine},
         // No start-up ran in the shell: the -1 fields stay, and so
         // does the step the module handed back at.
         {.module_request = module_request::fresh_start,
          .analysis_mode = -1,
          .presentation_step = presentation_step::module_visited,
          .reserved_6 = -1,
          .program_mode = -1,
          .reserved_9 = -1,
          .printer_setup = -1},
         {},
         0});
    // The same bytes for the shell, 10 kB long: hand-over code -1 is an
    // ordinary start; its normalising write keeps analysis mode -1 (only 0
    // and values above 2 become 1), so the module shows three columns.
    all.push_back({"10 kB control file of 0xFF bytes for the shell",
                   false,
                   std::string(10240, '\xFF'),
                   ordinary_data,
                   joined({{""}, kShellUtilities, {"2"}, module_walk(), {"5"}}),
                   {"Just Press Return for REGULAR Program:....  ",
                    "     This Program is now set-up for REGULAR PRINTERS\n",
                    "LOADING CAPITAL NEEDS PLANNING MODULE", kThreeColumns,
                    "            PRINTER SET-UP FOR: REGULAR PRINTER\n",
                    "MAIN MENU OF OPTIONS:", kThankYouLine},
                   {.module_request = module_request::fresh_start,
                    .analysis_mode = -1,
                    .program_mode = kRegularMode,
                    .reserved_9 = -1,
                    .printer_setup = -1}});
    return all;
}

TEST(OddFilesEndToEnd, BothProgramsRunTheirScreensAndLeaveTheNormalWay) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write(kControlFileName, c.control);
        c.data(dir);
        RunOptions options;
        options.input = script(c.answers);
        RunResult r = run_in(dir, c.module_first ? kModule : kShell, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
        EXPECT_TRUE(r.output.ends_with(kThankYouLine)) << r.output;
        EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
        expect_in_order(r.output, c.shown);
        for (const std::string& text : c.not_shown) {
            EXPECT_EQ(r.output.find(text), std::string::npos) << text;
        }
        EXPECT_EQ(lp_jobs(dir).size(), c.printouts);
        if (c.printouts > 0) {
            // The walk came out of the entry sequence at the module screen.
            EXPECT_NE(r.output.find("(Just Press Return to Print Report):.. 3\n"),
                      std::string::npos);
        }
        // The shell's exit leaves nothing pending (status, hand-over code and
        // presentation flag 0, module request 2); a long file keeps its length
        // (only record 1 is written).
        EXPECT_PRED_FORMAT2(same_record, control_of(dir), c.after);
        EXPECT_EQ(dir.read(kControlFileName).size(), std::max<size_t>(c.control.size(), 27));
    }
}

}  // namespace
}  // namespace voldrin::test
