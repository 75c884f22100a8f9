// In-process runs of the shell's screens for the tests: the planner's files in
// memory, a scripted console, a capturing printer and the loop that runs one
// screen after another.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/program.h"
#include "shell/shell.h"
#include "shell/shell_loop.h"
#include "storage/control_record.h"
#include "support/capture_printer.h"
#include "support/expected_texts.h"
#include "support/in_memory_files.h"
#include "support/screen_flow.h"
#include "support/scripted_console.h"
#include "support/text.h"

namespace voldrin::shell::test {

// The hyphen lines the screens draw, written out here rather than taken from
// the code under test.
inline const std::string kHyphens78(78, '-');
inline const std::string kHyphens79(79, '-');
inline const std::string kHyphens80(80, '-');

using voldrin::test::InMemoryFiles;

using voldrin::test::kDemoExitLine1;
using voldrin::test::kDemoExitLine2;
using voldrin::test::kLoadingLine;
using voldrin::test::kMainMenuPrompt;
using voldrin::test::kRegularExit;
using voldrin::test::kStopContinue;
using voldrin::test::kThankYou;

// A file's bytes as the file seam has them (the memory file system of the
// test, or the real directory); empty when there is none.
inline std::string read_file(const std::string& name) {
    FileSystem& fs = file_system();
    FileHandle file{};
    if (fs.open(name, OpenIntent::read, file) != FileError::none) return {};
    std::string data;
    char buffer[512];
    size_t done = 0;
    while (fs.read_at(file, data.size(), buffer, sizeof buffer, done) == FileError::none &&
           done > 0) {
        data.append(buffer, done);
    }
    (void)fs.close(file);
    return data;
}

inline ControlRecord stored_record() {
    return decode_control_record(read_file(kControlFileName));
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using voldrin::test::run_to;
using voldrin::test::until_next;

// The shell with a script of answers (see ScreenFlow); it runs until the
// module would start, the program would end, or the script runs out.
using Flow = voldrin::test::ScreenFlow<Shell, Next>;

// Every screen shown fits 24 rows and no line is wider than 80 columns.
inline void expect_screens_fit(const Flow& flow) {
    for (const std::string& screen : flow.console.screens()) {
        EXPECT_LE(lines_of(screen).size(), 24u) << screen;
    }
    EXPECT_LE(flow.console.most_rows_used(), 25);
    for (const std::string& line : lines_of(flow.console.transcript())) {
        std::string shown = line;
        if (!shown.empty() && shown.front() == '\f') shown.erase(0, shown.find_last_of('\f') + 1);
        EXPECT_LE(shown.size(), 80u) << shown;
    }
}

using voldrin::test::contains;

}  // namespace voldrin::shell::test
