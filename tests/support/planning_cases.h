// Planning cases for the tests, written line by line: the figures of the
// lines named, every other figure 0.
#pragma once

#include <initializer_list>

#include "module/planning_data.h"
#include "module/questionnaire_lines.h"

namespace voldrin::test {

struct CaseLine {
    module::LineId line;    // a line with a figure (any but I(7))
    module::Figure figure;  // current, proposed
};

// The lines' figures (F(1) and F(2) among them), the after-tax rates, and
// every entered current value equal to its line's current value.
inline module::PlanningData planning_case(std::initializer_list<CaseLine> lines,
                                          module::Figure after_tax_rate) {
    module::PlanningData data;
    for (const CaseLine& l : lines) data.*module::questionnaire_line(l.line).figure = l.figure;
    data.after_tax_rate = after_tax_rate;
    module::copy_current_to_entered(data);
    return data;
}

}  // namespace voldrin::test
