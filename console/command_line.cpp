/*
 * Turns a program's arguments into a CommandLine value and then acts on it. parse_command_line has
 * no effects of its own: it leaves the help, version or error text in the result, together with
 * the run flag and the exit status. take_command_line prints those texts, returns the status if
 * the program must end, and otherwise hands on the print folder and returns -1. The help and the
 * errors both show usage_text, so an option added to the parser has to be added to both of its
 * texts.
 */
#include "console/command_line.h"

#include "console/version.h"

namespace voldrin {

std::string usage_text(std::string_view program, bool windows) {
    const std::string name(program);
    if (windows) {
        // What the Windows build reads: no lp, no manual page.
        return "Usage: " + name +
               " [--print-to FOLDER]\n"
               "       " +
               name +
               " /? | --help | --version\n"
               "The capital needs planner. It keeps its figures in the current folder;\n"
               "start it in the folder that holds them (or where they are to be made).\n"
               "Each printout goes to the default Windows printer as one document.\n"
               "\n"
               "Options:\n"
               "  --print-to FOLDER  keep each printout as a PDF file in FOLDER instead\n"
               "                     of printing it (sets VOLDRIN_PRINT_TO for the session)\n"
               "  /?, -h, --help     show this help and exit\n"
               "  --version          show the version and exit\n"
               "\n"
               "Environment:\n"
               "  VOLDRIN_PRINT_TO   a folder to keep printouts in as PDF files\n";
    }
    return "Usage: " + name +
           " [--print-to DIR]\n"
           "       " +
           name +
           " --help | --version\n"
           "The capital needs planner. It keeps its figures in the current directory;\n"
           "start it in the directory that holds them (or where they are to be made).\n"
           "\n"
           "Options:\n"
           "  --print-to DIR  keep each printout as a PDF file in DIR instead of\n"
           "                  printing it (sets VOLDRIN_PRINT_TO for the session)\n"
           "  -h, --help      show this help and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "Environment:\n"
           "  LPDEST, PRINTER       the printer to print to, as for lp(1)\n"
           "  VOLDRIN_PRINT_TO      a folder to keep printouts in as PDF files\n"
           "  VOLDRIN_PRINT_FORMAT  \"text\" sends printouts as plain text (for a\n"
           "                        printer that takes text only)\n"
           "\n"
           "See man VOLDRIN for the whole manual.\n";
}

CommandLine parse_command_line(std::string_view program, const std::vector<std::string>& arguments,
                               bool windows_style) {
    CommandLine c;
    // Fills in the shared result and returns a copy of it, so a caller can return the error in one
    // statement. A folder read earlier stays in print_to, but take_command_line does not use it
    // once run is false.
    auto usage_error = [&](const std::string& why) {
        c.run = false;
        c.status = 2;
        c.err = std::string(program) + ": " + why + "\n" + usage_text(program, windows_style);
        return c;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h" || (windows_style && a == "/?")) {
            // Starts again from the defaults, so an earlier --print-to leaves no trace:
            // "--print-to out --help" gives the help with print_to empty.
            c = CommandLine{};
            c.run = false;
            c.out = usage_text(program, windows_style);
            return c;
        }
        if (a == "--version") {
            c = CommandLine{};
            c.run = false;
            // The version macro has to be a string literal, since it is joined to its neighbours
            // at compile time.
            c.out = std::string(program) + " " VOLDRIN_VERSION_TEXT "\n";
            return c;
        }
        if (a == "--print-to") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                return usage_error("option --print-to needs a folder");
            }
            // Steps over the folder as well, or the next round would take it for an argument of
            // its own.
            c.print_to = arguments[++i];
            continue;
        }
        if (a.starts_with("--print-to=")) {
            // 11 is the length of "--print-to=", so "--print-to=out" leaves "out".
            c.print_to = a.substr(11);
            if (c.print_to.empty()) return usage_error("option --print-to needs a folder");
            continue;
        }
        // Has to come after the known options, which start with the same characters. Without
        // windows_style a slash may begin a path, so "/?" is reported below as an unexpected
        // argument.
        if (a.starts_with("-") || (windows_style && a.starts_with("/"))) {
            return usage_error("unknown option " + a);
        }
        return usage_error("unexpected argument " + a);
    }
    return c;
}

}  // namespace voldrin

#include "platform/arguments.h"
#include "platform/spooler.h"

namespace voldrin {

int take_command_line(std::string_view program, int argc, char** argv) {
    const CommandLine c =
        parse_command_line(program, program_arguments(argc, argv), windows_command_line());
    if (!c.out.empty()) write_standard(false, c.out);
    if (!c.err.empty()) write_standard(true, c.err);
    // Comes before the folder is set, so a run that ends here changes no printing setup. The
    // status is 0 or 2, which keeps -1 free to mean "run".
    if (!c.run) return c.status;
    // The folder must be there and writable: one that is not gives "Device
    // fault" at the first printout, as with the environment's folder.
    if (!c.print_to.empty()) set_print_folder(c.print_to);
    return -1;
}

}  // namespace voldrin
