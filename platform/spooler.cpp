/*
 * Takes one slice off a wait's limit, bounding the slice before the subtraction and the remainder
 * after it.
 */
#include "platform/spooler.h"

#include <algorithm>

namespace voldrin {

std::chrono::milliseconds time_left(std::chrono::milliseconds left, std::chrono::milliseconds slice,
                                    bool stopped_in_slice,
                                    std::chrono::milliseconds longest_slice) {
    using std::chrono::milliseconds;
    // Unclamped, a negative slice would lengthen the wait: 30000 less -5 is 30005.
    slice = std::max(slice, milliseconds(0));
    if (stopped_in_slice) slice = std::min(slice, longest_slice);
    return std::max(left - slice, milliseconds(0));
}

}  // namespace voldrin
