/*
 * Keeps the planning questionnaire as one constant table, a row for each question, and answers
 * lookups on it. A row ties screen and print texts, data file fields and sample figures to a place
 * in PlanningData through member pointers, so code elsewhere can loop over rows and needs no
 * branch per question. The lookups hand out references and pointers into the table, which stay
 * valid for the whole run, while the figures themselves live in the PlanningData the caller passes
 * in. Some figures also have an entered copy there, and the two copying functions decide when it
 * catches up with the current figure. Row order matters: a row's position must equal its LineId.
 */
#include "module/questionnaire_lines.h"

#include <algorithm>
#include <array>
#include <string>

namespace voldrin::module {

namespace {

// Amount prompts, new current and new proposed. The number of blanks after
// the "$" differs by line: the digit in the name.
constexpr const char* kNewAmount2 =
    "      Enter NEW AMOUNT or Press Return for SAME:.......... $  ";
// Used by I(1) alone, as is its proposed counterpart. The trailing blanks are part of the prompt,
// so trimming them would shift the place where the answer is typed.
constexpr const char* kNewAmount3 =
    "      Enter NEW AMOUNT or Press Return for SAME:.......... $   ";
// The current prompt of I(8), I(9) and I(10). The remaining amount lines, I(2) to I(6) and I(11)
// to I(18), take the form with two blanks.
constexpr const char* kNewAmount4 =
    "      Enter NEW AMOUNT or Press Return for SAME:.......... $    ";
constexpr const char* kProposedAmount2 =
    "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $  ";
constexpr const char* kProposedAmount3 =
    "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $   ";
constexpr const char* kProposedAmount4 =
    "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $    ";
// Eight places, for labels that end directly in "$".
constexpr const char* kAmount = "########";
// Seven places, for labels that end in "$ ": the current side of I(8) and both sides of I(9). The
// extra blank and seven places take the same width as eight places, so label and template have to
// be changed together.
constexpr const char* kShortAmount = "#######";

// The answer form is set for each side of a line separately, and neither side follows from the
// other: I(1) is direct on both, I(2) guarded on both, I(3) guarded then direct, I(15) direct then
// guarded. Check both when copying a row.
constexpr AnswerForm direct = AnswerForm::direct;
constexpr AnswerForm guarded = AnswerForm::guarded;
// Capital is what counts toward the money available: the insurance lines I(2) to I(6), savings
// I(11), retirement balances I(12) and sale proceeds I(18). The lines F(1), F(2), I(1) and I(7) to
// I(9) name no section and have no row or term number.
constexpr IllustrationSection capital = IllustrationSection::capital;
// The amounts to be paid: I(10) and I(13) to I(17). Here the row order and the term order are the
// same, 1 to 6.
constexpr IllustrationSection death_expenses = IllustrationSection::death_expenses;

// These helpers pair a data file with a field number. The numbers used in the table start at 1,
// because noted_value takes field 0 to mean that a line has no such field. File a holds I(8),
// I(9), I(11) and I(12) in fields 8 to 15, each current figure directly before its proposed one.
constexpr DataField file_a(int field) {
    return {DataFile::a, field};
}
// In file b the proposed figure of I(1) to I(6) and I(10) lies eight fields after the current one,
// so 1 pairs with 9 and 7 with 15. I(18) breaks the pattern with 17 and 18, so both numbers are
// written out in each row.
constexpr DataField file_b(int field) {
    return {DataFile::b, field};
}
// File c pairs neighbouring fields, but not in questionnaire order: I(16) has 9 and 10 while I(17)
// has 7 and 8. Renumbering them to follow the questionnaire would swap debts and policy loans in
// existing data.
constexpr DataField file_c(int field) {
    return {DataFile::c, field};
}
// File d holds the two percentage lines: F(1) in fields 5 and 6, F(2) in fields 2 and 4, which are
// not neighbours.
constexpr DataField file_d(int field) {
    return {DataFile::d, field};
}
// Used once, for the entered value of I(13). That single use is what makes noted_value treat the
// emergency fund differently from the other lines.
constexpr DataField file_e(int field) {
    return {DataFile::e, field};
}

// The sample case's after-tax rates; they are no questionnaire line.
constexpr Figure kSampleAfterTaxRate{6.5f, 7.5f};

// clang-format off
constexpr std::array<QuestionnaireLine, 20> kLines{{
    {.id = LineId::yield_rate, .code = "F1", .entry_screen = 0,
     .figure = &PlanningData::yield_rate,
     .current_field = file_d(5), .proposed_field = file_d(6), .entered_field = {},
     .current_label = "F(1)  CURRENT BEFORE-TAX  Yield Rate:................... % ",
     .proposed_label = "    * PROPOSED BEFORE-TAX  Yield Rate:.................. % ",
     .current_template = "##.##", .proposed_template = "##.##",
     .current_prompt = "      Enter NEW RATE or Press Return for SAME:.......... % ",
     .proposed_prompt = "      NEW PROPOSED RATE or Press Return for *SAME:...... % ",
     .current_form = direct, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .sample = {10, 10}, .sample_at_start_up = true,
     .preset = DemonstrationPreset::current_and_proposed,
     .questionnaire_text = " F (1) Your assumed before-tax yield rate:.............. ________ %",
     .noted_column = 70, .noted_template = " ###.##%"},
    {.id = LineId::tax_bracket, .code = "F2", .entry_screen = 0,
     .figure = &PlanningData::tax_bracket,
     .current_field = file_d(2), .proposed_field = file_d(4), .entered_field = {},
     .current_label = "F(2)  CURRENT Marginal Tax Bracket:..................... %",
     .proposed_label = "    * PROPOSED Marginal Tax Bracket:.................... %",
     .current_template = "###.##", .proposed_template = "###.##",
     .current_prompt = "      Enter NEW BRACKET or Press Return for SAME:....... % ",
     .proposed_prompt = "      NEW PROPOSED BRACKET or Press Return for *SAME:... % ",
     .current_form = direct, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .sample = {35, 25}, .sample_at_start_up = true, .preset = DemonstrationPreset::current,
     .questionnaire_text = " F (2) Your assumed Marginal Tax Rate:.................. ________ %",
     .noted_column = 70, .noted_template = " ###.##%"},
    {.id = LineId::income_required, .code = "I1", .entry_screen = 1,
     .figure = &PlanningData::income_required,
     .current_field = file_b(1), .proposed_field = file_b(9), .entered_field = {},
     .title = "I(1)  DESIRED POST-DEATH INCOME/MONTH:",
     .current_label = "      CURRENT INCOME DESIRED PER MONTH NOTED IS:.......... $",
     .proposed_label = "    * PROPOSED INCOME DESIRED PER MONTH NOTED IS:......... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount3, .proposed_prompt = kProposedAmount3,
     .current_form = direct, .proposed_form = direct, .mode_test = ModeTest::current_if_1,
     .sample = {6000, 6000}, .preset = DemonstrationPreset::current,
     .questionnaire_text = " I (1)  Monthly income desired, if deceased:.......... $ ________",
     .questionnaire_notes = {"        (In the absence of any preference, suggest using",
                             "         60% of TOTAL Monthly Income)"}},
    {.id = LineId::personal_insurance, .code = "I2", .entry_screen = 1,
     .figure = &PlanningData::personal_insurance,
     .current_field = file_b(2), .proposed_field = file_b(10), .entered_field = {},
     .current_label = "I(2)  CURRENT PERSONAL LIFE INSURANCE:.................... $",
     .proposed_label = "    * PROPOSED PERSONAL LIFE INSURANCE:................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .sample = {100000, 250000}, .sample_at_start_up = true,
     .section = capital, .total_term = 1, .illustration_row = 1,
     .illustration_label = "        Personal Life Insurance:...", .life_insurance = true,
     .questionnaire_text = " I (2)  Total face amount of personal life insurance:. $ ________",
     .questionnaire_notes = {"        (Where you pay the premium)"}},
    {.id = LineId::group_insurance, .code = "I3", .entry_screen = 1,
     .figure = &PlanningData::group_insurance,
     .current_field = file_b(3), .proposed_field = file_b(11), .entered_field = {},
     .current_label = "I(3)  CURRENT GROUP LIFE INSURANCE:....................... $",
     .proposed_label = "    * PROPOSED GROUP LIFE INSURANCE:...................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = direct, .mode_test = ModeTest::current_if_1,
     .sample = {50000, 50000}, .sample_at_start_up = true,
     .section = capital, .total_term = 2, .illustration_row = 2,
     .illustration_label = "        Employer Group Life Ins:...", .life_insurance = true,
     .questionnaire_text = " I (3)  Total face amount of group life insurance:.... $ ________",
     .questionnaire_notes = {"        (Where you do not pay the premium)"}},
    {.id = LineId::mortgage_insurance, .code = "I4", .entry_screen = 1,
     .figure = &PlanningData::mortgage_insurance,
     .current_field = file_b(4), .proposed_field = file_b(12), .entered_field = {},
     .current_label = "I(4)  CURRENT MORTGAGE LIFE INSURANCE:.................... $",
     .proposed_label = "    * PROPOSED MORTGAGE LIFE INSURANCE:................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = direct, .mode_test = ModeTest::current_if_1,
     .sample = {120000, 120000}, .sample_at_start_up = true,
     .section = capital, .total_term = 3, .illustration_row = 3,
     .illustration_label = "        Mortgage Life Insurance:...", .life_insurance = true,
     .questionnaire_text = " I (4)  Total amount of mortgage life insurance:...... $ ________"},
    {.id = LineId::other_insurance, .code = "I5", .entry_screen = 2,
     .figure = &PlanningData::other_insurance,
     .current_field = file_b(5), .proposed_field = file_b(13), .entered_field = {},
     .current_label = "I(5)  CURRENT OTHER LIFE INSURANCE:....................... $",
     .proposed_label = "    * PROPOSED OTHER LIFE INSURANCE:...................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .sample = {10000, 10000}, .sample_at_start_up = true,
     .section = capital, .total_term = 6, .illustration_row = 5,
     .illustration_label = "        Other Insurance:...........", .life_insurance = true,
     .questionnaire_text = " I (5)  Total face amount of other life insurance:.... $ ________",
     .questionnaire_notes = {"        (credit life, etc.)"}},
    {.id = LineId::pension_insurance, .code = "I6", .entry_screen = 2,
     .figure = &PlanningData::pension_insurance,
     .current_field = file_b(6), .proposed_field = file_b(14), .entered_field = {},
     .current_label = "I(6)  CURRENT PENSION LIFE INSURANCE:..................... $",
     .proposed_label = "    * PROPOSED PENSION LIFE INSURANCE:.................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .sample = {0, 0}, .sample_at_start_up = true,
     .section = capital, .total_term = 4, .illustration_row = 4,
     .illustration_label = "        Pension Life Insurance:....", .life_insurance = true,
     .questionnaire_text = " I (6)  Vested amount of pension death benefits ...... $ ________"},
    // A question asked by the spouse step; its answer is not kept.
    {.id = LineId::spouse_works, .code = "I7", .entry_screen = 3,
     .current_field = {}, .proposed_field = {}, .entered_field = {},
     .title = "I(7)  WOULD SPOUSE WORK OR CONTINUE TO WORK?",
     .mode_test = ModeTest::proposed_if_2,
     .situation_without = "I(7)  CURRENT SITUATION SHOWS NO INCOME FROM SPOUSE.",
     .situation_with = "I(7)  CURRENT SITUATION SHOWS INCOME FROM SPOUSE.",
     .proposed_question = "      FOR PROPOSED, WOULD SPOUSE WORK OR CONTINUE TO WORK?",
     .sample = {},
     .questionnaire_text = " I (7)  Would spouse work or continue to work?:.......  YES or NO"},
    {.id = LineId::spouse_income, .code = "I8", .entry_screen = 3,
     .figure = &PlanningData::spouse_income,
     .current_field = file_a(8), .proposed_field = file_a(9), .entered_field = {},
     .current_label = "I(8)  SPOUSE'S CURRENT MONTHLY INCOME NOTED IS:........... $ ",
     .proposed_label = "    * SPOUSE'S PROPOSED INCOME NOW NOTED IS:.............. $",
     .current_template = kShortAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount4, .proposed_prompt = kProposedAmount4,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::proposed_if_2,
     .not_applicable = "I(8)   NOT APPLICABLE",
     .sample = {2667, 2667}, .sample_at_start_up = true,
     .other_income = true,
     .questionnaire_text = " I (8)  If YES, Monthly amount of this income ........ $ ________"},
    {.id = LineId::other_income, .code = "I9", .entry_screen = 3,
     .figure = &PlanningData::other_income,
     .current_field = file_a(10), .proposed_field = file_a(11), .entered_field = {},
     .current_label = "I(9)  MONTHLY OTHER CURRENT INCOME (Rents, Royalties, Etc. $ ",
     .continuation = "      that continue & Social Security Survivor Benefits)",
     .proposed_label = "    * MONTHLY PROPOSED OTHER INCOME:...................... $ ",
     .current_template = kShortAmount, .proposed_template = kShortAmount,
     .current_prompt = kNewAmount4, .proposed_prompt = kProposedAmount4,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::proposed_if_2,
     .blank_before_single_edit = true,
     .sample = {650, 650}, .sample_at_start_up = true,
     .other_income = true,
     .questionnaire_text = " I (9)  Amount of Other Monthly Income:............... $ ________",
     .questionnaire_notes = {"        (Rents, Royalties, Social Security, etc.)"}},
    {.id = LineId::burial_expenses, .code = "I10", .entry_screen = 3,
     .figure = &PlanningData::burial_expenses,
     .current_field = file_b(7), .proposed_field = file_b(15), .entered_field = {},
     .current_label = "I(10) CURRENT FINAL BURIAL EXPENSES:...................... $",
     .proposed_label = "    * PROPOSED FINAL BURIAL EXPENSES:..................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount4, .proposed_prompt = kProposedAmount4,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .sample = {20000, 20000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 1, .illustration_row = 1,
     .illustration_label = "        Final Expenses:............",
     .questionnaire_title = " I (10) Estimated final burial expenses. (In the absence",
     .questionnaire_text = "        of a preference, suggest using $ 5,000) ...... $ ________"},
    {.id = LineId::savings, .code = "I11", .entry_screen = 4,
     .figure = &PlanningData::savings, .entered = &PlanningData::entered_savings,
     .current_field = file_a(12), .proposed_field = file_a(13), .entered_field = {},
     .current_label = "I(11) CURRENT TOTAL SAVINGS AND INVESTMENTS:.............. $",
     .proposed_label = "    * PROPOSED TOTAL SAVINGS AND INVESTMENTS:............. $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .sample = {173200, 173200}, .sample_at_start_up = true,
     .section = capital, .total_term = 5, .illustration_row = 7,
     .illustration_label = "        Savings & Investments:.....",
     .questionnaire_text = " I (11) Balance of Saving and Investment Accounts:.... $ ________"},
    {.id = LineId::retirement_balances, .code = "I12", .entry_screen = 4,
     .figure = &PlanningData::retirement_balances, .entered = &PlanningData::entered_retirement_balances,
     .current_field = file_a(14), .proposed_field = file_a(15), .entered_field = {},
     .current_label = "I(12) CURRENT IRA, KEOGH, VESTED PENSION BALANCES:........ $",
     .proposed_label = "    * PROPOSED IRA, KEOGH, VESTED PENSION BALANCES:....... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .blank_before_single_edit = true,
     .sample = {311000, 323000}, .sample_at_start_up = true,
     .section = capital, .total_term = 7, .illustration_row = 8,
     .illustration_label = "        IRA's, Pensions, etc:......",
     .questionnaire_text = " I (12) Balance of IRA, Keogh, Pensions, Etc.:........ $ ________"},
    {.id = LineId::emergency_fund, .code = "I13", .entry_screen = 4,
     .figure = &PlanningData::emergency_fund, .entered = &PlanningData::entered_emergency_fund,
     .current_field = file_c(1), .proposed_field = file_c(2), .entered_field = file_e(1),
     .current_label = "I(13) CURRENT EMERGENCY FUND REQUIREMENTS TO FUND:........ $",
     .proposed_label = "    * PROPOSED EMERGENCY FUND REQUIREMENTS TO FUND:....... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::current_if_1,
     .committed_on_save = true,
     .sample = {20000, 24000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 2, .illustration_row = 2,
     .illustration_label = "        Emergency Fund:............",
     .questionnaire_text = " I (13) Emergency Fund Requirements:.................. $ ________"},
    {.id = LineId::education_fund, .code = "I14", .entry_screen = 4,
     .figure = &PlanningData::education_fund, .entered = &PlanningData::entered_education_fund,
     .current_field = file_c(3), .proposed_field = file_c(4), .entered_field = {},
     .current_label = "I(14) CURRENT EDUCATION FUND REQUIREMENTS TO FUND:........ $",
     .proposed_label = "    * PROPOSED EDUCATION FUND REQUIREMENTS TO FUND:....... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::proposed_if_2,
     .committed_on_save = true,
     .sample = {35286, 23444}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 3, .illustration_row = 3,
     .illustration_label = "        Education Fund:............",
     .questionnaire_text = " I (14) Education Fund Requirements:.................. $ ________"},
    {.id = LineId::mortgage_balance, .code = "I15", .entry_screen = 5,
     .figure = &PlanningData::mortgage_balance,
     .current_field = file_c(5), .proposed_field = file_c(6), .entered_field = {},
     .current_label = "I(15) CURRENT MORTGAGE BALANCE TO FUND:................... $",
     .proposed_label = "    * PROPOSED MORTGAGE BALANCE TO FUND:.................. $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = direct, .proposed_form = guarded, .mode_test = ModeTest::proposed_if_2,
     .sample = {122000, 122000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 4, .illustration_row = 4,
     .illustration_label = "        Mortgage Balance:..........",
     .questionnaire_text = " I (15) Mortgage Balance To Be Paid Off:.............. $ ________"},
    {.id = LineId::other_debts, .code = "I16", .entry_screen = 5,
     .figure = &PlanningData::other_debts, .entered = &PlanningData::entered_other_debts,
     .current_field = file_c(9), .proposed_field = file_c(10), .entered_field = {},
     .current_label = "I(16) CURRENT OTHER DEBTS TO BE FUNDED:................... $",
     .proposed_label = "    * PROPOSED OTHER DEBTS TO BE FUNDED:.................. $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::proposed_if_2,
     .committed_on_save = true,
     .sample = {298000, 298000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 5, .illustration_row = 5,
     .illustration_label = "        Other Debts:...............",
     .questionnaire_text = " I (16) Other Debts To Be Paid Off:................... $ ________"},
    {.id = LineId::policy_loans, .code = "I17", .entry_screen = 5,
     .figure = &PlanningData::policy_loans,
     .current_field = file_c(7), .proposed_field = file_c(8), .entered_field = {},
     .current_label = "I(17) CURRENT LOANS ON INSURANCE POLICIES:................ $",
     .proposed_label = "    * PROPOSED LOANS ON INSURANCE POLICIES:............... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = direct, .proposed_form = guarded, .mode_test = ModeTest::proposed_if_2,
     .sample = {2000, 2000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 6, .illustration_row = 6,
     .illustration_label = "        Insurance Loans:...........",
     .questionnaire_text = " I (17) Life Insurance Policy Loans:.................. $ ________"},
    {.id = LineId::sale_proceeds, .code = "I18", .entry_screen = 5,
     .figure = &PlanningData::sale_proceeds,
     .current_field = file_b(17), .proposed_field = file_b(18), .entered_field = {},
     .current_label = "I(18) NET PROCEEDS OF SALE OF ASSETS (HOME, BUSINESS, ETC.)$",
     .proposed_label = "    * PROPOSED NET PROCEEDS OF SALE OF ASSETS:............ $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = kNewAmount2, .proposed_prompt = kProposedAmount2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = ModeTest::proposed_if_2,
     .blank_before_single_edit = true,
     .sample = {0, 0},
     .section = capital, .total_term = 8, .illustration_row = 6,
     .illustration_label = "        Sale of Assets:............",
     .questionnaire_text = " I (18) Net Proceeds from any Sale of Assets:......... $ ________",
     .questionnaire_notes = {"        (Home, Business, etc.)"}},
}};
// clang-format on

// The table is in questionnaire order, the order of LineId, so that a line's
// id is its index.
constexpr bool in_id_order() {
    // Evaluated by the compiler through the static_assert below, so it costs nothing at run time.
    for (size_t i = 0; i < kLines.size(); ++i) {
        // F(1) and F(2) have indexes 0 and 1, and I(n) has index n + 1: I(7) must be at 8 and
        // I(18) at 19.
        if (static_cast<size_t>(kLines[i].id) != i) return false;
    }
    return true;
}
// questionnaire_line indexes the table by id without searching, so a row inserted in the wrong
// place would silently return another question's texts and fields. This stops the build instead. A
// new question needs its LineId value, its row at the same position and a larger array size.
static_assert(in_id_order(), "the lines' table is out of the order of LineId");

// Builds the full sample case from the table, including the lines that set_sample_case leaves
// alone, such as I(1) with 6000 on both sides.
PlanningData make_sample_case() {
    PlanningData sample;
    for (const QuestionnaireLine& line : kLines) {
        // I(7) is a yes or no question with no figure, and applying its null member pointer would
        // be undefined behaviour.
        if (line.figure) sample.*line.figure = line.sample;
    }
    // The after-tax rates have no row, so the loop can't set them. They agree with the sample rows
    // of F(1) and F(2): 10 % less a 35 % bracket leaves 6.5 %, and 10 % less 25 % leaves 7.5 %.
    // They are stored, not calculated, so a change to those samples needs a change here too.
    sample.after_tax_rate = kSampleAfterTaxRate;
    // Must follow the loop, since it reads the current figures the loop has just stored.
    copy_current_to_entered(sample);
    return sample;
}

}  // namespace

// Brings the entered copy of every line that has one up to its current figure: I(11), I(12),
// I(13), I(14) and I(16). Only the current side is copied; a changed proposed figure has no effect
// here.
void copy_current_to_entered(PlanningData& data) {
    for (const QuestionnaireLine& line : kLines) {
        // A row that sets an entered member must also set a figure, because only the first of the
        // two pointers is tested.
        if (line.entered) data.*line.entered = (data.*line.figure).current;
    }
}

// The narrower counterpart of copy_current_to_entered: it updates only the lines marked
// committed_on_save, which are I(13), I(14) and I(16). The entered savings and retirement
// balances, I(11) and I(12), keep their earlier values, so the two functions can't replace each
// other.
void commit_entered_values(PlanningData& data) {
    for (const QuestionnaireLine& line : kLines) {
        // The flag is the only test, so a row marked committed_on_save must have both an entered
        // member and a figure.
        if (line.committed_on_save) data.*line.entered = (data.*line.figure).current;
    }
}

// A view of the table itself, not a copy, in questionnaire order. It includes I(7), so a caller
// that goes through the figures has to skip lines without one.
std::span<const QuestionnaireLine> questionnaire_lines() {
    return kLines;
}

// Constant-time access that relies on the order checked above.
const QuestionnaireLine& questionnaire_line(LineId id) {
    // There is no range check: the id must be one of the table's lines. parse_line_code returns
    // only such ids.
    return kLines[static_cast<size_t>(id)];
}

// Turns a typed code into a line id by comparing the whole text with each row's code. "I1"
// therefore finds I(1) and not I(10), while "I(4)", "I04" or a code with a blank around it finds
// nothing.
std::optional<LineId> parse_line_code(std::string_view typed) {
    std::string code(typed);
    // A lower-case letter is taken as well: "i4" for I(4), "f1" for F(1).
    if (!code.empty() && (code.front() == 'i' || code.front() == 'f')) {
        // Only the two letters that begin a code are converted, by their distance from 'a': 'i' is
        // 8 letters on, which gives 'I'. The digits stay as typed.
        code.front() = static_cast<char>(code.front() - 'a' + 'A');
    }
    for (const QuestionnaireLine& line : kLines) {
        if (line.code == code) return line.id;
    }
    // Empty input ends here as well, since no row has an empty code. The caller must test the
    // result before using it as an id.
    return std::nullopt;
}

// Collects the lines asked together on one entry screen, in questionnaire order. Screen 0 has F(1)
// and F(2), screen 1 has I(1) to I(4), screen 2 has I(5) and I(6), and screens 3, 4 and 5 have
// four lines each, up to I(18). Another number gives an empty list. Screen 3 contains I(7), which
// has no figure.
std::vector<const QuestionnaireLine*> entry_screen_lines(int screen) {
    std::vector<const QuestionnaireLine*> lines;
    for (const QuestionnaireLine& line : kLines) {
        // The address is that of the table row, so the pointer stays valid after the returned
        // vector is gone.
        if (line.entry_screen == screen) lines.push_back(&line);
    }
    return lines;
}

namespace {

// The lines of a section, ordered by one of their places in it.
std::vector<const QuestionnaireLine*> section_lines(IllustrationSection section,
                                                    int QuestionnaireLine::*place) {
    // Rows are first gathered in questionnaire order, which differs from both places for the
    // capital section.
    std::vector<const QuestionnaireLine*> rows;
    for (const QuestionnaireLine& line : kLines) {
        if (line.section == section) rows.push_back(&line);
    }
    // std::sort doesn't keep the order of equal elements, so the places within a section must be
    // distinct for the result to be certain. At present both numberings run without repeats, 1 to
    // 8 for capital and 1 to 6 for death expenses.
    std::sort(rows.begin(), rows.end(),
              [place](const QuestionnaireLine* x, const QuestionnaireLine* y) {
                  // The member pointer selects the row number or the term number, so one
                  // comparison serves both orders.
                  return x->*place < y->*place;
              });
    return rows;
}

}  // namespace

// The order in which a section's lines are printed. For capital this is I(2), I(3), I(4), I(6),
// I(5), I(18), I(11), I(12).
std::vector<const QuestionnaireLine*> illustration_rows(IllustrationSection section) {
    return section_lines(section, &QuestionnaireLine::illustration_row);
}

// The order in which a section's figures are added, made to be passed to figures_total. For
// capital this is I(2), I(3), I(4), I(6), I(11), I(5), I(12), I(18), unlike the printed order.
// Floating-point addition can round differently when the terms change places, so the two lists are
// not interchangeable.
std::vector<const QuestionnaireLine*> total_terms(IllustrationSection section) {
    return section_lines(section, &QuestionnaireLine::total_term);
}

// Selects lines by one of the table's yes or no members, in questionnaire order. With
// life_insurance it gives I(2) to I(6), and with other_income it gives I(8) and I(9). Other flags
// can be passed too, but the result suits figures_total only if it is not empty and each line has
// a figure.
std::vector<const QuestionnaireLine*> group_lines(bool QuestionnaireLine::*group) {
    std::vector<const QuestionnaireLine*> lines;
    for (const QuestionnaireLine& line : kLines) {
        if (line.*group) lines.push_back(&line);
    }
    return lines;
}

// Adds one side, current or proposed, of the given lines in the order they are listed. The list
// must not be empty, as the first element is read unconditionally, and each line must have a
// figure, which rules out I(7). With the sample case, the current capital terms give 100000 +
// 50000 + 120000 + 0 + 173200 + 10000 + 311000 + 0 = 764200.
float figures_total(const PlanningData& data, const std::vector<const QuestionnaireLine*>& lines,
                    float Figure::*side) {
    // The first figure starts the sum, so that a single -0 stays -0.
    double total = static_cast<double>((data.*lines.front()->figure).*side);
    // Starts at 1 because the first figure is already in the total.
    for (size_t i = 1; i < lines.size(); ++i) {
        total += static_cast<double>((data.*lines[i]->figure).*side);
    }
    // The sum is kept in double and rounded to float once, here. Adding in float would round at
    // every step and could drift for amounts with cents or for large totals.
    return static_cast<float>(total);
}

// Gives the value that counts as noted for a line: the entered copy where that copy has its own
// data field, otherwise the current figure. The line must have a figure, so I(7) can't be passed.
float noted_value(const QuestionnaireLine& line, const PlanningData& data) {
    // True only for I(13). If its current figure goes from 20000 to 25000, this still returns
    // 20000 until commit_entered_values or copy_current_to_entered runs. I(11), I(12), I(14) and
    // I(16) have an entered copy but no field for it, so they take the path below.
    if (line.entered_field.field != 0) return data.*line.entered;
    return (data.*line.figure).current;
}

// A shared, read-only sample case; a caller that wants to change figures has to copy it.
const PlanningData& sample_case() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid and later calls do no work.
    static const PlanningData sample = make_sample_case();
    return sample;
}

// Puts the start-up samples into existing data, in contrast to sample_case, which holds a sample
// for each figure in the table. I(1) and I(18) are not marked for start-up, so whatever the data
// held for them remains.
void set_sample_case(PlanningData& data) {
    for (const QuestionnaireLine& line : kLines) {
        // A row marked sample_at_start_up must have a figure, since the pointer is not tested
        // here.
        if (line.sample_at_start_up) data.*line.figure = line.sample;
    }
    // Set together with F(1) and F(2), so that the after-tax rates match the yield and bracket
    // just stored.
    data.after_tax_rate = kSampleAfterTaxRate;
    // Comes last so that the entered copies take the sample figures and not the ones they
    // replaced. Without it, noted_value would go on returning the old emergency fund.
    copy_current_to_entered(data);
}

}  // namespace voldrin::module
