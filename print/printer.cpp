#include "print/printer.h"

#include "platform/paper.h"
#include "platform/program.h"
#include "platform/spooler.h"
#include "platform/terminal.h"
#include "print/destination.h"
#include "print/page_layout.h"
#include "print/pdf.h"

namespace voldrin {

namespace {

using fatal::kPrintFolderFailed;
using fatal::kSpoolerFailed;
using fatal::kSpoolerNotStarted;

// The spooler's answer: nothing when the printout went out, else the
// failure it stands for. Keys typed at the terminal while the printout was on
// its way (Return pressed again and again while nothing seemed to happen)
// must not answer the prompts that follow, whatever came of it.
void raise_for(SpoolResult result, const FatalErrorKind& failed_at) {
    if (result != SpoolResult::hung_up) discard_typed_keys();
    switch (result) {
        case SpoolResult::sent:
            return;
        case SpoolResult::not_started:
        case SpoolResult::timed_out:
            throw FatalError(kSpoolerNotStarted);
        case SpoolResult::interrupted:
            take_break_request();
            throw BreakRequested{};
        case SpoolResult::hung_up:
            throw InputEnded{};
        case SpoolResult::failed:
            break;
    }
    throw FatalError(failed_at);
}

// The one page rule, for the back ends that lay the pages out on a printer's
// own paper (GDI).
PageLayout layout_of_pages(const Paper& paper, const Pages& pages) {
    return printout_layout_on(paper, pages);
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

void Printer::end_printout(Printout printout) {
    if (job_.empty()) return;
    std::string job;
    job.swap(job_);
    column_ = 1;
    send(job, printout);
}

std::string printout_pdf(std::string_view job, const Paper& paper, Printout printout) {
    const Pages pages = pages_of_text(job);
    return pdf_document(pages, printout_layout_on(paper, pages), printout_title(printout));
}

void SpoolerPrinter::send(const std::string& job, Printout printout) {
    if (!settings_.folder.empty()) {
        const std::string pdf = printout_pdf(job, system_locale_paper(), printout);
        std::string written;
        raise_for(
            write_printout_file(
                settings_.folder,
                local_time_stamp() + "-" + std::string(printout_file_name(printout)), pdf, written),
            kPrintFolderFailed);
        if (while_printing_) while_printing_();
        return;
    }
    SpoolJob spool;
    spool.title = printout_title(printout);
    if (settings_.text) {
        spool.bytes = [&] { return job; };
        raise_for(spool_job(spool, timeout_, break_requested, while_printing_), kSpoolerFailed);
        return;
    }
    spool.pages = pages_of_text(job);
    spool.layout_rule = layout_of_pages;
    // The destination is asked while `lp` starts; the job is laid out on its
    // paper when it answers, or as plain text where it cannot take a PDF.
    PaperQuery query;
    spool.bytes = [&]() -> std::string {
        const DestinationAnswer destination =
            read_destination_answer(query.answer(kPaperAnswerTimeout, break_requested));
        if (!destination.takes_pdf) return job;
        const Paper paper = destination.paper ? *destination.paper : system_locale_paper();
        return pdf_document(spool.pages, printout_layout_on(paper, spool.pages),
                            printout_title(printout));
    };
    raise_for(spool_job(spool, timeout_, break_requested, while_printing_), kSpoolerFailed);
}

}  // namespace voldrin
