#include "module/data_codec.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace voldrin::module {

namespace {

// One field of a record: a number of 4, 7 or 10 bytes (the float, then
// blanks) or a 10-character text. Exactly one of number / text is set.
struct Field {
    int width;
    float* number = nullptr;
    std::array<char, 10>* text = nullptr;
};

Field n7(float& v) {
    return {7, &v};
}
Field n4(float& v) {
    return {4, &v};
}
Field n10(float& v) {
    return {10, &v};
}
Field t10(std::array<char, 10>& t) {
    return {10, nullptr, &t};
}

// The layout of each file, its fields bound to the quantities of p. Field
// order is record order; the lengths are the sums of the widths plus the
// unused tail of the first layout.

struct FileLayout {
    size_t length;
    std::vector<Field> fields;
};

// clang-format off
FileLayout layout_of(DataFile which, PlanningData& p) {
    CarriedValues& k = p.carried;
    switch (which) {
        case DataFile::a:  // LIFA.DAT, LIFF.DAT; bytes 133 to 139 belong to no field (blanks)
            return {140, {
                n7(p.current.capital_available),        //  1
                n7(p.current.death_expenses),           //  2
                n7(k.a3), n7(k.a4),                     //  3, 4
                n7(p.current.capital_increase),         //  5
                n7(p.proposed.capital_increase),        //  6
                n7(k.a7),                               //  7
                n7(p.spouse_income.current),            //  8  I(8)
                n7(p.spouse_income.proposed),           //  9
                n7(p.other_income.current),             // 10  I(9)
                n7(p.other_income.proposed),            // 11
                n7(p.savings.current),                  // 12  I(11) committed
                n7(p.savings.proposed),                 // 13
                n7(p.retirement_balances.current),      // 14  I(12) committed
                n7(p.retirement_balances.proposed),     // 15
                n7(p.after_tax_rate.current),           // 16
                n7(p.after_tax_rate.proposed),          // 17
                n7(k.a18), n7(k.a19)}};                 // 18, 19
        case DataFile::b:  // LIFB.DAT, LIFG.DAT
            return {140, {
                n7(p.income_required.current),          //  1  I(1)
                n7(p.personal_insurance.current),       //  2  I(2)
                n7(p.group_insurance.current),          //  3  I(3)
                n7(p.mortgage_insurance.current),       //  4  I(4)
                n7(p.other_insurance.current),          //  5  I(5)
                n7(p.pension_insurance.current),        //  6  I(6)
                n7(p.burial_expenses.current),          //  7  I(10)
                n7(k.b8),                               //  8
                n7(p.income_required.proposed),         //  9  I(1)
                n7(p.personal_insurance.proposed),      // 10  I(2)
                n7(p.group_insurance.proposed),         // 11  I(3)
                n7(p.mortgage_insurance.proposed),      // 12  I(4)
                n7(p.other_insurance.proposed),         // 13  I(5)
                n7(p.pension_insurance.proposed),       // 14  I(6)
                n7(p.burial_expenses.proposed),         // 15  I(10)
                n7(k.b16),                              // 16
                n7(p.sale_proceeds.current),            // 17  I(18)
                n7(p.sale_proceeds.proposed),           // 18
                n10(k.b19),                             // 19
                n4(k.b20)}};                            // 20
        case DataFile::c:  // LIFC.DAT, LIFH.DAT
            return {98, {
                n7(p.emergency_fund.current),           //  1  I(13) committed
                n7(p.emergency_fund.proposed),          //  2
                n7(p.education_fund.current),           //  3  I(14) committed
                n7(p.education_fund.proposed),          //  4
                n7(p.mortgage_balance.current),         //  5  I(15)
                n7(p.mortgage_balance.proposed),        //  6
                n7(p.policy_loans.current),             //  7  I(17)
                n7(p.policy_loans.proposed),            //  8
                n7(p.other_debts.current),              //  9  I(16) committed
                n7(p.other_debts.proposed),             // 10
                n7(k.c11), n7(k.c12), n7(k.c13), n7(k.c14)}};  // 11 to 14
        case DataFile::d:  // LIFD.DAT, LIFI.DAT
            return {44, {
                n4(k.d1),                               //  1
                n4(p.tax_bracket.current),              //  2  F(2)
                n4(k.d3),                               //  3
                n4(p.tax_bracket.proposed),             //  4  F(2)
                n4(p.yield_rate.current),               //  5  F(1)
                n4(p.yield_rate.proposed),              //  6  F(1)
                t10(k.d7), t10(k.d8)}};                 //  7, 8
        case DataFile::e:  // LIFE.DAT, LIFJ.DAT
            return {112, {
                n7(p.entered_emergency_fund),           //  1  I(13) entered
                n7(k.e2), n7(k.e3), n7(k.e4), n7(k.e5), n7(k.e6), n7(k.e7), n7(k.e8),
                n7(k.e9), n7(k.e10), n7(k.e11), n7(k.e12), n7(k.e13), n7(k.e14), n7(k.e15),
                n7(k.e16)}};                            //  2 to 16
    }
    return {0, {}};
}
// clang-format on

float decode_float(const char* bytes) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(bytes[i]);
    return std::bit_cast<float>(bits);
}

void encode_float(float v, char* bytes) {
    auto bits = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void decode(std::string record, FileLayout& layout) {
    record.resize(layout.length, '\0');
    size_t at = 0;
    for (Field& f : layout.fields) {
        if (f.number) {
            *f.number = decode_float(record.data() + at);
        } else {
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
            encode_float(*f.number, record.data() + at);
        } else {
            std::memcpy(record.data() + at, f.text->data(), 10);
        }
        at += static_cast<size_t>(f.width);
    }
    return record;
}

}  // namespace

size_t record_length(DataFile file) {
    PlanningData scratch;
    return layout_of(file, scratch).length;
}

void decode_data_set(const DataSetRecords& records, PlanningData& data) {
    for (DataFile file : {DataFile::a, DataFile::b, DataFile::c, DataFile::d, DataFile::e}) {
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
    for (DataFile file : {DataFile::a, DataFile::b, DataFile::c, DataFile::d, DataFile::e}) {
        records[static_cast<size_t>(file)] = encode(layout_of(file, out));
    }
    return records;
}

}  // namespace voldrin::module
