#include "module/analysis.h"

// Placeholder until the computation lands.
namespace voldrin::module {
void compute_analysis(PlanningData&) {}
void adjust_for_negative_net_capital(Result&, float) {}
void set_sample_case(PlanningData&) {}
}  // namespace voldrin::module
