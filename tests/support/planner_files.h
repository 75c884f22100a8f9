// The planner's own files laid out in a test's data directory: control
// records and data sets written with the programs' own encoders.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "module/data_files.h"
#include "storage/control_record.h"
#include "storage/record_file.h"
#include "support/planning_cases.h"
#include "support/process.h"
#include "support/test_records.h"

namespace voldrin::test {

// The saved data set, and the working data set the module writes for the
// print and help part.
inline constexpr const char* kSavedSet[] = {"LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT",
                                            "LIFE.DAT"};
inline constexpr const char* kWorkingSet[] = {"LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT",
                                              "LIFJ.DAT"};

// Every data file: the saved set, then the working set.
inline std::vector<std::string> data_files() {
    std::vector<std::string> names(std::begin(kSavedSet), std::end(kSavedSet));
    names.insert(names.end(), std::begin(kWorkingSet), std::end(kWorkingSet));
    return names;
}

// The saved data set in the order the module writes it.
inline constexpr const char* kSavedSetWriteOrder[] = {"LIFD.DAT", "LIFE.DAT", "LIFA.DAT",
                                                      "LIFB.DAT", "LIFC.DAT"};

inline std::string control_bytes(const ControlRecord& record) {
    return encode_control_record(record);
}

inline void write_control(const TempDir& dir, const ControlRecord& record) {
    dir.write(kControlFileName, control_bytes(record));
}

inline ControlRecord control_of(const TempDir& dir) {
    return decode_control_record(dir.read(kControlFileName));
}

inline std::string fields_of(const ControlRecord& c) {
    std::ostringstream out;
    out << "{module_request " << c.module_request << ", presentation_flag " << c.presentation_flag
        << ", status_code " << c.status_code << ", analysis_mode " << c.analysis_mode
        << ", presentation_step " << c.presentation_step << ", reserved_6 " << c.reserved_6
        << ", program_mode " << c.program_mode << ", handover_code " << c.handover_code
        << ", reserved_9 " << c.reserved_9 << ", printer_setup " << c.printer_setup << "}";
    return out.str();
}

// Compares two records whole and, when they differ, shows both field by field:
//   EXPECT_PRED_FORMAT2(same_record, control_of(dir), (ControlRecord{...}));
inline ::testing::AssertionResult same_record(const char* actual_text, const char* expected_text,
                                              const ControlRecord& actual,
                                              const ControlRecord& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual_text << "\n    is " << fields_of(actual) << "\n"
                                         << expected_text << "\n    is " << fields_of(expected);
}

// The record the shell writes when it starts the module in REGULAR mode.
inline ControlRecord regular_module_start(float analysis_mode) {
    return {.module_request = module_request::fresh_start,
            .analysis_mode = analysis_mode,
            .program_mode = kRegularMode,
            .handover_code = handover_code::back_to_shell};
}

// The same record as the module's start-up leaves it.
inline ControlRecord regular_module_started(float analysis_mode) {
    return {.module_request = module_request::fresh_start,
            .status_code = status_code::module_started,
            .analysis_mode = analysis_mode,
            .program_mode = kRegularMode,
            .handover_code = handover_code::back_to_shell};
}

// Writes a data set into dir with the module's own file writer, and leaves
// the files as a copy of them would be: without the journal the writer keeps.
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
    module::write_data_set(voldrin::test::test_records(), data, set);
    ::unlink(kJournalFileName);
}

// A user's last save: total capital available 259,000 (I(2) 125,000 +
// I(3) 40,000 + I(11) 64,000 + I(18) 30,000).
inline module::PlanningData saved_case() {
    using module::LineId;
    return planning_case({{LineId::income_required, {5500, 6500}},
                          {LineId::personal_insurance, {125000, 250000}},
                          {LineId::group_insurance, {40000, 40000}},
                          {LineId::spouse_income, {1800, 1800}},
                          {LineId::burial_expenses, {7000, 7000}},
                          {LineId::savings, {64000, 64000}},
                          {LineId::emergency_fund, {15000, 15000}},
                          {LineId::mortgage_balance, {98000, 98000}},
                          {LineId::sale_proceeds, {30000, 30000}},
                          {LineId::yield_rate, {9, 9}},
                          {LineId::tax_bracket, {28, 28}}},
                         {6.48f, 6.48f});
}

// The module screen's total for the saved case, and after I(2) is raised to
// 300,000.
inline const std::string kSavedTotal =
    "          TOTAL CAPITAL AVAILABLE:............ $  259,000\n";
inline const std::string kEditedTotal =
    "          TOTAL CAPITAL AVAILABLE:............ $  434,000\n";

// The record the shell writes when it starts the module in REGULAR, CURRENT
// mode, with the status code the module's start-up writes, so that start-up
// leaves the control file byte for byte as it is.
inline const ControlRecord kSavedCaseControl = regular_module_started(kCurrentMode);

// A data directory as the shell leaves it when it starts the module, with the
// saved case on disk.
inline void lay_out_saved_case(const TempDir& dir) {
    write_control(dir, kSavedCaseControl);
    write_data_set_in(dir, saved_case());
}

}  // namespace voldrin::test
