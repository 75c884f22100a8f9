// The planning data files LIFA.DAT to LIFJ.DAT: two sets of five files with
// identical record layouts.
#pragma once

#include <string>

#include "module/module.h"

namespace voldrin::module {

enum class DataSet {
    saved,    // LIFA.DAT .. LIFE.DAT: the user's data
    working,  // LIFF.DAT .. LIFJ.DAT: carries the data across a hand-over
};

// Reads the five files of the set into data, in the set's read order (missing
// files are created empty and read as zeros). No message, no copy rules.
void read_data_set(RecordStore& records, PlanningData& data, DataSet set);

// Writes the five files of the set crash-safe as one set (see record_file.h),
// applying the rules of every write (LIFE field 11 from field 5, 12 from 9).
void write_data_set(RecordStore& records, const PlanningData& data, DataSet set);

// The hand-over to the print and help part: the control record and then, in
// REGULAR mode, the working set, written as one set. A crash part way never
// leaves a hand-over code 1 in the control file beside an older working set,
// which the next start would load.
void write_handover(const Module& m);

// Deletes all planning data: writes the saved set (and in REGULAR mode the
// working set), removes all ten files, zeroes every stored quantity and the
// entered current values (not the two carried texts), and sets the analysis
// mode to CURRENT mode.
void delete_planning_data(Module& m);

// Load planning data (REGULAR start-up): with hand-over code 1 the working
// set, after which the code becomes 0 and the control record is written;
// otherwise the saved set. Shows nothing.
void load_planning_data(Module& m);

// Save planning data (save and leave in REGULAR mode): the working set with
// hand-over code 1, otherwise the saved set. Shows nothing.
void save_planning_data(const Module& m);

}  // namespace voldrin::module
