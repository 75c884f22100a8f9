// The control record decoder takes any file content; what it decodes encodes
// to a record that decodes to the same ten values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/control_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    voldrin::ControlRecord record = voldrin::decode_control_record(bytes);
    voldrin::ControlRecord again =
        voldrin::decode_control_record(voldrin::encode_control_record(record));
    if (!(again == record)) std::abort();
    return 0;
}
