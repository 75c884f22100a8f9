/*
 * Shows the customer service pages, the program narrative, the shareware notice and the
 * description of the total analysis program, and prints the order form. Screens called by the
 * shell return the Next that follows them, so the order of pages lies in those return values.
 * Customer service runs through three pages to an order prompt, and the order form leads back to
 * its first page. The notice and the description do not see the Shell: run_handed_over() writes
 * the control record, they read title and prompt from it, and the record is then loaded back into
 * the Shell.
 */
#include "shell/information.h"

#include <string>

#include "console/console.h"
#include "console/screen_pieces.h"
#include "print/printer.h"
#include "shell/presentation.h"
#include "storage/control_record.h"

namespace voldrin::shell {

namespace {

// ---------------------------------------------------------------------------
// The shareware notice and the total analysis description are run with the
// control record on disk as their only input: they take program mode and
// presentation flag from it for their title line and prompt.

struct InfoSetting {
    // Both strings are settled once, before the first screen, and serve all screens of the same
    // run.
    std::string title;
    std::string prompt;
};

// Works from the stored record, so the caller has to write its control record first; otherwise the
// title and prompt follow an older state.
InfoSetting read_info_setting(RecordStore& records) {
    ControlRecord record = read_control_record(records);
    bool demonstration = record.program_mode == kDemonstrationMode;
    bool touring = record.presentation_flag == presentation_flag::running;
    InfoSetting setting;
    // Mode is tested before the tour, and only for the title. With regular mode and a running flag
    // the title says REGULAR MODE, while the prompt below still gets its ">>>>>" mark, because
    // that depends on the flag alone.
    if (!demonstration) {
        setting.title = "KOVAR - CAPITAL NEEDS PLANNER - REGULAR MODE";
    } else if (touring) {
        setting.title =
            "KOVAR - CAPTIAL NEEDS PLANNER - DEMONSTRATION MODE -     AUTOMATIC PRESENTATION";
    } else {
        setting.title = "KOVAR - CAPITAL NEEDS PLANNER - DEMONSTRATION MODE";
    }
    // A number prompt in both cases: the tour cannot be stopped here.
    setting.prompt =
        touring ? ">>>>> Press Return to Continue:.....  " : "Press Return to Continue:.....  ";
    return setting;
}

// Begins a fresh screen; what has to stay readable must be ended with info_ending() before this is
// called again.
void info_heading(const InfoSetting& setting, Console& con) {
    con.clear();
    title_block(con, setting.title);
}

// The number typed is dropped, so whatever is answered leads on to the next screen.
void info_ending(const InfoSetting& setting, Console& con) {
    con.line(rule_line());
    con.ask_number(setting.prompt);
}

// Three screens in a fixed order, each waiting at its own prompt. The signature has to match the
// function pointer run_handed_over() takes.
void shareware_notice_screens(RecordStore& records, Console& con) {
    InfoSetting setting = read_info_setting(records);

    info_heading(setting, con);
    con.line();
    con.line("      'SHAREWARE' is a term used to describe a system for distribution");
    con.line("of software that lets you try a program before you pay for it. You may copy");
    con.line("this program and pass it on to others for their evaluation. If you go on");
    con.line("using it after a fair trial, you are expected to register it with us.");
    con.line();
    con.line("      Shareware brings you these benefits:");
    con.line();
    con.line("      1. TRY BEFORE YOU BUY: you see what the program does, with your own");
    con.line("         figures, before you pay anything.");
    con.line();
    con.line("      2. LOWER COST: without packaging, shops and advertising, a shareware");
    con.line("         program costs far less than comparable programs sold in stores.");
    con.line();
    info_ending(setting, con);

    info_heading(setting, con);
    con.line();
    con.line("      3. SUPPORT FOR NEW PROGRAMS: your registration pays for support,");
    con.line("         corrections and new modules of the series.");
    con.line();
    con.line("      Shareware works on the honour principle. We trust you to register");
    con.line("the program if you find it useful and keep on using it; copies passed on to");
    con.line("others for evaluation are welcome, but each regular user should register.");
    con.line("      ");
    con.line("      Please register your copy with the KOVAR Registration/Order Form. You");
    con.line("can print it from MAIN MENU OF OPTIONS Option 4 (Customer Service and Order");
    con.line("Information/Form). Thank you for your support.");
    con.line();
    info_ending(setting, con);

    info_heading(setting, con);
    con.line();
    con.line("      NOTICE");
    con.line();
    con.line("      This program is distributed as shareware by an author who follows the");
    con.line("standards of an association of shareware authors: the program is complete,");
    con.line("it is not limited in time, and registered users get the support promised.");
    con.line("If a problem with a shareware author cannot be settled with the author's");
    con.line("customer service, the association's ombudsman can help you settle it.");
    con.line();
    con.line("                         * * * * * * * * * * * * * *");
    con.line("                         *                         *");
    con.line("                         *        SHAREWARE        *");
    con.line("                         *    TRY BEFORE YOU BUY   *");
    con.line("                         *                         *");
    con.line("                         * * * * * * * * * * * * * *");
    con.line();
    info_ending(setting, con);
}

// ---------------------------------------------------------------------------
// Customer service pages and the order form.

// The prompt ending the first two customer service pages (answer ignored).
void customer_service_prompt(const Shell& shell, Console& con) {
    // This takes the tour's state from the Shell in memory, unlike read_info_setting(), which
    // takes it from storage. The answer is not checked for a stop, so the tour cannot be ended on
    // these two pages.
    con.ask_number(shell.presentation_on() ? ">>>>> Press Return to Continue:... "
                                           : "Press Return to Continue:... ");
}

// Runs screens that take their setting from the control file: the record is
// written with the hand-over code that names them, the screens run, and the
// record is read back with the code cleared in memory.
void run_handed_over(Shell& shell, Console& con, float code,
                     void (*screens)(RecordStore&, Console&)) {
    // The code must be in the record before it is written, as the stored copy is what the screens
    // are given.
    shell.control.handover_code = code;
    // Writing first also protects the Shell: the read below replaces the whole of shell.control,
    // and a change held only in memory would be lost there.
    write_control_record(shell.records, shell.control);
    screens(shell.records, con);
    // Picks up whatever the stored record holds after the screens, not just the fields they use.
    shell.control = read_control_record(shell.records);
    // Only the copy in memory is cleared. The stored record keeps the code until shell.control is
    // written again.
    shell.control.handover_code = handover_code::none;
}

}  // namespace

// First of three pages, and the place both the order form and an answer above 1 on page 3 come
// back to.
Next customer_service(Shell& shell, Console& con) {
    open_screen(shell, con, kShortRule);
    con.line("   KOVAR FINANCIAL PLANNER SERIES - CUSTOMER SERVICE AND ORDER INFORMATION");
    con.line("   -----------------------------------------------------------------------");
    con.line();
    con.line("   Any questions regarding this program can be directed to Customer Service:");
    con.line();
    con.line("      KOVAR FINANCIAL PLANNER SERIES - Customer Service, by mail or telephone");
    con.line("      as given in the order information that came with your copy.");
    con.line("  ");
    con.line(rule_line(kDivider));
    con.line();
    con.line("   REGISTRATION: Your registration brings you the latest version of the");
    con.line("   program, a printed manual, notice of new versions and modules of the");
    con.line("   series, and the help of Customer Service. Registered users may order the");
    con.line("   other programs of the series at a reduced fee. The fees for registration");
    con.line("   and for evaluation disks are given in the order information that came");
    con.line("   with your copy; enter them on the Registration/Order Form, which you can");
    con.line("   print at the end of these pages.");
    con.line();
    con.line(rule_line(kDivider));
    customer_service_prompt(shell, con);
    return Next::customer_service_page_2;
}

// Leads to page 3 whatever is typed at its prompt; the first choice the user gets is on that page.
Next customer_service_page_2(Shell& shell, Console& con) {
    open_screen(shell, con);
    con.line("   HOW TO REGISTER AND ORDER:");
    con.line("   1. Print the KOVAR Registration/Order Form (Type 1 at the end of these");
    con.line("      pages), fill in your name and address and mark the programs you want.");
    con.line("   2. Mail the form with your check or money order to the address shown on");
    con.line("      the form.");
    con.line("   3. You may also order through an order-taking service that accepts credit");
    con.line("      cards by telephone, fax or mail; how to reach it is given in the order");
    con.line("      information that came with your copy. The service takes orders only:");
    con.line("      for questions about the program, please write to Customer Service.");
    con.line("   Please fill in the SOURCE OF THIS DISK on the form; it helps us.");
    con.line();
    con.line("   EVALUATION DISKS AND DEMONSTRATION KIT: an evaluation disk of any program");
    con.line("   of the series can be ordered with the same form, to try it before you");
    con.line("   register. A demonstration kit of the professional version, with its");
    con.line("   manual, is available for financial planners and insurance professionals.");
    con.line(rule_line(kShortRule));
    con.line("   The KOVAR FINANCIAL PLANNER SERIES: each program of the series covers one");
    con.line("   area of personal financial planning, in the same easy format as this");
    con.line("   planner. The programs are listed on the next page.");
    con.line(rule_line(kShortRule));
    customer_service_prompt(shell, con);
    return Next::customer_service_page_3;
}

// Page 3 ends with the order prompt; its answer, kept in shell.order_answer,
// chooses what follows.
Next customer_service_page_3(Shell& shell, Console& con) {
    // This page draws its own rule and heading instead of using open_screen(), so it carries no
    // title line with the program mode.
    con.clear();
    con.line(rule_line());
    con.line("   OTHER PROGRAMS OF THE KOVAR FINANCIAL PLANNER SERIES");
    con.line("   ----------------------------------------------------");
    con.line();
    // These ten programs appear again, in the same order, in the table of print_order_form(); a
    // change here belongs there too.
    con.line("    1. TOTAL PRELIMINARY FINANCIAL ANALYSIS: an over-all review of finances");
    con.line("    2. BUDGET PLANNER: monthly income and spending, and where to save");
    con.line("    3. NET WORTH STATEMENT: what you own and what you owe, on one sheet");
    con.line("    4. RETIREMENT PLANNER: income needed at retirement and capital for it");
    con.line("    5. EDUCATION FUNDING PLANNER: the cost of college and how much to save");
    con.line("    6. DISABILITY INCOME PLANNER: income protection if you cannot work");
    con.line("    7. INVESTMENT COMPARISON: taxable and tax-deferred savings compared");
    con.line("    8. MORTGAGE AND LOAN ANALYZER: payments, balances and refinancing");
    con.line("    9. ESTATE PLANNING REVIEW: the cost of settling an estate");
    con.line("   10. INFLATION AND TAX PLANNER: what inflation and taxes do to your plans");
    con.line();
    con.line("   Every program is shareware and can be ordered on the Registration/Order");
    con.line("   Form, as a registration or as an evaluation disk.");
    con.line();
    con.line(rule_line(kShortRule));
    // Only a tour in demonstration mode reads text, because z has to be recognised as a stop.
    // Otherwise the answer is read as a number.
    if (shell.demonstration() && shell.presentation_on()) {
        std::string answer = con.ask_text(
            ">>>>> Type 1 to PRINT ORDER FORM or Just Return for MAIN MENU (z to STOP):. ");
        // The tour is moved on before the answer is examined, so that a stop has the last word on
        // the presentation's state.
        advance_tour(shell, TourScreen::order_prompt);
        if (presentation_stop_check(shell, answer)) {
            // A stop leads to the main menu, whatever was answered on an
            // earlier visit: a z never prints the order form.
            shell.order_answer = 0;
        } else {
            // order_answer lives in the Shell and outlasts this visit. After a 1, the order form
            // and the way back through pages 1 and 2, it still holds that 1 when the prompt
            // appears again; this is why the stop branch sets it to 0 itself.
            take_tour_answer(answer, shell.order_answer);
        }
    } else {
        shell.order_answer = con.ask_number(
            "Type 1 to PRINT ORDER FORM or Just Press Return for MAIN MENU OF OPTIONS:. ");
    }
    // The order of the tests gives the routes: 2 or 1.5 goes back to the first page, 0 to the main
    // menu, and what is left, such as 1, 0.5 or -1, to the order form.
    if (shell.order_answer > 1) return Next::customer_service;
    if (shell.order_answer == 0) return Next::main_menu;
    // 1, a negative number or a fraction: the order form.
    return Next::order_form;
}

namespace {

// A row of the order form's box: the text framed to 79 columns.
std::string framed(std::string text) {
    // resize() pads a short text with blanks but also cuts a long one without notice, so a row
    // must fit into kOrderFormInside, which is 77 columns between the two bars.
    text.resize(kOrderFormInside, ' ');
    return "|" + text + "|";
}

// Prints the form from top to bottom in one pass. The printer set-up changes only the blank lines
// above it and the closing lines; the box itself is the same for all.
void print_order_form(const Shell& shell, Printer& printer) {
    // The blank in front puts the outer edge over the inside of the box, between the columns of
    // the bars; a separator has bars at its ends instead.
    const std::string edge = " " + rule_line(kOrderFormInside);
    const std::string separator = "|" + rule_line(kOrderFormInside) + "|";
    const std::string empty_row = framed("");
    // This asks whether the set-up is anything but the regular one, a wider test than the laser
    // test at the end. A set-up that is neither gets four blank lines here and four more at the
    // close.
    if (shell.control.printer_setup != kRegularPrinter) printer.blank_lines(4);
    printer.line(edge);
    // Rows typed with their own bars bypass framed(), so nothing pads or cuts them: they have to
    // be 79 columns wide as written.
    printer.line("|         KOVAR - FINANCIAL PLANNER SERIES - REGISTRATION/ORDER FORM          |");
    printer.line(separator);
    printer.line(
        framed("  PROGRAM                                      REGISTRATION  EVALUATION DISK"));
    printer.line(
        framed("  -------                                      ------------  ---------------"));
    // This planner comes first, then the ten others as numbered on customer service page 3. Each
    // entry adds one line to the length of the form.
    const char* programs[] = {
        "CAPITAL NEEDS (LIFE INSURANCE) PLANNER",
        "TOTAL PRELIMINARY FINANCIAL ANALYSIS",
        "BUDGET PLANNER",
        "NET WORTH STATEMENT",
        "RETIREMENT PLANNER",
        "EDUCATION FUNDING PLANNER",
        "DISABILITY INCOME PLANNER",
        "INVESTMENT COMPARISON",
        "MORTGAGE AND LOAN ANALYZER",
        "ESTATE PLANNING REVIEW",
        "INFLATION AND TAX PLANNER",
    };
    for (const char* program : programs) {
        std::string row = std::string("  ") + program;
        // Padding to 51 puts the boxes of all rows in the same columns. The longest name, with its
        // indent of 2, takes 40; one of more than 49 characters would be cut. The two boxes and
        // the gap add 22, making 73, and framed() fills the last 4.
        row.resize(51, ' ');
        row += "[   ]            [   ]";
        printer.line(framed(row));
    }
    printer.line(separator);
    printer.line(framed("  Registrations ordered: _____  at $________ each ......... $__________"));
    printer.line(framed("  Evaluation disks ordered: _____  at $________ each ...... $__________"));
    printer.line(framed("  Sales tax, where it applies ............................. $__________"));
    printer.line(framed("  TOTAL ENCLOSED .......................................... $__________"));
    printer.line(framed("  Make check or money order payable to KOVAR FINANCIAL PLANNER SERIES."));
    printer.line(separator);
    printer.line(empty_row);
    // The rows to be filled in by hand are set apart by empty rows to leave room for writing.
    printer.line("|           Your Name:..... ________________________________________          |");
    printer.line(empty_row);
    printer.line("|           Address:....... ________________________________________          |");
    printer.line(empty_row);
    printer.line("|           City/State/ZIP: ________________________________________          |");
    printer.line(empty_row);
    printer.line("|           Phone Number:.. (_____) ___________________                       |");
    printer.line(empty_row);
    printer.line("|           Best Time(s) to CALL: __________________________________          |");
    printer.line("| SOURCE OF THIS DISK: (BBS, SW Distributor, Other) Name:____________________ |");
    printer.line(separator);
    printer.line("|        MAIL CHECK or MONEY ORDER AND COPY OF THIS ORDER FORM TO:            |");
    printer.line(empty_row);
    printer.line(framed("                    KOVAR FINANCIAL PLANNER SERIES"));
    printer.line(framed("                    Registration Department"));
    printer.line(framed("                    (mailing address as given with your copy)"));
    printer.line(empty_row);
    printer.line(edge);
    printer.line(" REMARKS (questions for Customer Service, or orders by telephone):");
    printer.line(" ----------------------------- (WRITE ON REVERSE, IF DESIRED)");
    printer.blank_lines(3);
    // The closing lines count only 1 as the laser set-up.
    if (shell.control.laser_printer()) {
        printer.line(rule_line());
    } else {
        printer.blank_lines(4);
    }
    // Comes last, so that the closing lines still belong to the order form's printout.
    printer.end_printout(Printout::order_form);
}

// ---------------------------------------------------------------------------
// Description of the total analysis program.

void analysis_screen_1(const InfoSetting& setting, Console& con) {
    // Continues below the heading the utilities have already shown.
    con.line();
    con.line("     The TOTAL PRELIMINARY FINANCIAL ANALYSIS program is the companion of this");
    con.line("planner. Where this planner answers one question, the capital your family");
    con.line("needs at death, the total analysis looks at your whole financial situation:");
    con.line("where you stand today and what needs attention first. It is shareware too,");
    con.line("and works the same way: a questionnaire, data input and printed reports.");
    con.line();
    con.line("     It covers these subject areas:");
    con.line();
    con.line("        BUDGET ...................... monthly income and spending");
    con.line("        BALANCE SHEET ............... what you own, what you owe, net worth");
    con.line("        ECONOMIC ASSUMPTIONS ........ rates of return, inflation, tax bracket");
    con.line("        EDUCATION FUNDING ........... the cost of college and how to fund it");
    con.line("        RETIREMENT .................. income needed and the capital for it");
    con.line("        CAPITAL NEEDS ............... the analysis of this planner");
    // Of the setting this screen uses only the prompt, because the heading is already there.
    info_ending(setting, con);
}

// From here on the description clears the screen and shows its own title, taken from the stored
// record.
void analysis_screen_2(const InfoSetting& setting, Console& con) {
    info_heading(setting, con);
    con.line();
    con.line("        INCOME PROTECTION ........... income if a breadwinner cannot work");
    con.line("        TAXES AND INFLATION ......... their effect on your plans");
    con.line("        PERSONAL DATA ............... family, advisers, where documents are");
    con.line("        INSURANCE INFORMATION FORM .. every policy on one sheet");
    con.line("        PLANNING CHECKLIST .......... what to do next, and when");
    con.line();
    con.line("     Each area ends with a short summary, and an overview brings the areas");
    con.line("together on one page, so that you can talk about your situation with your");
    con.line("advisers with the figures in front of you.");
    con.line();
    info_ending(setting, con);
}

// Ends the description; its prompt is the last one before control goes back to run_handed_over().
void analysis_screen_3(const InfoSetting& setting, Console& con) {
    info_heading(setting, con);
    con.line();
    con.line("     HOW TO ORDER:");
    con.line();
    con.line("     The TOTAL PRELIMINARY FINANCIAL ANALYSIS program can be ordered, as a");
    con.line("registration or as an evaluation disk, with the KOVAR Registration/Order");
    con.line("Form. Print the form from MAIN MENU OF OPTIONS Option 4 (Customer Service");
    con.line("and Order Information/Form), mark the program on it and mail it with your");
    con.line("payment. Registered users are told of new versions of both programs.");
    con.line();
    info_ending(setting, con);
}

}  // namespace

// First page of the narrative, followed by a second page and then the shareware notice, unless the
// tour is stopped here.
Next narrative(Shell& shell, Console& con) {
    open_screen(shell, con);
    // The tour is moved on before the prompt at the foot of the page, where it may be stopped.
    // Done afterwards, it would change the state a stop has just left.
    if (shell.presentation_on()) advance_tour(shell, TourScreen::narrative);
    con.line("     The KOVAR Financial Planner Series grew out of many years of work with");
    con.line("professional financial planners. Its larger, professional planning program");
    con.line("prepares complete financial plans and is used by planners and insurance");
    con.line("professionals with their clients. The capital needs analysis was taken from");
    con.line("that program and made into a program of its own, so that you can review this");
    con.line("part of your planning yourself, on your own computer.");
    con.line();
    con.line("     This Financial Planner module is designed to assist individuals in the");
    con.line("analysis of the capital their family would need at the death of a");
    con.line("breadwinner, and of the life insurance needed to cover any shortage of that");
    con.line("capital. The amount of insurance is based on the risk you are actually");
    con.line("exposed to, not on a rule of thumb such as a multiple of your salary. The");
    con.line("analysis compares the capital available with the death expenses and with the");
    con.line("income your family requires, and suggests the insurance or other change in");
    con.line("capital needed to reach that goal.");
    con.line();
    con.line("     The program was designed to be easy to use, even for those who do not");
    con.line("use a computer often. Follow the instructions on each screen; help is");
    con.line("available from the MAIN UTILITIES MENU and within the planning module.");
    divider_and_continue(shell, con);
    // A stop skips both the second page and the notice and goes straight to the main menu.
    return shell.stopped ? Next::main_menu : Next::narrative_page_2;
}

// Does not move the tour on; the first page has already done so for the narrative.
Next narrative_page_2(Shell& shell, Console& con) {
    open_screen(shell, con);
    con.line("     If you find this program useful and would like more financial planning in");
    con.line("this format, we have a few suggestions and requests.");
    con.line();
    con.line("     1. Let us know, with your registration, that you would like to hear of");
    con.line("        new modules of the series as they become available.");
    con.line();
    con.line("     2. Use the TOTAL PRELIMINARY FINANCIAL ANALYSIS program, described in");
    con.line("        MAIN UTILITIES MENU Option 2, for an over-all review of your finances.");
    con.line();
    con.line("     3. A professional version of the planner, with a demonstration kit, is");
    con.line("        available for financial planners and insurance professionals.");
    con.line();
    con.line("     4. Ask us for professional planners near you who use the professional");
    con.line("        program; they can carry on from the figures you worked out here.");
    con.line();
    divider_and_continue(shell, con);
    // shell.stopped is not looked at here, so the notice follows in any case. It ends at the main
    // menu, which a stopped tour therefore reaches one step later than from the first page.
    return Next::shareware_notice;
}

// The three notice screens have no way to reach the Shell, so they neither stop the tour nor move
// it on. Replacing shell.control happens inside the call; references to its old values should not
// be relied on across it.
Next shareware_notice(Shell& shell, Console& con) {
    run_handed_over(shell, con, handover_code::notice, shareware_notice_screens);
    return Next::main_menu;
}

// Reached from the order prompt on page 3. Whether or not the form is printed, the way leads back
// to the first customer service page, and from there the user comes to the order prompt again.
Next order_form(Shell& shell, Console& con, Printer& printer) {
    con.clear();
    con.line();
    con.line();
    con.line();
    // The note is for the tour only, and the printing below neither advances nor stops it.
    if (shell.presentation_on()) {
        con.line("(Printing of Order Form will not affect Automatic Presentation)");
        con.line();
        con.line();
        con.line();
    }
    // Read as a number, so a z typed here is not taken as a request to stop.
    float printer_answer =
        con.ask_number("- Printer Ready? (If NOT, Type 1) - Press Return to Print Order Form   ");
    // Only an exact 1 holds back the printing. Another number, for instance 2, prints the form
    // just as the go-ahead does.
    if (printer_answer == 1) return Next::customer_service;
    // Put up before the printing begins, so that the message stands on the screen while the form
    // is being sent.
    wait_screen(con, "----- Printing KOVAR Registration/Order Form - Wait for New Screen -----");
    print_order_form(shell, printer);
    return Next::customer_service;
}

// Needs the utilities' heading on the screen and a current control record in storage. It can be
// handed to run_handed_over() because it takes just the records and the console, the same pair as
// the shareware notice.
void total_analysis_description(RecordStore& records, Console& con) {
    InfoSetting setting = read_info_setting(records);
    analysis_screen_1(setting, con);
    analysis_screen_2(setting, con);
    analysis_screen_3(setting, con);
}

// Does not clear the screen first, since the first description screen continues below what is
// already shown.
Next analysis_description(Shell& shell, Console& con) {
    // The same hand-over as for the notice, with a code of its own; here the way leads back to the
    // utilities menu instead of the main menu.
    run_handed_over(shell, con, handover_code::description, total_analysis_description);
    return Next::utilities_menu;
}

}  // namespace voldrin::shell
