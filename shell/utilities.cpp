/*
 * Draws the utilities screens and works out from the answer which screen follows. The functions do
 * not call one another's screens: they return a Next value, and what must outlast a screen is kept
 * in Shell, such as the printer set-up in its control record, the tour state and the flag for the
 * explanation. Options 3 and 5 lead back through utilities, which picks the explanation or the
 * menu, or to the main menu once a tour is stopped. Prompts ask for a number in ordinary use, and
 * for text where a tour may be stopped with a letter.
 */
#include "shell/utilities.h"

#include "console/console.h"
#include "console/screen_pieces.h"
#include "shell/information.h"
#include "shell/presentation.h"

namespace voldrin::shell {

Next utilities_explanation(Shell& shell, Console& console) {
    open_screen(shell, console);
    console.line("The MAIN UTILITIES MENU offers the following options:");
    console.line();
    console.line("  OPTION 2. DETAILS OF A TOTAL PRELIMINARY FINANCIAL ANALYSIS PROGRAM:");
    console.line("            Over-all Analysis Shareware program explained.");
    console.line();
    console.line("  OPTION 3. SPECIAL INSTRUCTIONS FOR PRINTING: Allows for Set-Up to accommodate");
    console.line("            Laser Printers and comments on printing problems.");
    console.line();
    console.line("  OPTION 4. GENERAL HELP/TRAINING MENU: Program items explained in detail.");
    console.line();
    console.line("  ");
    console.line();
    // utilities tests this flag. Without it, coming back from option 3 or 5 in DEMONSTRATION mode
    // would show the explanation again instead of the menu.
    shell.utilities_explanation_shown = true;
    divider_and_continue(shell, console);
    return Next::utilities_menu;
}

namespace {

// Where a utilities choice leads, compared as a number in this order.
Next utilities_successor(float choice) {
    // The prompt promises MAIN MENU OF OPTIONS for a bare Return, and a typed 0 does the same.
    if (choice == 0) return Next::main_menu;
    if (choice == 4) return Next::general_help;
    // Fractions count here too: 5.5 is above 5 and leaves for the main menu, while 2.5 passes
    // every test and falls through to the menu again.
    if (choice > 5) return Next::main_menu;
    if (choice == 2) return Next::total_analysis;
    if (choice == 3) return Next::printer_setup;
    if (choice == 5) return Next::license_agreement;
    // 1, a negative number or a fraction names no option: the menu again.
    return Next::utilities_menu;
}

}  // namespace

// Asks nothing and does not clear the console before it returns, because the description step
// supplies the text that belongs under this heading.
Next total_analysis(Shell& shell, Console& console) {
    open_screen(shell, console);
    heading(console, "Utilities Option 2 - Instructions for TOTAL PRELIMINARY FINANCIAL ANALYSIS",
            "-------------------------------------------------------------------------");
    return Next::analysis_description;
}

// Shows the set-up in force, then offers to switch it. A 1 flips it and returns this same screen,
// so the user sees the new set-up named; other answers go back through utilities. Both kinds of
// prompt leave their result in shell.change_answer, so one test at the end serves them both.
Next printer_setup(Shell& shell, Console& console) {
    open_screen(shell, console);
    heading(console, "Utilities Option 3 - Special Instructions for Printing",
            "------------------------------------------------------");
    console.line();
    // True for exactly 1, so a stored 0 and a stored 3 both give the REGULAR PRINTERS text.
    if (shell.control.laser_printer()) {
        console.line("     This Program is now set-up for LASER PRINTERS");
        console.line();
        console.line("         You may change the set-up to use a regular printer as instructed");
        console.line("     below.");
    } else {
        console.line("     This Program is now set-up for REGULAR PRINTERS");
        console.line();
        console.line("         Align top of sheet at paper guide bar on your printer. This will");
        console.line("     be the proper position on most printers. If you have a Laser Printer");
        console.line("     you need to change the set-up as instructed below.");
    }
    console.line();
    console.line("         Most printing problems are due to the printer not being turned on and");
    console.line("     running out of paper. Before printing the program will ask you if the");
    console.line("     printer is ready. Please take that time to check.");
    console.line();
    // This condition brings in the note and the arrows. Which question is asked depends on
    // tour_prompts further down, a separate condition.
    bool tour_shown = shell.presentation_on();
    if (tour_shown)
        console.line(
            "     NOTE: Using this Option Now will not affect the AUTOMATIC Presentation.");
    console.line(rule_line(kDivider));
    console.line(tour_shown ? ">>>>> Type 1 and Press Return to CHANGE PRINTER SET-UP or"
                            : "Type 1 and Press Return to CHANGE PRINTER SET-UP or");

    if (shell.tour_prompts()) {
        std::string answer = console.ask_text(
            "                       Just Press Return for UTILITIES MENU (z to STOP):..... ");
        take_tour_answer(answer, shell.change_answer);
        // A stop returns before change_answer is looked at, so the set-up stays as it was.
        if (presentation_stop_check(shell, answer)) return Next::main_menu;
    } else if (shell.demonstration() && shell.stopped) {
        // The tour was stopped on the way here: go on to the main menu.
        return Next::main_menu;
    } else {
        // Replaces the answer of an earlier visit. A 1 left over from the last change would
        // otherwise flip the set-up again.
        shell.change_answer = console.ask_number(
            "                                   Just Press Return for UTILITIES MENU:..... ");
    }
    console.clear();
    // Answers such as 0, 2 or 1.5 leave the set-up alone. Going to utilities rather than straight
    // to the menu leaves the choice about the explanation in one place.
    if (shell.change_answer != 1) return Next::utilities;
    // Tests for the laser value and treats the rest as regular, so an odd stored value falls into
    // line at the first change: 3 becomes 1, the next change makes it 0, and the one after that 1
    // again.
    shell.control.printer_setup =
        shell.control.printer_setup == kLaserPrinter ? kRegularPrinter : kLaserPrinter;
    return Next::printer_setup;
}

// The screen has a fixed height: three title lines, eighteen lines of text and the closing rule
// make 22, and a prompt is the 23rd. Added text has to replace other text if that height is to
// stay.
Next license_agreement(Shell& shell, Console& console) {
    console.clear();
    title_block(console, "           KOVAR CAPITAL NEEDS FINANCIAL PLANNER - LICENSE AGREEMENT");
    console.line("1. OWNERSHIP. The program and its documentation remain the property of its");
    console.line("   maker. You may use the program, and copy it for others to evaluate,");
    console.line("   provided every copy is complete and unchanged.");
    console.line("2. INSTALLATION. You may install the program on any computer you use. The");
    console.line("   two programs VOLDRIN and VOLDRINM must be installed together; the program");
    console.line("   keeps its files in the directory it is started from.");
    console.line("3. EXCLUSION OF WARRANTY. The program is provided as is, without warranty of");
    console.line("   any kind, express or implied, including any warranty of fitness for a");
    console.line("   particular purpose. Its results are estimates for planning, not advice:");
    console.line("   review them with a qualified professional before acting on them.");
    console.line("4. LIMITATION OF LIABILITY. In no event is the maker liable for any damages,");
    console.line("   lost profits or lost data arising from the use of the program or from");
    console.line("   being unable to use it, even if told that such damages could occur. The");
    console.line("   whole risk of the program's quality and results rests with you.");
    console.line("5. ENTIRE AGREEMENT. This is the whole agreement between you and the maker");
    console.line("   about the program. It replaces anything said or written before about it.");
    console.line("   By using the program you accept this agreement.");
    console.line("   If you do not accept it, stop using the program and remove your copies.");
    console.line(rule_line());

    if (!shell.demonstration()) {
        // Serves as a pause: the number is dropped, as there is one way on from here.
        console.ask_number("Press Return for UTILITIES MENU   ");
        return Next::utilities;
    }
    if (shell.presentation_running()) {
        // Here the answer counts, so it is read as text: a true from presentation_stop_check means
        // the tour was stopped, and the main menu follows.
        return presentation_stop_check(
                   shell, console.ask_text(">>>>> Press Return for UTILITIES MENU (or Type z and "
                                           "Press Return to STOP):. "))
                   ? Next::main_menu
                   : Next::utilities;
    }
    // Leaves without a prompt, since the prompt below would announce the UTILITIES MENU while the
    // main menu comes next.
    if (shell.stopped) return Next::main_menu;
    console.ask_number("Press Return for UTILITIES MENU   ");
    return Next::utilities;
}

// A step of its own, so that the screens returning here need not know the program mode. The
// console is unnamed because it is not used; the parameter keeps the signature like that of the
// other screens.
Next utilities(Shell& shell, Console&) {
    return shell.demonstration() && !shell.utilities_explanation_shown ? Next::utilities_explanation
                                                                       : Next::utilities_menu;
}

Next utilities_menu(Shell& shell, Console& console) {
    // The option the tour opens next is marked with arrows. By the named steps, 13 stands for
    // option 3 and 15 for option 5. Arrows and blanks both fill seven columns, so a marked line
    // does not shift.
    const float marked = tour_option(TourMenu::utilities_menu, shell.control.presentation_step);
    open_screen(shell, console);
    heading(console, "MAIN UTILITIES MENU", "-------------------");
    console.line();
    console.line(marked == 2
                     ? " >>>>> 2. DETAILS OF A TOTAL PRELIMINARY FINANCIAL ANALYSIS PROGRAM"
                     : "       2. DETAILS OF A TOTAL PRELIMINARY FINANCIAL ANALYSIS PROGRAM");
    console.line();
    console.line(marked == 3 ? " >>>>> 3. SPECIAL INSTRUCTIONS FOR PRINTING"
                             : "       3. SPECIAL INSTRUCTIONS FOR PRINTING");
    console.line();
    console.line(marked == 4 ? " >>>>> 4. GENERAL HELP/TRAINING MENU"
                             : "       4. GENERAL HELP/TRAINING MENU");
    console.line();
    console.line(marked == 5 ? " >>>>> 5. LICENSE AGREEMENT" : "       5. LICENSE AGREEMENT");
    console.line();
    console.line(rule_line(kDivider));

    // Tour answers and typed answers both pass through utilities_successor, so a given number
    // leads to the same screen either way.
    if (shell.tour_prompts())
        return utilities_successor(tour_prompt(shell, console, TourMenu::utilities_menu));
    console.line("Type Number of ITEM DESIRED and Press Return or");
    return utilities_successor(console.ask_number(
        "                             Just Press Return for MAIN MENU OF OPTIONS:..... "));
}

}  // namespace voldrin::shell
