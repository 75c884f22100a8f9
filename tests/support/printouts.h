// Every printout the planner makes, each with the files and answers that
// print it, and the checks a printout laid out as a PDF must pass: the
// tools that read PDFs back (qpdf, pdfinfo, pdftotext).
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "storage/control_record.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/shell_command.h"

namespace voldrin::test {

inline bool have_tools(const std::vector<std::string>& tools, std::string& missing) {
    for (const std::string& tool : tools) {
        if (run_command("command -v " + tool + " >/dev/null 2>&1").status != 0) {
            missing = tool + " is not installed";
            return false;
        }
    }
    return true;
}

// Sets an environment variable for as long as it lives (unsets it for a
// null value), then puts back what was there.
class EnvSetting {
  public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        const char* before = ::getenv(name);
        had_ = before != nullptr;
        if (had_) before_ = before;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvSetting() {
        if (had_) {
            ::setenv(name_.c_str(), before_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

  private:
    std::string name_;
    bool had_ = false;
    std::string before_;
};

struct Printout {
    std::string name;
    std::function<void(const TempDir&)> lay_out;
    const char* program;
    std::vector<std::string> answers;
    size_t jobs;
    std::vector<std::string> file_names;  // what each job is called as a file, after its time
};

inline ControlRecord module_start(float program_mode, float analysis_mode, float printer_setup) {
    return {.module_request = module_request::fresh_start,
            .analysis_mode = analysis_mode,
            .program_mode = program_mode,
            .handover_code = handover_code::back_to_shell,
            .printer_setup = printer_setup};
}

// The saved case with the proposed mortgage balance beyond all the capital:
// the proposed column is short, the longest illustration (70 lines with the
// LASER PRINTER set-up).
inline module::PlanningData proposed_short() {
    module::PlanningData d = saved_case();
    d.mortgage_balance = {98000, 900000};
    return d;
}

// The saved case with the current mortgage balance beyond all the capital:
// the current situation illustration closes with case D (69 lines).
inline module::PlanningData current_short() {
    module::PlanningData d = saved_case();
    d.mortgage_balance = {900000, 900000};
    return d;
}

inline std::function<void(const TempDir&)> module_with(
    float program_mode, float analysis_mode, float printer_setup,
    module::PlanningData (*data)() = saved_case) {
    return [=](const TempDir& dir) {
        write_control(dir, module_start(program_mode, analysis_mode, printer_setup));
        if (program_mode == kRegularMode) write_data_set_in(dir, data());
    };
}

inline std::vector<Printout> printouts() {
    // Return at the options prompt opens the print menu, Return prints.
    const std::vector<std::string> illustration = {"", ""};
    // Option 4, the item, Return at the printer prompt (and at page 2's),
    // 0 back to the module.
    const std::vector<std::string> data_sheet = {"4", "1", "", "0"};
    const std::vector<std::string> questionnaire = {"4", "2", "", "", "0"};
    const std::vector<std::string> noted = {"questionnaire-with-figures-page-1",
                                            "questionnaire-with-figures-page-2"};
    const std::vector<std::string> blank = {"questionnaire-blank-page-1",
                                            "questionnaire-blank-page-2"};
    return {
        {"current situation illustration, REGULAR PRINTER",
         module_with(kRegularMode, kCurrentMode, kRegularPrinter),
         VOLDRINM_BIN,
         illustration,
         1,
         {"illustration-current"}},
        {"current situation illustration, LASER PRINTER, capital short",
         module_with(kRegularMode, kCurrentMode, kLaserPrinter, current_short),
         VOLDRINM_BIN,
         illustration,
         1,
         {"illustration-current"}},
        {"current vs. proposed situation illustration, REGULAR PRINTER",
         module_with(kRegularMode, kCurrentVsProposedMode, kRegularPrinter),
         VOLDRINM_BIN,
         illustration,
         1,
         {"illustration-current-vs-proposed"}},
        {"current vs. proposed situation illustration, LASER PRINTER, proposed column short",
         module_with(kRegularMode, kCurrentVsProposedMode, kLaserPrinter, proposed_short),
         VOLDRINM_BIN,
         illustration,
         1,
         {"illustration-current-vs-proposed"}},
        {"insurance information data sheet",
         module_with(kRegularMode, kCurrentMode, kRegularPrinter),
         VOLDRINM_BIN,
         data_sheet,
         1,
         {"data-sheet"}},
        {"questionnaire with current data noted, both pages",
         module_with(kRegularMode, kCurrentVsProposedMode, kLaserPrinter), VOLDRINM_BIN,
         questionnaire, 2, noted},
        {"blank questionnaire, both pages", module_with(kRegularMode, kCurrentMode, kLaserPrinter),
         VOLDRINM_BIN, questionnaire, 2, blank},
        // The shell: REGULAR mode, customer service, two pages, 1 and Return
        // print the order form; the pages again, Return to the main menu, exit.
        {"order form",
         [](const TempDir& dir) { write_control(dir, {.printer_setup = kLaserPrinter}); },
         VOLDRIN_BIN,
         {"", "4", "", "", "1", "", "", "", "", "5"},
         1,
         {"order-form"}},
    };
}

inline std::vector<std::string> split_lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A line with its blanks at both ends removed and each run of blanks inside
// as one: how pdftotext -layout gives a line back.
inline std::string squeezed(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\f') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

inline int pdf_pages(const std::string& pdf) {
    static const std::regex pages("\nPages: +([0-9]+)");
    std::smatch m;
    const std::string info = "\n" + run_command("pdfinfo " + shell_quoted(pdf) + " 2>&1").output;
    return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

// A PDF's text with each character a reader may give for one that prints the
// same put back: a soft hyphen (U+00AD) for '-', which pdftotext reads from
// some fonts and print filters. Says so on standard output when there was one.
inline std::string printed_alike(std::string text) {
    static const std::string soft_hyphen = "\xC2\xAD";
    bool changed = false;
    for (size_t at = text.find(soft_hyphen); at != std::string::npos;
         at = text.find(soft_hyphen, at)) {
        text.replace(at, soft_hyphen.size(), "-");
        changed = true;
    }
    if (changed) {
        std::cout << "note: the PDF's text reads soft hyphens (U+00AD) where the planner "
                     "printed '-'; they print the same, compared as '-'\n";
    }
    return text;
}

// Each non-blank line of the text job is in the PDF's text whole and in
// order (pdftotext -layout, runs of blanks as one).
inline void expect_pdf_has_lines(const std::string& pdf, const std::string& text_job) {
    const std::string text =
        printed_alike(run_command("pdftotext -layout " + shell_quoted(pdf) + " - 2>&1").output);
    std::vector<std::string> read;
    for (const std::string& line : split_lines(text, "\n")) read.push_back(squeezed(line));
    size_t at = 0;
    for (const std::string& sent : split_lines(text_job, "\r\n")) {
        const std::string line = squeezed(sent);
        if (line.empty()) continue;
        size_t found = at;
        while (found < read.size() && read[found] != line) ++found;
        if (found == read.size()) {
            ADD_FAILURE() << "missing from the PDF, in order: \"" << line << "\"\nPDF text:\n"
                          << text << "\nprinted text:\n"
                          << text_job;
            return;
        }
        at = found + 1;
    }
}

// The smallest type in the PDF, in points, from the width of its words
// (Courier advances 0.6 of its size): 0 when it has no words.
inline double smallest_type(const std::string& pdf) {
    const std::string boxes =
        run_command("pdftotext -bbox " + shell_quoted(pdf) + " - 2>&1").output;
    static const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
        "yMax=\"[0-9.]+\">([^<]{6,})</word>");
    double smallest = 0;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::string text = (*it)[3];
        if (text.find('&') != std::string::npos) continue;  // an entity is no one character
        const double size =
            (std::stod((*it)[2]) - std::stod((*it)[1])) / (0.6 * static_cast<double>(text.size()));
        if (smallest == 0 || size < smallest) smallest = size;
    }
    return smallest;
}

inline void expect_qpdf_clean(const std::string& pdf) {
    const Command check = run_command("qpdf --check " + shell_quoted(pdf) + " 2>&1");
    EXPECT_EQ(check.status, 0) << check.output;
}

// The strings of a PDF's content streams, the escapes undone: the lines as
// the planner wrote them (WinAnsi bytes).
inline std::vector<std::string> content_strings(const std::string& pdf) {
    std::vector<std::string> lines;
    static const std::regex stream("<< /Length ([0-9]+) >>\nstream\n");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream);
         it != std::sregex_iterator(); ++it) {
        const std::string content =
            pdf.substr(static_cast<size_t>(it->position() + it->length()), std::stoul((*it)[1]));
        for (size_t at = content.find('('); at != std::string::npos; at = content.find('(', at)) {
            std::string line;
            for (++at; at < content.size() && content[at] != ')'; ++at) {
                if (content[at] == '\\' && at + 1 < content.size()) {
                    ++at;
                    if (content[at] >= '0' && content[at] <= '7') {
                        line += static_cast<char>(std::stoi(content.substr(at, 3), nullptr, 8));
                        at += 2;
                        continue;
                    }
                }
                line += content[at];
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// The lines of the PDF's content streams are the non-blank lines of the
// text job, exactly and in order.
inline void expect_content_is_text(const std::string& pdf, const std::string& text_job) {
    std::vector<std::string> expected;
    for (const std::string& line : split_lines(text_job, "\r\n")) {
        if (line.find_first_not_of(' ') != std::string::npos) expected.push_back(line);
    }
    EXPECT_EQ(content_strings(pdf), expected);
}

}  // namespace voldrin::test
