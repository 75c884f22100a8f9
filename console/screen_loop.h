// The one loop that runs the screens of either program. A screen draws, asks,
// updates the program's state and returns the screen that follows it; the
// loop runs one after the other until a successor ends the run (starting the
// other program or leaving). No screen runs screens of its own.
#pragma once

#include <functional>

namespace voldrin {

// Runs show(next) from `from` until ends(next), and returns that successor.
// `before_each`, when given, sees each screen before it is drawn and stops
// the run early by returning false; the run then returns the screen that was
// not drawn.
template <typename Next, typename Show, typename Ends>
Next run_screen_loop(Next from, Show&& show, Ends&& ends,
                     const std::function<bool(Next)>& before_each = {}) {
    Next next = from;
    while (!ends(next)) {
        if (before_each && !before_each(next)) break;
        next = show(next);
    }
    return next;
}

}  // namespace voldrin
