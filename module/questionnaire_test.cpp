/*
 * Drives the questionnaire print menu with scripted answers and checks what it prints, shows, asks
 * and leaves on disk. A test builds a control record with control(), hands it to run() with the
 * answers, and gets back the print jobs as lists of lines; the console of that run stays in
 * console_, where its screens and prompts can be read. Tests that need data files write them with
 * write_record() before run(), since the menu reads them from the current directory. Expected
 * texts and line counts are spelled out in full, so a change of layout shows up here.
 */
#include "module/questionnaire.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/capture_printer.h"
#include "support/in_temp_dir.h"
#include "support/module_flow.h"
#include "support/scripted_console.h"

namespace voldrin::module {
namespace {

namespace fs = std::filesystem;
using test::CapturePrinter;
using test::ScriptedConsole;

// Runs a test in a fresh, empty current directory.
class QuestionnaireMenu : public ::testing::Test {
  protected:
    // Has to be declared before dir_: members are initialised in declaration order, and dir_ takes
    // its path from here_.
    test::InTempDir here_;
    const fs::path dir_ = here_.dir().path();

    // The files in the directory with their contents.
    std::map<std::string, std::string> files() const {
        // The map sorts by file name, so two snapshots compare equal whatever order the directory
        // is walked in.
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            // Binary mode keeps the bytes as they are, so that a comparison of two snapshots
            // covers the exact contents.
            std::ifstream in(entry.path(), std::ios::binary);
            all[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    // One record file; `fields` maps byte offsets to 4-byte singles.
    static void write_record(const std::string& name, size_t length,
                             const std::map<size_t, float>& fields) {
        // Bytes that no field covers stay spaces. Four spaces read as a single are about 1.4E-19,
        // tiny but not 0, so a test has to set a field whose exact value matters.
        std::string record(length, ' ');
        for (const auto& [offset, value] : fields) {
            // The offsets need not be multiples of 4 (7 and 49 are used below), hence the byte
            // copy. An offset must leave 4 bytes within the record: 112 in a record of 140 ends at
            // 116.
            std::memcpy(&record[offset], &value, 4);  // little-endian host
        }
        // The name has no directory part, so the file lands in the current directory, which the
        // fixture has made the temporary one.
        std::ofstream(name, std::ios::binary) << record;
    }

    std::vector<std::vector<std::string>> run(const ControlRecord& control,
                                              std::vector<std::string> answers) {
        // A new console for every run: the screens and prompts of an earlier run in the same test
        // are gone, so they must be checked before the next call.
        console_ = ScriptedConsole(std::move(answers));
        CapturePrinter printer;
        run_questionnaire_print_menu(console_, printer, control);
        // Answers left over mean the menu ended sooner than the script expected. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(console_.answers_left(), 0u);
        return printer.jobs;
    }

    // Outlives run(), unlike the printer, so that a test can look at the screens and prompts after
    // the menu has ended.
    ScriptedConsole console_;
};

// The record as the module leaves it for the questionnaire print hand-over.
ControlRecord control(float program_mode, float analysis_mode, float printer_setup) {
    // The three parameters are what the tests vary: program mode selects REGULAR or DEMONSTRATION,
    // analysis mode the blank or the noted questionnaire, and printer set-up the printer layout.
    return {.module_request = module_request::questionnaire_print,
            .analysis_mode = analysis_mode,
            .program_mode = program_mode,
            .handover_code = handover_code::working_set,
            .printer_setup = printer_setup};
}

// Counts screens, not occurrences: a screen holding the text twice still counts as one.
size_t count_of(const std::vector<std::string>& screens, const std::string& text) {
    return static_cast<size_t>(std::count_if(
        screens.begin(), screens.end(),
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; }));
}

// ---------------------------------------------------------------------------

TEST_F(QuestionnaireMenu, LineTotalsOfEveryPrintout) {
    struct Printout {
        const char* name;
        float analysis_mode;
        std::vector<std::string> answers;
        // The number of entries is checked as well as their values: {67, 65} demands exactly two
        // jobs, the first of 67 lines and the second of 65.
        std::vector<size_t> regular_lines;  // one entry per job
        std::vector<size_t> laser_lines;
    };
    // Both questionnaires take the same answers: 2 picks the item, an empty answer starts page 1,
    // another starts page 2, and 0 leaves the menu. What differs is the analysis mode.
    const std::vector<Printout> printouts = {
        {"data sheet", kCurrentMode, {"1", "", "0"}, {66}, {65}},
        {"blank questionnaire", kCurrentMode, {"2", "", "", "0"}, {67, 65}, {68, 61}},
        {"questionnaire with current data noted",
         kCurrentVsProposedMode,
         {"2", "", "", "0"},
         {66, 66},
         {67, 62}},
    };
    // Three printouts, two program modes and two printers make 12 runs. No data file is written
    // here, so the REGULAR runs with noted data must keep their line counts even without files.
    for (const Printout& p : printouts) {
        for (float program_mode : {kDemonstrationMode, kRegularMode}) {
            for (float setup : {0.0f, kLaserPrinter}) {
                const auto jobs = run(control(program_mode, p.analysis_mode, setup), p.answers);
                std::vector<size_t> sizes;
                for (const auto& job : jobs) sizes.push_back(job.size());
                EXPECT_EQ(sizes, setup == kLaserPrinter ? p.laser_lines : p.regular_lines)
                    << p.name << (program_mode == kRegularMode ? ", REGULAR" : ", DEMONSTRATION")
                    << (setup == kLaserPrinter ? ", LASER PRINTER" : ", REGULAR PRINTER");
                for (const auto& job : jobs) {
                    // No line may be wider than 80 columns, or it would not fit a printed row of
                    // that width.
                    for (const std::string& line : job) EXPECT_LE(line.size(), 80u) << line;
                }
            }
        }
    }
}

TEST_F(QuestionnaireMenu, PrintoutsAreLinesEndingInCrLf) {
    // One data sheet and one questionnaire of two pages, hence the three jobs expected below.
    console_ = ScriptedConsole({"1", "", "2", "", "", "0"});
    CapturePrinter printer;
    // Called directly rather than through run(), which returns the split lines and drops the
    // printer with its raw bytes.
    run_questionnaire_print_menu(console_, printer,
                                 control(kDemonstrationMode, kCurrentVsProposedMode, 1));
    ASSERT_EQ(printer.raw_jobs.size(), 3u);
    for (const std::string& raw : printer.raw_jobs) {
        std::string stripped;
        for (size_t i = 0; i < raw.size(); ++i) {
            // A CR LF pair is skipped as one unit; a CR or LF on its own is kept and then fails
            // the character check. For example "A\r\nB\n" leaves "AB\n", and the last byte, 0x0A,
            // is below 0x20.
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
                ++i;
                continue;
            }
            stripped += raw[i];
        }
        EXPECT_TRUE(std::all_of(stripped.begin(), stripped.end(),
                                [](unsigned char c) { return c >= 0x20 && c < 0x7f; }));
        // Needs a job of at least 2 bytes: on a shorter one the position wraps round and substr
        // throws.
        EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    }
}

TEST_F(QuestionnaireMenu, NotedFiguresComeFromTheWorkingDataSet) {
    // The amounts from I(2) on are the line number times 1000, I(4) being 4000 and I(18) 18000, so
    // a figure read from the wrong field shows which line it belongs to.
    write_record("LIFI.DAT", 44, {{4, 28}, {16, 9.25f}});
    write_record("LIFJ.DAT", 112, {{0, 13000}});
    write_record("LIFF.DAT", 140, {{49, 8000}, {63, 9000}, {77, 11000}, {91, 12000}});
    write_record("LIFG.DAT", 140,
                 {{0, 5500},
                  {7, 2000},
                  {14, 3000},
                  {21, 4000},
                  {28, 5000},
                  {35, 6000},
                  {42, 10000},
                  {112, 18000}});
    // LIFH field 1 is the committed I(13); the questionnaire notes the entered one.
    write_record("LIFH.DAT", 98, {{0, 99999}, {14, 14000}, {28, 15000}, {42, 17000}, {56, 16000}});
    // Taken after the records are written and before the menu runs, to be compared with the
    // directory at the end.
    const auto before = files();

    const auto jobs = run(control(kRegularMode, kCurrentVsProposedMode, 0), {"2", "", "", "0"});
    ASSERT_EQ(jobs.size(), 2u);
    const auto& page_1 = jobs[0];
    const auto& page_2 = jobs[1];

    EXPECT_EQ(page_1[1], "CAPITAL NEEDS QUESTIONNAIRE");
    // The two rates stand in LIFI.DAT in the opposite order to the printout: F (1) comes from
    // offset 16 and F (2) from offset 4.
    EXPECT_TRUE(has_line(
        page_1, " F (1) Your assumed before-tax yield rate:.............. ________ %     9.25%"));
    EXPECT_TRUE(has_line(
        page_1, " F (2) Your assumed Marginal Tax Rate:.................. ________ %    28.00%"));
    EXPECT_TRUE(has_line(
        page_1, " I (1)  Monthly income desired, if deceased:.......... $ ________  $    5,500"));
    EXPECT_TRUE(has_line(
        page_1, " I (2)  Total face amount of personal life insurance:. $ ________  $    2,000"));
    // Every F line is followed by one extra blank line before its row of periods.
    for (size_t i = 0; i < page_1.size(); ++i) {
        if (page_1[i].starts_with(" F (")) {
            ASSERT_LT(i + 2, page_1.size());
            EXPECT_EQ(page_1[i + 1], "");
            EXPECT_EQ(page_1[i + 2], std::string(79, '.'));
        }
    }

    // Each line's start and its noted figure, the last ten columns.
    const std::vector<std::pair<std::string, std::string>> items = {
        {" I (3) ", "$    3,000"},
        {" I (4) ", "$    4,000"},
        {" I (5) ", "$    5,000"},
        {" I (6) ", "$    6,000"},
        {" I (8) ", "$    8,000"},
        {" I (9) ", "$    9,000"},
        {"        of a preference", "$   10,000"},
        {" I (11)", "$   11,000"},
        {" I (12)", "$   12,000"},
        {" I (13)", "$   13,000"},
        {" I (14)", "$   14,000"},
        {" I (15)", "$   15,000"},
        {" I (16)", "$   16,000"},
        {" I (17)", "$   17,000"},
        {" I (18)", "$   18,000"},
    };
    for (const auto& [start, figure] : items) {
        const std::string& prefix = start;  // a lambda cannot name a structured binding here
        auto line = std::find_if(page_2.begin(), page_2.end(),
                                 [&](const std::string& l) { return l.starts_with(prefix); });
        // ASSERT stops the test here when no line matches, because the checks after it dereference
        // the iterator.
        ASSERT_NE(line, page_2.end()) << start;
        // A width of 77 leaves ten characters from index 67 on, which is column 68 counted from 1.
        // A longer or shorter line would shift the figure out of its column.
        ASSERT_EQ(line->size(), 77u) << *line;
        EXPECT_EQ(line->substr(67), figure) << *line;
    }
    // I (7) is a question whose answer is not kept, so it has no figure and is missing from the
    // list above. I (10) runs over two lines, and its figure is looked for on the second.
    EXPECT_TRUE(
        has_line(page_2, " I (7)  Would spouse work or continue to work?:.......  YES or NO"));
    EXPECT_TRUE(has_line(page_2, " I (10) Estimated final burial expenses. (In the absence"));

    // The files are read, never written, and nothing else is created.
    EXPECT_EQ(files(), before);
    // One wait screen means the files were loaded on entry and not again for the printing.
    EXPECT_EQ(count_of(console_.screens(), "GETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN"),
              1u);
}

// Only program mode 4 is REGULAR here; any other value (3 cannot come from
// the shell) is a DEMONSTRATION run, as on the MODULE HELP/TRAINING MENU.
TEST_F(QuestionnaireMenu, DemonstrationNotesTheSampleCase) {
    for (float program_mode : {kDemonstrationMode, 3.0f}) {
        SCOPED_TRACE(program_mode);
        const auto jobs = run(control(program_mode, kCurrentVsProposedMode, 0), {"2", "", "", "0"});
        ASSERT_EQ(jobs.size(), 2u);
        // The last screen is the menu shown again after the second page, and its title has to name
        // DEMONSTRATION mode for program mode 3 too.
        EXPECT_NE(console_.screens().back().find(
                      "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n"),
                  std::string::npos);
        EXPECT_EQ(jobs[0][1], "CAPITAL NEEDS QUESTIONNAIRE (SAMPLE)");
        EXPECT_EQ(jobs[0][2], "------------------------------------");
        EXPECT_EQ(jobs[1][1], "CAPITAL NEEDS QUESTIONNAIRE (SAMPLE)");
        EXPECT_TRUE(has_line(
            jobs[0],
            " F (1) Your assumed before-tax yield rate:.............. ________ %    10.00%"));
        EXPECT_TRUE(has_line(
            jobs[0],
            " F (2) Your assumed Marginal Tax Rate:.................. ________ %    35.00%"));
        EXPECT_TRUE(has_line(
            jobs[0],
            " I (1)  Monthly income desired, if deceased:.......... $ ________  $        0"));
        EXPECT_TRUE(has_line(
            jobs[0],
            " I (2)  Total face amount of personal life insurance:. $ ________  $  100,000"));
        EXPECT_TRUE(has_line(
            jobs[1],
            " I (12) Balance of IRA, Keogh, Pensions, Etc.:........ $ ________  $  311,000"));
        EXPECT_TRUE(has_line(
            jobs[1],
            " I (18) Net Proceeds from any Sale of Assets:......... $ ________  $        0"));
        EXPECT_TRUE(has_line(
            jobs[1],
            " I (13) Emergency Fund Requirements:.................. $ ________  $   20,000"));
        // No data file is read in DEMONSTRATION mode.
        EXPECT_TRUE(files().empty());
        EXPECT_EQ(count_of(console_.screens(), "GETTING DATA"), 0u);
    }
}

TEST_F(QuestionnaireMenu, BlankQuestionnaireUsesTheIndentAndReadsNoFile) {
    const auto jobs = run(control(kRegularMode, kCurrentMode, 0), {"2", "", "", "0"});
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(has_line(jobs[0], "ECONOMIC ASSUMPTIONS:"));
    // The blank form starts its lines with six spaces where the noted one has a single space, and
    // it ends at the space for the answer, with no figure after it.
    EXPECT_TRUE(has_line(
        jobs[0], "      F (1) Your assumed before-tax yield rate:.............. ________ %"));
    EXPECT_TRUE(has_line(jobs[0],
                         "      I (1)  Monthly income desired, if deceased:.......... $ ________"));
    EXPECT_TRUE(has_line(jobs[0], "             (In the absence of any preference, suggest using"));
    EXPECT_TRUE(has_line(jobs[1],
                         "      I (7)  Would spouse work or continue to work?:.......  YES or NO"));
    EXPECT_EQ(jobs[1][3], "");  // no PROPOSED/CURRENT heading on page 2
    EXPECT_TRUE(files().empty());
    // Even in REGULAR mode the blank questionnaire shows no loading screen, as it has no figures
    // to note.
    EXPECT_EQ(count_of(console_.screens(), "GETTING DATA"), 0u);
}

TEST_F(QuestionnaireMenu, DataSheetText) {
    const auto jobs = run(control(kRegularMode, kCurrentMode, 1), {"1", "", "0"});
    ASSERT_EQ(jobs.size(), 1u);
    const auto& sheet = jobs[0];
    // The checks below index fixed lines, so the test must stop here if the sheet has another
    // length.
    ASSERT_EQ(sheet.size(), 65u);
    EXPECT_EQ(std::vector<std::string>(sheet.begin(), sheet.begin() + 4),
              std::vector<std::string>(4, ""));
    EXPECT_EQ(sheet[4], std::string(79, '-'));
    EXPECT_EQ(sheet[5], "                          INSURANCE INFORMATION DATA");
    // The sheet names the sixth policy in two places, here with a full stop and further down with
    // a colon; the two texts must not be made alike.
    EXPECT_EQ(sheet[21], "POLICY 6.");
    EXPECT_EQ(sheet[24],
              "         ---------- ----------- ------------  ---------------------------------");
    EXPECT_EQ(sheet[35], "POLICY 6:");
    EXPECT_EQ(sheet[61], std::string(79, '-'));
    EXPECT_EQ(std::vector<std::string>(sheet.begin() + 62, sheet.end()),
              std::vector<std::string>(3, ""));
}

TEST_F(QuestionnaireMenu, MenuScreen) {
    run(control(kRegularMode, kCurrentMode, 0), {"0"});
    const std::string short_rule(78, '-');
    // The whole screen is compared, so a changed space, blank line or rule length fails the test.
    EXPECT_EQ(
        console_.screens().back(),
        regular_title_block(78) +
            "QUESTIONNAIRE PRINT MENU:\n"
            "-------------------------\n"
            "\n"
            "      PRINTER SET-UP FOR:  REGULAR PRINTER\n"
            "      (Can Change at MAIN UTILITIES MENU Option #3)\n"
            "\n"
            "\n"
            "      1. INSURANCE INFORMATION DATA SHEET.\n"
            "              (Life & Disability Insurance Reference Information - 1 Page.\n"
            "               This Form should be completed and filed with important papers)\n"
            "\n"
            "      2. LIFE INSURANCE BLANK QUESTIONNAIRE. *\n"
            "              (Capital Needs Data Input Items - 2 Pages)\n"
            "\n"
            " * (To print QUESTIONNAIRE with Current Data Noted, you must be in Current vs.\n"
            "    Proposed Mode. Change at Edit Menu Option #4)\n"
            "\n" +
            short_rule +
            "\n"
            "TO PRINT - Type Number of Item Desired and Press Return or\n"
            "                   Just Press Return for CAPTIAL NEEDS PLANNING MODULE:....  0\n");
    // The menu has to fit on a screen of 24 rows.
    EXPECT_LE(console_.most_rows_used(), 24);

    // This run turns round all three settings of the first one: program mode, analysis mode and
    // printer. Its empty answer leaves the menu just as 0 does.
    run(control(kDemonstrationMode, kCurrentVsProposedMode, 1), {""});
    const std::string menu = console_.screens().back();
    EXPECT_NE(menu.find("KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMONSTRATION MODE\n"),
              std::string::npos);
    EXPECT_NE(menu.find("\n      PRINTER SET-UP FOR:  LASER PRINTER\n"), std::string::npos);
    EXPECT_NE(menu.find("\n      2. LIFE INSURANCE QUESTIONNAIRE WITH CURRENT DATA NOTED. *\n"),
              std::string::npos);
    EXPECT_NE(
        menu.find("\n * (To print BLANK QUESTIONNAIRE, you must be in Current Only Mode. Change\n"
                  "    at Edit Menu Option #4)\n"),
        std::string::npos);
    EXPECT_LE(console_.most_rows_used(), 24);
}

TEST_F(QuestionnaireMenu, OtherAnswersShowTheMenuAgain) {
    const auto jobs =
        run(control(kRegularMode, kCurrentMode, 0), {"3", "-1", "0.5", "4", "5", "99", "0"});
    // None of the six other answers may print or leave. 0.5 matters most: cut down to a whole
    // number it would be 0 and end the menu early, with answers left over.
    EXPECT_TRUE(jobs.empty());
    // Six rejected answers and the final 0 make seven prompts, and the menu is drawn anew for
    // each.
    EXPECT_EQ(console_.prompts().size(), 7u);
    EXPECT_EQ(count_of(console_.screens(), "QUESTIONNAIRE PRINT MENU:"), 7u);
}

TEST_F(QuestionnaireMenu, CancelAtEitherPrinterPromptReloads) {
    // The answers go in pairs: 1 picks the data sheet and 1 cancels it, 2 picks the questionnaire
    // and 1 cancels it, then 0 leaves.
    const auto jobs =
        run(control(kRegularMode, kCurrentVsProposedMode, 0), {"1", "1", "2", "1", "0"});
    EXPECT_TRUE(jobs.empty());
    const std::vector<std::string> prompts = console_.prompts();
    // Indexes 1 and 3 are the printer prompts; 0, 2 and 4 are the menu's own.
    ASSERT_EQ(prompts.size(), 5u);
    EXPECT_EQ(prompts[1],
              "               Just Press Return to PRINT Insurance Information Data Sheet - ");
    EXPECT_EQ(prompts[3],
              " - PRINTER READY? (IF NOT, TYPE 1) - Press Return to PRINT FIRST PAGE - ");
    // Loaded on entry and again after each cancel.
    EXPECT_EQ(count_of(console_.screens(), "GETTING DATA FROM DATA FILES - WAIT FOR NEW SCREEN"),
              3u);
}

TEST_F(QuestionnaireMenu, PrintingAsksBetweenThePagesWithoutCancel) {
    // The 1 is typed at the prompt for page 2. At the prompt for page 1 it would cancel, but here
    // the second page is printed all the same.
    const auto jobs = run(control(kRegularMode, kCurrentMode, 0), {"2", "", "1", "0"});
    EXPECT_EQ(jobs.size(), 2u);
    const std::vector<std::string> screens = console_.screens();
    EXPECT_EQ(count_of(screens,
                       "NOTE: THIS QUESTIONNAIRE IS 2 PAGES AND PRINTER WILL STOP BETWEEN PAGES"),
              1u);
    // The 1 at the end of the text is the typed answer, which the console shows after the prompt.
    EXPECT_EQ(count_of(screens, " - PRINTER READY? - PRESS RETURN TO PRINT PAGE 2 - 1"), 1u);
    // One such screen for each of the two pages.
    EXPECT_EQ(count_of(screens, "\n\n\n-------- PRINTING IN PROCESS, WAIT FOR NEW SCREEN --------"),
              2u);
    // Printing does not reload: the menu comes back at once.
    EXPECT_EQ(count_of(screens, "QUESTIONNAIRE PRINT MENU:"), 2u);
}

}  // namespace
}  // namespace voldrin::module
