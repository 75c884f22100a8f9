// Number and text answers: any typed line is either accepted under the answer
// rules or refused, never a crash; accepted texts obey the rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    (void)voldrin::parse_number_answer(line);
    auto text = voldrin::parse_text_answer(line);
    if (text) {
        if (text->size() > 255) std::abort();
        if (text->find(',') != std::string::npos) std::abort();
        if (!text->empty() && (text->front() == ' ' || text->back() == ' ')) std::abort();
    }
    return 0;
}
