/*
 * Draws the general help screens and steers between them. Each screen function prints its text,
 * waits for one answer and returns the Next value of the screen to follow; none calls another
 * screen, so the caller has to act on that value. Without the presentation, general_help leads to
 * help_menu, which opens a topic, and each topic leads back to it. With the presentation on,
 * help_summary, module_help_summary and the utilities menu follow in a fixed order. The
 * presentation flag in the Shell is the state these paths share, and an answer at a summary can
 * change it.
 */
#include "shell/general_help.h"

#include <string>

#include "console/console.h"
#include "console/screen_pieces.h"

namespace voldrin::shell {

namespace {

// Where to turn when the help screens do not solve a problem; shown on the
// menu and on its presentation summary.
void support_lines(Console& con) {
    // No blank line is printed before or after this block, as the callers space it differently:
    // help_menu puts one on both sides, help_summary only one after it, because a dotted rule
    // stands above.
    con.line("    Most problems are solved by reviewing the help for the item in question.");
    con.line("    If a problem remains, note what the screen shows and what you typed, then");
    con.line("    call or write KOVAR Customer Service as shown in MAIN MENU OF OPTIONS");
    con.line("    Option 4 (Customer Service and Order Information/Form).");
}

// The end of each topic screen; its answer is not used.
Next back_to_help_menu(Console& con) {
    // The question is there for its wait: without it the help menu would follow at once and the
    // topic could not be read.
    con.line(rule_line());
    con.ask_number("Press RETURN For GENERAL HELP/TRAINING MENU:...  ");
    return Next::help_menu;
}

}  // namespace

// The console is left unnamed because nothing is drawn here. This step only picks the branch, from
// the presentation flag as it stands on entry.
Next general_help(Shell& shell, Console&) {
    // The tour does not enter the help menus; it shows what they hold.
    return shell.presentation_on() ? Next::help_summary : Next::help_menu;
}

// Like the other topics, it takes no Shell and clears the console itself instead of going through
// open_screen. It therefore has no part in the presentation and can be shown knowing nothing but
// the console.
Next help_operating_items(Console& con) {
    con.clear();
    con.line(rule_line());
    con.line("GENERAL HELP/TRAINING MENU OPTION #1: GENERAL OPERATING ITEMS");
    con.line("-------------------------------------------------------------");
    con.line("GENERAL PROBLEMS WITH THE PROGRAM NOT OPERATING CORRECTLY AND SUGGESTED");
    con.line("CORRECTIVE MEASURES=FIX");
    con.line();
    con.line("    1. \"Non-System disk or disk error\" appears when the computer is started.");
    con.line("       FIX: The computer was started from a disk that holds no operating");
    con.line("       system. Remove that disk, start the computer from its system disk,");
    con.line("       then start the program.");
    con.line();
    con.line("    2. \"Bad command of file name\" (or \"command not found\") appears when");
    con.line("       VOLDRIN is typed. FIX: You are not in the program's directory.");
    con.line("       Change to the directory that holds VOLDRIN, VOLDRINM and your data");
    con.line("       files first (type cd and the directory name), then type VOLDRIN.");
    con.line();
    con.line("    3. The Illustration or the Questionnaire does not print.");
    con.line("       FIX: Check that the printer is turned on, on line, has paper and is");
    con.line("       connected, and that your system's print spooler (lp) reaches it.");
    return back_to_help_menu(con);
}

Next help_starting(Console& con) {
    con.clear();
    con.line(rule_line());
    con.line("GENERAL HELP/TRAINING MENU OPTION #2: STARTING & OPERATING PROGRAM");
    con.line("------------------------------------------------------------------");
    con.line();
    con.line("    To Start the Program: At the DOS prompt > for the Drive where the program");
    con.line("     is located, type VOLDRIN and Press Return.");
    con.line();
    con.line("    If while operating the program you incur the following messages:");
    con.line();
    con.line("     Type mismatch in module XXXXX at address XXX:XXX - Hit any key to");
    con.line("     return to system - means there is a problem with the program.");
    con.line("     Install the program again from your original disk, or obtain a");
    con.line("     replacement program disk.");
    con.line();
    con.line("     File not found in module XXXXX at address XXX:XXX - Hit any key to");
    con.line("     return to system - means there is a file missing from your disk");
    // These are the two programs that item 2 of option #1 names without the extension; if one is
    // renamed, both texts have to change.
    con.line("     or sub-directory. The following programs need to be present for the");
    con.line("     program to work:    VOLDRIN.EXE  and  VOLDRINM.EXE");
    con.line("     Copy the missing program from your original disk again, or obtain a");
    con.line("     replacement disk.");
    return back_to_help_menu(con);
}

Next help_stopping(Console& con) {
    con.clear();
    con.line(rule_line());
    con.line("GENERAL HELP/TRAINING MENU OPTION #3: STOPPING PROGRAM");
    con.line("------------------------------------------------------");
    con.line();
    con.line("THREE WAYS CAN BE USED TO EXIT THE PROGRAM:");
    con.line();
    // The option numbers and menu names in this text are plain literals, tied to no menu code.
    // Renumbering a menu means changing them here by hand, and likewise in support_lines and in
    // the laser printer advice of help_printing.
    con.line("    1. Normally, use Option 5 of the MAIN MENU OF OPTIONS. In the CAPITAL");
    con.line("       NEEDS PLANNING MODULE, use Option 3 (new or changed data NOT saved)");
    con.line("       or Option 5 (new or changed data saved) to return to the MAIN MENU");
    con.line("       OF OPTIONS first.");
    con.line();
    // A break also works while a printout is on its way: raise_for in the printer code turns an
    // interrupted job into BreakRequested.
    con.line("    2. While any place in the Program, Hold CTRL and Press the Break Key.");
    con.line("       *Break* Hit any key to return to system - will appear. No New or");
    con.line("        Changed Data will be saved and when the program is restarted, it");
    con.line("        will start at the last main menu used.");
    con.line("       (On most terminals the Break Key is CTRL and C.)");
    con.line();
    con.line("    3. Turning the computer off, or closing the terminal, also stops the");
    con.line("       program. As with item 2, No New or Changed Data will be saved.");
    con.line();
    con.line("    (Suggest ONLY using Item One for EXIT of the Program)");
    return back_to_help_menu(con);
}

// The longest of the four topics: 22 lines here, then the closing rule and the prompt, make 24
// rows. One more line would scroll the top rule off a 24-row terminal, so text added here needs a
// line taken out elsewhere.
Next help_printing(Console& con) {
    con.clear();
    con.line(rule_line());
    con.line("GENERAL HELP/TRAINING MENU OPTION #4: PRINTING");
    con.line("----------------------------------------------");
    con.line("    TO PRINT WHAT IS ON THE SCREEN: use the print function of your terminal");
    con.line("    (on a PC keyboard: Hold Shift and Press PrtSc).");
    con.line();
    con.line("    THE SAME ILLUSTRATION PRINTS OVER AND OVER: the disk or the program is");
    con.line("    damaged. Install the program again or obtain a replacement disk.");
    con.line();
    // Covers two messages of the print path. "Device timeout" stands for an `lp` that could not be
    // started or did not finish in time, "Device fault" for a job that failed or a print folder
    // that could not be written.
    con.line("    TRIED TO PRINT BUT DISPLAYED MESSAGE: Device fault/timeout in module");
    con.line("    XXXXX at address XXX:XXX - Hit any key to return to system - means:");
    con.line("    Printer was NOT ON, NO PAPER or PAPER JAM. You need to fix the problem");
    con.line("    and start over. Any changed or new data will not be saved.");
    con.line();
    con.line("    STRANGE MESSAGES ON THE SCREEN WHILE PRINTING: turn the printer off and");
    con.line("    on again. This also clears old text from the printer's memory (buffer).");
    con.line();
    con.line("    TEXT SPACING WRONG (lines run together or are double spaced): check the");
    con.line("    printer's line feed and character size switches.");
    con.line();
    con.line("    PAGE SPACING WRONG: for a Laser Printer, change the set-up with Option 3");
    con.line("    of the MAIN UTILITIES MENU (Special Instructions for Printing).");
    return back_to_help_menu(con);
}

Next help_menu(Shell& shell, Console& con) {
    open_screen(shell, con, kRuleLength);
    heading(con, "GENERAL HELP/TRAINING MENU", "--------------------------");
    con.line();
    support_lines(con);
    con.line();
    con.line("    1. GENERAL OPERATING ITEMS");
    con.line("    2. STARTING & OPERATING PROGRAM");
    con.line("    3. STOPPING PROGRAM");
    con.line("    4. PRINTING");
    con.line();
    con.line(rule_line());
    float choice =
        con.ask_number("CHOOSE OPTION DESIRED OR PRESS RETURN FOR MAIN UTILITIES MENU:..... ");

    // The prompt promises this way out for Return alone, so an empty answer is taken to read as 0;
    // a typed 0 leaves by the same branch.
    if (choice == 0) {
        // Done only on this way out: the topics clear the console themselves as their first step.
        con.clear();
        return Next::utilities_menu;
    }
    // Whole numbers this small are exact in a float, so plain equality is enough, and nothing is
    // rounded to the nearest option: 2 opens the starting topic, while 2.5 matches no test and the
    // menu is shown again.
    if (choice == 1) return Next::help_operating_items;
    if (choice == 2) return Next::help_starting;
    if (choice == 3) return Next::help_stopping;
    if (choice == 4) return Next::help_printing;
    return Next::help_menu;  // above 4, negative or a fraction
}

Next help_summary(Shell& shell, Console& con) {
    open_screen(shell, con);
    con.line("Utilities Option 4 - GENERAL HELP/TRAINING MENU");
    con.line(dotted_rule(kFullWidthRule));
    con.line();
    con.line("     We will not review the individual items from this AUTOMATIC Presentation,");
    con.line("but you can and should review each one from the Non-Automatic Demonstration");
    con.line("Mode or Regular Mode.");
    con.line();
    con.line(dotted_rule(kFullWidthRule));
    support_lines(con);
    con.line();
    // The numbers only picture the menu and cannot be chosen here: the prompt below reads text for
    // the stop check, so typing 1 opens no topic. The entries repeat those of help_menu with a
    // remark added, and a topic added there belongs here too.
    con.line("    1. GENERAL OPERATING ITEMS (General Problems and How to Fix)");
    con.line("    2. STARTING PROGRAM (Some Other Options)");
    con.line("    3. STOPPING PROGRAM (Various Ways)");
    con.line("    4. PRINTING (Various Problems and Solutions)");
    con.line();
    con.line(rule_line(kDivider));
    // The check has to run before the return, because module_help_summary reads the presentation
    // flag on its own and must find it already updated by this answer.
    presentation_stop_check(shell, con.ask_text(">>>>> Press Return to Continue (or Type z and "
                                                "Press Return to STOP):..... "));
    return Next::module_help_summary;
}

// Shown whatever the answer to the first; after a stop the title is the
// plain one.
Next module_help_summary(Shell& shell, Console& con) {
    open_screen(shell, con);
    heading(con, "CAPITAL NEEDS PLANNER MODULE HELP/TRAINING MENU",
            "-----------------------------------------------");
    con.line(dotted_rule(kFullWidthRule));
    con.line("This Menu can be reached from the CAPITAL NEEDS MODULE UTILITIES MENU using");
    con.line("Option #5 (Module Help/Training). We will not review the individual items");
    con.line("from this AUTOMATIC Presentation, but you can and should review each one from");
    con.line("the Non-Automatic Demonstration Mode or Regular Mode.");
    con.line(dotted_rule(kFullWidthRule));
    con.line();
    con.line("       1. GENERAL:  EXPLAIN PURPOSE OF MODULE (Benefits to You)");
    con.line("       2. OPTIONS MENU: EXPLAIN SELECTED OPTION (Printing of Illustrations,");
    con.line("             Module Narrative, Input of Data, Saving and Exiting Program)");
    con.line("       3. SPECIAL FEATURES: SPECIAL OPTION AND INPUT FEATURES");
    con.line("       4. UTILITIES/EDIT MENU: EXPLAIN SELECTED OPTION (Editing, Deleting Data,");
    con.line("             Changing Modes from/to Current & Current vs. Proposed)");
    con.line("       5. EXPLANATIONS: RATIONAL FOR COMPUTATIONS IN MODULE");
    con.line("       6. NORMAL PROBLEMS: WHAT USUALLY CAUSES INACCURATE RESULTS");
    con.line();
    con.line(rule_line(kDivider));
    // Tells the two ways of arriving apart. After z at the first summary the flag is off, so the
    // answer below is read but not used; after Return there it is still on, and this answer
    // decides whether the tour goes on.
    bool was_running = shell.presentation_on();
    std::string answer = con.ask_text(
        ">>>>> Press Return for UTILITIES MENU (or Type z and Press Return to STOP):. ");
    // A tour stopped at the first summary stays stopped: the stop check would
    // otherwise set the flag back to 1 and restart it from step 0.
    if (was_running) presentation_stop_check(shell, answer);
    // Taken whether the tour runs on or was stopped at either summary; the difference is carried
    // by the flag in the Shell, not by the Next value.
    return Next::utilities_menu;
}

}  // namespace voldrin::shell
