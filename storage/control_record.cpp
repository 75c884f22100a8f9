#include "storage/control_record.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "base/coding.h"
#include "storage/record_store.h"

namespace voldrin {

namespace {

// Offset and width of the ten fields, in record order.
struct FieldPlace {
    int offset;
    int width;
};
constexpr std::array<FieldPlace, 10> kFields{
    {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 5}, {13, 2}, {15, 2}, {17, 4}, {21, 4}, {25, 2}}};

std::array<float*, 10> fields_of(ControlRecord& r) {
    return {&r.module_request,    &r.presentation_flag, &r.status_code,  &r.analysis_mode,
            &r.presentation_step, &r.reserved_6,        &r.program_mode, &r.handover_code,
            &r.reserved_9,        &r.printer_setup};
}

int16_t to_int16(float value) {
    double v = static_cast<double>(value);
    if (std::isnan(v)) return 0;
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    // Nearest integer, halfway to even: adding and taking away 2^52 leaves no
    // fraction bits, and the addition rounds as the default mode does, to
    // nearest, ties to even. (Done here rather than with the maths library,
    // which the programs then need not load at each start.)
    const double shift = v < 0 ? -4503599627370496.0 : 4503599627370496.0;
    return static_cast<int16_t>((v + shift) - shift);
}

}  // namespace

ControlRecord decode_control_record(const std::string& bytes) {
    ControlRecord record;
    auto fields = fields_of(record);
    for (size_t i = 0; i < kFields.size(); ++i) {
        // A short record reads as zeros past its end.
        const size_t at = static_cast<size_t>(kFields[i].offset);
        const char field[2] = {at < bytes.size() ? bytes[at] : '\0',
                               at + 1 < bytes.size() ? bytes[at + 1] : '\0'};
        *fields[i] = static_cast<float>(static_cast<int16_t>(coding::get_le16(field)));
    }
    return record;
}

std::string encode_control_record(const ControlRecord& record) {
    std::string bytes(kControlRecordLength, '\0');
    ControlRecord copy = record;
    auto fields = fields_of(copy);
    for (size_t i = 0; i < kFields.size(); ++i) {
        const size_t at = static_cast<size_t>(kFields[i].offset);
        coding::put_le16(bytes.data() + at, static_cast<uint16_t>(to_int16(*fields[i])));
        for (int k = 2; k < kFields[i].width; ++k) bytes[at + static_cast<size_t>(k)] = ' ';
    }
    return bytes;
}

ControlRecord read_control_record(RecordStore& records) {
    return decode_control_record(records.read_record(kControlFileName, kControlRecordLength));
}

void write_control_record(RecordStore& records, const ControlRecord& record) {
    records.write_records({{kControlFileName, encode_control_record(record)}});
}

void normalising_write(RecordStore& records, ControlRecord& record) {
    // No analysis mode yet (0), or one the module does not know: CURRENT mode.
    if (record.analysis_mode == kNoAnalysisMode || record.analysis_mode > kCurrentVsProposedMode) {
        record.analysis_mode = kCurrentMode;
    }
    record.module_request = module_request::fresh_start;
    write_control_record(records, record);
}

}  // namespace voldrin
