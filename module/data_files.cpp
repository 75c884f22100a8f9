#include "module/data_files.h"

#include <vector>

#include "common/record_file.h"
#include "module/data_codec.h"

namespace voldrin::module {

namespace {

struct SetFile {
    const char* name;
    DataFile layout;
};

// Each set in its read and write order.
std::array<SetFile, 5> files_of(DataSet set) {
    if (set == DataSet::working) {
        return {{{"LIFI.DAT", DataFile::d},
                 {"LIFJ.DAT", DataFile::e},
                 {"LIFF.DAT", DataFile::a},
                 {"LIFG.DAT", DataFile::b},
                 {"LIFH.DAT", DataFile::c}}};
    }
    return {{{"LIFD.DAT", DataFile::d},
             {"LIFE.DAT", DataFile::e},
             {"LIFA.DAT", DataFile::a},
             {"LIFB.DAT", DataFile::b},
             {"LIFC.DAT", DataFile::c}}};
}

}  // namespace

void read_data_set(PlanningData& data, DataSet set) {
    DataSetRecords records;
    for (const SetFile& file : files_of(set)) {
        records[static_cast<size_t>(file.layout)] =
            read_record(file.name, record_length(file.layout));
    }
    decode_data_set(records, data);
}

namespace {

// The set's five files with their new records, in the set's write order.
void append_data_set(const PlanningData& data, DataSet set, std::vector<RecordWrite>& writes) {
    const DataSetRecords records = encode_data_set(data);
    for (const SetFile& file : files_of(set)) {
        writes.push_back({file.name, records[static_cast<size_t>(file.layout)]});
    }
}

}  // namespace

void write_data_set(const PlanningData& data, DataSet set) {
    std::vector<RecordWrite> writes;
    append_data_set(data, set, writes);
    write_records(writes);
}

void write_handover(const Module& m) {
    auto control = encode_control_record(m.control);
    std::vector<RecordWrite> writes{{kControlFileName, std::string(control.begin(), control.end())}};
    if (!m.demonstration()) append_data_set(m.data, DataSet::working, writes);
    write_records(writes);
}

void delete_planning_data(Module& m) {
    // Writing first makes sure every file exists before the removal.
    write_data_set(m.data, DataSet::saved);
    if (!m.demonstration()) write_data_set(m.data, DataSet::working);
    remove_files({"LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT", "LIFA.DAT", "LIFB.DAT",
                  "LIFC.DAT", "LIFD.DAT", "LIFE.DAT"});
    PlanningData cleared;
    cleared.carried.d7 = m.data.carried.d7;
    cleared.carried.d8 = m.data.carried.d8;
    m.data = cleared;
    m.control.analysis_mode = kCurrentMode;
}

void load_planning_data(Module& m) {
    if (m.control.handover_code == handover_code::working_set) {
        read_data_set(m.data, DataSet::working);
        m.control.handover_code = handover_code::none;
        write_control_record(m.control);
    } else {
        read_data_set(m.data, DataSet::saved);
    }
}

void save_planning_data(const Module& m) {
    write_data_set(m.data, m.control.handover_code == handover_code::working_set
                               ? DataSet::working
                               : DataSet::saved);
}

}  // namespace voldrin::module
