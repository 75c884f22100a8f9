#include "console/printer.h"

namespace voldrin {

void Printer::print(std::string_view text) {
    job_.append(text);
    column_ += static_cast<int>(text.size());
}

void Printer::line(std::string_view text) {
    print(text);
    job_ += "\r\n";
    column_ = 1;
}

void Printer::blank_lines(int count) {
    for (int i = 0; i < count; ++i) line();
}

void Printer::tab(int column) {
    if (column < 1) column = 1;
    while (column > 80) column -= 80;
    if (column_ > column) line();
    while (column_ < column) print(" ");
}

void Printer::end_printout() {
    if (job_.empty()) return;
    std::string job;
    job.swap(job_);
    column_ = 1;
    send(job);
}

}  // namespace voldrin
