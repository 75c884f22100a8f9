/*
 * Runs start-up, the two ways out and the two hand-overs against real files in a temporary
 * directory, and checks what each leaves on disk and in memory. A test writes a control record,
 * and often a data set, then builds a Module and calls the functions directly or through
 * run_module or run_to with scripted key input. The control file is the shared state: start_up
 * reads it back from disk, so it has to be written first. Most checks compare the whole record
 * with an expected one, so a field changed by mistake fails as well as a field left unchanged. The
 * data checks tell the saved set (LIFA to LIFE) from the working set (LIFF to LIFJ), which
 * hand-over code 1 selects.
 */
#include "module/start_up.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module/analysis.h"
#include "module/data_files.h"
#include "module/module_loop.h"
#include "module/questionnaire_lines.h"
#include "platform/program.h"
#include "support/capture_printer.h"
#include "support/in_temp_dir.h"
#include "support/module_flow.h"
#include "support/scripted_console.h"
#include "support/test_records.h"

namespace voldrin::module {
namespace {

using voldrin::test::InTempDir;

// A scripted console that notes the control file as it stands each time the
// screen is cleared, so that tests see the sequence of writes.
class RecordingConsole : public test::ScriptedConsole {
  public:
    using ScriptedConsole::ScriptedConsole;
    // Runs parallel to working_set_at_clear: index i in both vectors belongs to the same clear, so
    // a test can pair a record with the files present at that moment.
    std::vector<ControlRecord> at_clear;
    std::vector<bool> working_set_at_clear;

  protected:
    // Notes the files before passing the call on, so an entry shows what had been written by the
    // time the old screen went away. Writes made after the last clear do not appear here; tests
    // read those from the control file itself.
    void clear_screen() override {
        // The test runs in its temporary directory: the files are here.
        std::ifstream in(kControlFileName, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. A missing file would give an empty string, so tests with this
        // console write a control record before anything clears the screen.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        at_clear.push_back(decode_control_record(bytes));
        // LIFF.DAT, the first file of the working set, stands for all five.
        working_set_at_clear.push_back(std::filesystem::exists("LIFF.DAT"));
        ScriptedConsole::clear_screen();
    }
};

// The record as the shell leaves it when it starts the module. The reserved
// fields hold values of their own so that a test sees them carried through.
ControlRecord shell_record(float program_mode, float analysis_mode = kCurrentVsProposedMode) {
    // The status code is not named and so keeps its default. A test that never runs start_up
    // expects status_code::none back, while one that does expects module_started.
    return {.module_request = module_request::fresh_start,
            .analysis_mode = analysis_mode,
            .reserved_6 = 6,
            .program_mode = program_mode,
            .handover_code = handover_code::back_to_shell,
            .reserved_9 = 9,
            .printer_setup = kLaserPrinter};
}

// The sample case with income and sale proceeds replaced, so that data loaded from a file can be
// told from a plain sample case. The income is not zero, and a REGULAR start on these figures
// keeps the analysis mode, whereas a start in an empty directory falls back to CURRENT mode.
PlanningData user_figures() {
    PlanningData p;
    set_sample_case(p);
    p.income_required = {5000, 5500};
    p.sale_proceeds = {1000, 2000};
    return p;
}

// The order matters to the failed-save test, which pairs entry i with the bytes it noted for that
// file earlier.
const char* const kSaved[] = {"LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT", "LIFE.DAT"};
// Used when the hand-over code is working_set, and by the hand-overs in REGULAR mode.
const char* const kWorking[] = {"LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT"};

// Runs the whole loop with a single answer, option 3, so it covers start-up without data files,
// the first module screen and leaving without saving. With no figures to load, the values seen are
// zeros plus the rate floors.
TEST(StartUp, FreshRegularStartInAnEmptyDirectory) {
    // Must come before the first write, because the module's files are named relative to the
    // current directory. The same holds for the other tests.
    InTempDir dir;
    write_control_record(voldrin::test::test_records(), shell_record(kRegularMode));
    Module m{voldrin::test::test_records()};
    test::ScriptedConsole con({"3"});
    test::CapturePrinter printer;
    run_module(m, con, printer);

    const PlanningData& p = m.data;
    EXPECT_EQ(p.yield_rate.current, 0.001f);
    // The yield floor applies to the current column: 0 becomes 0.001 there, while the proposed
    // yield stays 0. The after-tax rate and the tax bracket are raised in both columns.
    EXPECT_EQ(p.yield_rate.proposed, 0);
    EXPECT_EQ(p.after_tax_rate, (Figure{0.001f, 0.001f}));
    EXPECT_EQ(p.tax_bracket, (Figure{0.001f, 0.001f}));
    EXPECT_EQ(p.current, Result{});
    EXPECT_EQ(p.proposed, Result{});

    // Index 1 is the screen after the first clear, the loading message, and index 2 is the module
    // screen. The size check is an ASSERT because the lines after it index into the vector.
    std::vector<std::string> screens = con.screens();
    ASSERT_GE(screens.size(), 3u);
    EXPECT_EQ(screens[1], "\n\n\nGETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN\n");
    // One-column layout: I(1) is 0, so CURRENT mode.
    EXPECT_NE(screens[2].find("          CAPITAL NEEDS PLANNING MODULE          CURRENT\n"),
              std::string::npos);
    EXPECT_NE(screens[2].find("          CAPITAL INCREASE REQUIRED:.......... $        0\n"),
              std::string::npos);
    EXPECT_EQ(con.screen().text(),
              "\n\n\n-----  RETURNING TO MAIN MENU, WAIT FOR NEW SCREEN  -----\n");
    // Option 3 saves no planning data, so these five files must have been made earlier in the run,
    // after it began with none.
    for (const char* name : kSaved) EXPECT_TRUE(dir.dir().exists(name)) << name;

    // Option 3 writes every in-memory value: CURRENT mode and hand-over code 3.
    const ControlRecord want = {.module_request = module_request::fresh_start,
                                .status_code = status_code::module_started,
                                .analysis_mode = kCurrentMode,
                                .reserved_6 = 6,
                                .program_mode = kRegularMode,
                                .handover_code = handover_code::back_to_shell,
                                .reserved_9 = 9,
                                .printer_setup = kLaserPrinter};
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), want);
}

// Start-up after the questionnaire print part, in both program modes. Request 7 becomes 2 and the
// status becomes 7 in a first write that still carries hand-over code 1. A REGULAR start then
// loads the working set and writes a second time with code 0; a demonstration start stops after
// the first write.
TEST(StartUp, ModuleRequest7IsWrittenBackAs2WithStatus7First) {
    for (float program_mode : {kDemonstrationMode, kRegularMode}) {
        InTempDir dir;
        // The record below carries hand-over code 1, so the REGULAR pass loads this set. The
        // demonstration pass has no use for it.
        write_data_set(voldrin::test::test_records(), user_figures(), DataSet::working);
        write_control_record(voldrin::test::test_records(),
                             {.module_request = module_request::questionnaire_print,
                              .analysis_mode = kCurrentVsProposedMode,
                              .reserved_6 = 6,
                              .program_mode = program_mode,
                              .handover_code = handover_code::working_set,
                              .reserved_9 = 9,
                              .printer_setup = kLaserPrinter});
        Module m{voldrin::test::test_records()};
        RecordingConsole con;
        EXPECT_EQ(start_up(m, con), Next::module_screen);

        // Compared with the record written above, the module request and the status code differ.
        // The reserved fields, the modes and hand-over code 1 must come through untouched.
        const ControlRecord first = {.module_request = module_request::fresh_start,
                                     .status_code = status_code::module_started,
                                     .analysis_mode = kCurrentVsProposedMode,
                                     .reserved_6 = 6,
                                     .program_mode = program_mode,
                                     .handover_code = handover_code::working_set,
                                     .reserved_9 = 9,
                                     .printer_setup = kLaserPrinter};
        if (program_mode == kDemonstrationMode) {
            EXPECT_EQ(read_control_record(voldrin::test::test_records()), first);
            EXPECT_EQ(m.control, first);
            // A demonstration start loads nothing and so shows no loading message. The single
            // write is therefore checked from the file and not from a noted clear.
            EXPECT_TRUE(con.at_clear.empty());
        } else {
            // The first write is seen when the loading message clears the screen.
            ASSERT_EQ(con.at_clear.size(), 1u);
            EXPECT_EQ(con.at_clear[0], first);
            // Differs from the first write in the hand-over code alone, 1 turned into 0. The order
            // is what counts: code 1 is still on disk while the loading message is up and is
            // dropped afterwards.
            const ControlRecord second = {.module_request = module_request::fresh_start,
                                          .status_code = status_code::module_started,
                                          .analysis_mode = kCurrentVsProposedMode,
                                          .reserved_6 = 6,
                                          .program_mode = kRegularMode,
                                          .handover_code = handover_code::none,
                                          .reserved_9 = 9,
                                          .printer_setup = kLaserPrinter};
            EXPECT_EQ(read_control_record(voldrin::test::test_records()), second);
            EXPECT_EQ(m.control, second);
        }
    }
}

// The saved and the working set differ in the current income, 1111 against 5000, so that one
// figure tells which set a start has loaded. Two starts in a row show that code 1 is used up by
// the first.
TEST(StartUp, HandoverCode1LoadsTheWorkingSetThenWritesCode0) {
    InTempDir dir;
    PlanningData saved = user_figures();
    saved.income_required.current = 1111;
    write_data_set(voldrin::test::test_records(), saved, DataSet::saved);
    write_data_set(voldrin::test::test_records(), user_figures(), DataSet::working);
    // Module request 0: e.g. the machine was switched off in the print part.
    write_control_record(voldrin::test::test_records(),
                         {.module_request = 0,
                          .analysis_mode = kCurrentVsProposedMode,
                          .reserved_6 = 6,
                          .program_mode = kRegularMode,
                          .handover_code = handover_code::working_set,
                          .reserved_9 = 9,
                          .printer_setup = kLaserPrinter});
    Module m{voldrin::test::test_records()};
    test::ScriptedConsole con;
    // The module has not been given the record: start_up fetches it from the control file, finds
    // code 1 there and takes the 5000 of the working set.
    start_up(m, con);
    EXPECT_EQ(m.data.income_required.current, 5000);
    // Hand-over code 0 written; the status code is left as the module request was not 2.
    const ControlRecord want = {.module_request = 0,
                                .status_code = status_code::none,
                                .analysis_mode = kCurrentVsProposedMode,
                                .reserved_6 = 6,
                                .program_mode = kRegularMode,
                                .handover_code = handover_code::none,
                                .reserved_9 = 9,
                                .printer_setup = kLaserPrinter};
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), want);
    // Memory and file must agree after start-up, because leaving without saving writes the
    // in-memory values back over the file.
    EXPECT_EQ(m.control, want);

    // Hand-over code 0 now: the next start takes the saved set.
    start_up(m, con);
    EXPECT_EQ(m.data.income_required.current, 1111);
}

// A start from the shell with saved data. The results are computed during start-up, with no key
// pressed, and the analysis mode in the record survives because there is data to show.
TEST(StartUp, RegularStartComputesAndKeepsTheAnalysisMode) {
    InTempDir dir;
    write_data_set(voldrin::test::test_records(), user_figures(), DataSet::saved);
    write_control_record(voldrin::test::test_records(), shell_record(kRegularMode));
    Module m{voldrin::test::test_records()};
    test::ScriptedConsole con;
    start_up(m, con);
    const ControlRecord want = {.module_request = module_request::fresh_start,
                                .status_code = status_code::module_started,
                                .analysis_mode = kCurrentVsProposedMode,
                                .reserved_6 = 6,
                                .program_mode = kRegularMode,
                                .handover_code = handover_code::back_to_shell,
                                .reserved_9 = 9,
                                .printer_setup = kLaserPrinter};
    // Hand-over code 3 stays as the shell wrote it. Compare code 1, which a REGULAR start turns
    // into 0.
    EXPECT_EQ(m.control, want);
    EXPECT_EQ(m.data.current.capital_available, 765200);  // sample capital plus I(18)
    EXPECT_EQ(m.data.proposed.capital_available, 928200);
}

// Each floor raises a rate of zero or below to 0.001 and lets the next one in its chain run if it
// had to act. One chain goes from the current yield to the current and then the proposed after-tax
// rate; the other goes from the current to the proposed tax bracket.
TEST(StartUp, RateFloorsRunAsTwoChains) {
    // The initial rates come first and the expected ones second, each as {current, proposed}. The
    // table below fills the members by position, so their order must not change.
    struct Case {
        Figure yield, after_tax, bracket;
        Figure want_yield, want_after_tax, want_bracket;
    };
    const float f = 0.001f;
    // In the first case each link acts, so -1, -2 and -5 all end at 0.001. In the third, yield 0
    // is raised, but after-tax 3 needs no floor and the chain stops, leaving -2. The bracket chain
    // still runs there: -1 is raised, and then 0 as well. The proposed yield belongs to neither
    // chain and stays 0.
    const Case cases[] = {
        {{0, 0}, {-1, -2}, {0, -5}, {f, 0}, {f, f}, {f, f}},
        // Yield rate not raised: the after-tax rates are left as they are.
        {{5, 0}, {-1, -2}, {10, -5}, {5, 0}, {-1, -2}, {10, -5}},
        // Current after-tax rate not raised: the proposed one is left.
        {{0, 0}, {3, -2}, {-1, 0}, {f, 0}, {3, -2}, {f, f}},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so that no data set or control record is left over from
        // the one before.
        InTempDir dir;
        PlanningData p;
        p.income_required.current = 100;
        p.yield_rate = c.yield;
        p.after_tax_rate = c.after_tax;
        p.tax_bracket = c.bracket;
        write_data_set(voldrin::test::test_records(), p, DataSet::saved);
        write_control_record(voldrin::test::test_records(), shell_record(kRegularMode));
        Module m{voldrin::test::test_records()};
        test::ScriptedConsole con;
        start_up(m, con);
        EXPECT_EQ(m.data.yield_rate, c.want_yield);
        EXPECT_EQ(m.data.after_tax_rate, c.want_after_tax);
        EXPECT_EQ(m.data.tax_bracket, c.want_bracket);
    }
}

// Gives each carried value a number of its own, so that a copy into the wrong place shows up. The
// e values are 100 plus their number, which keeps them apart from c11 to c14: an e2 of 11 can only
// have come from c11 and not from its own stored 102.
PlanningData with_carried_values() {
    PlanningData p = user_figures();
    CarriedValues& k = p.carried;
    k.c11 = 11;
    k.c12 = 12;
    k.c13 = 13;
    k.c14 = 14;
    k.a7 = 7;
    k.e2 = 102;
    k.e3 = 103;
    k.e4 = 104;
    k.e10 = 110;
    return p;
}

// Runs the same files through start-up with two module requests. A fresh start copies the loaded
// figures into the entered values and moves four carried values: c11 to e2, c13 to e3, c14 to e10
// and c12 to a7. A start after help/training skips all of that and sets e4 to 0, so values entered
// before the help part are kept.
TEST(StartUp, EnteredValuesAndCarriedValuesAtStartUp) {
    for (float request : {module_request::fresh_start, module_request::help_training}) {
        InTempDir dir;
        write_data_set(voldrin::test::test_records(), with_carried_values(), DataSet::saved);
        write_control_record(voldrin::test::test_records(),
                             {.module_request = request,
                              .analysis_mode = kCurrentVsProposedMode,
                              .reserved_6 = 6,
                              .program_mode = kRegularMode,
                              .handover_code = handover_code::back_to_shell,
                              .reserved_9 = 9,
                              .printer_setup = kLaserPrinter});
        Module m{voldrin::test::test_records()};
        // Marks these two before start-up so that an untouched value can be recognised. They still
        // hold -1 after the help/training run, which shows that loading the data set does not fill
        // them either.
        m.data.entered_savings = -1;
        m.data.entered_other_debts = -1;
        test::ScriptedConsole con;
        start_up(m, con);
        const PlanningData& p = m.data;
        const CarriedValues& k = p.carried;
        if (request == module_request::fresh_start) {
            EXPECT_EQ(p.entered_savings, 173200);
            EXPECT_EQ(p.entered_retirement_balances, 311000);
            EXPECT_EQ(p.entered_emergency_fund, 20000);
            EXPECT_EQ(p.entered_education_fund, 35286);
            EXPECT_EQ(p.entered_other_debts, 298000);
            EXPECT_EQ(k.e2, 11);
            EXPECT_EQ(k.e3, 13);
            EXPECT_EQ(k.e10, 14);
            EXPECT_EQ(k.a7, 12);
            // The fresh start leaves this one as loaded; the other branch expects 0. The two
            // requests are thus exact opposites for e4 and the rest of the carried values.
            EXPECT_EQ(k.e4, 104);
        } else {
            // After help/training only LIFE.DAT field 4 changes.
            EXPECT_EQ(p.entered_savings, -1);
            EXPECT_EQ(p.entered_other_debts, -1);
            EXPECT_EQ(p.entered_emergency_fund, 20000);  // loaded from LIFE.DAT field 1
            EXPECT_EQ(k.e2, 102);
            EXPECT_EQ(k.e3, 103);
            EXPECT_EQ(k.e10, 110);
            EXPECT_EQ(k.a7, 7);
            EXPECT_EQ(k.e4, 0);
        }
    }
}

// Calls save_and_leave without a start-up before it, so the control record and the data are set by
// hand. This separates what saving does from what start-up has already adjusted.
TEST(SaveAndLeave, SavesWhatTheModuleUsesAndCommitsEnteredValues) {
    InTempDir dir;
    write_control_record(voldrin::test::test_records(), shell_record(kRegularMode));
    Module m{voldrin::test::test_records()};
    // Matches the file written above. At the end the record is taken back from the file, so a
    // difference between the two would be lost from memory.
    m.control = shell_record(kRegularMode);
    m.data = with_carried_values();
    // Small values that differ from the sample figures, so that a commit is visible: 2 turns into
    // 20000, while the 1 in entered_savings has to survive.
    m.data.entered_savings = 1;
    m.data.entered_emergency_fund = 2;
    m.data.entered_education_fund = 3;
    m.data.entered_other_debts = 4;
    test::ScriptedConsole con;
    EXPECT_EQ(save_and_leave(m, con), Next::start_shell);
    EXPECT_EQ(con.screens()[1], "\n\n\nSAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN\n");

    // I(13), I(14) and I(16) are committed before the write; I(11) is not.
    EXPECT_EQ(m.data.entered_emergency_fund, 20000);
    EXPECT_EQ(m.data.entered_education_fund, 35286);
    EXPECT_EQ(m.data.entered_other_debts, 298000);
    EXPECT_EQ(m.data.entered_savings, 1);
    // Starts empty, so whatever matches below has made the trip through the files.
    PlanningData loaded;
    read_data_set(voldrin::test::test_records(), loaded, DataSet::saved);
    // The 12 set by with_carried_values is replaced by the 7 of a7 on saving. It is the reverse of
    // a fresh start, which copies c12 to a7, so the value survives a save followed by a new start.
    EXPECT_EQ(loaded.carried.c12, 7);  // LIFC.DAT field 12 from LIFA.DAT field 7
    EXPECT_EQ(loaded.entered_emergency_fund, 20000);
    EXPECT_EQ(loaded.income_required, m.data.income_required);
    EXPECT_EQ(loaded.sale_proceeds, m.data.sale_proceeds);
    EXPECT_EQ(loaded.after_tax_rate, m.data.after_tax_rate);
    // Hand-over code 3 sends the save to the saved set, so no working file may appear.
    for (const char* name : kWorking) EXPECT_FALSE(dir.dir().exists(name)) << name;
    // The module request was 2, not 1: the shell's record is written back as it was.
    const ControlRecord want = {.module_request = module_request::fresh_start,
                                .status_code = status_code::none,
                                .analysis_mode = kCurrentVsProposedMode,
                                .reserved_6 = 6,
                                .program_mode = kRegularMode,
                                .handover_code = handover_code::back_to_shell,
                                .reserved_9 = 9,
                                .printer_setup = kLaserPrinter};
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), want);
    EXPECT_EQ(m.control, want);
}

// Shows the difference between the two ways out for a change made in memory. Both write hand-over
// code 3, but saving first reads the control record back from the file, which still holds the mode
// from start-up. The planning data is saved and the mode change is lost.
TEST(SaveAndLeave, AnalysisModeChangeKeptByOption3DroppedByOption5) {
    for (bool save : {false, true}) {
        InTempDir dir;
        write_data_set(voldrin::test::test_records(), user_figures(), DataSet::saved);
        write_control_record(voldrin::test::test_records(),
                             shell_record(kRegularMode, kCurrentVsProposedMode));
        Module m{voldrin::test::test_records()};
        test::ScriptedConsole con;
        start_up(m, con);
        // Changes memory only. The file still says current against proposed, and that is what the
        // saving pass brings back.
        m.control.analysis_mode = kCurrentMode;  // changed at the UTILITIES/EDIT MENU
        if (save) {
            save_and_leave(m, con);
        } else {
            leave_without_saving(m, con);
        }
        const ControlRecord want = {.module_request = module_request::fresh_start,
                                    .status_code = status_code::module_started,
                                    .analysis_mode = save ? kCurrentVsProposedMode : kCurrentMode,
                                    .reserved_6 = 6,
                                    .program_mode = kRegularMode,
                                    .handover_code = handover_code::back_to_shell,
                                    .reserved_9 = 9,
                                    .printer_setup = kLaserPrinter};
        EXPECT_EQ(read_control_record(voldrin::test::test_records()), want) << save;
    }
}

// Goes through run_module with option 5, so the record passes through start-up and gets status 7.
// In demonstration mode the save step is skipped together with its message, yet the control record
// is still written on the way out.
TEST(SaveAndLeave, DemonstrationModeWritesNoDataFile) {
    InTempDir dir;
    write_control_record(voldrin::test::test_records(), shell_record(kDemonstrationMode));
    Module m{voldrin::test::test_records()};
    test::ScriptedConsole con({"5"});
    test::CapturePrinter printer;
    run_module(m, con, printer);
    for (const char* name : kSaved) EXPECT_FALSE(dir.dir().exists(name)) << name;
    for (const char* name : kWorking) EXPECT_FALSE(dir.dir().exists(name)) << name;
    EXPECT_EQ(con.transcript().find("SAVING DATA"), std::string::npos);
    const ControlRecord want = {.module_request = module_request::fresh_start,
                                .status_code = status_code::module_started,
                                .analysis_mode = kCurrentVsProposedMode,
                                .reserved_6 = 6,
                                .program_mode = kDemonstrationMode,
                                .handover_code = handover_code::back_to_shell,
                                .reserved_9 = 9,
                                .printer_setup = kLaserPrinter};
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), want);
    EXPECT_EQ(con.screen().text(),
              "\n\n\n-----  RETURNING TO MAIN MENU, WAIT FOR NEW SCREEN  -----\n");
}

// A save must replace all five files or none. The test makes the commit fail and then checks both
// halves of the promise: the old data is intact byte for byte, and nothing that follows the save
// has been carried out.
TEST(SaveAndLeave, FailedSaveEndsFatallyAndKeepsThePreviousSave) {
    InTempDir dir;
    write_data_set(voldrin::test::test_records(), user_figures(), DataSet::saved);
    // Uses hand-over code 0 and not shell_record, which already holds code 3. Only so can the
    // final check tell whether the leaving step wrote its code 3.
    const ControlRecord c = {.module_request = module_request::fresh_start,
                             .analysis_mode = kCurrentVsProposedMode,
                             .reserved_6 = 6,
                             .program_mode = kRegularMode,
                             .handover_code = handover_code::none,
                             .reserved_9 = 9,
                             .printer_setup = kLaserPrinter};
    write_control_record(voldrin::test::test_records(), c);
    std::vector<std::string> before;
    for (const char* name : kSaved) before.push_back(dir.dir().read(name));
    std::string control_before = dir.dir().read(kControlFileName);

    Module m{voldrin::test::test_records()};
    test::ScriptedConsole con;
    start_up(m, con);
    // Makes the data in memory differ from the files, so that a partly written save would show in
    // the byte comparison.
    m.data.personal_insurance.current = 999;
    // A directory in place of the journal the first save left: the save cannot commit.
    ASSERT_TRUE(std::filesystem::remove("VOLDRIN.JNL"));
    // A file cannot be opened for writing under the name of an existing directory. The old journal
    // has to go first, since create_directory would not succeed while a file holds that name.
    ASSERT_TRUE(std::filesystem::create_directory("VOLDRIN.JNL"));
    EXPECT_THROW(save_and_leave(m, con), FatalError);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(dir.dir().read(kSaved[i]), before[i]) << kSaved[i];
    // Nothing after the failure ran: the record is as start-up wrote it, with
    // no hand-over code 3.
    const ControlRecord want = {.module_request = module_request::fresh_start,
                                .status_code = status_code::module_started,
                                .analysis_mode = kCurrentVsProposedMode,
                                .reserved_6 = 6,
                                .program_mode = kRegularMode,
                                .handover_code = handover_code::none,
                                .reserved_9 = 9,
                                .printer_setup = kLaserPrinter};
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), want);
}

// Follows the help hand-over, the restart and a save. The hand-over sets module request 1,
// start-up leaves it alone (unlike 7, which becomes 2), and the save answers request 1 with status
// 9. With request 2 the status would stay as start-up wrote it.
TEST(Handover, HelpThenSaveWritesStatus9InEitherMode) {
    struct Case {
        float program_mode;
        float analysis_mode;  // as the hand-over wrote it
    };
    // No data files: the REGULAR start-up set CURRENT mode, as I(1) is 0.
    const Case cases[] = {{kDemonstrationMode, kCurrentVsProposedMode},
                          {kRegularMode, kCurrentMode}};
    for (const auto& [program_mode, analysis_mode] : cases) {
        InTempDir dir;
        write_control_record(voldrin::test::test_records(), shell_record(program_mode));
        Module m{voldrin::test::test_records()};
        RecordingConsole con({""});  // Return alone leaves the MODULE HELP/TRAINING MENU
        test::CapturePrinter printer;
        start_up(m, con);
        // An ASSERT, because the start-up and the save below make sense only if the help part has
        // come back to the point of restarting.
        ASSERT_EQ(run_to(Next::help_handover, Next::start_up, m, con, printer), Next::start_up);
        start_up(m, con);
        save_and_leave(m, con);
        const ControlRecord want = {.module_request = module_request::help_training,
                                    .status_code = status_code::saved_after_help,
                                    .analysis_mode = analysis_mode,
                                    .reserved_6 = 6,
                                    .program_mode = program_mode,
                                    .handover_code = handover_code::back_to_shell,
                                    .reserved_9 = 9,
                                    .printer_setup = kLaserPrinter};
        EXPECT_EQ(read_control_record(voldrin::test::test_records()), want) << program_mode;
        // The hand-over writes the working set in REGULAR mode alone; a demonstration run leaves
        // no data file behind.
        EXPECT_EQ(dir.dir().exists("LIFF.DAT"), program_mode == kRegularMode);
        // The leading form feed marks the cleared screen in the transcript, so this also checks
        // that the message starts on an empty one.
        EXPECT_NE(
            con.transcript().find(
                "\f\n\n\n-------- LOADING HELP/TRAINING MODULE, WAIT FOR NEW SCREEN --------\n"),
            std::string::npos);
    }
}

// Saving follows the hand-over code as loading does: with code 1 the data goes into the working
// set, and the saved set is not touched.
TEST(SaveAndLeave, WithHandoverCode1SavesIntoTheWorkingSet) {
    InTempDir dir;
    write_control_record(voldrin::test::test_records(), shell_record(kRegularMode));
    Module m{voldrin::test::test_records()};
    m.control = {.module_request = module_request::fresh_start,
                 .analysis_mode = kCurrentVsProposedMode,
                 .reserved_6 = 6,
                 .program_mode = kRegularMode,
                 .handover_code = handover_code::working_set,
                 .reserved_9 = 9,
                 .printer_setup = kLaserPrinter};
    // Replaces the record written above so that file and memory both say code 1 when the save
    // begins.
    write_control_record(voldrin::test::test_records(), m.control);
    m.data = user_figures();
    test::ScriptedConsole con;
    save_and_leave(m, con);
    for (const char* name : kWorking) EXPECT_TRUE(dir.dir().exists(name)) << name;
    for (const char* name : kSaved) EXPECT_FALSE(dir.dir().exists(name)) << name;
}

// Takes the questionnaire round trip through the real loop. Option 4 writes request 7, code 1 and
// the working set; answer 0 leaves the print menu; start-up turns 7 into 2 and 1 into 0; option 3
// finally writes code 3.
TEST(Handover, QuestionnaireHandoverWritesControlAndWorkingSetThenRestarts) {
    InTempDir dir;
    write_data_set(voldrin::test::test_records(), user_figures(), DataSet::saved);
    write_control_record(voldrin::test::test_records(), shell_record(kRegularMode));
    Module m{voldrin::test::test_records()};
    // Option 4, 0 to leave the QUESTIONNAIRE PRINT MENU, then option 3.
    RecordingConsole con({"4", "0", "3"});
    test::CapturePrinter printer;
    run_module(m, con, printer);

    std::string all = con.transcript();
    size_t loading = all.find(
        "\f\n\n\n-----  LOADING QUESTIONNAIRE PRINT MODULE, WAIT FOR NEW SCREEN  -----\n\f");
    size_t returning = all.find(
        "\f\n\n\n-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----\n\f");
    // Both are ASSERTs because npos is the largest size_t value: a missing second message would
    // otherwise let the order check pass.
    ASSERT_NE(loading, std::string::npos);
    ASSERT_NE(returning, std::string::npos);
    EXPECT_LT(loading, returning);

    // While the print and help part ran (seen at its leaving step's clear):
    // module request 7, hand-over code 1, working set on disk.
    const ControlRecord during = {.module_request = module_request::questionnaire_print,
                                  .status_code = status_code::module_started,
                                  .analysis_mode = kCurrentVsProposedMode,
                                  .reserved_6 = 6,
                                  .program_mode = kRegularMode,
                                  .handover_code = handover_code::working_set,
                                  .reserved_9 = 9,
                                  .printer_setup = kLaserPrinter};
    bool seen = false;
    // The screen is cleared at several stages of the run, so the entries that belong to the print
    // part are picked by their request and hand-over code, and the full record is compared only
    // for those.
    for (size_t i = 0; i < con.at_clear.size(); ++i) {
        const ControlRecord& c = con.at_clear[i];
        if (c.module_request == module_request::questionnaire_print &&
            c.handover_code == handover_code::working_set) {
            EXPECT_EQ(c, during) << i;
            EXPECT_TRUE(con.working_set_at_clear[i]) << i;
            seen = true;
        }
    }
    // Without this the test would pass if no clear had matched and the loop had compared nothing.
    EXPECT_TRUE(seen);
    // The restart read the working set back and turned 7 into 2.
    const ControlRecord after = {.module_request = module_request::fresh_start,
                                 .status_code = status_code::module_started,
                                 .analysis_mode = kCurrentVsProposedMode,
                                 .reserved_6 = 6,
                                 .program_mode = kRegularMode,
                                 .handover_code = handover_code::back_to_shell,
                                 .reserved_9 = 9,
                                 .printer_setup = kLaserPrinter};
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), after);
    // The working files stay on disk after the restart has read them; code 0 is what keeps a later
    // start from using them.
    PlanningData working;
    read_data_set(voldrin::test::test_records(), working, DataSet::working);
    EXPECT_EQ(working.income_required.current, 5000);
    // Three prompts for three scripted answers: the restart goes back to the module screen without
    // asking anything itself.
    EXPECT_EQ(con.prompts().size(), 3u);  // module screen, print menu, module screen
}

// In demonstration mode the hand-over writes no data, so start-up cannot load anything back and
// sets the sample case again. Changes to sample figures are lost, and a figure outside the sample
// case keeps its value in memory.
TEST(Handover, QuestionnaireRestartInDemonstrationRestoresTheSampleCase) {
    InTempDir dir;
    write_control_record(voldrin::test::test_records(), shell_record(kDemonstrationMode));
    Module m{voldrin::test::test_records()};
    test::ScriptedConsole con({"0"});
    test::CapturePrinter printer;
    start_up(m, con);
    // Two figures that belong to the sample case, one in each column, and one that does not. After
    // the restart the first two must be back at 100000 and 298000, while 77 stays.
    m.data.personal_insurance.current = 1;
    m.data.other_debts.proposed = 2;
    m.data.sale_proceeds.current = 77;
    ASSERT_EQ(run_to(Next::questionnaire_handover, Next::start_up, m, con, printer),
              Next::start_up);
    EXPECT_FALSE(dir.dir().exists("LIFF.DAT"));
    start_up(m, con);
    EXPECT_EQ(m.data.personal_insurance.current, 100000);
    EXPECT_EQ(m.data.other_debts.proposed, 298000);
    EXPECT_EQ(m.data.sale_proceeds.current, 77);  // not part of the sample case
}

}  // namespace
}  // namespace voldrin::module
