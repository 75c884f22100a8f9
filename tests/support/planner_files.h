// The planner's own files laid out in a test's data directory: control
// records and data sets written with the programs' own encoders.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

#include "common/control_record.h"
#include "module/data_files.h"
#include "support/process.h"

namespace voldrin::test {

// The saved data set in the order the module writes it.
inline constexpr const char* kSavedSetWriteOrder[] = {"LIFD.DAT", "LIFE.DAT", "LIFA.DAT", "LIFB.DAT",
                                                      "LIFC.DAT"};

inline std::string control_bytes(const ControlRecord& record) {
    auto bytes = encode_control_record(record);
    return std::string(bytes.begin(), bytes.end());
}

inline void write_control(const TempDir& dir, const ControlRecord& record) {
    dir.write(kControlFileName, control_bytes(record));
}

inline ControlRecord control_of(const TempDir& dir) {
    return decode_control_record(dir.read(kControlFileName));
}

// The record the shell writes when it starts the module in REGULAR mode.
inline ControlRecord regular_module_start(float analysis_mode) {
    ControlRecord c;
    c.module_request = 2;
    c.analysis_mode = analysis_mode;
    c.program_mode = kRegularMode;
    c.handover_code = 3;
    return c;
}

// Writes a data set into dir with the module's own file writer.
inline void write_data_set_in(const TempDir& dir, const module::PlanningData& data,
                              module::DataSet set = module::DataSet::saved) {
    char previous[PATH_MAX];
    if (!::getcwd(previous, sizeof previous)) return;
    if (::chdir(dir.path().c_str()) != 0) return;
    struct Back {
        const char* to;
        ~Back() {
            if (::chdir(to) != 0) {
            }
        }
    } back{previous};
    module::write_data_set(data, set);
}

}  // namespace voldrin::test
