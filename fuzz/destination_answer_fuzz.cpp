// read_destination_answer() over any bytes, as the paper helper's output
// might come (cut short, from another program, absurd): never a crash; a
// paper it gives is a sane one, and the page laid out on it has type of a
// positive, finite size within the sheet.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "print/destination.h"
#include "print/page_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const voldrin::DestinationAnswer answer = voldrin::read_destination_answer(text);
    if (!answer.paper) return 0;
    if (!voldrin::sane_paper(*answer.paper)) std::abort();
    const voldrin::PageLayout layout = voldrin::layout_on(*answer.paper);
    if (!(layout.font_size > 0) || !std::isfinite(layout.font_size)) std::abort();
    if (layout.left < 0 || layout.left > answer.paper->width) std::abort();
    if (layout.first_baseline < 0 || layout.first_baseline > answer.paper->height) std::abort();
    return 0;
}
