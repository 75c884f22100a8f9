/*
 * Returns rules as text, but draws the wait screen itself.
 */
#include "common/screen_pieces.h"

#include "common/console.h"

namespace voldrin {

// Length must not be negative: the cast would make it huge.
std::string rule_line(int length) { return std::string(static_cast<size_t>(length), '-'); }

void wait_screen(Console& console, std::string_view message) {
    console.clear();
    console.line();
    console.line();
    console.line();
    console.line(message);
    console.flush();
}

}  // namespace voldrin
