// Entering a whole case through the real programs: VOLDRIN starts VOLDRINM,
// the figures go in through the entry screens, are saved, and come back at the
// next start; then the proposed figures in CURRENT VS. PROPOSED mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/control_record.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/runs.h"
#include "support/sessions.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

void expect_lines(const std::string& output, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        EXPECT_NE(output.find("\n" + line + "\n"), std::string::npos) << line;
    }
}

// The one-column module screen of the case entered below.
const std::vector<std::string> kCurrentResult = {
    "          MONTHLY INCOME REQUIRED:............ $    6,000",
    "          TOTAL CAPITAL AVAILABLE:............ $  784,200",
    "          LESS DEATH EXPENSES AMOUNT:......... $  229,000",
    "          TOTAL NET CAPITAL AVAILABLE:........ $  555,200",
    "          COMPUTED AFTER-TAX RATE OF RETURN:......  5.76%",
    "          PROVIDES MONTHLY INCOME OF:......... $    2,665",
    "          PLUS OTHER MONTHLY INCOME:..........      2,650",
    "          CAPITAL INCOME OVER/-SHORT BY:...... $     -685",
    "          CAPITAL INCREASE REQUIRED:.......... $  142,717",
};

TEST(EntryEndToEnd, AWholeCaseEnteredSavedAndComparedWithAProposal) {
    TempDir dir;

    // First run: REGULAR mode, the module, option 1 with the whole case,
    // option 5 saves, and the shell's main menu ends the program.
    RunResult first = run_shell(dir, joined({{"", "2", "1"},
                                             {"8", "28", ""},  // F(1), F(2), confirmed
                                             entry_screens("100000"),
                                             {"5", "5"}}));
    ASSERT_EQ(first.exit_status, 0) << first.output;
    EXPECT_NE(first.output.find("CURRENT CAPITAL NEEDS INPUT:     (If Changing"),
              std::string::npos);
    expect_lines(first.output, kCurrentResult);
    EXPECT_NE(first.output.find("\nSAVING DATA TO DATA FILES - WAIT FOR NEW SCREEN\n"),
              std::string::npos);

    // Second run: the saved case is back. Then CURRENT VS. PROPOSED mode from
    // the UTILITIES/EDIT MENU, the proposed figures through option 1, and
    // option 3 leaves without saving.
    RunResult second = run_shell(dir, joined({{"", "2", "2", "4", "2", "1"},
                                              {"8", "28", ""},  // proposed F(1), F(2)
                                              entry_screens("250000"),
                                              {"3", "5"}}));
    ASSERT_EQ(second.exit_status, 0) << second.output;
    const size_t restart = second.output.find("GETTING DATA FROM DATA FILES");
    ASSERT_NE(restart, std::string::npos);
    expect_lines(second.output.substr(restart), kCurrentResult);

    // The proposed entry screens show every current figure as it was entered.
    const size_t proposed_entry = second.output.find("PROPOSED CAPITAL NEEDS INPUT:");
    ASSERT_NE(proposed_entry, std::string::npos) << second.output;
    const std::string entry = second.output.substr(proposed_entry);
    expect_lines(entry, {
                            "      CURRENT INCOME DESIRED PER MONTH NOTED IS:.......... $    6000",
                            "I(2)  CURRENT PERSONAL LIFE INSURANCE:.................... $  100000",
                            "I(3)  CURRENT GROUP LIFE INSURANCE:....................... $   50000",
                            "I(4)  CURRENT MORTGAGE LIFE INSURANCE:.................... $  120000",
                            "I(5)  CURRENT OTHER LIFE INSURANCE:....................... $   10000",
                            "I(6)  CURRENT PENSION LIFE INSURANCE:..................... $    5000",
                            "I(7)  CURRENT SITUATION SHOWS INCOME FROM SPOUSE.",
                            "I(8)  SPOUSE'S CURRENT MONTHLY INCOME NOTED IS:........... $    2000",
                            "I(9)  MONTHLY OTHER CURRENT INCOME (Rents, Royalties, Etc. $     650",
                            "I(10) CURRENT FINAL BURIAL EXPENSES:...................... $   20000",
                            "I(11) CURRENT TOTAL SAVINGS AND INVESTMENTS:.............. $  173200",
                            "I(12) CURRENT IRA, KEOGH, VESTED PENSION BALANCES:........ $  311000",
                            "I(13) CURRENT EMERGENCY FUND REQUIREMENTS TO FUND:........ $   20000",
                            "I(14) CURRENT EDUCATION FUND REQUIREMENTS TO FUND:........ $   35000",
                            "I(15) CURRENT MORTGAGE BALANCE TO FUND:................... $  122000",
                            "I(16) CURRENT OTHER DEBTS TO BE FUNDED:................... $   30000",
                            "I(17) CURRENT LOANS ON INSURANCE POLICIES:................ $    2000",
                            "I(18) NET PROCEEDS OF SALE OF ASSETS (HOME, BUSINESS, ETC.)$   15000",
                        });
    // The economic assumptions screen opens the sequence.
    EXPECT_LT(second.output.find("    * PROPOSED BEFORE-TAX  Yield Rate:"), proposed_entry);

    // The three columns after the proposed entry: more personal insurance
    // closes the shortfall.
    expect_lines(entry,
                 {
                     "CAPITAL NEEDS PLANNING MODULE           CURRENT    PROPOSED     CHANGE",
                     "MONTHLY INCOME REQUIRED:............  $    6,000  $    6,000  $        0",
                     "TOTAL CAPITAL AVAILABLE:............  $  784,200  $  934,200  $  150,000",
                     "LESS DEATH EXPENSES AMOUNT:.........  $  229,000  $  229,000  $        0",
                     "TOTAL NET CAPITAL AVAILABLE:........  $  555,200  $  705,200  $  150,000",
                     "COMPUTED AFTER-TAX RATE OF RETURN:..       5.76%       5.76%       0.00%",
                     "PROVIDES MONTHLY INCOME OF:.........  $    2,665  $    3,385  $      720",
                     "PLUS OTHER MONTHLY INCOME:..........       2,650       2,650           0",
                     "CAPITAL INCOME OVER/-SHORT BY:......  $     -685  $       35  $      720",
                     "CAPITAL INCREASE REQUIRED:..........  $  142,717  $        0  $ -142,717",
                 });

    // Option 3 keeps the mode changed at the UTILITIES/EDIT MENU.
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        (ControlRecord{.module_request = module_request::fresh_start,
                                       .analysis_mode = kCurrentVsProposedMode,
                                       .program_mode = kRegularMode}));
}

}  // namespace
}  // namespace voldrin::test
