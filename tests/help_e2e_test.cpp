// The help/training menus end to end: the module's, reached from its
// UTILITIES/EDIT MENU across the hand-over to the print and help part and
// back, and the shell's, reached from the MAIN UTILITIES MENU.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

const std::string kOptionsPrompt =
    "TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):.. ";
// The module screens of a run under the given heading, each up to its
// options prompt (without the answer typed there).
std::vector<std::string> module_screens(const std::string& output, const std::string& heading) {
    std::vector<std::string> found;
    for (const std::string& screen : screens_of(output)) {
        size_t prompt = screen.find(kOptionsPrompt);
        if (screen.find(heading) != std::string::npos && prompt != std::string::npos) {
            found.push_back(screen.substr(0, prompt));
        }
    }
    return found;
}

TEST(HelpEndToEnd, ModuleHelpMenuFromTheEditMenuAndBackToTheUsersFigures) {
    // I(2) raised and not saved (in CURRENT VS. PROPOSED mode the proposed
    // figure); the UTILITIES/EDIT MENU again, 5 for the help menu, Return back
    // to the module, option 3.
    struct Case {
        std::string name;
        float analysis_mode;
        std::string personal_insurance;
        std::string heading;
        std::string total;  // the total after the edit
    };
    const Case cases[] = {
        {"CURRENT", kCurrentMode, "300000",
         "          CAPITAL NEEDS PLANNING MODULE          CURRENT\n",
         "          TOTAL CAPITAL AVAILABLE:............ $  364,000\n"},
        {"CURRENT VS. PROPOSED", kCurrentVsProposedMode, "400000",
         "CAPITAL NEEDS PLANNING MODULE           CURRENT    PROPOSED     CHANGE\n",
         "TOTAL CAPITAL AVAILABLE:............  $  189,000  $  464,000  $  275,000\n"},
    };
    ModuleBin bin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_control(dir, regular_module_start(c.analysis_mode));
        using module::LineId;
        write_data_set_in(dir, planning_case({{LineId::income_required, {5500, 5500}},
                                              {LineId::personal_insurance, {125000, 125000}},
                                              {LineId::savings, {64000, 64000}},
                                              {LineId::burial_expenses, {7000, 7000}},
                                              {LineId::yield_rate, {9, 9}},
                                              {LineId::tax_bracket, {28, 28}}},
                                             {6.48f, 6.48f}));
        std::vector<std::string> saved_files;
        for (const char* name : kSavedSetWriteOrder) saved_files.push_back(dir.read(name));

        RunOptions options;
        options.input = script({"2", "I2", c.personal_insurance, "2", "2", "5", "", "3"});
        RunResult r = run_in(dir, bin.module(), options);
        EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
        expect_in_order(
            r.output,
            {"ENTER ITEM DESIRED OR LINE NUMBER FROM QUESTIONNAIRE TO EDIT: 5\n",
             "\n\n\n-------- LOADING HELP/TRAINING MODULE, WAIT FOR NEW SCREEN --------\n",
             "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE\n",
             "MODULE HELP/TRAINING MENU\n-------------------------\n",
             "                 Just Press Return for CAPITAL NEEDS MODULE Screen & Menu:. \n",
             "-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----\n",
             "\n\n\nGETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN\n", c.heading, c.total,
             kOptionsPrompt + "3\n", "SHELL STARTED\n"});

        // The module screen after the help menu is the one before it, figure
        // for figure: the unsaved edit came back through the working data set.
        std::vector<std::string> shown = module_screens(r.output, c.heading);
        ASSERT_EQ(shown.size(), 3u) << r.output;  // start, after the edit, after the help menu
        EXPECT_NE(shown[0], shown[1]);
        EXPECT_EQ(shown[2], shown[1]);
        EXPECT_TRUE(contains(shown[2], c.total)) << shown[2];

        for (const char* name : kWorkingSet) {
            EXPECT_TRUE(dir.exists(name)) << name;
        }
        std::vector<std::string> saved_after;
        for (const char* name : kSavedSetWriteOrder) saved_after.push_back(dir.read(name));
        EXPECT_EQ(saved_after, saved_files);
        EXPECT_TRUE(lp_jobs(dir).empty());
        // The module request stays at help/training after the help hand-over.
        EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                            (ControlRecord{.module_request = module_request::help_training,
                                           .status_code = status_code::module_started,
                                           .analysis_mode = c.analysis_mode,
                                           .program_mode = kRegularMode,
                                           .handover_code = handover_code::back_to_shell}));
    }
}

TEST(HelpEndToEnd, GeneralHelpMenuFromTheUtilitiesMenuAndBack) {
    TempDir dir;
    // REGULAR, MAIN UTILITIES MENU, option 4, option 1 there and back to the
    // help menu, Return to the MAIN UTILITIES MENU, Return to the main menu,
    // exit.
    RunResult r = run_shell(dir, {"", "3", "4", "1", "", "", "", "5"});
    EXPECT_EQ(r.exit_status, kExitNormal) << r.output;
    const std::string utilities_prompt = "Just Press Return for MAIN MENU OF OPTIONS:..... ";
    const std::string help_prompt =
        "CHOOSE OPTION DESIRED OR PRESS RETURN FOR MAIN UTILITIES MENU:..... ";
    expect_in_order(
        r.output,
        {"MAIN UTILITIES MENU\n", utilities_prompt + "4\n", "GENERAL HELP/TRAINING MENU\n",
         help_prompt + "1\n", "GENERAL HELP/TRAINING MENU OPTION #1: GENERAL OPERATING ITEMS\n",
         "Press RETURN For GENERAL HELP/TRAINING MENU:...  \n", "GENERAL HELP/TRAINING MENU\n",
         help_prompt + "\n", "MAIN UTILITIES MENU\n", utilities_prompt + "\n",
         "MAIN MENU OF OPTIONS:\n", kMainMenuPrompt + "5\n", kThankYou + "\n"});
    // The screen after the help menu's Return is the MAIN UTILITIES MENU itself.
    std::vector<std::string> screens = screens_of(r.output);
    size_t help_left = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].find(help_prompt + "\n") != std::string::npos) help_left = i;
    }
    ASSERT_GT(help_left, 0u);
    size_t next = help_left + 1;
    while (next < screens.size() && screens[next].empty()) ++next;
    ASSERT_LT(next, screens.size());
    EXPECT_NE(screens[next].find("MAIN UTILITIES MENU\n"), std::string::npos) << screens[next];
    EXPECT_NE(screens[next].find(utilities_prompt), std::string::npos) << screens[next];
}

}  // namespace
}  // namespace voldrin::test
