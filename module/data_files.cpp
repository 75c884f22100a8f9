#include "module/data_files.h"

#include <vector>

#include "module/data_codec.h"
#include "storage/record_store.h"

namespace voldrin::module {

namespace {

// The order in which a set is read and written.
constexpr DataFile kSetOrder[] = {DataFile::d, DataFile::e, DataFile::a, DataFile::b, DataFile::c};

// The set's file of the layout: the layouts in order, the saved set first.
std::string file_name(DataSet set, DataFile file) {
    return kDataFileNames[static_cast<size_t>(file) + (set == DataSet::working ? 5 : 0)];
}

}  // namespace

void read_data_set(RecordStore& records, PlanningData& data, DataSet set) {
    DataSetRecords read;
    for (DataFile file : kSetOrder) {
        read[static_cast<size_t>(file)] =
            records.read_record(file_name(set, file), record_length(file));
    }
    decode_data_set(read, data);
}

namespace {

// The set's five files with their new records, in the set's write order.
void append_data_set(const PlanningData& data, DataSet set, std::vector<RecordWrite>& writes) {
    const DataSetRecords records = encode_data_set(data);
    for (DataFile file : kSetOrder) {
        writes.push_back({file_name(set, file), records[static_cast<size_t>(file)]});
    }
}

}  // namespace

void write_data_set(RecordStore& records, const PlanningData& data, DataSet set) {
    std::vector<RecordWrite> writes;
    append_data_set(data, set, writes);
    records.write_records(writes);
}

void write_handover(const Module& m) {
    std::vector<RecordWrite> writes{{kControlFileName, encode_control_record(m.control)}};
    if (!m.demonstration()) append_data_set(m.data, DataSet::working, writes);
    m.records.write_records(writes);
}

void delete_planning_data(Module& m) {
    // Writing first makes sure every file exists before the removal.
    write_data_set(m.records, m.data, DataSet::saved);
    if (!m.demonstration()) write_data_set(m.records, m.data, DataSet::working);
    // Removed as one set: LIFF.DAT to LIFJ.DAT, then LIFA.DAT to LIFE.DAT.
    std::vector<std::string> names;
    for (DataSet set : {DataSet::working, DataSet::saved}) {
        for (DataFile file : kDataFiles) names.push_back(file_name(set, file));
    }
    m.records.remove_files(names);
    PlanningData cleared;
    cleared.carried.d7 = m.data.carried.d7;
    cleared.carried.d8 = m.data.carried.d8;
    m.data = cleared;
    m.control.analysis_mode = kCurrentMode;
}

void load_planning_data(Module& m) {
    if (m.control.handover_code == handover_code::working_set) {
        read_data_set(m.records, m.data, DataSet::working);
        m.control.handover_code = handover_code::none;
        write_control_record(m.records, m.control);
    } else {
        read_data_set(m.records, m.data, DataSet::saved);
    }
}

void save_planning_data(const Module& m) {
    write_data_set(
        m.records, m.data,
        m.control.handover_code == handover_code::working_set ? DataSet::working : DataSet::saved);
}

}  // namespace voldrin::module
