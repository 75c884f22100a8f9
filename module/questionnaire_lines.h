// The questionnaire lines I(1) to I(18), F(1) and F(2): one row each, saying
// where the line's figures live in the planning data and the data files, how
// the entry screens show and ask it, where the illustration prints it, where
// the questionnaire prints it, and its value in the sample case.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "module/data_codec.h"
#include "module/planning_data.h"

namespace voldrin::module {

// The amount answer rule of every amount, rate and bracket prompt. Both forms:
// an empty answer or 0 keeps the value, 1 sets it to 0, any other positive
// number replaces it. They differ for negative answers:
enum class AnswerForm {
    direct,   // stored as typed (a negative number too)
    guarded,  // ignored
};

// How a line's step tells CURRENT from CURRENT VS. PROPOSED mode. The two
// tests differ only for an analysis mode other than 1 and 2.
enum class ModeTest {
    current_if_1,   // 1: CURRENT mode; anything else: CURRENT VS. PROPOSED
    proposed_if_2,  // 2: CURRENT VS. PROPOSED mode; anything else: CURRENT
};

// A field of a data file: its layout and its field number (from 1); field 0
// means the value is in no file.
struct DataField {
    constexpr DataField() = default;
    constexpr DataField(DataFile in_file, int number) : file(in_file), field(number) {}
    DataFile file = DataFile::a;
    int field = 0;
};

// What the line's entry step sets from the sample case in DEMONSTRATION mode
// before it shows the line.
enum class DemonstrationPreset { none, current, current_and_proposed };

// The section a line belongs to: its figure is part of the capital available
// or of the death expenses, and the illustration itemises it there.
enum class IllustrationSection { none, capital, death_expenses };

// The questionnaire lines in questionnaire order: F(1), F(2), I(1) .. I(18).
enum class LineId : int {
    yield_rate,           // F(1)
    tax_bracket,          // F(2)
    income_required,      // I(1)
    personal_insurance,   // I(2)
    group_insurance,      // I(3)
    mortgage_insurance,   // I(4)
    other_insurance,      // I(5)
    pension_insurance,    // I(6)
    spouse_works,         // I(7)
    spouse_income,        // I(8)
    other_income,         // I(9)
    burial_expenses,      // I(10)
    savings,              // I(11)
    retirement_balances,  // I(12)
    emergency_fund,       // I(13)
    education_fund,       // I(14)
    mortgage_balance,     // I(15)
    other_debts,          // I(16)
    policy_loans,         // I(17)
    sale_proceeds,        // I(18)
};

struct QuestionnaireLine {
    LineId id = LineId::yield_rate;
    std::string_view code;  // as typed at the UTILITIES/EDIT MENU: "I1" .. "I18", "F1", "F2"
    // The screen that asks the line in the full entry: entry screen 1 to 5,
    // or 0 for the ECONOMIC ASSUMPTIONS screen before them.
    int entry_screen = 0;

    // The planning data: the figure (nullptr for I(7), a question whose
    // answer is not kept) and the entered current value the entry screens
    // show and edit, copied into figure.current after each answer (nullptr
    // when the line has a single current value).
    Figure PlanningData::*figure = nullptr;
    float PlanningData::*entered = nullptr;

    // The data files.
    DataField current_field;
    DataField proposed_field;
    DataField entered_field;

    // Entry and editing.
    const char* title = nullptr;          // a line printed before the current line
    const char* current_label = nullptr;  // followed on the same line by the current value
    const char* continuation = nullptr;   // a line printed after the current line
    const char* proposed_label = nullptr;
    const char* current_template = nullptr;
    const char* proposed_template = nullptr;
    const char* current_prompt = nullptr;
    const char* proposed_prompt = nullptr;
    AnswerForm current_form = AnswerForm::guarded;
    AnswerForm proposed_form = AnswerForm::guarded;
    ModeTest mode_test = ModeTest::current_if_1;
    bool blank_before_single_edit = false;  // a single-item edit starts with a blank line
    // Save and leave sets the entered current value from the current value.
    bool committed_on_save = false;

    // The spouse step: the question's situation line in CURRENT VS. PROPOSED
    // mode, by whether the spouse's current income is 0 or less, and its
    // question then (I(7)); the line shown when the question's answer is NO
    // (I(8)).
    const char* situation_without = nullptr;
    const char* situation_with = nullptr;
    const char* proposed_question = nullptr;
    const char* not_applicable = nullptr;

    // The sample case: the line's figure, whether module start-up sets it, and
    // what the line's own step sets again.
    Figure sample;
    bool sample_at_start_up = false;
    DemonstrationPreset preset = DemonstrationPreset::none;

    // The section, the line's place in the section's total (from 1: the
    // order the analysis adds the figures in), and on the printed
    // illustration its row within the section (from 1) and label; whether the
    // illustration counts it in the total of life insurance.
    IllustrationSection section = IllustrationSection::none;
    int total_term = 0;
    int illustration_row = 0;
    const char* illustration_label = nullptr;
    bool life_insurance = false;
    // Whether the analysis counts the line's figure in the other monthly
    // income (beside the income from capital).
    bool other_income = false;

    // The questionnaire: a line printed before the line's own, the printed
    // line the noted figure follows, the figure's column and template, and
    // the notes printed below it.
    const char* questionnaire_title = nullptr;
    const char* questionnaire_text = nullptr;
    int noted_column = 68;
    const char* noted_template = "$#,###,###";
    std::array<const char*, 2> questionnaire_notes{};
};

// Every line in questionnaire order: F(1), F(2), I(1) .. I(18).
std::span<const QuestionnaireLine> questionnaire_lines();

// The row of a line.
const QuestionnaireLine& questionnaire_line(LineId id);
// The line of a code as typed at the UTILITIES/EDIT MENU ("I4", also "i4";
// "F1", also "f1"), or none.
std::optional<LineId> parse_line_code(std::string_view typed);
// The lines an entry screen asks (0: the ECONOMIC ASSUMPTIONS screen), in
// questionnaire order.
std::vector<const QuestionnaireLine*> entry_screen_lines(int screen);

// The lines itemised in a section of the illustration, in print order.
std::vector<const QuestionnaireLine*> illustration_rows(IllustrationSection section);
// The lines of a section in the order its total adds them.
std::vector<const QuestionnaireLine*> total_terms(IllustrationSection section);
// The lines of a group (life_insurance, other_income), in questionnaire order.
std::vector<const QuestionnaireLine*> group_lines(bool QuestionnaireLine::*group);
// The total of the lines' figures on one side, added in the lines' order in
// double and stored as float.
float figures_total(const PlanningData& data, const std::vector<const QuestionnaireLine*>& lines,
                    float Figure::*side);

// The current value the questionnaire notes for a line: the entered current
// value where the data files keep one, otherwise the current value.
float noted_value(const QuestionnaireLine& line, const PlanningData& data);

// Sets every entered current value equal to its line's current value.
void copy_current_to_entered(PlanningData& data);
// Save and leave: sets the entered current value of each line marked
// committed_on_save equal to its current value.
void commit_entered_values(PlanningData& data);

// The whole sample case: every line's sample figures, the sample after-tax
// rates and the entered values equal to the current ones.
const PlanningData& sample_case();

// The sample case as module start-up sets it: the lines marked for start-up,
// the after-tax rates and the entered current values; every other value of
// data stays as it is.
void set_sample_case(PlanningData& data);

}  // namespace voldrin::module
