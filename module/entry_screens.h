// Entry screens 1 to 5 of the full entry sequence and the item steps that
// the single-item edit runs one at a time.
#pragma once

#include "module/module.h"
#include "module/questionnaire_lines.h"

namespace voldrin::module {

// Entry screens 1 to 5 of the full entry sequence. Each returns itself while
// its confirmation is 1, then the next one; the last leads to
// Next::module_screen. The sequence cannot be left part-way.
Next entry_screen_1(Module& m, Console& console);
Next entry_screen_2(Module& m, Console& console);
Next entry_screen_3(Module& m, Console& console);
Next entry_screen_4(Module& m, Console& console);
Next entry_screen_5(Module& m, Console& console);

// Runs the item step of a line (I(1) .. I(18)) as a single-item edit.
void single_item_edit(Module& m, Console& console, LineId line);

// The step of one line with a figure: in DEMONSTRATION mode the line's
// preset from the sample case, the title, the current line and, by the line's
// mode test, its question or the proposed line and its question.
void line_step(Module& m, Console& console, const QuestionnaireLine& line);

// The amount answer rule (see AnswerForm).
void apply_amount_answer(float& value, float answer, AnswerForm form);

}  // namespace voldrin::module
