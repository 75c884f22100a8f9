#include "console/printer.h"

#include <algorithm>
#include <cstdlib>

#include "console/pdf.h"
#include "console/pdf_paper.h"
#include "console/terminal.h"
#include "platform/fatal_locations.h"
#include "platform/paper.h"
#include "platform/program.h"
#include "platform/spooler.h"
#include "platform/terminal.h"

namespace voldrin {

namespace {

using fatal_location::kPrintFolderFailed;
using fatal_location::kSpoolerFailed;
using fatal_location::kSpoolerNotStarted;

// The longest page the planner prints (the current vs. proposed
// illustration with a short column on the laser set-up) and its width: every
// printout has the same type size.
constexpr int kLongestPage = 70;
constexpr int kColumns = 80;

bool text_format() {
    const char* format = std::getenv("VOLDRIN_PRINT_FORMAT");
    return format && std::string_view(format) == "text";
}

// The spooler's answer: nothing when the printout went out, else the
// failure it stands for. Keys typed at the terminal while the printout was on
// its way (Return pressed again and again while nothing seemed to happen)
// must not answer the prompts that follow, whatever came of it.
void raise_for(SpoolResult result, const char* failed_at) {
    if (result != SpoolResult::hung_up) discard_typed_keys();
    switch (result) {
        case SpoolResult::sent:
            return;
        case SpoolResult::not_started:
        case SpoolResult::timed_out:
            throw FatalError{"Device timeout", kSpoolerNotStarted};
        case SpoolResult::interrupted:
            take_break_request();
            throw BreakRequested{};
        case SpoolResult::hung_up:
            throw InputEnded{};
        case SpoolResult::failed:
            break;
    }
    throw FatalError{"Device fault", failed_at};
}

}  // namespace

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

std::string printout_name(std::string_view job) {
    auto has = [&](std::string_view text) { return job.find(text) != std::string_view::npos; };
    if (has("REGISTRATION/ORDER FORM")) return "order-form";
    if (has("INSURANCE INFORMATION DATA")) return "data-sheet";
    if (has("Page 2 of 2 Pages")) return "questionnaire-page-2";
    if (has("QUESTIONNAIRE")) return "questionnaire-page-1";
    if (has("CAPITAL NEEDS")) return "illustration";
    return "printout";
}

std::string printout_pdf(std::string_view job, const Paper& paper) {
    const std::vector<PdfPage> pages = pages_of_text(job);
    size_t rows = kLongestPage;
    size_t columns = kColumns;
    for (const PdfPage& page : pages) {
        rows = std::max(rows, page.size());
        for (const std::string& line : page) columns = std::max(columns, line.size());
    }
    return pdf_document(pages, layout_on(paper, static_cast<int>(rows), static_cast<int>(columns)),
                        "KOVAR " + printout_name(job));
}

void SpoolerPrinter::send(const std::string& job) {
    const std::string folder = print_folder();
    if (!folder.empty()) {
        const std::string pdf = printout_pdf(job, paper_without_destination(locale_paper()));
        std::string written;
        raise_for(write_printout_file(folder, printout_name(job) + "-" + local_time_stamp(), pdf,
                                      written),
                  kPrintFolderFailed);
        if (while_printing_) while_printing_();
        return;
    }
    if (text_format() || !spooler_takes_pdf()) {
        raise_for(spool_job([&] { return job; }, timeout_, break_requested, while_printing_),
                  kSpoolerFailed);
        return;
    }
    const auto laid_out = [&] {
        const std::optional<MediaFacts> media = destination_media();
        std::optional<Paper> paper;
        if (media) paper = paper_of(*media);
        if (!paper) paper = paper_without_destination(locale_paper());
        return printout_pdf(job, *paper);
    };
    raise_for(spool_job(laid_out, timeout_, break_requested, while_printing_), kSpoolerFailed);
}

}  // namespace voldrin
