// A small program for the tests of the terminal layer. It runs under the
// module's name so that its reports read like the module's. The first answer
// picks what it does:
//   ask      a number and a text prompt, then shows both answers
//   chain    one answer, then starts itself again (the next answer is read by
//            the new program)
//   edit     text answers, each shown on a cleared screen, until "end"
//   held     a Ctrl-C that comes during the start of itself again
//   missing  starts a program that does not exist
//   print    sends one two-line printout to the spooler
//   save     asks a number, then writes it into the control file
//   screens  a prompt, clear screen, another prompt
#include <signal.h>

#include <cstdio>
#include <string>

#include "console/fatal_report.h"
#include "console/terminal.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "print/printer.h"
#include "storage/control_record.h"

using namespace voldrin;

namespace {

std::string number_text(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
    return buf;
}

int probe(Console& con) {
    std::string mode = con.ask_text("Mode:  ");
    if (mode == "ask") {
        float n = con.ask_number("Type Number of Option Desired, Then Press Return:  ");
        con.line("number " + number_text(n));
        std::string t = con.ask_text("Text:  ");
        con.line("text [" + t + "]");
        return 0;
    }
    if (mode == "chain") {
        std::string t = con.ask_text("Before the start:  ");
        con.line("first program read [" + t + "]");
        start_program(con, "term_probe");
    }
    if (mode == "edit") {
        for (;;) {
            std::string t = con.ask_text("Text:  ");
            if (t == "end") return 0;
            con.clear();
            con.line("text [" + t + "]");
        }
    }
    if (mode == "held") {
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        ::sigprocmask(SIG_BLOCK, &interrupt, nullptr);
        ::raise(SIGINT);
        start_program(con, "term_probe");
    }
    if (mode == "missing") start_program(con, "NO_SUCH_PROGRAM");
    if (mode == "print") {
        SpoolerPrinter printer(kSpoolerTimeout);
        printer.line("LINE ONE");
        printer.tab(14);
        printer.line("LINE TWO");
        printer.end_printout(Printout::other);
        con.line("printed");
        return 0;
    }
    if (mode == "save") {
        ControlRecord record;
        record.module_request = con.ask_number("Module request:  ");
        RecordStore records(platform_file_system());
        write_control_record(records, record);
        con.line("saved");
        return 0;
    }
    if (mode == "screens") {
        con.line("OLD SCREEN");
        con.ask_text("Press Return:  ");
        con.clear();
        con.line("NEW SCREEN");
        std::string t = con.ask_text("Waiting:  ");
        con.line("done [" + t + "]");
        return 0;
    }
    con.line("unknown mode");
    return 9;
}

}  // namespace

int main() {
    ensure_standard_descriptors();
    install_signal_handlers();
    TerminalConsole console;
    return run_program(console, "VOLDRINM", [&] { return probe(console); });
}
