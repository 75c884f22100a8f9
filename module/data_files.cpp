#include "module/data_files.h"

// Placeholder until the data files land.
namespace voldrin::module {
void read_data_set(PlanningData&, DataSet) {}
void write_data_set(const PlanningData&, DataSet) {}
void delete_planning_data(Module& m) { m.control.analysis_mode = kCurrentMode; }
}  // namespace voldrin::module
