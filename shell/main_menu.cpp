/*
 * Takes the user from program start to the main menu and from there to the other screens, the
 * planning module or the exit. Each screen function draws, asks, records the answer in
 * shell.control and returns the Next value that the shell's loop shows after it. start_up either
 * resumes at the main menu when the module has handed back, or resets the record and begins with
 * the introduction, from which DEMONSTRATION mode passes through three more screens before the
 * menu. Changes to shell.control stay in memory until one of the write calls, so they must be
 * complete before control leaves for the module or the program ends.
 */
#include "shell/main_menu.h"

#include <string>

#include "console/console.h"
#include "console/screen_pieces.h"
#include "console/version.h"
#include "shell/presentation.h"

namespace voldrin::shell {

namespace {

// Shared by both ways into the module in planning_module, so the waiting message is the same in
// either mode.
constexpr const char* kLoadingLine =
    "-------- LOADING CAPITAL NEEDS PLANNING MODULE, WAIT FOR NEW SCREEN --------";

// The framed banner with the product name in block letters; every row is 79
// characters wide.
void introduction_banner(Console& console) {
    const char* asterisk_line =
        "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";
    console.line(asterisk_line);
    console.line("*          **     **     *****     **     **       *       *******            *");
    console.line("*          **    **     **   **    **     **      ***      **    **           *");
    console.line("*          **   **     **     **   **     **     ** **     **     **          *");
    console.line("*          **  **      **     **    **   **     **   **    **    **           *");
    console.line("*          *****       **     **    **   **    **     **   *******            *");
    console.line("*          **  **      **     **     ** **     *********   ** **              *");
    console.line("*          **   **     **     **     ** **     **     **   **  **             *");
    console.line("*          **    **     **   **       ***      **     **   **   **            *");
    console.line("*          **     **     *****         *       **     **   **    **           *");
    console.line("*                                                                             *");
    console.line("*               CAPITAL NEEDS (LIFE INSURANCE) FINANCIAL PLANNER              *");
    // The version text is joined into the row when the program is compiled. The blanks on both
    // sides are fixed, so a version text of another length moves the right border out of line.
    console.line("*                                 Version " VOLDRIN_VERSION_TEXT
                 "                                 *");
    console.line("*             Copyright KOVAR PLANNING SOFTWARE - Shareware Edition           *");
    console.line(asterisk_line);
}

// The top of the introduction and of the exit screen: the banner, a divider
// and the distribution notice.
void banner_and_notice(Console& console) {
    // Clears the screen itself, so callers add their own lines below and must not draw anything
    // before the call.
    console.clear();
    introduction_banner(console);
    console.line(rule_line(kDivider));
    console.line(" This program is shareware: you may copy it and pass it on to others so that");
    console.line(" they can evaluate it. If you find it useful and go on using it, you are");
    console.line(" expected to register it and pay the registration fee to its maker.");
}

// The main menu's option lines; ">>>>>" marks the option the tour opens next.
void main_menu_options(Shell& shell, Console& console) {
    // The option number that belongs to the current step. If it matches none of the numbers tested
    // below, no line is marked.
    const float marked = tour_option(TourMenu::main_menu, shell.control.presentation_step);
    // Option 1 is marked only while the tour runs; the others by the step alone.
    console.line(shell.presentation_on() && marked == 1
                     ? "             >>>>> 1 = Program Narrative Presentation."
                     : "                   1 = Program Narrative Presentation.");
    console.line();
    console.line(marked == 2 ? "             >>>>> 2 = CAPITAL NEEDS FINANCIAL PLANNER MODULE"
                             : "                   2 = CAPITAL NEEDS FINANCIAL PLANNER MODULE");
    console.line();
    if (marked == 3) {
        // Back from the module's part of the tour: the tour goes on.
        shell.control.presentation_flag = presentation_flag::running;
        console.line("             >>>>> 3 = Main Utilities Options Menu.");
    } else {
        console.line("                   3 = Main Utilities Options Menu.");
    }
    console.line();
    console.line(marked == 4
                     ? "             >>>>> 4 = Customer Service and Order Information/Form."
                     : "                   4 = Customer Service and Order Information/Form.");
    console.line();
    // Three wordings: REGULAR mode, a demonstration without the tour, which explains that a
    // restart is needed to get it, and a demonstration with the tour running.
    if (!shell.demonstration()) {
        console.line("                   5 = Exit KOVAR Program.");
    } else if (!shell.presentation_running()) {
        console.line(
            "                   5 = Exit KOVAR Demonstration Program. (To Use the Automatic");
        console.line(
            "                            Presentation, you must exit and Restart the Program)");
    } else {
        console.line("                   5 = Exit KOVAR Demonstration Program.");
    }
    console.line();
}

// Where a main menu choice leads, compared as a number.
Next main_menu_successor(Shell& shell, float choice) {
    // Choices outside 1 to 5 show the menu again, 0 and 5.5 for example. Inside the range 1, 2, 4
    // and 5 are matched exactly and all the rest goes to the utilities: 3, but also 2.5, which
    // passes this test and equals none of the others.
    if (choice < 1 || choice > 5) return Next::main_menu;
    if (choice == 1) return Next::narrative;
    if (choice == 5) {
        shell.control.status_code = status_code::shell_exiting;
        // Clears the hand-over code and the flag in memory; exit_screen then writes the record.
        shell.control.handover_code = handover_code::none;
        shell.control.presentation_flag = presentation_flag::off;
        return Next::exit_screen;
    }
    if (choice == 4) return Next::customer_service;
    if (choice == 2) {
        // The module comes back to this menu through the hand-over code; once
        // written, a start of the shell finds it even if the module never ran.
        shell.control.handover_code = handover_code::back_to_shell;
        // In REGULAR mode this is the one write before the module starts, since planning_module
        // then just shows the waiting message. In DEMONSTRATION mode planning_module still changes
        // the analysis mode and perhaps the tour step, and writes the record itself afterwards.
        if (!shell.demonstration()) normalising_write(shell.records, shell.control);
        return Next::planning_module;
    }
    // Reached by 3 and by the fractions between the whole numbers.
    return Next::utilities;
}

}  // namespace

// Decides between resuming and starting anew from the hand-over code on file. Draws nothing, so
// the console is not used.
Next start_up(Shell& shell, Console&) {
    shell.control = read_control_record(shell.records);
    // The module has handed back. The description and notice codes are left
    // over from a screen that was interrupted; they start the shell as usual.
    if (shell.control.handover_code == handover_code::back_to_shell) return Next::main_menu;

    // A fresh start clears the flag, status and step and writes that at once, so nothing of a tour
    // broken off earlier is carried on. The program mode is left as read, because introduction
    // sets it in either branch.
    shell.control.reserved_6 = kReservedValue;
    shell.control.presentation_flag = presentation_flag::off;
    shell.control.status_code = status_code::none;
    shell.control.presentation_step = presentation_step::none;
    normalising_write(shell.records, shell.control);
    return Next::introduction;
}

// Chooses the program mode. Nothing is written here; the choice stays in shell.control until a
// later screen writes the record.
Next introduction(Shell& shell, Console& console) {
    banner_and_notice(console);
    console.line(" ");
    console.line(rule_line(kDivider));
    console.line("Type 1 & Press Return for DEMONSTRATION Program or");
    float answer = console.ask_number(
        "                                 Just Press Return for REGULAR Program:....  ");
    // Exactly 1 chooses the demonstration; any other number means REGULAR. The flag and step are
    // not set in this branch because presentation_offer sets both two screens later.
    if (answer == 1) {
        shell.control.program_mode = kDemonstrationMode;
        return Next::suggested_instructions;
    }
    // REGULAR mode skips the demonstration's screens and goes directly to the main menu, so the
    // tour fields have to be in their off state here.
    shell.control.program_mode = kRegularMode;
    shell.control.presentation_flag = presentation_flag::off;
    shell.control.handover_code = handover_code::none;
    shell.control.presentation_step = presentation_step::none;
    return Next::main_menu;
}

Next suggested_instructions(Shell& shell, Console& console) {
    open_screen(shell, console);
    heading(console, "SUGGESTED INSTRUCTIONS TO USE THIS PROGRAM",
            "------------------------------------------");
    console.line();
    console.line("     This program has two main modes, DEMONSTRATION and REGULAR. Review the");
    console.line(
        "DEMONSTRATION mode first: it works on a sample case and needs none of your data.");
    console.line();
    console.line("  1. On the next screen choose the AUTOMATIC PRESENTATION, then press Return");
    console.line("     after each screen until the presentation ends.");
    console.line();
    console.line("  2. The MAIN MENU OF OPTIONS then comes back as a plain demonstration. Review");
    console.line("     the items the presentation did not show, at your own pace.");
    console.line();
    console.line("  3. For your own analysis, start the program again and just press Return at");
    console.line("     the first prompt: that chooses the REGULAR mode.");
    console.line();
    console.line(rule_line(kDivider));
    // The number is not used; the prompt just holds the screen until Return is pressed.
    console.ask_number("Press Return to Continue: ");
    return Next::presentation_offer;
}

// Decides whether the tour runs. It draws its own title with rules of divider width instead of
// calling open_screen, because the title text belongs to this screen alone.
Next presentation_offer(Shell& shell, Console& console) {
    console.clear();
    title_block(console,
                "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - DEMO MODE     -    INTRODUCTION SCREEN",
                kDivider, kDivider);
    console.line();
    console.line(std::string(28, ' ') + kMakerName);
    console.line();
    console.line("                                 * * * * * * *");
    console.line("                                 *   KOVAR   *");
    console.line("                                 * * * * * * *");
    console.line();
    console.line(
        "          CAPITAL NEEDS (LIFE INSURANCE) FINANCIAL PLANNER Version " VOLDRIN_VERSION_TEXT);
    console.line();
    console.line(rule_line(kDivider));
    console.line();
    console.line("  For This DEMONSTRATION you have the Option for an AUTOMATIC PRESENTATION or");
    console.line("  you may go straight to the MAIN MENU OF OPTIONS. The AUTOMATIC PRESENTATION");
    console.line("  is suggested for a first review: it opens each screen in turn and you only");
    console.line("  press Return. You may stop it at any prompt that offers it; the MAIN MENU");
    console.line("  OF OPTIONS then comes back and you proceed by your own choice.");
    console.line();
    console.line(rule_line(kDivider));
    console.line("Type 1 and Press Return for AUTOMATIC PRESENTATION or");
    float answer = console.ask_number(
        "                             Just Press Return for MAIN MENU OF OPTIONS:..... ");
    // Only an answer of 1 starts the tour. The flag is assigned in both cases, and the step goes
    // to none so that a tour begins with the first option of the main menu.
    shell.control.presentation_flag =
        answer == 1 ? presentation_flag::running : presentation_flag::off;
    shell.control.presentation_step = presentation_step::none;
    return Next::main_menu_explanation;
}

// The last of the demonstration's opening screens. introduction sends REGULAR mode past it.
Next main_menu_explanation(Shell& shell, Console& console) {
    open_screen(shell, console);
    console.line(
        "(In the Demonstration Mode, Each Menu will be preceded by an explanation screen)");
    console.line();
    console.line("The MAIN MENU OF OPTIONS allows for the selection of any of five options:");
    console.line();
    console.line("   OPTION 1 = Program Narrative Presentation: General Information relative to");
    console.line("              the features and benefits of the program.");
    console.line();
    console.line("   OPTION 2 = CAPITAL NEEDS PLANNING MODULE:  Questionnaire, Data Input and");
    console.line("              Illustration for Capital Needs (Life Insurance) Analysis.");
    console.line();
    console.line("   OPTION 3 = Utilities Options Menu: Presents program maintenance and special");
    console.line("              options.");
    console.line();
    console.line("   OPTION 4 = Customer Service and Order Information/Form: Shows where to call");
    console.line("              for help, price information and to print the Registration Form.");
    console.line();
    console.line(
        "   OPTION 5 = Exit KOVAR Demonstration Program: Will exit the program and return");
    console.line("              your computer system to DOS.");
    console.line();
    // Nothing is returned to this function, so the main menu follows whatever was answered.
    divider_and_continue(shell, console);
    return Next::main_menu;
}

Next main_menu(Shell& shell, Console& console) {
    // After a return from the module the code is still back_to_shell. If it stayed, the next write
    // of the record would put it on file again, and a later start would skip the introduction.
    shell.control.handover_code = handover_code::none;
    // A stop has done its work once this menu is reached. Left set, it would still count as a stop
    // on the screens opened from here.
    shell.stopped = false;
    // Reset on every pass through this menu, so the utilities begin anew after each visit to it.
    shell.utilities_explanation_shown = false;

    open_screen(shell, console);
    heading(console, "MAIN MENU OF OPTIONS:", "---------------------");
    console.line();
    // Must come before the prompt is chosen, because drawing the options can switch the
    // presentation flag back on.
    main_menu_options(shell, console);
    console.line(rule_line(kDivider));

    // Both prompts yield a number, so the tour and a free choice go through the same
    // main_menu_successor and lead to the same screens.
    float choice = !shell.tour_prompts()
                       ? console.ask_number("Type Number of Option Desired, Then Press Return:  ")
                       : tour_prompt(shell, console, TourMenu::main_menu);
    return main_menu_successor(shell, choice);
}

// Has two ways to the module. REGULAR mode goes there at once, since main_menu_successor has
// already written the record; DEMONSTRATION mode explains the sample case, sets up the record,
// asks and then writes. Both return Next::start_module, on which main hands over to the module
// program.
Next planning_module(Shell& shell, Console& console) {
    if (!shell.demonstration()) {
        wait_screen(console, kLoadingLine);
        return Next::start_module;
    }

    open_screen(shell, console);
    console.line("     Capital needs planning asks how much capital a family would need if the");
    console.line("breadwinner died: to pay the expenses that fall due at death, and to provide");
    console.line("the monthly income the survivors require. That need is usually covered by life");
    console.line("insurance. Insurance should cover the exposed risk, but it is not a good");
    console.line("investment to hold in excess of that risk. This module measures the risk so");
    console.line("that the insurance carried can be matched to it. Questions about particular");
    console.line("policies and coverage belong with an experienced insurance representative.");
    console.line(
        "     The module works on the questionnaire figures and shows the result at once.");
    console.line("     The sample case below uses figures made up for this demonstration.");
    console.line("In the sample case, the current situation shows a capital shortage of $228,409.");
    console.line("For the Proposed situation, we increased personal life insurance $150,000 and");
    console.line("converted $12,000 insurance cash value to an annuity. We decreased the funding");
    console.line("for education and increased the emergency fund as death expense items. These");
    console.line("actions and the reduction of the marginal tax bracket allows for the goal to");
    console.line("be reached.");
    console.line();
    // The wording depends on the tour because the tour shows less of the module than a free
    // demonstration does.
    if (shell.presentation_running()) {
        console.line("     For the Automatic Presentation we will only view the module screen for");
        console.line(
            "Current and Proposed Situation. You should review all the attributes and print");
        console.line(
            "the Questionnaire and Illustration from the Regular or Non-Automatic Demo Mode.");
    } else {
        console.line("     In this demonstration you may review every feature of the module and");
        console.line("print the Questionnaire and Illustration with the sample figures. Your own");
        console.line("analysis is done in the REGULAR mode, chosen when the program starts.");
    }
    // The module is to open with the current and proposed situations side by side, as the text
    // above describes. It is set in memory here and reaches the file with the write further down.
    shell.control.analysis_mode = kCurrentVsProposedMode;
    console.line(rule_line(kDivider));

    if (shell.presentation_running()) {
        // A true result means the user asked to stop, and then the step is not advanced. The
        // module is loaded all the same: a stop ends the tour, not the choice of option 2.
        if (!presentation_stop_check(
                shell, console.ask_text("Press Return for CAPITAL NEEDS MODULE (or Type z and "
                                        "Press Return to STOP):. "))) {
            // Moves the step on before the write below, so the record on file already names the
            // tour's next place when the module takes over.
            advance_tour(shell, TourScreen::module_offer);
        }
    } else {
        // Outside the tour the number is ignored; the prompt only waits.
        console.ask_number("Press Return for CAPITAL NEEDS PLANNING MODULE:......   ");
    }
    // Must follow the changes to the analysis mode and the tour and come before the return: the
    // module replaces this program, so whatever is still only in memory at that point is lost.
    write_control_record(shell.records, shell.control);
    wait_screen(console, kLoadingLine);
    return Next::start_module;
}

// Shows the closing banner and leaves a record from which the next start begins with the
// introduction.
Next exit_screen(Shell& shell, Console& console) {
    banner_and_notice(console);
    console.line(rule_line(kDivider));
    console.line(" You may turn off your system. Thank You.");
    shell.control.status_code = status_code::none;
    // After a visit to the module the file may still hold back_to_shell, because start_up returns
    // without writing in that case. Without this reset and the write below, the next session would
    // open at the main menu instead of the introduction.
    shell.control.handover_code = handover_code::none;
    normalising_write(shell.records, shell.control);
    // Since this is not Next::start_module, main names no program to hand over to and the session
    // ends.
    return Next::exit_program;
}

}  // namespace voldrin::shell
