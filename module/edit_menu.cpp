/*
 * Shows the utilities/edit menu, turns the typed answer into the step to run next, and carries out
 * the deletion of all data and the change of mode. Each step returns a Next value instead of
 * calling its successor, and the module's loop goes on from there. The menu clears the screen once
 * it has its answer, and the two line-code screens rely on that: they draw at once without
 * clearing. The line to edit passes from edit_menu to edit_line through m.edit_line, so it has to
 * be set before that step runs.
 */
#include "module/edit_menu.h"

#include <optional>
#include <string>

#include "console/console.h"
#include "module/data_files.h"
#include "module/entry_screens.h"
#include "module/module_pieces.h"
#include "module/questionnaire_lines.h"

namespace voldrin::module {

namespace {

std::string draw_menu_and_ask(Module& m, Console& con) {
    con.clear();
    module_title_block(m.demonstration(), con);
    con.line(m.control.analysis_mode == kCurrentMode ? "UTILITIES/EDIT MENU FOR CURRENT ANALYSIS"
                                                     : "UTILITIES/EDIT MENU FOR PROPOSED ANALYSIS");
    con.line("------------------------------------------");
    con.line();
    con.line("       1. ECONOMIC ASSUMPTIONS (F(1)-F(2))");
    con.line("               (RATE OF RETURN - TAX BRACKET)");
    con.line();
    con.line("       2. EDIT COMPLETE - RETURN TO MODULE MENU SCREEN");
    con.line();
    con.line("       3. DELETE ALL EXISTING DATA FOR THIS ANALYSIS");
    con.line();
    con.line(m.control.analysis_mode == kCurrentVsProposedMode
                 ? "       4. CHANGE MODE FROM CURRENT VS PROPOSED TO CURRENT ONLY ANALYSIS"
                 : "       4. CHANGE MODE FROM CURRENT TO CURRENT VS. PROPOSED ANALYSIS");
    con.line();
    con.line("       5. MODULE HELP/TRAINING MENU");
    con.line();
    con.line("       NOTE: To Edit Specific Line Number - Refer to Questionnaire");
    con.line("             and Enter Line Number WITHOUT the () i.e. I(4) as I4");
    con.line();
    con.line(rule_line());
    // The answer stays text, because a line code such as I4 has a letter in it.
    std::string answer =
        con.ask_text("ENTER ITEM DESIRED OR LINE NUMBER FROM QUESTIONNAIRE TO EDIT: ");
    con.clear();
    return answer;
}

void entry_error(Console& con) {
    con.line("     **** ENTRY ERROR ****");
    con.line();
    con.line("          ------------------------------------------------------------");
    con.line("          Possible Error:       1. Questionnaire Line Number Incorrect");
    con.line();
    con.line("                                2. Not an Option (Use 1 - 5  or Valid");
    con.line("                                   Questionnaire Line Variable)");
    con.line();
    con.line("                                3. Use Option #2 for Main Screen");
    con.line("          ------------------------------------------------------------");
    con.line();
    // The number is dropped: this question only holds the screen until the user has read it.
    con.ask_number("     PRESS RETURN FOR EDIT MENU AND RECHECK INPUT:.......... ");
}

// The opening of the line-code screens, on the screen the menu cleared.
void editing_heading(Module& m, Console& con) {
    module_title_block(m.demonstration(), con);
    con.line("EDITING DATA ITEMS:              (If Changing Data to 0, Type 1 & Press Return)");
    con.line("-------------------");
    con.line();
    con.line();
}

}  // namespace

Next edit_menu(Module& m, Console& con) {
    const std::string answer = draw_menu_and_ask(m, con);
    // Options match the whole answer, so 6 or an empty answer drops through to the line-code
    // parser and ends at the entry error.
    if (answer == "5") return Next::help_handover;
    if (answer == "4") return Next::change_mode;
    if (answer == "3") return Next::delete_data;
    if (answer == "2") return Next::module_screen;
    if (answer == "1") return Next::edit_assumptions;
    const std::optional<LineId> line = parse_line_code(answer);
    // A code that doesn't parse leaves m.edit_line as it was.
    if (!line) return Next::line_code_error;
    // F(1) and F(2) open the ECONOMIC ASSUMPTIONS screen with their line only.
    if (*line == LineId::yield_rate) return Next::edit_yield_rate;
    if (*line == LineId::tax_bracket) return Next::edit_tax_bracket;
    m.edit_line = *line;
    return Next::edit_line;
}

Next edit_line(Module& m, Console& con) {
    editing_heading(m, con);
    single_item_edit(m, con, m.edit_line);
    return Next::edit_menu;
}

Next line_code_error(Module& m, Console& con) {
    editing_heading(m, con);
    entry_error(con);
    return Next::edit_menu;
}

Next delete_all_data(Module& m, Console& con) {
    con.clear();
    module_title_block(m.demonstration(), con);
    con.line();
    con.line("ARE YOU SURE YOU WANT TO DELETE EXISTING DATA FOR THIS MODULE?");
    con.line();
    con.line(rule_line());
    con.line("TYPE 1 AND PRESS RETURN TO DELETE DATA or");
    // An empty answer reads as 0 and keeps the data; every other number deletes, so 2 and -1 count
    // as a yes just like 1.
    if (con.ask_number(
            "                                  Just Press Return for Edit Menu:....  ") == 0) {
        return Next::edit_menu;
    }
    con.clear();
    module_title_block(m.demonstration(), con);
    wait_message(con,
                 " ******  DELETEING DATA FILES FOR THIS MODULE - WAIT FOR NEW SCREEN  ******");
    // This also zeroes the figures in memory and sets the mode to CURRENT, so the menu that
    // follows shows the CURRENT heading even after a PROPOSED start.
    delete_planning_data(m);
    return Next::edit_menu;
}

Next change_mode(Module& m) {
    // Only the mode value changes; the figures of both columns stay, so switching from CURRENT and
    // back again brings back the same analysis.
    m.control.analysis_mode =
        m.control.analysis_mode == kCurrentMode ? kCurrentVsProposedMode : kCurrentMode;
    return Next::edit_menu;
}

}  // namespace voldrin::module
