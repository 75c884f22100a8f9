#include "module/entry_screens.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/number_format.h"
#include "module/economic_assumptions.h"
#include "module/screen_parts.h"

namespace voldrin::module {

namespace {

constexpr float kDemonstrationIncomeRequired = 6000;

// Amount prompts. The number of blanks after the "$" differs by item.
constexpr const char* C2 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $  ";
constexpr const char* C3 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $   ";
constexpr const char* C4 = "      Enter NEW AMOUNT or Press Return for SAME:.......... $    ";
constexpr const char* P2 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $  ";
constexpr const char* P3 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $   ";
constexpr const char* P4 = "      NEW PROPOSED AMOUNT or Press Return for *SAME:...... $    ";

constexpr const char* kConfirmPrompt = "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN   ";
constexpr const char* kSpousePrompt =
    "       IF YES=PRESS RETURN - IF NO=TYPE 1 AND PRESS RETURN   ";

constexpr AnswerForm direct = AnswerForm::direct;
constexpr AnswerForm guarded = AnswerForm::guarded;

// How an item step tells CURRENT from CURRENT VS. PROPOSED mode. The two tests
// differ only for an analysis mode other than 1 and 2.
enum class ModeTest {
    current_if_1,   // 1: CURRENT mode; anything else: CURRENT VS. PROPOSED
    proposed_if_2,  // 2: CURRENT VS. PROPOSED mode; anything else: CURRENT
};
constexpr ModeTest is_1 = ModeTest::current_if_1;
constexpr ModeTest is_2 = ModeTest::proposed_if_2;

// One questionnaire line as the entry screens show and ask it.
struct Item {
    std::string_view code;       // as typed at the UTILITIES/EDIT MENU
    const char* title;           // a line printed before the current line, or nullptr
    const char* current_label;   // followed on the same line by the current amount
    const char* continuation;    // a line printed after the current line, or nullptr
    const char* proposed_label;  // followed on the same line by the proposed amount
    const char* current_template;
    const char* proposed_template;
    const char* current_prompt;
    const char* proposed_prompt;
    AnswerForm current_form;
    AnswerForm proposed_form;
    ModeTest mode_test;
    Figure PlanningData::*figure;
    // The entered current value the screens show and edit, copied into the
    // committed value (figure.current) after each answer; nullptr when the
    // item has a single current value.
    float PlanningData::*entered;
    bool blank_before_single_edit;  // a single-item edit starts with a blank line
    bool fixed_in_demonstration;    // current amount set to 6000 in DEMONSTRATION mode
};

// The questionnaire lines I(1) to I(18); I(7) is a question, not an amount,
// and belongs to the spouse step.
const std::array<Item, 17> kItems{{
    {"I1", "I(1)  DESIRED POST-DEATH INCOME/MONTH:",
     "      CURRENT INCOME DESIRED PER MONTH NOTED IS:.......... $", nullptr,
     "    * PROPOSED INCOME DESIRED PER MONTH NOTED IS:......... $", "########", "########", C3, P3,
     direct, direct, is_1, &PlanningData::income_required, nullptr, false, true},
    {"I2", nullptr, "I(2)  CURRENT PERSONAL LIFE INSURANCE:.................... $", nullptr,
     "    * PROPOSED PERSONAL LIFE INSURANCE:................... $", "########", "########", C2, P2,
     guarded, guarded, is_1, &PlanningData::personal_insurance, nullptr, false, false},
    {"I3", nullptr, "I(3)  CURRENT GROUP LIFE INSURANCE:....................... $", nullptr,
     "    * PROPOSED GROUP LIFE INSURANCE:...................... $", "########", "########", C2, P2,
     guarded, direct, is_1, &PlanningData::group_insurance, nullptr, false, false},
    {"I4", nullptr, "I(4)  CURRENT MORTGAGE LIFE INSURANCE:.................... $", nullptr,
     "    * PROPOSED MORTGAGE LIFE INSURANCE:................... $", "########", "########", C2, P2,
     guarded, direct, is_1, &PlanningData::mortgage_insurance, nullptr, false, false},
    {"I5", nullptr, "I(5)  CURRENT OTHER LIFE INSURANCE:....................... $", nullptr,
     "    * PROPOSED OTHER LIFE INSURANCE:...................... $", "########", "########", C2, P2,
     guarded, guarded, is_1, &PlanningData::other_insurance, nullptr, false, false},
    {"I6", nullptr, "I(6)  CURRENT PENSION LIFE INSURANCE:..................... $", nullptr,
     "    * PROPOSED PENSION LIFE INSURANCE:.................... $", "########", "########", C2, P2,
     guarded, guarded, is_1, &PlanningData::pension_insurance, nullptr, false, false},
    {"I8", nullptr, "I(8)  SPOUSE'S CURRENT MONTHLY INCOME NOTED IS:........... $ ", nullptr,
     "    * SPOUSE'S PROPOSED INCOME NOW NOTED IS:.............. $", "#######", "########", C4, P4,
     guarded, guarded, is_2, &PlanningData::spouse_income, nullptr, false, false},
    {"I9", nullptr, "I(9)  MONTHLY OTHER CURRENT INCOME (Rents, Royalties, Etc. $ ",
     "      that continue & Social Security Survivor Benefits)",
     "    * MONTHLY PROPOSED OTHER INCOME:...................... $ ", "#######", "#######", C4, P4,
     guarded, guarded, is_2, &PlanningData::other_income, nullptr, true, false},
    {"I10", nullptr, "I(10) CURRENT FINAL BURIAL EXPENSES:...................... $", nullptr,
     "    * PROPOSED FINAL BURIAL EXPENSES:..................... $", "########", "########", C4, P4,
     guarded, guarded, is_1, &PlanningData::burial_expenses, nullptr, false, false},
    {"I11", nullptr, "I(11) CURRENT TOTAL SAVINGS AND INVESTMENTS:.............. $", nullptr,
     "    * PROPOSED TOTAL SAVINGS AND INVESTMENTS:............. $", "########", "########", C2, P2,
     guarded, guarded, is_1, &PlanningData::savings, &PlanningData::entered_savings, false, false},
    {"I12", nullptr, "I(12) CURRENT IRA, KEOGH, VESTED PENSION BALANCES:........ $", nullptr,
     "    * PROPOSED IRA, KEOGH, VESTED PENSION BALANCES:....... $", "########", "########", C2, P2,
     guarded, guarded, is_1, &PlanningData::retirement_balances,
     &PlanningData::entered_retirement_balances, true, false},
    {"I13", nullptr, "I(13) CURRENT EMERGENCY FUND REQUIREMENTS TO FUND:........ $", nullptr,
     "    * PROPOSED EMERGENCY FUND REQUIREMENTS TO FUND:....... $", "########", "########", C2, P2,
     guarded, guarded, is_1, &PlanningData::emergency_fund, &PlanningData::entered_emergency_fund,
     false, false},
    {"I14", nullptr, "I(14) CURRENT EDUCATION FUND REQUIREMENTS TO FUND:........ $", nullptr,
     "    * PROPOSED EDUCATION FUND REQUIREMENTS TO FUND:....... $", "########", "########", C2, P2,
     guarded, guarded, is_2, &PlanningData::education_fund, &PlanningData::entered_education_fund,
     false, false},
    {"I15", nullptr, "I(15) CURRENT MORTGAGE BALANCE TO FUND:................... $", nullptr,
     "    * PROPOSED MORTGAGE BALANCE TO FUND:.................. $", "########", "########", C2, P2,
     direct, guarded, is_2, &PlanningData::mortgage_balance, nullptr, false, false},
    {"I16", nullptr, "I(16) CURRENT OTHER DEBTS TO BE FUNDED:................... $", nullptr,
     "    * PROPOSED OTHER DEBTS TO BE FUNDED:.................. $", "########", "########", C2, P2,
     guarded, guarded, is_2, &PlanningData::other_debts, &PlanningData::entered_other_debts, false,
     false},
    {"I17", nullptr, "I(17) CURRENT LOANS ON INSURANCE POLICIES:................ $", nullptr,
     "    * PROPOSED LOANS ON INSURANCE POLICIES:............... $", "########", "########", C2, P2,
     direct, guarded, is_2, &PlanningData::policy_loans, nullptr, false, false},
    {"I18", nullptr, "I(18) NET PROCEEDS OF SALE OF ASSETS (HOME, BUSINESS, ETC.)$", nullptr,
     "    * PROPOSED NET PROCEEDS OF SALE OF ASSETS:............ $", "########", "########", C2, P2,
     guarded, guarded, is_2, &PlanningData::sale_proceeds, nullptr, true, false},
}};

const Item* find_item(std::string_view code) {
    for (const Item& item : kItems) {
        if (item.code == code) return &item;
    }
    return nullptr;
}

const Item& item(std::string_view code) {
    const Item* found = find_item(code);
    if (!found) throw std::logic_error("no questionnaire line " + std::string(code));
    return *found;
}

bool shows_proposed(const Module& m, ModeTest test) {
    return test == ModeTest::current_if_1 ? m.control.analysis_mode != kCurrentMode
                                          : m.control.analysis_mode == kCurrentVsProposedMode;
}

bool current_vs_proposed(const Module& m) {
    return shows_proposed(m, ModeTest::proposed_if_2);
}

// Prints the proposed line of an item and asks for the proposed amount.
void proposed_part(Module& m, Console& con, const Item& it, bool ask) {
    Figure& figure = m.data.*(it.figure);
    con.line(it.proposed_label + format(it.proposed_template, figure.proposed));
    if (!ask) return;
    apply_amount_answer(figure.proposed, con.ask_number(it.proposed_prompt), it.proposed_form);
}

// Prints the current line of an item and asks for the current amount.
void current_part(Module& m, Console& con, const Item& it, bool ask) {
    Figure& figure = m.data.*(it.figure);
    float& shown = it.entered ? m.data.*(it.entered) : figure.current;
    con.line(it.current_label + format(it.current_template, shown));
    if (it.continuation) con.line(it.continuation);
    if (!ask) return;
    apply_amount_answer(shown, con.ask_number(it.current_prompt), it.current_form);
    if (it.entered) figure.current = shown;
}

// The item step of every line code but I(7) and I(8).
void item_step(Module& m, Console& con, const Item& it) {
    if (it.fixed_in_demonstration && m.demonstration()) {
        (m.data.*(it.figure)).current = kDemonstrationIncomeRequired;
    }
    if (it.title) con.line(it.title);
    const bool proposed = shows_proposed(m, it.mode_test);
    current_part(m, con, it, !proposed);
    if (proposed) proposed_part(m, con, it, true);
}

enum class SpouseStart {
    question,       // I(7): would the spouse work?
    spouse_income,  // I(8): straight to the spouse's income
};

// The I(7)/I(8) step. The two spouse-works answers live only inside it.
void spouse_step(Module& m, Console& con, SpouseStart start) {
    const Item& i8 = item("I8");
    Figure& income = m.data.spouse_income;
    const bool proposed = current_vs_proposed(m);
    float current_answer = 0;
    float proposed_answer = 0;

    if (start == SpouseStart::question) {
        if (!proposed) {
            con.line("I(7)  WOULD SPOUSE WORK OR CONTINUE TO WORK?");
            current_answer = con.ask_number(kSpousePrompt);
        } else {
            con.line(income.current <= 0 ? "I(7)  CURRENT SITUATION SHOWS NO INCOME FROM SPOUSE."
                                         : "I(7)  CURRENT SITUATION SHOWS INCOME FROM SPOUSE.");
            con.line("      FOR PROPOSED, WOULD SPOUSE WORK OR CONTINUE TO WORK?");
            proposed_answer = con.ask_number(kSpousePrompt);
        }
        con.line();
    }

    if (current_answer == 1) {
        income.current = 0;
        // In a single-item edit the step ends without the line.
        if (!m.single_item_edit) {
            con.line("I(8)   NOT APPLICABLE");
            con.line();
        }
    } else {
        if (proposed_answer == 1) income.proposed = 0;
        current_part(m, con, i8, !proposed);
        if (proposed) proposed_part(m, con, i8, proposed_answer != 1);
    }

    if (proposed_answer == 1) {
        // On entry screen 3 the pause takes the row of the prompt it replaces;
        // with a blank line before it the screen would need a 25th row.
        if (m.single_item_edit) con.line();
        con.ask_number("PRESS RETURN TO CONTINUE:....   ");
    }
}

// Clear, title block, heading, underline, blank line.
void begin_entry_screen(Module& m, Console& con, const char* heading, const char* underline) {
    con.clear();
    module_title_block(m, con);
    con.line(heading);
    con.line(underline);
    con.line();
}

void begin_continued_screen(Module& m, Console& con) {
    begin_entry_screen(
        m, con, "CAPITAL NEEDS INPUT (CONTINUED)  (If Changing Data to 0, Type 1 & Press Return)",
        "-------------------------------");
}

// Rule line and the confirmation: true when the user asks to re-edit.
bool reedit(Console& con) {
    con.line(rule_line());
    return con.ask_number(kConfirmPrompt) == 1;
}

void entry_screen_1(Module& m, Console& con) {
    begin_entry_screen(
        m, con,
        current_vs_proposed(m)
            ? "PROPOSED CAPITAL NEEDS INPUT:    (If Changing Data to 0, Type 1 & Press Return)"
            : "CURRENT CAPITAL NEEDS INPUT:     (If Changing Data to 0, Type 1 & Press Return)",
        "-----------------------------");
    item_step(m, con, item("I1"));
    con.line();
    item_step(m, con, item("I2"));
    con.line();
    item_step(m, con, item("I3"));
    con.line();
    item_step(m, con, item("I4"));
    // Two blank lines before the rule line in CURRENT mode. An analysis mode
    // other than 1 and 2 (no control file) shows the proposed lines of I(1) to
    // I(4) under the CURRENT heading; the blank lines are left out then, or the
    // screen would need 26 rows.
    if (!current_vs_proposed(m) && !shows_proposed(m, is_1)) {
        con.line();
        con.line();
    }
}

void entry_screen_2(Module& m, Console& con) {
    begin_continued_screen(m, con);
    item_step(m, con, item("I5"));
    con.line();
    item_step(m, con, item("I6"));
    con.line();
    con.line();
}

void entry_screen_3(Module& m, Console& con) {
    begin_continued_screen(m, con);
    spouse_step(m, con, SpouseStart::question);
    con.line();  // the I(9) step's own blank line
    item_step(m, con, item("I9"));
    con.line();
    item_step(m, con, item("I10"));
    if (!current_vs_proposed(m)) con.line();
}

void entry_screen_4(Module& m, Console& con) {
    begin_continued_screen(m, con);
    item_step(m, con, item("I11"));
    con.line();
    item_step(m, con, item("I12"));
    con.line();
    item_step(m, con, item("I13"));
    con.line();
    item_step(m, con, item("I14"));
    con.line();
}

void entry_screen_5(Module& m, Console& con) {
    begin_continued_screen(m, con);
    item_step(m, con, item("I15"));
    con.line();
    item_step(m, con, item("I16"));
    con.line();
    item_step(m, con, item("I17"));
    con.line();
    item_step(m, con, item("I18"));
    con.line();
}

}  // namespace

void apply_amount_answer(float& value, float answer, AnswerForm form) {
    if (form == AnswerForm::direct) {
        const float before = value;
        value = answer;
        if (value == 0) value = before;
        if (value == 1) value = 0;
        return;
    }
    if (answer > 0) value = answer;
    if (answer == 1) value = 0;
}

Next full_entry(Module& m, Console& con) {
    m.assumptions_selector = 0;
    if (economic_assumptions(m, con) == AssumptionsExit::edit_menu) return Next::edit_menu;
    for (auto* screen :
         {entry_screen_1, entry_screen_2, entry_screen_3, entry_screen_4, entry_screen_5}) {
        do {
            screen(m, con);
        } while (reedit(con));
    }
    return Next::module_screen;
}

void single_item_edit(Module& m, Console& con, const std::string& line_code) {
    m.single_item_edit = true;
    if (line_code == "I7") {
        spouse_step(m, con, SpouseStart::question);
    } else if (line_code == "I8") {
        spouse_step(m, con, SpouseStart::spouse_income);
    } else if (const Item* it = find_item(line_code)) {
        if (it->blank_before_single_edit) con.line();
        item_step(m, con, *it);
    }
    m.single_item_edit = false;
}

}  // namespace voldrin::module
