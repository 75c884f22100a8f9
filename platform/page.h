// A sheet of paper and where lines of text go on it: the terms in which the
// print layer (print/page_layout.h) and the spooler's back ends speak of a
// page. All lengths in points (1/72 inch).
#pragma once

namespace voldrin {

// A sheet and the margins of its printable area.
struct Paper {
    double width = 0;
    double height = 0;
    double left = 36;
    double right = 36;
    double top = 36;
    double bottom = 36;
};

// Where the lines of a page go: the type's size (its em, the height of the
// font's design square), the distance from one baseline to the next, the x
// of each line's first column and the y of the first line's baseline, both
// from the sheet's lower left; each character advances 0.6 of the size
// (Courier's and Courier New's advance).
struct PageLayout {
    double page_width = 0;
    double page_height = 0;
    double font_size = 0;
    double line_pitch = 0;
    double left = 0;
    double first_baseline = 0;
};

// Courier's advance, in sizes.
inline constexpr double kCourierAdvance = 0.6;

}  // namespace voldrin
