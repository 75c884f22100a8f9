// The five record decoders take any bytes, and a decode, encode, decode round
// trip gives back the same quantities, bit for bit (NaN included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "module/data_codec.h"

namespace {

using voldrin::module::PlanningData;

bool same_bits(const PlanningData& a, const PlanningData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is cut into five records (a record may be empty, short or
    // longer than its length); byte i of the input goes to record i % 5.
    voldrin::module::DataSetRecords records;
    for (size_t i = 0; i < size; ++i) records[i % 5] += static_cast<char>(data[i]);

    PlanningData first;
    std::memset(static_cast<void*>(&first), 0, sizeof first);
    voldrin::module::decode_data_set(records, first);
    const voldrin::module::DataSetRecords encoded = voldrin::module::encode_data_set(first);
    for (size_t f = 0; f < encoded.size(); ++f) {
        if (encoded[f].size() !=
            voldrin::module::record_length(static_cast<voldrin::module::DataFile>(f)))
            std::abort();
    }
    PlanningData second;
    std::memset(static_cast<void*>(&second), 0, sizeof second);
    voldrin::module::decode_data_set(encoded, second);
    if (!same_bits(first, second)) std::abort();
    return 0;
}
