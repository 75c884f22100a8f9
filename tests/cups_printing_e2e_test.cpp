// Printing through a real print spooler: the real `lp`, the CUPS scheduler,
// its text filter and a cups-pdf queue, all of a scheduler of the test's own
// (support/private_cups.h, tools/cups.sh start DIR). Each printout is
// printed twice, from two directories laid out alike and with the same
// answers: once through the stand-in `lp`, which keeps the bytes the planner
// sent, and once through the real one. Every job must come out as a PDF of
// one page that holds every line the planner sent.
//
// Then, through the queues with a real printer's margins (PDF-Letter and
// PDF-A4, tools/cups.sh), every printout laid out by the planner as a PDF on
// the queue's paper: one sheet per page, every line whole and in order, type
// of 9 points or more, and a PDF that qpdf finds sound, both as the planner
// sent it and as it came out.
//
// Where that scheduler cannot run (not as root, cups-pdf missing) the tests
// are skipped; with VOLDRIN_REQUIRE_CUPS=1 (as CI runs them) they fail instead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "storage/control_record.h"
#include "support/planner_files.h"
#include "support/printouts.h"
#include "support/private_cups.h"
#include "support/process.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

namespace fs = std::filesystem;

std::string trim_right(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The private scheduler's cups-pdf queue PDF, the destination its
// environment names (LPDEST), and where it writes its files; a reason in
// `missing` otherwise.
struct PdfQueue {
    std::string name = "PDF";
    std::string lp;   // the real lp
    std::string dir;  // cups-pdf's output directory for the queue
    std::string missing;
};

PdfQueue find_pdf_queue() {
    PdfQueue q;
    for (const char* tool : {"lp", "lpstat", "pdfinfo", "pdftotext"}) {
        if (run_command(std::string("command -v ") + tool + " >/dev/null 2>&1").status != 0) {
            q.missing = std::string(tool) + " is not installed";
            return q;
        }
    }
    q.missing = private_cups().missing();
    q.lp = trim_right(run_command("command -v lp").output);
    q.dir = private_cups().pdf_dir(q.name);
    return q;
}

std::set<std::string> pdf_files(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
        if (entry.path().extension() == ".pdf") names.insert(entry.path().string());
    }
    return names;
}

// cups-pdf names a job's file "<title>-job_<id>.pdf": ordered by job id.
long job_number(const std::string& path) {
    static const std::regex id("job_([0-9]+)");
    std::smatch m;
    return std::regex_search(path, m, id) ? std::stol(m[1]) : 0;
}

// Waits until the queue has no job left to process, then returns the PDF
// files written since `before`, in job order. Only jobs read from standard
// input, as the planner's are ("stdin-job_<id>.pdf"): a program printing to
// the same queue meanwhile under a title of its own is not counted.
std::vector<std::string> finished_jobs(const std::string& queue, const std::string& dir,
                                       const std::set<std::string>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const std::string pending = "lpstat -o " + shell_quoted(queue) + " 2>/dev/null";
    while (!run_command(pending).output.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "jobs still queued after 90 s:\n" << run_command(pending).output;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> jobs;
    for (const std::string& name : pdf_files(dir)) {
        const std::string file = fs::path(name).filename().string();
        if (!before.count(name) && file.starts_with("stdin") &&
            file.find("job_") != std::string::npos) {
            jobs.push_back(name);
        }
    }
    std::sort(jobs.begin(), jobs.end(), [](const std::string& a, const std::string& b) {
        return job_number(a) < job_number(b);
    });
    return jobs;
}

std::vector<std::string> finished_jobs(const PdfQueue& q, const std::set<std::string>& before) {
    return finished_jobs(q.name, q.dir, before);
}

int pages_of(const std::string& pdf) {
    static const std::regex pages("\nPages: +([0-9]+)");
    std::smatch m;
    const std::string info = "\n" + run_command("pdfinfo " + shell_quoted(pdf) + " 2>&1").output;
    return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

// The PDF's text, each character in its column: the text filter prints 10
// characters per inch, 7.2 points each, from the page's edge (cups-pdf has no
// margins).
std::string text_of(const std::string& pdf) {
    return printed_alike(
        run_command("pdftotext -fixed 7.2 " + shell_quoted(pdf) + " - 2>&1").output);
}

// Each non-blank line the planner sent appears whole in the PDF's text, in
// order, blanks at the end aside.
void expect_lines_in(const std::string& pdf_text, const std::string& job) {
    std::vector<std::string> text_lines;
    for (const std::string& line : split_lines(pdf_text, "\n"))
        text_lines.push_back(trim_right(line));
    size_t at = 0;
    for (const std::string& sent : split_lines(job, "\r\n")) {
        const std::string line = trim_right(sent);
        if (line.empty()) continue;
        size_t found = at;
        while (found < text_lines.size() && text_lines[found] != line) ++found;
        if (found == text_lines.size()) {
            ADD_FAILURE() << "missing from the PDF, in order: \"" << line << "\"\nPDF text:\n"
                          << pdf_text << "\nprinted text:\n"
                          << job;
            return;
        }
        at = found + 1;
    }
}

TEST(CupsPrintingEndToEnd, EveryPrintoutIsOnePagePerJobWithAllItsLines) {
    const bool required = [] {
        const char* v = ::getenv("VOLDRIN_REQUIRE_CUPS");
        return v && std::string(v) == "1";
    }();
    const PdfQueue q = find_pdf_queue();
    if (!q.missing.empty()) {
        const std::string why = "no CUPS PDF queue to print to: " + q.missing +
                                " (tests that print through CUPS run as root)";
        if (required) FAIL() << why;
        GTEST_SKIP() << why;
    }

    const PrivateCupsEnvironment environment(private_cups());

    // Whether pdftotext can read what the queue makes of plain text at all,
    // before any printout: it cannot unless the queue converts its PDF to
    // PostScript with cairo (tools/cups.sh tells why).
    {
        const std::set<std::string> before = pdf_files(q.dir);
        const Command sent = run_command("printf 'VOLDRIN PRINTING PROBE\\r\\n' | lp -d " +
                                         shell_quoted(q.name) + " >/dev/null 2>&1");
        ASSERT_EQ(sent.status, 0) << "lp could not send a job to " << q.name;
        const std::vector<std::string> probe = finished_jobs(q, before);
        ASSERT_EQ(probe.size(), 1u) << "no PDF of the probe job in " << q.dir;
        const std::string text = text_of(probe[0]);
        for (const std::string& file : probe) fs::remove(file);
        if (text.find("VOLDRIN PRINTING PROBE") == std::string::npos) {
            const std::string why = "pdftotext cannot read the text of " + q.name + "'s PDFs (\"" +
                                    trim_right(text) +
                                    "\"); the queue option "
                                    "pdftops-renderer-default=pdftocairo mends that";
            if (required) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }

    for (const Printout& p : printouts()) {
        SCOPED_TRACE(p.name);
        RunOptions options;
        options.input = script(p.answers);
        options.timeout_seconds = 60;

        TempDir captured;
        p.lay_out(captured);
        const RunResult fake = run_in(captured, p.program, options);
        ASSERT_FALSE(fake.timed_out) << fake.output;
        const std::vector<std::string> sent = lp_jobs(captured);
        ASSERT_EQ(sent.size(), p.jobs) << fake.output;

        TempDir printed;
        p.lay_out(printed);
        options.lp_program = q.lp;
        const std::set<std::string> before = pdf_files(q.dir);
        const RunResult real = run_in(printed, p.program, options);
        ASSERT_FALSE(real.timed_out) << real.output;
        EXPECT_EQ(real.exit_status, fake.exit_status) << real.output;
        const std::vector<std::string> pdfs = finished_jobs(q, before);
        EXPECT_EQ(pdfs.size(), sent.size());
        for (size_t i = 0; i < std::min(pdfs.size(), sent.size()); ++i) {
            SCOPED_TRACE("job " + std::to_string(i + 1) + ": " + pdfs[i]);
            EXPECT_EQ(pages_of(pdfs[i]), 1)
                << "the text filter prints 6 lines per inch: A4 holds the longest printouts "
                   "(70 lines), US Letter (66 lines) does not";
            expect_lines_in(text_of(pdfs[i]), sent[i]);
        }
        for (const std::string& file : pdfs) fs::remove(file);
    }
}

bool cups_required() {
    const char* v = ::getenv("VOLDRIN_REQUIRE_CUPS");
    return v && std::string(v) == "1";
}

// Every printout as the planner lays it out, through a queue whose printer
// declares margins: the real `lp`, cupsd, the PostScript step and cups-pdf.
TEST(CupsPrintingEndToEnd, PdfPrintoutsFitOneSheetOfPaperWithMargins) {
    std::string missing;
    if (!have_tools({"lp", "lpstat", "pdfinfo", "pdftotext", "qpdf"}, missing)) {
        if (cups_required()) FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    if (!private_cups().missing().empty()) {
        if (cups_required()) FAIL() << private_cups().missing();
        GTEST_SKIP() << private_cups().missing();
    }
    const PrivateCupsEnvironment environment(private_cups());
    const std::string lp = trim_right(run_command("command -v lp").output);
    const std::vector<Printout> all = printouts();
    for (const char* queue : {"PDF-Letter", "PDF-A4"}) {
        SCOPED_TRACE(queue);
        if (run_command("lpstat -v " + shell_quoted(queue) + " 2>/dev/null")
                .output.find("cups-pdf:") == std::string::npos) {
            FAIL() << "the private scheduler has no queue " << queue;
        }
        const std::string dir = private_cups().pdf_dir(queue);
        const EnvSetting destination("LPDEST", queue);
        for (const Printout& p : all) {
            SCOPED_TRACE(p.name);
            RunOptions options;
            options.input = script(p.answers);
            options.timeout_seconds = 60;

            // The text the planner prints, and the PDF it lays that out as.
            TempDir as_text;
            p.lay_out(as_text);
            ASSERT_FALSE(run_in(as_text, p.program, options).timed_out);
            const std::vector<std::string> text = lp_jobs(as_text);
            ASSERT_EQ(text.size(), p.jobs);
            const EnvSetting pdf_format("VOLDRIN_PRINT_FORMAT", "pdf");
            TempDir as_pdf;
            p.lay_out(as_pdf);
            ASSERT_FALSE(run_in(as_pdf, p.program, options).timed_out);
            const std::vector<std::string> sent = lp_jobs(as_pdf);
            ASSERT_EQ(sent.size(), p.jobs);
            for (size_t i = 0; i < sent.size(); ++i) {
                SCOPED_TRACE("job " + std::to_string(i + 1));
                EXPECT_TRUE(sent[i].starts_with("%PDF-1.4\n"));
                expect_content_is_text(sent[i], text[i]);
                as_pdf.write("sent.pdf", sent[i]);
                expect_qpdf_clean(as_pdf.file("sent.pdf"));
            }

            // Printed.
            TempDir printed;
            p.lay_out(printed);
            options.lp_program = lp;
            const std::set<std::string> before = pdf_files(dir);
            const RunResult real = run_in(printed, p.program, options);
            ASSERT_FALSE(real.timed_out) << real.output;
            const std::vector<std::string> pdfs = finished_jobs(queue, dir, before);
            EXPECT_EQ(pdfs.size(), text.size()) << real.output;
            for (size_t i = 0; i < std::min(pdfs.size(), text.size()); ++i) {
                SCOPED_TRACE("job " + std::to_string(i + 1) + ": " + pdfs[i]);
                EXPECT_EQ(pages_of(pdfs[i]), 1);
                expect_pdf_has_lines(pdfs[i], text[i]);
                EXPECT_GE(smallest_type(pdfs[i]), 9.0);
                expect_qpdf_clean(pdfs[i]);
            }
            for (const std::string& file : pdfs) fs::remove(file);
        }
    }
}

}  // namespace
}  // namespace voldrin::test
