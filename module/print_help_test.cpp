/*
 * Runs the whole print and help part on real files in a temporary directory, answering its single
 * prompt with Return. For several module requests it checks which menu came up, how the part was
 * left and that the files still have their old contents.
 */
#include "module/print_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/analysis.h"
#include "module/data_files.h"
#include "module/questionnaire_lines.h"
#include "storage/control_record.h"
#include "support/capture_printer.h"
#include "support/in_temp_dir.h"
#include "support/module_flow.h"
#include "support/scripted_console.h"
#include "support/test_records.h"

namespace voldrin::module {
namespace {

using voldrin::test::InTempDir;

// The files whose contents are compared before and after the run.
const char* const kAllFiles[] = {"OPNS.CTR", "LIFA.DAT", "LIFB.DAT", "LIFC.DAT",
                                 "LIFD.DAT", "LIFE.DAT", "LIFF.DAT", "LIFG.DAT",
                                 "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT"};

// Module request 7 opens the QUESTIONNAIRE PRINT MENU, every other value the
// MODULE HELP/TRAINING MENU; either way the part leaves through its returning
// message and writes no file.
TEST(PrintAndHelpPart, ModuleRequestChoosesTheMenuAndNothingIsWritten) {
    // 0 and 3 are values no program writes.
    for (float request : {module_request::questionnaire_print, module_request::help_training,
                          module_request::fresh_start, 0.0f, 3.0f}) {
        // Made anew for each request, so one pass cannot find files of another.
        InTempDir dir;
        // With this analysis mode the questionnaire request also makes the part load figures
        // before its menu, so that path is covered too.
        write_control_record(voldrin::test::test_records(),
                             {.module_request = request,
                              .analysis_mode = kCurrentVsProposedMode,
                              .program_mode = kRegularMode,
                              .handover_code = handover_code::working_set});
        PlanningData p;
        set_sample_case(p);
        write_data_set(voldrin::test::test_records(), p, DataSet::saved);
        write_data_set(voldrin::test::test_records(), p, DataSet::working);
        // Read after the set-up has finished writing, so a later difference can come from the run
        // alone.
        std::vector<std::string> before;
        for (const char* name : kAllFiles) before.push_back(dir.dir().read(name));

        test::ScriptedConsole con({""});  // Return alone leaves either menu
        test::CapturePrinter printer;
        run_print_and_help(con, printer);

        const std::vector<std::string>& prompts = con.prompts();
        // ASSERT ends the test here if there was no prompt, since prompts[0] is read next.
        ASSERT_EQ(prompts.size(), 1u) << request;
        const bool questionnaire = request == module_request::questionnaire_print;
        EXPECT_EQ(
            prompts[0],
            questionnaire
                ? "                   Just Press Return for CAPTIAL NEEDS PLANNING MODULE:....  "
                : "                 Just Press Return for CAPITAL NEEDS MODULE Screen & Menu:. ")
            << request;
        // Compares two truth values: the heading must be there for the questionnaire request and
        // absent for the others.
        EXPECT_EQ(con.transcript().find("QUESTIONNAIRE PRINT MENU:") != std::string::npos,
                  questionnaire)
            << request;
        // The form feed stands for a cleared screen. Testing the end of the transcript shows that
        // nothing follows the message.
        EXPECT_TRUE(con.transcript().ends_with(
            "\f\n\n\n-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----\n"))
            << request;
        for (size_t i = 0; i < std::size(kAllFiles); ++i)
            EXPECT_EQ(dir.dir().read(kAllFiles[i]), before[i]) << kAllFiles[i] << request;
    }
}

}  // namespace
}  // namespace voldrin::module
