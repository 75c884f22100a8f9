#include "module/data_codec.h"

#include <cstring>
#include <vector>

#include "base/coding.h"
#include "module/questionnaire_lines.h"

namespace voldrin::module {

namespace {

// One field of a record: a number of 4, 7 or 10 bytes (the float, then
// blanks) or a 10-character text. Exactly one of number / text is set.
struct Field {
    int width;
    float* number = nullptr;
    std::array<char, 10>* text = nullptr;
};

struct FileLayout {
    size_t length;
    std::vector<Field> fields;
};

// The five record layouts, the same for both sets: the field widths in record
// order. The lengths are the sums of the widths plus the unused tail of the
// first layout; bytes 133 to 139 of LIFA.DAT belong to no field (blanks).
FileLayout shape_of(DataFile which) {
    auto sevens = [](int count) { return std::vector<Field>(static_cast<size_t>(count), {7}); };
    switch (which) {
        case DataFile::a:
            return {140, sevens(19)};
        case DataFile::b: {
            FileLayout b{140, sevens(18)};
            b.fields.push_back({10});
            b.fields.push_back({4});
            return b;
        }
        case DataFile::c:
            return {98, sevens(14)};
        case DataFile::d:
            return {44, {{4}, {4}, {4}, {4}, {4}, {4}, {10}, {10}}};
        case DataFile::e:
            return {112, sevens(16)};
    }
    return {0, {}};
}

// The layout of a file with its fields bound to the quantities of p: the
// questionnaire lines where their table puts them, the rest here.
FileLayout layout_of(DataFile which, PlanningData& p) {
    FileLayout layout = shape_of(which);
    auto bind = [&layout](int field, float& v) {
        layout.fields[static_cast<size_t>(field - 1)].number = &v;
    };
    auto bind_at = [&](DataField place, float& v) {
        if (place.field != 0 && place.file == which) bind(place.field, v);
    };
    for (const QuestionnaireLine& line : questionnaire_lines()) {
        if (!line.figure) continue;
        Figure& figure = p.*line.figure;
        bind_at(line.current_field, figure.current);
        bind_at(line.proposed_field, figure.proposed);
        if (line.entered) bind_at(line.entered_field, p.*line.entered);
    }

    CarriedValues& k = p.carried;
    switch (which) {
        case DataFile::a:  // LIFA.DAT, LIFF.DAT
            bind(1, p.current.capital_available);
            bind(2, p.current.death_expenses);
            bind(3, k.a3);
            bind(4, k.a4);
            bind(5, p.current.capital_increase);
            bind(6, p.proposed.capital_increase);
            bind(7, k.a7);
            bind(16, p.after_tax_rate.current);
            bind(17, p.after_tax_rate.proposed);
            bind(18, k.a18);
            bind(19, k.a19);
            break;
        case DataFile::b:  // LIFB.DAT, LIFG.DAT
            bind(8, k.b8);
            bind(16, k.b16);
            bind(19, k.b19);
            bind(20, k.b20);
            break;
        case DataFile::c:  // LIFC.DAT, LIFH.DAT
            bind(11, k.c11);
            bind(12, k.c12);
            bind(13, k.c13);
            bind(14, k.c14);
            break;
        case DataFile::d:  // LIFD.DAT, LIFI.DAT
            bind(1, k.d1);
            bind(3, k.d3);
            layout.fields[6].text = &k.d7;
            layout.fields[7].text = &k.d8;
            break;
        case DataFile::e: {  // LIFE.DAT, LIFJ.DAT
            float* carried[] = {&k.e2,  &k.e3,  &k.e4,  &k.e5,  &k.e6,  &k.e7,  &k.e8, &k.e9,
                                &k.e10, &k.e11, &k.e12, &k.e13, &k.e14, &k.e15, &k.e16};
            for (int field = 2; field <= 16; ++field) bind(field, *carried[field - 2]);
            break;
        }
    }
    return layout;
}

void decode(std::string record, FileLayout& layout) {
    record.resize(layout.length, '\0');
    size_t at = 0;
    for (Field& f : layout.fields) {
        if (f.number) {
            *f.number = coding::get_le_float(record.data() + at);
        } else if (f.text) {
            std::memcpy(f.text->data(), record.data() + at, 10);
        }
        at += static_cast<size_t>(f.width);
    }
}

std::string encode(const FileLayout& layout) {
    std::string record(layout.length, ' ');
    size_t at = 0;
    for (const Field& f : layout.fields) {
        if (f.number) {
            coding::put_le_float(record.data() + at, *f.number);
        } else if (f.text) {
            std::memcpy(record.data() + at, f.text->data(), 10);
        }
        at += static_cast<size_t>(f.width);
    }
    return record;
}

}  // namespace

size_t record_length(DataFile file) {
    return shape_of(file).length;
}

void decode_data_set(const DataSetRecords& records, PlanningData& data) {
    for (DataFile file : kDataFiles) {
        FileLayout layout = layout_of(file, data);
        decode(records[static_cast<size_t>(file)], layout);
    }
    data.carried.e5 = data.carried.e11;
    data.carried.e12 = data.carried.e9;
}

DataSetRecords encode_data_set(const PlanningData& data) {
    PlanningData out = data;
    out.carried.e11 = out.carried.e5;
    out.carried.e12 = out.carried.e9;
    DataSetRecords records;
    for (DataFile file : kDataFiles) {
        records[static_cast<size_t>(file)] = encode(layout_of(file, out));
    }
    return records;
}

}  // namespace voldrin::module
