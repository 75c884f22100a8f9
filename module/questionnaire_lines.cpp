/*
 * Holds the questionnaire as one constant table and answers the program's questions about it. A
 * row ties a line's texts to its figure through a pointer to a member of PlanningData, so the
 * functions below can copy, fill and add figures in loops without naming them. Optional links and
 * flags in a row steer those loops: whether it has a figure, whether a separate entered value goes
 * with it, and whether it takes part in the sample, a save, a section or a group. Lookups and
 * lists hand out pointers into the table, so rows are shared and not copied.
 */
#include "module/questionnaire_lines.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace voldrin::module {

namespace {

// Amount prompts. The number of blanks after the "$" differs by line.
constexpr const char* C2 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $  ";
// The digit in the name is the number of blanks after the dollar sign. I(1) uses the three-blank
// prompts, I(8) to I(10) the four-blank ones, and the other amount lines the two-blank ones.
constexpr const char* C3 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $   ";
constexpr const char* C4 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $    ";
// The P prompts serve the proposed side, with the same digit as the C prompt of the row: a row
// that asks with C2 for the current amount asks with P2 for the proposed one.
constexpr const char* P2 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $  ";
constexpr const char* P3 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $   ";
constexpr const char* P4 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $    ";
constexpr const char* kAmount = "########";
// One place shorter than kAmount, for labels with a blank after the dollar sign, so blank and
// number together fill the same eight columns. I(8) mixes the two: its current label ends in a
// blank and takes this template, its proposed label does not and takes kAmount.
constexpr const char* kShortAmount = "#######";

// The form is chosen per side, not per line. F(1), F(2), I(15) and I(17) pair a direct current
// with a guarded proposed answer, I(3) and I(4) do the reverse, I(1) is direct on both sides, and
// the other amount lines are guarded on both.
constexpr AnswerForm direct = AnswerForm::direct;
constexpr AnswerForm guarded = AnswerForm::guarded;
constexpr ModeTest is_1 = ModeTest::current_if_1;
constexpr ModeTest is_2 = ModeTest::proposed_if_2;
// Capital covers I(2) to I(6), I(11), I(12) and I(18); death_expenses covers I(10) and I(13) to
// I(17). The rates, I(1) and I(7) to I(9) name no section.
constexpr IllustrationSection capital = IllustrationSection::capital;
constexpr IllustrationSection death_expenses = IllustrationSection::death_expenses;

// Field numbers count from 1, as noted_value() takes field 0 for no place at all. The current and
// proposed values of a row sit next to each other here, as in a(8) and a(9) for I(8).
constexpr FieldPlace a(int field) { return {DataFile::a, field}; }
// Here the proposed value lies eight fields after the current one, from b(1) and b(9) for I(1) up
// to b(7) and b(15) for I(10). I(18) breaks the pattern with b(17) and b(18).
constexpr FieldPlace b(int field) { return {DataFile::b, field}; }
// Pairs are adjacent but not in question order: I(16) has c(9) and c(10), while I(17) comes before
// it with c(7) and c(8).
constexpr FieldPlace c(int field) { return {DataFile::c, field}; }
constexpr FieldPlace d(int field) { return {DataFile::d, field}; }
// Used once, for the entered emergency fund of I(13), at e(1); that is the row noted_value()
// treats differently.
constexpr FieldPlace e(int field) { return {DataFile::e, field}; }

using P = PlanningData;

// The sample case's after-tax rates; they are no questionnaire line.
constexpr Figure kSampleAfterTaxRate{6.5f, 7.5f};

// clang-format off
const std::array<QuestionnaireLine, 20> kLines{{
    {.code = "F1", .figure = &P::yield_rate,
     .current_field = d(5), .proposed_field = d(6), .entered_field = {},
     .current_label = "F(1)  CURRENT BEFORE-TAX  Yield Rate:................... % ",
     .proposed_label = "    * PROPOSED BEFORE-TAX  Yield Rate:.................. % ",
     .current_template = "##.##", .proposed_template = "##.##",
     .current_prompt = "      Enter NEW RATE or Press Return for SAME:.......... % ",
     .proposed_prompt = "      NEW PROPOSED RATE or Press Return for *SAME:...... % ",
     .current_form = direct, .proposed_form = guarded, .mode_test = is_1,
     .sample = {10, 10}, .sample_at_start_up = true,
     .preset = DemonstrationPreset::current_and_proposed,
     .questionnaire_text = " F (1) Your assumed before-tax yield rate:.............. ________ %",
     .noted_column = 70, .noted_template = " ###.##%"},
    {.code = "F2", .figure = &P::tax_bracket,
     .current_field = d(2), .proposed_field = d(4), .entered_field = {},
     .current_label = "F(2)  CURRENT Marginal Tax Bracket:..................... %",
     .proposed_label = "    * PROPOSED Marginal Tax Bracket:.................... %",
     .current_template = "###.##", .proposed_template = "###.##",
     .current_prompt = "      Enter NEW BRACKET or Press Return for SAME:....... % ",
     .proposed_prompt = "      NEW PROPOSED BRACKET or Press Return for *SAME:... % ",
     .current_form = direct, .proposed_form = guarded, .mode_test = is_1,
     .sample = {35, 25}, .sample_at_start_up = true, .preset = DemonstrationPreset::current,
     .questionnaire_text = " F (2) Your assumed Marginal Tax Rate:.................. ________ %",
     .noted_column = 70, .noted_template = " ###.##%"},
    {.code = "I1", .figure = &P::income_required,
     .current_field = b(1), .proposed_field = b(9), .entered_field = {},
     .title = "I(1)  DESIRED POST-DEATH INCOME/MONTH:",
     .current_label = "      CURRENT INCOME DESIRED PER MONTH NOTED IS:.......... $",
     .proposed_label = "    * PROPOSED INCOME DESIRED PER MONTH NOTED IS:......... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C3, .proposed_prompt = P3,
     .current_form = direct, .proposed_form = direct, .mode_test = is_1,
     .sample = {6000, 6000}, .preset = DemonstrationPreset::current,
     .questionnaire_text = " I (1)  Monthly income desired, if deceased:.......... $ ________",
     .questionnaire_notes = {"        (In the absence of any preference, suggest using",
                             "         60% of TOTAL Monthly Income)"}},
    {.code = "I2", .figure = &P::personal_insurance,
     .current_field = b(2), .proposed_field = b(10), .entered_field = {},
     .current_label = "I(2)  CURRENT PERSONAL LIFE INSURANCE:.................... $",
     .proposed_label = "    * PROPOSED PERSONAL LIFE INSURANCE:................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_1,
     .sample = {100000, 250000}, .sample_at_start_up = true,
     .section = capital, .total_term = 1, .illustration_row = 1,
     .illustration_label = "        Personal Life Insurance:...", .life_insurance = true,
     .questionnaire_text = " I (2)  Total face amount of personal life insurance:. $ ________",
     .questionnaire_notes = {"        (Where you pay the premium)"}},
    {.code = "I3", .figure = &P::group_insurance,
     .current_field = b(3), .proposed_field = b(11), .entered_field = {},
     .current_label = "I(3)  CURRENT GROUP LIFE INSURANCE:....................... $",
     .proposed_label = "    * PROPOSED GROUP LIFE INSURANCE:...................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = direct, .mode_test = is_1,
     .sample = {50000, 50000}, .sample_at_start_up = true,
     .section = capital, .total_term = 2, .illustration_row = 2,
     .illustration_label = "        Employer Group Life Ins:...", .life_insurance = true,
     .questionnaire_text = " I (3)  Total face amount of group life insurance:.... $ ________",
     .questionnaire_notes = {"        (Where you do not pay the premium)"}},
    {.code = "I4", .figure = &P::mortgage_insurance,
     .current_field = b(4), .proposed_field = b(12), .entered_field = {},
     .current_label = "I(4)  CURRENT MORTGAGE LIFE INSURANCE:.................... $",
     .proposed_label = "    * PROPOSED MORTGAGE LIFE INSURANCE:................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = direct, .mode_test = is_1,
     .sample = {120000, 120000}, .sample_at_start_up = true,
     .section = capital, .total_term = 3, .illustration_row = 3,
     .illustration_label = "        Mortgage Life Insurance:...", .life_insurance = true,
     .questionnaire_text = " I (4)  Total amount of mortgage life insurance:...... $ ________"},
    {.code = "I5", .figure = &P::other_insurance,
     .current_field = b(5), .proposed_field = b(13), .entered_field = {},
     .current_label = "I(5)  CURRENT OTHER LIFE INSURANCE:....................... $",
     .proposed_label = "    * PROPOSED OTHER LIFE INSURANCE:...................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_1,
     .sample = {10000, 10000}, .sample_at_start_up = true,
     .section = capital, .total_term = 6, .illustration_row = 5,
     .illustration_label = "        Other Insurance:...........", .life_insurance = true,
     .questionnaire_text = " I (5)  Total face amount of other life insurance:.... $ ________",
     .questionnaire_notes = {"        (credit life, etc.)"}},
    {.code = "I6", .figure = &P::pension_insurance,
     .current_field = b(6), .proposed_field = b(14), .entered_field = {},
     .current_label = "I(6)  CURRENT PENSION LIFE INSURANCE:..................... $",
     .proposed_label = "    * PROPOSED PENSION LIFE INSURANCE:.................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_1,
     .sample = {0, 0}, .sample_at_start_up = true,
     .section = capital, .total_term = 4, .illustration_row = 4,
     .illustration_label = "        Pension Life Insurance:....", .life_insurance = true,
     .questionnaire_text = " I (6)  Vested amount of pension death benefits ...... $ ________"},
    // A question asked by the spouse step; its answer is not kept.
    {.code = "I7", .current_field = {}, .proposed_field = {}, .entered_field = {},
     .title = "I(7)  WOULD SPOUSE WORK OR CONTINUE TO WORK?",
     .mode_test = is_2,
     .situation_without = "I(7)  CURRENT SITUATION SHOWS NO INCOME FROM SPOUSE.",
     .situation_with = "I(7)  CURRENT SITUATION SHOWS INCOME FROM SPOUSE.",
     .proposed_question = "      FOR PROPOSED, WOULD SPOUSE WORK OR CONTINUE TO WORK?",
     .sample = {},
     .questionnaire_text = " I (7)  Would spouse work or continue to work?:.......  YES or NO"},
    {.code = "I8", .figure = &P::spouse_income,
     .current_field = a(8), .proposed_field = a(9), .entered_field = {},
     .current_label = "I(8)  SPOUSE'S CURRENT MONTHLY INCOME NOTED IS:........... $ ",
     .proposed_label = "    * SPOUSE'S PROPOSED INCOME NOW NOTED IS:.............. $",
     .current_template = kShortAmount, .proposed_template = kAmount,
     .current_prompt = C4, .proposed_prompt = P4,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_2,
     .not_applicable = "I(8)   NOT APPLICABLE",
     .sample = {2667, 2667}, .sample_at_start_up = true,
     .other_income = true,
     .questionnaire_text = " I (8)  If YES, Monthly amount of this income ........ $ ________"},
    {.code = "I9", .figure = &P::other_income,
     .current_field = a(10), .proposed_field = a(11), .entered_field = {},
     .current_label = "I(9)  MONTHLY OTHER CURRENT INCOME (Rents, Royalties, Etc. $ ",
     .continuation = "      that continue & Social Security Survivor Benefits)",
     .proposed_label = "    * MONTHLY PROPOSED OTHER INCOME:...................... $ ",
     .current_template = kShortAmount, .proposed_template = kShortAmount,
     .current_prompt = C4, .proposed_prompt = P4,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_2,
     .blank_before_single_edit = true,
     .sample = {650, 650}, .sample_at_start_up = true,
     .other_income = true,
     .questionnaire_text = " I (9)  Amount of Other Monthly Income:............... $ ________",
     .questionnaire_notes = {"        (Rents, Royalties, Social Security, etc.)"}},
    {.code = "I10", .figure = &P::burial_expenses,
     .current_field = b(7), .proposed_field = b(15), .entered_field = {},
     .current_label = "I(10) CURRENT FINAL BURIAL EXPENSES:...................... $",
     .proposed_label = "    * PROPOSED FINAL BURIAL EXPENSES:..................... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C4, .proposed_prompt = P4,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_1,
     .sample = {20000, 20000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 1, .illustration_row = 1,
     .illustration_label = "        Final Expenses:............",
     .questionnaire_title = " I (10) Estimated final burial expenses. (In the absence",
     .questionnaire_text = "        of a preference, suggest using $ 5,000) ...... $ ________"},
    {.code = "I11", .figure = &P::savings, .entered = &P::entered_savings,
     .current_field = a(12), .proposed_field = a(13), .entered_field = {},
     .current_label = "I(11) CURRENT TOTAL SAVINGS AND INVESTMENTS:.............. $",
     .proposed_label = "    * PROPOSED TOTAL SAVINGS AND INVESTMENTS:............. $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_1,
     .sample = {173200, 173200}, .sample_at_start_up = true,
     .section = capital, .total_term = 5, .illustration_row = 7,
     .illustration_label = "        Savings & Investments:.....",
     .questionnaire_text = " I (11) Balance of Saving and Investment Accounts:.... $ ________"},
    {.code = "I12", .figure = &P::retirement_balances, .entered = &P::entered_retirement_balances,
     .current_field = a(14), .proposed_field = a(15), .entered_field = {},
     .current_label = "I(12) CURRENT IRA, KEOGH, VESTED PENSION BALANCES:........ $",
     .proposed_label = "    * PROPOSED IRA, KEOGH, VESTED PENSION BALANCES:....... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_1,
     .blank_before_single_edit = true,
     .sample = {311000, 323000}, .sample_at_start_up = true,
     .section = capital, .total_term = 7, .illustration_row = 8,
     .illustration_label = "        IRA's, Pensions, etc:......",
     .questionnaire_text = " I (12) Balance of IRA, Keogh, Pensions, Etc.:........ $ ________"},
    {.code = "I13", .figure = &P::emergency_fund, .entered = &P::entered_emergency_fund,
     .current_field = c(1), .proposed_field = c(2), .entered_field = e(1),
     .current_label = "I(13) CURRENT EMERGENCY FUND REQUIREMENTS TO FUND:........ $",
     .proposed_label = "    * PROPOSED EMERGENCY FUND REQUIREMENTS TO FUND:....... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_1,
     .committed_on_save = true,
     .sample = {20000, 24000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 2, .illustration_row = 2,
     .illustration_label = "        Emergency Fund:............",
     .questionnaire_text = " I (13) Emergency Fund Requirements:.................. $ ________"},
    {.code = "I14", .figure = &P::education_fund, .entered = &P::entered_education_fund,
     .current_field = c(3), .proposed_field = c(4), .entered_field = {},
     .current_label = "I(14) CURRENT EDUCATION FUND REQUIREMENTS TO FUND:........ $",
     .proposed_label = "    * PROPOSED EDUCATION FUND REQUIREMENTS TO FUND:....... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_2,
     .committed_on_save = true,
     .sample = {35286, 23444}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 3, .illustration_row = 3,
     .illustration_label = "        Education Fund:............",
     .questionnaire_text = " I (14) Education Fund Requirements:.................. $ ________"},
    {.code = "I15", .figure = &P::mortgage_balance,
     .current_field = c(5), .proposed_field = c(6), .entered_field = {},
     .current_label = "I(15) CURRENT MORTGAGE BALANCE TO FUND:................... $",
     .proposed_label = "    * PROPOSED MORTGAGE BALANCE TO FUND:.................. $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = direct, .proposed_form = guarded, .mode_test = is_2,
     .sample = {122000, 122000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 4, .illustration_row = 4,
     .illustration_label = "        Mortgage Balance:..........",
     .questionnaire_text = " I (15) Mortgage Balance To Be Paid Off:.............. $ ________"},
    {.code = "I16", .figure = &P::other_debts, .entered = &P::entered_other_debts,
     .current_field = c(9), .proposed_field = c(10), .entered_field = {},
     .current_label = "I(16) CURRENT OTHER DEBTS TO BE FUNDED:................... $",
     .proposed_label = "    * PROPOSED OTHER DEBTS TO BE FUNDED:.................. $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_2,
     .committed_on_save = true,
     .sample = {298000, 298000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 5, .illustration_row = 5,
     .illustration_label = "        Other Debts:...............",
     .questionnaire_text = " I (16) Other Debts To Be Paid Off:................... $ ________"},
    {.code = "I17", .figure = &P::policy_loans,
     .current_field = c(7), .proposed_field = c(8), .entered_field = {},
     .current_label = "I(17) CURRENT LOANS ON INSURANCE POLICIES:................ $",
     .proposed_label = "    * PROPOSED LOANS ON INSURANCE POLICIES:............... $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = direct, .proposed_form = guarded, .mode_test = is_2,
     .sample = {2000, 2000}, .sample_at_start_up = true,
     .section = death_expenses, .total_term = 6, .illustration_row = 6,
     .illustration_label = "        Insurance Loans:...........",
     .questionnaire_text = " I (17) Life Insurance Policy Loans:.................. $ ________"},
    {.code = "I18", .figure = &P::sale_proceeds,
     .current_field = b(17), .proposed_field = b(18), .entered_field = {},
     .current_label = "I(18) NET PROCEEDS OF SALE OF ASSETS (HOME, BUSINESS, ETC.)$",
     .proposed_label = "    * PROPOSED NET PROCEEDS OF SALE OF ASSETS:............ $",
     .current_template = kAmount, .proposed_template = kAmount,
     .current_prompt = C2, .proposed_prompt = P2,
     .current_form = guarded, .proposed_form = guarded, .mode_test = is_2,
     .blank_before_single_edit = true,
     .sample = {0, 0},
     .section = capital, .total_term = 8, .illustration_row = 6,
     .illustration_label = "        Sale of Assets:............",
     .questionnaire_text = " I (18) Net Proceeds from any Sale of Assets:......... $ ________",
     .questionnaire_notes = {"        (Home, Business, etc.)"}},
}};
// clang-format on

PlanningData make_sample_case() {
    // Filled from the whole table, so unlike set_sample_case() it also covers I(1) and I(18): the
    // income required becomes 6000 on both sides.
    PlanningData sample;
    for (const QuestionnaireLine& line : kLines) {
        if (line.figure) sample.*line.figure = line.sample;
    }
    // Set apart because no row holds it. The values agree with the sample rates, 10 x (1 - 0.35) =
    // 6.5 and 10 x (1 - 0.25) = 7.5, but nothing here computes them, so a change to the F(1) or
    // F(2) sample needs a change of the constant too.
    sample.after_tax_rate = kSampleAfterTaxRate;
    copy_current_to_entered(sample);
    return sample;
}

}  // namespace

// Five rows link an entered value: I(11) to I(14) and I(16). Each gets the current side and not
// the proposed one, so with the sample case the entered emergency fund becomes 20000, not 24000. A
// row that sets entered must set figure as well, since figure is followed unchecked.
void copy_current_to_entered(PlanningData& data) {
    for (const QuestionnaireLine& line : kLines) {
        if (line.entered) data.*line.entered = (data.*line.figure).current;
    }
}

// Copies for three of the five rows with an entered value, I(13), I(14) and I(16). If I(14) has
// been edited from 35286 to 40000, this turns entered_education_fund into 40000, while the entered
// savings and retirement balances stay as they were.
void commit_entered_values(PlanningData& data) {
    for (const QuestionnaireLine& line : kLines) {
        // Unlike copy_current_to_entered(), this tests the flag alone, so a row with
        // committed_on_save must have both entered and figure set, or a null member pointer is
        // followed.
        if (line.committed_on_save) data.*line.entered = (data.*line.figure).current;
    }
}

// The view covers the table itself, which lives as long as the program, so callers may keep it.
// The order is F1, F2, then I1 to I18.
std::span<const QuestionnaireLine> questionnaire_lines() {
    return kLines;
}

// Searches from the front and compares the whole code, so I1 does not match I10. Codes are spelled
// without brackets: I10 finds a row, while the printed form I(10) gives null.
const QuestionnaireLine* find_questionnaire_line(std::string_view code) {
    for (const QuestionnaireLine& line : kLines) {
        if (line.code == code) return &line;
    }
    return nullptr;
}

// For codes fixed in the program, where a miss is a programming error: I19 would throw, with the
// code in the message. A caller that expects misses wants find_questionnaire_line() and its null
// result.
const QuestionnaireLine& questionnaire_line(std::string_view code) {
    const QuestionnaireLine* found = find_questionnaire_line(code);
    if (!found) throw std::logic_error("no questionnaire line " + std::string(code));
    return *found;
}

namespace {

// The lines of a section, ordered by one of their places in it.
std::vector<const QuestionnaireLine*> section_lines(IllustrationSection section,
                                                    int QuestionnaireLine::*place) {
    std::vector<const QuestionnaireLine*> rows;
    for (const QuestionnaireLine& line : kLines) {
        if (line.section == section) rows.push_back(&line);
    }
    // The places within a section are distinct, 1 to 8 for capital and 1 to 6 for death expenses,
    // and have to stay so: std::sort gives no fixed order to rows with equal places.
    std::sort(rows.begin(), rows.end(),
              [place](const QuestionnaireLine* x, const QuestionnaireLine* y) {
                  return x->*place < y->*place;
              });
    return rows;
}

}  // namespace

// For capital this gives I(2), I(3), I(4), I(6), I(5), I(18), I(11), I(12), which is neither the
// question order nor the order of adding in total_terms().
std::vector<const QuestionnaireLine*> illustration_rows(IllustrationSection section) {
    return section_lines(section, &QuestionnaireLine::illustration_row);
}

// For capital this gives I(2), I(3), I(4), I(6), I(11), I(5), I(12), I(18); for death expenses it
// matches illustration_rows(). The order matters to figures_total(), as floating-point sums can
// depend on it.
std::vector<const QuestionnaireLine*> total_terms(IllustrationSection section) {
    return section_lines(section, &QuestionnaireLine::total_term);
}

// Selects by a flag passed as a member pointer and keeps table order: other_income gives I(8) and
// I(9), life_insurance gives I(2) to I(6). A flag that no row sets gives an empty list, which
// figures_total() cannot take.
std::vector<const QuestionnaireLine*> group_lines(bool QuestionnaireLine::*group) {
    std::vector<const QuestionnaireLine*> lines;
    for (const QuestionnaireLine& line : kLines) {
        if (line.*group) lines.push_back(&line);
    }
    return lines;
}

// Adds one side, current or proposed, over the given rows. The list must not be empty, as front()
// is used unchecked, and each row needs a figure, so I(7) must not be in it. For the sample case,
// current death expenses add up as 20000 + 20000 + 35286 + 122000 + 298000 + 2000 = 497286, and
// the proposed side gives 489444.
float figures_total(const PlanningData& data, const std::vector<const QuestionnaireLine*>& lines,
                    float Figure::*side) {
    // The first figure starts the sum, so that a single -0 stays -0.
    double total = static_cast<double>((data.*lines.front()->figure).*side);
    for (size_t i = 1; i < lines.size(); ++i) {
        total += static_cast<double>((data.*lines[i]->figure).*side);
    }
    // The sum is kept in double, so rounding to float happens once here and not after each term.
    return static_cast<float>(total);
}

float noted_value(const QuestionnaireLine& line, const PlanningData& data) {
    // Tests the field place, not the entered link. I(13) is the one row with an entered place, so
    // it yields the entered value; I(11), I(12), I(14) and I(16) also link an entered value but
    // yield the current figure. A row given an entered_field needs entered as well.
    if (line.entered_field.field != 0) return data.*line.entered;
    return (data.*line.figure).current;
}

// Built on the first call and shared by later ones; the reference is constant, so a caller that
// wants to change figures has to copy it first.
const PlanningData& sample_case() {
    static const PlanningData sample = make_sample_case();
    return sample;
}

// Overwrites the figures of rows that carry sample_at_start_up, so those of I(1) and I(18) survive
// the call. If the income required was 4500 before, it is still 4500 afterwards, where
// sample_case() has 6000.
void set_sample_case(PlanningData& data) {
    for (const QuestionnaireLine& line : kLines) {
        // There is no check for a null figure here: the flag may be set only on rows that have
        // one.
        if (line.sample_at_start_up) data.*line.figure = line.sample;
    }
    data.after_tax_rate = kSampleAfterTaxRate;
    // Runs last, on the figures just set. The five rows with an entered value carry
    // sample_at_start_up, so their entered values become 173200, 311000, 20000, 35286 and 298000.
    copy_current_to_entered(data);
}

}  // namespace voldrin::module
