// What the destination `lp` prints to said about itself, as the paper
// helper (print/voldrin_paper.c, started by platform/paper.h) writes it:
//
//   media WIDTH HEIGHT LEFT RIGHT TOP BOTTOM
//   pdf yes|no
//
// in hundredths of a millimetre, a margin of -1 not declared; "pdf no" for
// a destination that cannot take a PDF (a raw queue, or one whose formats
// leave PDF out). Lines it does not know are passed over.
#pragma once

#include <optional>
#include <string_view>

#include "platform/page.h"

namespace voldrin {

struct DestinationAnswer {
    std::optional<Paper> paper;  // none: not said, or not a sane paper (page_layout.h)
    bool takes_pdf = true;       // false only where the destination said so
};

DestinationAnswer read_destination_answer(std::string_view text);

}  // namespace voldrin
