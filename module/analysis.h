// The capital needs computation.
#pragma once

#include "module/planning_data.h"

namespace voldrin::module {

// Computes every quantity of both situations into data.current and
// data.proposed, in the fixed order; an after-tax rate of exactly 0 first
// becomes 0.001. Formulas are evaluated in double from the stored floats and
// stored as float.
void compute_analysis(PlanningData& data);

// Whether a computed column is short of capital: no income from capital and
// net capital below 0.001.
bool short_of_capital(const Result& column);

// The module screen's negative net capital adjustment of one computed column:
// when it is short of capital the capital increase becomes the death-expense
// deficit plus shortfall * 1200 / rate (0 when below 0.001).
void adjust_for_negative_net_capital(Result& column, float after_tax_rate);

}  // namespace voldrin::module
