#include "module/entry_screens.h"

#include <string>

#include "console/console.h"
#include "console/number_format.h"
#include "module/module_pieces.h"

namespace voldrin::module {

namespace {

constexpr const char* kConfirmPrompt = "CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN   ";
constexpr const char* kSpousePrompt =
    "       IF YES=PRESS RETURN - IF NO=TYPE 1 AND PRESS RETURN   ";

bool shows_proposed(const Module& m, ModeTest test) {
    return test == ModeTest::current_if_1 ? m.control.analysis_mode != kCurrentMode
                                          : m.control.analysis_mode == kCurrentVsProposedMode;
}

bool current_vs_proposed(const Module& m) {
    return shows_proposed(m, ModeTest::proposed_if_2);
}

// Prints the proposed line of an item and asks for the proposed amount.
void proposed_part(Module& m, Console& con, const QuestionnaireLine& it, bool ask) {
    Figure& figure = m.data.*(it.figure);
    con.line(it.proposed_label + format(it.proposed_template, figure.proposed));
    if (!ask) return;
    apply_amount_answer(figure.proposed, con.ask_number(it.proposed_prompt), it.proposed_form);
}

// Prints the current line of an item and asks for the current amount.
void current_part(Module& m, Console& con, const QuestionnaireLine& it, bool ask) {
    Figure& figure = m.data.*(it.figure);
    float& shown = it.entered ? m.data.*(it.entered) : figure.current;
    con.line(it.current_label + format(it.current_template, shown));
    if (it.continuation) con.line(it.continuation);
    if (!ask) return;
    apply_amount_answer(shown, con.ask_number(it.current_prompt), it.current_form);
    if (it.entered) figure.current = shown;
}

}  // namespace

void line_step(Module& m, Console& con, const QuestionnaireLine& it) {
    if (m.demonstration()) {
        Figure& figure = m.data.*(it.figure);
        const Figure& sample = sample_case().*(it.figure);
        if (it.preset != DemonstrationPreset::none) figure.current = sample.current;
        if (it.preset == DemonstrationPreset::current_and_proposed)
            figure.proposed = sample.proposed;
    }
    if (it.title) con.line(it.title);
    const bool proposed = shows_proposed(m, it.mode_test);
    current_part(m, con, it, !proposed);
    if (proposed) proposed_part(m, con, it, true);
}

namespace {

// Whether a step runs in the full entry sequence or as a single-item edit.
enum class EditScope { full_entry, single_item };

enum class SpouseStart {
    question,       // I(7): would the spouse work?
    spouse_income,  // I(8): straight to the spouse's income
};

// The I(7)/I(8) step. The two spouse-works answers live only inside it.
void spouse_step(Module& m, Console& con, SpouseStart start, EditScope scope) {
    const QuestionnaireLine& i7 = questionnaire_line(LineId::spouse_works);
    const QuestionnaireLine& i8 = questionnaire_line(LineId::spouse_income);
    Figure& income = m.data.spouse_income;
    const bool proposed = current_vs_proposed(m);
    float current_answer = 0;
    float proposed_answer = 0;

    if (start == SpouseStart::question) {
        if (!proposed) {
            con.line(i7.title);
            current_answer = con.ask_number(kSpousePrompt);
        } else {
            con.line(income.current <= 0 ? i7.situation_without : i7.situation_with);
            con.line(i7.proposed_question);
            proposed_answer = con.ask_number(kSpousePrompt);
        }
        con.line();
    }

    if (current_answer == 1) {
        income.current = 0;
        // In a single-item edit the step ends without the line.
        if (scope == EditScope::full_entry) {
            con.line(i8.not_applicable);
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
        if (scope == EditScope::single_item) con.line();
        con.ask_number("PRESS RETURN TO CONTINUE:....   ");
    }
}

// Clear, title block, heading, underline, blank line.
void begin_entry_screen(Module& m, Console& con, const char* heading, const char* underline) {
    con.clear();
    module_title_block(m.demonstration(), con);
    con.line(heading);
    con.line(underline);
    con.line();
}

void begin_continued_screen(Module& m, Console& con) {
    begin_entry_screen(
        m, con, "CAPITAL NEEDS INPUT (CONTINUED)  (If Changing Data to 0, Type 1 & Press Return)",
        "-------------------------------");
}

// Rule line and the confirmation below an entry screen: the screen again
// (self) when the user asks to re-edit, otherwise the next one.
Next confirmed(Console& con, Next self, Next next) {
    con.line(rule_line());
    return con.ask_number(kConfirmPrompt) == 1 ? self : next;
}

// A continued screen of the lines of an entry screen, each followed by a
// blank line.
void continued_screen(Module& m, Console& con, int screen) {
    begin_continued_screen(m, con);
    for (const QuestionnaireLine* line : entry_screen_lines(screen)) {
        line_step(m, con, *line);
        con.line();
    }
}

}  // namespace

Next entry_screen_1(Module& m, Console& con) {
    begin_entry_screen(
        m, con,
        current_vs_proposed(m)
            ? "PROPOSED CAPITAL NEEDS INPUT:    (If Changing Data to 0, Type 1 & Press Return)"
            : "CURRENT CAPITAL NEEDS INPUT:     (If Changing Data to 0, Type 1 & Press Return)",
        "-----------------------------");
    // The lines with a blank line between each two.
    bool first = true;
    for (const QuestionnaireLine* line : entry_screen_lines(1)) {
        if (!first) con.line();
        first = false;
        line_step(m, con, *line);
    }
    // Two blank lines before the rule line in CURRENT mode. An analysis mode
    // other than 1 and 2 (no control file) shows the proposed lines of I(1) to
    // I(4) under the CURRENT heading; the blank lines are left out then, or the
    // screen would need 26 rows.
    if (!current_vs_proposed(m) && !shows_proposed(m, ModeTest::current_if_1)) {
        con.line();
        con.line();
    }
    return confirmed(con, Next::entry_screens, Next::entry_screen_2);
}

Next entry_screen_2(Module& m, Console& con) {
    continued_screen(m, con, 2);
    con.line();
    return confirmed(con, Next::entry_screen_2, Next::entry_screen_3);
}

Next entry_screen_3(Module& m, Console& con) {
    begin_continued_screen(m, con);
    spouse_step(m, con, SpouseStart::question, EditScope::full_entry);
    con.line();  // the I(9) step's own blank line
    line_step(m, con, questionnaire_line(LineId::other_income));
    con.line();
    line_step(m, con, questionnaire_line(LineId::burial_expenses));
    if (!current_vs_proposed(m)) con.line();
    return confirmed(con, Next::entry_screen_3, Next::entry_screen_4);
}

Next entry_screen_4(Module& m, Console& con) {
    continued_screen(m, con, 4);
    return confirmed(con, Next::entry_screen_4, Next::entry_screen_5);
}

Next entry_screen_5(Module& m, Console& con) {
    continued_screen(m, con, 5);
    return confirmed(con, Next::entry_screen_5, Next::module_screen);
}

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

void single_item_edit(Module& m, Console& con, LineId line) {
    if (line == LineId::spouse_works) {
        spouse_step(m, con, SpouseStart::question, EditScope::single_item);
    } else if (line == LineId::spouse_income) {
        spouse_step(m, con, SpouseStart::spouse_income, EditScope::single_item);
    } else {
        const QuestionnaireLine& it = questionnaire_line(line);
        if (it.blank_before_single_edit) con.line();
        line_step(m, con, it);
    }
}

}  // namespace voldrin::module
