// Printing through a real print spooler: the real `lp`, the CUPS scheduler,
// its text filter and a cups-pdf queue, the default destination if it is one
// (tools/cups.sh start sets that up), else through LPDEST. Each printout is
// printed twice, from two directories laid out alike and with the same
// answers: once through the stand-in `lp`, which keeps the bytes the planner
// sent, and once through the real one. Every job must come out as a PDF of
// one page that holds every line the planner sent.
//
// Without a cups-pdf queue the test is skipped; with VOLDRIN_REQUIRE_CUPS=1
// (as CI runs it) it fails instead.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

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
#include "support/process.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

namespace fs = std::filesystem;

struct Command {
    int status = -1;
    std::string output;  // standard output only
};

// Runs a shell command line and collects its standard output.
Command run_command(const std::string& line) {
    Command c;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return c;
    char buf[4096];
    size_t n;
    while ((n = ::fread(buf, 1, sizeof buf, pipe)) > 0) c.output.append(buf, n);
    int status = ::pclose(pipe);
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return c;
}

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string trim_right(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A cups-pdf queue to print to, the default destination if it is one, and
// where it writes this user's files; a reason in `missing` otherwise.
struct PdfQueue {
    std::string name;
    bool is_default = false;
    std::string lp;   // the real lp
    std::string dir;  // cups-pdf's output directory for this user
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
    q.lp = trim_right(run_command("command -v lp").output);
    std::smatch m;
    const std::string dest = run_command("lpstat -d 2>/dev/null").output;
    static const std::regex default_line("destination: (\\S+)");
    const std::string default_name = std::regex_search(dest, m, default_line) ? m[1].str() : "";
    static const std::regex pdf_device("device for ([^:]+): cups-pdf:");
    const std::string devices = run_command("lpstat -v 2>/dev/null").output;
    for (auto it = std::sregex_iterator(devices.begin(), devices.end(), pdf_device);
         it != std::sregex_iterator(); ++it) {
        if (q.name.empty() || (*it)[1] == default_name) q.name = (*it)[1];
    }
    if (q.name.empty()) {
        q.missing = "lpstat -v shows no cups-pdf queue";
        return q;
    }
    q.is_default = q.name == default_name;
    q.dir = trim_right(
        run_command("bash " + shell_quoted(std::string(SOURCE_DIR) + "/tools/cups.sh") + " pdf-dir")
            .output);
    if (q.dir.empty()) q.missing = "cannot tell where cups-pdf writes its files";
    return q;
}

// Sends the planner's jobs to the queue through LPDEST while it is not the
// default destination.
class Destination {
  public:
    explicit Destination(const PdfQueue& q) {
        if (q.is_default) return;
        const char* before = ::getenv("LPDEST");
        if (before) before_ = before;
        had_ = before != nullptr;
        ::setenv("LPDEST", q.name.c_str(), 1);
        set_ = true;
    }
    ~Destination() {
        if (!set_) return;
        if (had_) {
            ::setenv("LPDEST", before_.c_str(), 1);
        } else {
            ::unsetenv("LPDEST");
        }
    }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

  private:
    bool set_ = false;
    bool had_ = false;
    std::string before_;
};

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
std::vector<std::string> finished_jobs(const PdfQueue& q, const std::set<std::string>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const std::string pending = "lpstat -o " + shell_quoted(q.name) + " 2>/dev/null";
    while (!run_command(pending).output.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "jobs still queued after 90 s:\n" << run_command(pending).output;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> jobs;
    for (const std::string& name : pdf_files(q.dir)) {
        if (!before.count(name) && fs::path(name).filename().string().starts_with("stdin-job_")) {
            jobs.push_back(name);
        }
    }
    std::sort(jobs.begin(), jobs.end(), [](const std::string& a, const std::string& b) {
        return job_number(a) < job_number(b);
    });
    return jobs;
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
    return run_command("pdftotext -fixed 7.2 " + shell_quoted(pdf) + " - 2>&1").output;
}

// Each non-blank line the planner sent appears whole in the PDF's text, in
// order, blanks at the end aside.
void expect_lines_in(const std::string& pdf_text, const std::string& job) {
    std::vector<std::string> text_lines;
    for (const std::string& line : lines_of(pdf_text, "\n")) text_lines.push_back(trim_right(line));
    size_t at = 0;
    for (const std::string& sent : lines_of(job, "\r\n")) {
        const std::string line = trim_right(sent);
        if (line.empty()) continue;
        size_t found = at;
        while (found < text_lines.size() && text_lines[found] != line) ++found;
        if (found == text_lines.size()) {
            ADD_FAILURE() << "missing from the PDF, in order: \"" << line << "\"\nPDF text:\n"
                          << pdf_text;
            return;
        }
        at = found + 1;
    }
}

struct Printout {
    std::string name;
    std::function<void(const TempDir&)> lay_out;
    const char* program;
    std::vector<std::string> answers;
    size_t jobs;
};

ControlRecord module_start(float program_mode, float analysis_mode, float printer_setup) {
    return {.module_request = module_request::fresh_start,
            .analysis_mode = analysis_mode,
            .program_mode = program_mode,
            .handover_code = handover_code::back_to_shell,
            .printer_setup = printer_setup};
}

// The saved case with the proposed mortgage balance beyond all the capital:
// the proposed column is short, the longest illustration (70 lines with the
// LASER PRINTER set-up).
module::PlanningData proposed_short() {
    module::PlanningData d = saved_case();
    d.mortgage_balance = {98000, 900000};
    return d;
}

// The saved case with the current mortgage balance beyond all the capital:
// the current situation illustration closes with case D (69 lines).
module::PlanningData current_short() {
    module::PlanningData d = saved_case();
    d.mortgage_balance = {900000, 900000};
    return d;
}

std::function<void(const TempDir&)> module_with(float program_mode, float analysis_mode,
                                                float printer_setup,
                                                module::PlanningData (*data)() = saved_case) {
    return [=](const TempDir& dir) {
        write_control(dir, module_start(program_mode, analysis_mode, printer_setup));
        if (program_mode == kRegularMode) write_data_set_in(dir, data());
    };
}

std::vector<Printout> printouts() {
    // Return at the options prompt opens the print menu, Return prints.
    const std::vector<std::string> illustration = {"", ""};
    // Option 4, the item, Return at the printer prompt (and at page 2's),
    // 0 back to the module.
    const std::vector<std::string> data_sheet = {"4", "1", "", "0"};
    const std::vector<std::string> questionnaire = {"4", "2", "", "", "0"};
    return {
        {"current situation illustration, REGULAR PRINTER",
         module_with(kRegularMode, kCurrentMode, kRegularPrinter), VOLDRINM_BIN, illustration, 1},
        {"current situation illustration, LASER PRINTER, capital short",
         module_with(kRegularMode, kCurrentMode, kLaserPrinter, current_short), VOLDRINM_BIN,
         illustration, 1},
        {"current vs. proposed situation illustration, REGULAR PRINTER",
         module_with(kRegularMode, kCurrentVsProposedMode, kRegularPrinter), VOLDRINM_BIN,
         illustration, 1},
        {"current vs. proposed situation illustration, LASER PRINTER, proposed column short",
         module_with(kRegularMode, kCurrentVsProposedMode, kLaserPrinter, proposed_short),
         VOLDRINM_BIN, illustration, 1},
        {"insurance information data sheet",
         module_with(kRegularMode, kCurrentMode, kRegularPrinter), VOLDRINM_BIN, data_sheet, 1},
        {"questionnaire with current data noted, both pages",
         module_with(kRegularMode, kCurrentVsProposedMode, kLaserPrinter), VOLDRINM_BIN,
         questionnaire, 2},
        {"blank questionnaire, both pages", module_with(kRegularMode, kCurrentMode, kLaserPrinter),
         VOLDRINM_BIN, questionnaire, 2},
        // The shell: REGULAR mode, customer service, two pages, 1 and Return
        // print the order form; the pages again, Return to the main menu, exit.
        {"order form",
         [](const TempDir& dir) { write_control(dir, {.printer_setup = kLaserPrinter}); },
         VOLDRIN_BIN,
         {"", "4", "", "", "1", "", "", "", "", "5"},
         1},
    };
}

TEST(CupsPrintingEndToEnd, EveryPrintoutIsOnePagePerJobWithAllItsLines) {
    const bool required = [] {
        const char* v = ::getenv("VOLDRIN_REQUIRE_CUPS");
        return v && std::string(v) == "1";
    }();
    const PdfQueue q = find_pdf_queue();
    if (!q.missing.empty()) {
        const std::string why = "no CUPS PDF queue to print to: " + q.missing +
                                " (sudo tools/cups.sh start sets one up)";
        if (required) FAIL() << why;
        GTEST_SKIP() << why;
    }

    const Destination destination(q);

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
                                    trim_right(text) + "\"); sudo lpadmin -p " + q.name +
                                    " -o pdftops-renderer-default=pdftocairo mends that";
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

}  // namespace
}  // namespace voldrin::test
