// The full entry sequence (economic assumptions, then entry screens 1 to 5)
// and the item steps that the single-item edit runs one at a time.
#pragma once

#include <string>

#include "module/module.h"

namespace voldrin::module {

// Options-menu option 1: economic assumptions (selector 0), entry screens 1
// to 5; returns Next::module_screen.
Next full_entry(Module& m, Console& console);

// Runs the item step of a line code ("I1" .. "I18") as a single-item edit.
void single_item_edit(Module& m, Console& console, const std::string& line_code);

// The amount answer rule of every amount, rate and bracket prompt. Both forms:
// an empty answer or 0 keeps the value, 1 sets it to 0, any other positive
// number replaces it. They differ for negative answers:
enum class AnswerForm {
    direct,   // stored as typed (a negative number too)
    guarded,  // ignored
};
void apply_amount_answer(float& value, float answer, AnswerForm form);

}  // namespace voldrin::module
