// The MODULE HELP/TRAINING MENU: text screens that explain the planning
// module, with small replicas of the module's own menus on which the user
// picks the option to be explained. Nothing is computed, printed or stored.
#include "module/module_help.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.h"
#include "module/module_help_screens.h"
#include "module/module_pieces.h"
#include "module/module_screen.h"

namespace voldrin::module {

namespace {

// The console as the help screens use it: lines, a block of lines, a number.
class Page {
  public:
    // Page keeps a reference and owns nothing, so the console must outlive it. show_help_screen
    // makes a new Page on the stack for each screen, which meets that rule.
    explicit Page(Console& console) : console_(console) {}
    // Unlike line, this leaves the output line open, which explanation_heading needs to join its
    // fixed prefix and the option's title.
    void print(std::string_view text) { console_.print(text); }
    // The default argument makes a bare line() write a blank line.
    void line(std::string_view text = {}) { console_.line(text); }
    void lines(std::initializer_list<const char*> texts) {
        for (const char* text : texts) console_.line(text);
    }
    // Whole and fractional answers both come back as a float, and the routing tables sort them
    // out. The menu prompts promise a destination for just pressing Return, and the tables file
    // that destination under 0, so a bare Return has to read as 0 here.
    float ask_number(std::string_view prompt) { return console_.ask_number(prompt); }
    // The title block takes the opposite of print_and_help_regular, so the negation matters when
    // either side changes. It needs the control record, which is why help_menu takes one and the
    // other screens do not.
    void title_block(const ControlRecord& control) {
        module_title_block(!print_and_help_regular(control), console_);
    }

  private:
    Console& console_;
};

// The menus answer with whole numbers; a fraction matches no option.
bool is(float answer, int option) {
    // Exact comparison of floats works here because small whole numbers have exact float values: a
    // typed 2 equals option 2, while 2.5 equals neither 2 nor 3. A NaN would equal no option
    // either.
    return answer == static_cast<float>(option);
}

// Each of these prompts names a menu, and the HelpScreen returned beside it must be that same
// menu. The compiler cannot check the pairing, so a screen that moves to another menu needs both
// its prompt and its return value changed.
constexpr const char* kBackToHelpMenu = "Press Return for MODULE HELP/TRAINING MENU:....  ";
constexpr const char* kBackToOptionsMenu = "Press Return for MODULE OPTIONS MENU:....  ";
constexpr const char* kBackToUtilitiesMenu = "Press Return for UTILITIES/EDIT MENU:....  ";
constexpr const char* kBackToQuestionnaireMenu = "PRESS RETURN FOR QUESTIONNAIRE PRINT MENU:....  ";

// The end of a screen that has a single way on: rule line and its prompt.
HelpScreen press_return(Page& page, const char* prompt, HelpScreen next) {
    page.line(rule_line());
    // The number is read only to wait for the user and is then dropped. Typing 5 before Return
    // leads to the same next screen as Return alone.
    page.ask_number(prompt);
    return next;
}

// ---------------------------------------------------------------------------
// MODULE HELP/TRAINING MENU and its explanation screens 1, 3, 5 and 6.

HelpScreen help_menu(Page& page, const ControlRecord& control) {
    // This is the root of the help tree and the one screen with the module's title block. The
    // other screens start with a rule line and lead back here, directly or through their own menu.
    page.title_block(control);
    page.lines({
        "MODULE HELP/TRAINING MENU",
        "-------------------------",
        "",
        "       1. GENERAL:  EXPLAIN PURPOSE OF MODULE",
        "",
        "       2. MODULE OPTIONS MENU: EXPLAIN SELECTED OPTION",
        "",
        "       3. SPECIAL FEATURES: SPECIAL OPTION AND INPUT FEATURES",
        "",
        "       4. MODULE UTILITIES/EDIT MENU: EXPLAIN SELECTED OPTION",
        "",
        "       5. EXPLANATIONS: RATIONAL FOR COMPUTATIONS IN MODULE",
        "",
        "       6. NORMAL PROBLEMS: WHAT USUALLY CAUSES INACCURATE RESULTS",
        "",
    });
    page.line(rule_line());
    page.line("Type Number of OPTION DESIRED and Press Return or");
    // The prompt completes the sentence begun on the line above it, so the two texts change
    // together. The answer goes straight to the routing table: 4 gives the UTILITIES/EDIT MENU
    // explanation, 9 draws this menu again and 0 leaves the help.
    return route_help_menu(page.ask_number(
        "                 Just Press Return for CAPITAL NEEDS MODULE Screen & Menu:. "));
}

// Rule line, then "MODULE HELP/TRAINING MENU OPTION " and the option's title on
// the same line, then its underline and a blank line.
void explanation_heading(Page& page, const char* title, const char* underline) {
    page.line(rule_line());
    // The prefix is 33 characters long, and the caller's underline has to cover it as well as the
    // title. For "#1. GENERAL:", which has 12 characters, that makes 45 hyphens. A changed title
    // needs its underline adjusted by hand.
    page.print("MODULE HELP/TRAINING MENU OPTION ");
    page.line(title);
    page.line(underline);
    page.line();
}

// Option 1 has no entry in the help menu's table; it arrives here through the table's fallback. So
// this screen also answers inputs such as 1.5 or -1.
HelpScreen general(Page& page) {
    explanation_heading(page, "#1. GENERAL:", "---------------------------------------------");
    page.lines({
        "  THE CAPITAL NEEDS MODULE SHOWS WHETHER THE TOTAL NET CAPITAL AVAILABLE -",
        "  INSURANCE AND OTHER FINANCIAL ASSETS LESS THE DEATH EXPENSE ITEMS -",
        "  INVESTED AT THE COMPUTED AFTER-TAX RATE OF RETURN, WILL PROVIDE THE",
        "  MONTHLY INCOME REQUIRED BY THE FAMILY. IF IT WILL NOT, THE MODULE NOTES",
        "  THE INCREASE IN CAPITAL REQUIRED (USUALLY PROVIDED BY LIFE INSURANCE).",
        "",
        "  SUCH AN ANALYSIS SHOWS A NEED TO INCREASE OR DECREASE LIFE INSURANCE.",
        "  SPECIFIC INSURANCE AND ESTATE PLANNING SHOULD BE REVIEWED WITH AN",
        "  EXPERIENCED INSURANCE REPRESENTATIVE.",
        "",
        "",
    });
    return press_return(page, kBackToHelpMenu, HelpScreen::menu);
}

// The text is fixed and looks at no module data. The entry rules it teaches, such as typing 1 to
// turn a figure into zero, have to be kept in step by hand with what the entry screens do.
HelpScreen special_features(Page& page) {
    explanation_heading(
        page, "#3. SPECIAL FEATURES:", "------------------------------------------------------");
    page.lines({
        "  AFTER THE ECONOMIC ASSUMPTIONS, F(1) BEFORE-TAX YIELD RATE AND F(2)",
        "  MARGINAL TAX BRACKET, ARE ENTERED, THE AFTER-TAX RATE USED IN THE",
        "  COMPUTATIONS IS SHOWN. IT IS THE RATE APPLIED TO THE NET CAPITAL TO FIND",
        "  THE MONTHLY INCOME THE CAPITAL WILL PROVIDE.",
        "",
        "  ALL CURRENT DATA ARE SHOWN AT EACH INPUT. IF THE",
        "      SAME DATA FIGURES ARE DESIRED - JUST PRESS RETURN. IF YOU ARE CHANGING",
        "      A DATA FIGURE TO ZERO - TYPE 1 AND PRESS RETURN.",
        "",
        "  THE MODULE RETURNS IN THE MODE LAST USED (CURRENT OR CURRENT VS. PROPOSED),",
        "  EXCEPT IN THE DEMONSTRATION, WHERE THE PROPOSED SITUATION IS SHOWN FIRST,",
        "  AND WHEN THE MONTHLY INCOME REQUIRED, I(1), IS ZERO, WHERE THE CURRENT",
        "  MODE IS SHOWN FIRST.",
        "",
    });
    return press_return(page, kBackToHelpMenu, HelpScreen::menu);
}

// The first formula shown can be checked with numbers: a before-tax rate of 8 percent and a
// bracket of 25 percent give 8 times (1 - 0.25), which is 6 percent. This screen only states the
// formula and calculates nothing.
HelpScreen explanations(Page& page) {
    explanation_heading(page,
                        "#5. EXPLANATIONS:", "--------------------------------------------------");
    page.lines({
        " COMPUTED AFTER-TAX RATE OF RETURN: THE ASSUMED BEFORE TAX RATE OF RETURN (F1)",
        "       TIMES 1-THE ASSUMED MARGINAL TAX BRACKET (F2).",
        "",
        " MARGINAL TAX BRACKET: THE RATE THE NEXT DOLLAR OF INCOME IS TAXED.",
        "",
        " CAPITAL AVAILABLE: TOTAL OF INSURANCE AND OTHER FINANCIAL ASSETS.",
        "",
        " DEATH EXPENSES: ITEMS FUNDED OR PAID FOR IF DECEASED.",
        "",
        " NET CAPITAL: CAPITAL AVAILABLE LESS DEATH EXPENSES.",
        "",
        " NET AMOUNT: MONTHLY AMOUNT OVER OR (-) SHORT OF INCOME PROVIDED BY THE NET",
        "   CAPITAL INVESTED AT THE AFTER-TAX RATE INDICATED.",
        "",
        " CAPITAL INCREASE REQUIRED: AMOUNT IF INVESTED AT THE AFTER-TAX RATE WILL",
        "   PROVIDE FOR THE SHORTAGE, IF ANY, IN INCOME REQUIRED.",
        "",
    });
    return press_return(page, kBackToHelpMenu, HelpScreen::menu);
}

// Answer 6 leads here, the highest option of the help menu. Anything larger, even 6.5, draws the
// menu again instead.
HelpScreen normal_problems(Page& page) {
    explanation_heading(
        page, "#6. NORMAL PROBLEMS:", "-----------------------------------------------------");
    page.lines({
        "  USING YEARLY FIGURES INSTEAD OF MONTHLY FIGURES.",
        "",
        "  LIMITATIONS:",
        "",
        "  DOES NOT CONSIDER FOR FUTURE INCREASES IN VALUES. GOOD FINANCIAL PLANNING",
        "     ASSUMES YOU DIE TODAY.",
        "",
    });
    return press_return(page, kBackToHelpMenu, HelpScreen::menu);
}

// ---------------------------------------------------------------------------
// Options menu explanation (menu option 2) and its option screens.

HelpScreen options_menu(Page& page) {
    page.line(rule_line());
    // The heading is written out here because explanation_heading has no place for a line between
    // the title and its underline.
    page.lines({
        "MODULE HELP/TRAINING MENU OPTION #2. MODULE OPTIONS MENU:",
        "       (Appears at Bottom of MODULE Screen)",
        "---------------------------------------------------------",
        "",
    });
    // The dotted rules mark off the replica from the help text around it, so the user can tell the
    // menu being explained from the question really being asked below.
    page.line(dotted_rule(kShortRule));
    // The option lines come from the shared kModuleOptionsMenu, so a change of wording there shows
    // up here too. The explanation screens and route_options_menu do not follow it: a renumbered
    // option needs its table entry and its heading changed as well.
    for (const char* option : kModuleOptionsMenu) page.line(option);
    page.line(rule_line());
    // This is the replica's own prompt, written as plain text. No answer is read at this point;
    // the question for the user comes after the next full rule.
    page.line("TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):..");
    page.line(dotted_rule(kShortRule));
    // Number 6 exists for the help alone, since on the real menu printing is reached by just
    // pressing Return. Here a bare Return already means going back, so printing needs a number of
    // its own, and route_options_menu has an entry for it.
    page.lines({
        "           Use Option 6. for Explanation of Printing Report",
        "",
        "",
    });
    page.line(rule_line());
    page.line("Type Number of OPTION DESIRED for EXPLANATION and Press Return or");
    // Return goes one level up, to the help menu, and not out of the help. A number from 1 to 6
    // opens that option's explanation, which later comes back to this screen.
    return route_options_menu(page.ask_number(
        "                         Just Press Return for MODULE HELP/TRAINING MENU:.. "));
}

// The head of an explanation screen: a rule line of rule hyphens, then the
// heading and its underline. The option and questionnaire screens follow a
// rule of 78, the item screens one of 79.
void screen_heading(Page& page, int rule, const char* heading, const char* underline) {
    // The rule length is a parameter because the two families of screens differ in it. The
    // underline is written exactly as given and is not measured against the heading.
    page.line(rule_line(rule));
    page.line(heading);
    page.line(underline);
}

// The order told here, economic assumptions first and then five input screens, is the one that
// Next lays down with full_entry followed by the entry screens. If that sequence changes, this
// text must change too.
HelpScreen option_enter_all(Page& page) {
    screen_heading(page, kShortRule, "OPTION #1. ENTER/REENTER ALL INFORMATION",
                   "----------------------------------------");
    page.lines({
        "  THIS OPTION REQUIRES THE INPUT OF ALL INFORMATION: THE ECONOMIC ASSUMPTIONS",
        "  F(1) AND F(2) FIRST, THEN THE FIVE INPUT SCREENS OF QUESTIONNAIRE LINES",
        "  I(1) TO I(18).",
        "",
        "  AT THE END OF EACH INPUT SCREEN YOU HAVE THE CHOICE-",
        "        CORRECT=PRESS RETURN - REEDIT=TYPE 1 AND PRESS RETURN",
        "",
        "  IF AN INPUT ERROR IS MADE, THE WHOLE SCREEN MUST BE RE-ENTERED (TYPE 1),",
        "  OR THE LINE CAN BE EDITED LATER WITH OPTION 2. MODULE UTILITIES/EDIT MENU.",
    });
    // options_menu is the explanation with the replica, not the module's working menu, so the user
    // stays inside the help tree after reading an option.
    return press_return(page, kBackToOptionsMenu, HelpScreen::options_menu);
}

// This screen explains the way into editing, while the single items of the edit menu have their
// own screens under utilities_menu. The closing lines of the text point the user there.
HelpScreen option_edit_selected(Page& page) {
    screen_heading(page, kShortRule, "OPTION #2. EDIT SELECTED INFORMATION",
                   "------------------------------------");
    page.lines({
        "  DATA IS EDITED AS THE MODULE UTILITIES/EDIT MENU SHOWS: TYPE THE NUMBER OF",
        "  AN ITEM, OR A QUESTIONNAIRE LINE NUMBER SUCH AS I4, AND PRESS RETURN.",
        "",
        "  LEAVING THE MODULE WITH OPTION 3 (NOT SAVING NEW DATA) LOSES THE CHANGES;",
        "  OPTION 5 (WILL SAVE NEW DATA) SAVES THEM.",
        "",
        "  THE MODE IS CHANGED WITH EDIT MENU OPTION 4, AND ALL DATA ARE DELETED WITH",
        "  EDIT MENU OPTION 3.",
        "",
        "  IMPROPER INPUT SHOWS AN ERROR MESSAGE WITH ITS POSSIBLE CAUSES.",
        "",
        "  EACH UTILITIES/EDIT MENU OPTION IS EXPLAINED AT OPTION #4 OF THE MODULE",
        "  HELP/TRAINING MENU.",
    });
    return press_return(page, kBackToOptionsMenu, HelpScreen::options_menu);
}

// Options 3 and 5 differ in whether the new data are saved, and each screen's text mentions the
// other option. A change to either number touches both screens, the table and the shared menu
// lines.
HelpScreen option_return_not_saving(Page& page) {
    screen_heading(page, kShortRule, "OPTION #3. RETURN TO MAIN MENU (NOT SAVING NEW DATA)",
                   "----------------------------------------------------");
    page.lines({
        "  TO LEAVE THE CAPITAL NEEDS MODULE WITHOUT SAVING NEW OR CHANGED DATA",
        "     AND RETURN TO THE MAIN MENU - TYPE 3 AND PRESS RETURN",
        "",
        "  THE DATA KEPT FOR YOUR NEXT VISIT ARE THE LAST DATA SAVED WITH OPTION 5.",
    });
    return press_return(page, kBackToOptionsMenu, HelpScreen::options_menu);
}

// The option numbers on these screens are part of the literal text. Answer 5 leads here, although
// the screen for option 4 stands further down in the source.
HelpScreen option_return_saving(Page& page) {
    screen_heading(page, kShortRule, "OPTION #5. RETURN TO MAIN MENU (WILL SAVE NEW DATA)",
                   "---------------------------------------------------");
    page.lines({
        "  TO LEAVE THE CAPITAL NEEDS MODULE, SAVING NEW OR CHANGED DATA,",
        "     AND RETURN TO THE MAIN MENU - TYPE 5 AND PRESS RETURN",
        "",
        "   NOTE: THIS WILL SAVE NEW/CHANGED DATA FOR THE MAIN PROGRAM NOW IN KOVAR",
        "",
        "  TO LEAVE WITHOUT SAVING, USE OPTION 3. (IN THE DEMONSTRATION MODE THE",
        "  SAMPLE FIGURES ARE NEVER SAVED.)",
    });
    return press_return(page, kBackToOptionsMenu, HelpScreen::options_menu);
}

HelpScreen option_print_illustration(Page& page) {
    // The heading takes two lines here. The second one travels in the underline argument: hyphens
    // below the first part, then the rest of the sentence on the same line. Padding either string
    // differently would break the alignment.
    screen_heading(page, kShortRule,
                   "OPTION #6. PRINT ILLUSTRATION (Will NOT appear in regular Options Menu. You",
                   "-----------------------------  only need to Press Return to Print Report)");
    page.lines({
        "",
        "  WHEN THIS OPTION IS CHOOSEN, THE FOLLOWING ITEMS APPEAR-",
    });
    page.line(dotted_rule(kShortRule));
    // The sample shows both alternatives, regular or laser and current or proposed, because this
    // screen knows neither the printer set-up nor the mode. It is text and starts no printing.
    page.lines({
        "        --------------------------------------------------------",
        "        PRINTER SET-UP FOR:  (REGULAR OR LASER PRINTER)",
        "        (Can Change at MAIN UTILITIES MENU Option #3)",
        "",
        "        WILL PRINT (CURRENT or CURRENT VS PROPOSED) ILLUSTRATION",
        "        (Can Change at UTILITIES/EDIT MENU Option #4)",
        "",
        "        This Illustration is One Page",
        "",
        "        (To CANCEL this PRINT - Type 1 and Press Return)",
        "        --------------------------------------------------------",
        "        - PRINTER READY? - PRESS RETURN TO PRINT ILLUSTRATION -",
    });
    page.line(dotted_rule(kShortRule));
    page.lines({
        "MAKE SURE PRINTER IS ON AND PAPER IS READY - PRESS RETURN & REPORT WILL PRINT",
        "",
    });
    return press_return(page, kBackToOptionsMenu, HelpScreen::options_menu);
}

// Option screen 4, with its replica of the QUESTIONNAIRE PRINT MENU.
HelpScreen option_questionnaire_menu(Page& page) {
    // Of the six option screens, this is the one that is a menu itself. It ends in a routing table
    // instead of press_return, which puts one more level below it.
    page.line(rule_line(kShortRule));
    page.lines({
        "OPTION #4. QUESTIONNAIRE PRINT MENU",
        "-----------------------------------",
        "  WHEN THIS OPTION IS CHOOSEN, THE FOLLOWING MENU APPEARS-",
    });
    page.line(dotted_rule(kShortRule));
    page.lines({
        "     PRINTER SET-UP FOR: REGULAR (or LASER) PRINTER",
        "          (Can Change at MAIN UTILITIES MENU Option #3)",
        "  1. INSURANCE INFORMATION DATA SHEET.",
        "              (Life & Disability Insurance Reference Information - 1 Page.",
        "               This Form should be completed and filed with important papers)",
        "  2. LIFE INSURANCE BLANK// OR CURRENT DATA NOTED// QUESTIONNAIRE. *",
        "",
        " * (To print QUESTIONNAIRE with Current Data Noted, you must be in Current vs.",
        "    Proposed Mode. To print BLANK QUESTIONNAIRE, you must be in Current Mode.",
        "    Change at Edit Menu Option #4)",
        "",
        "     Questionnaire is 2 Pages & Printer will STOP Between Pages.",
        "     -----------------------------------------------------------",
        "     - PRINTER READY? (If Not, Type 1) - Press Return to PRINT FIRST PAGE -",
        "     Make sure your printer is ON and paper is ready or Type 1 to Cancel.",
        "     The CAPITAL NEEDS MODULE SCREEN Will Return after Printing.",
    });
    page.line(rule_line());
    page.line("Type Number of OPTION DESIRED for EXPLANATION and Press Return or");
    // Return leads back to the options menu explanation, 1 shows the data sheet and 2 the
    // questionnaire. An answer above 2 also goes back to the options menu, where the other three
    // menus would draw themselves again.
    return route_questionnaire_menu(page.ask_number(
        "                               Just Press Return for MODULE OPTIONS MENU:.. "));
}

// The common foot of the two QUESTIONNAIRE PRINT MENU explanations.
HelpScreen questionnaire_footing(Page& page) {
    page.lines({
        "",
        "   At Questionnaire Print Menu, just Pressing Return will Return you to the",
        "   Planning Module Main Screen Noted.",
        "",
    });
    // The foot writes its own rule and prompt because press_return has no parameter for the rule
    // length, and these two screens use the short rule at both ends.
    page.line(rule_line(kShortRule));
    // The answer is ignored, as in press_return, so the two explanations have a single way on,
    // back to the menu they were chosen from.
    page.ask_number(kBackToQuestionnaireMenu);
    return HelpScreen::option_questionnaire_menu;
}

// Answer 1 arrives here through the fallback of route_questionnaire_menu, and so does a fraction
// or negative number such as 0.5 or -1.
HelpScreen data_sheet(Page& page) {
    screen_heading(page, kShortRule,
                   "QUESTIONNAIRE PRINT MENU #1 - INSURANCE INFORMATION DATA SHEET",
                   "--------------------------------------------------------------");
    page.lines({
        "",
        "   A one-page blank form for recording all of your life and disability",
        "   insurance policies: insured, owner, beneficiary, amounts, policy numbers,",
        "   companies, premiums and where each policy is kept. Complete it, bring it",
        "   up to date when a policy changes, and keep it with your important papers",
        "   in a known, safe location.",
    });
    return questionnaire_footing(page);
}

// Which form prints depends on the mode, and the text describes both cases because the help does
// not look up the mode in use.
HelpScreen questionnaire(Page& page) {
    screen_heading(page, kShortRule, "QUESTIONNAIRE PRINT MENU #2 - LIFE INSURANCE QUESTIONNAIRE",
                   "----------------------------------------------------------");
    page.lines({
        "",
        "   The questionnaire asks for the figures of the capital needs analysis,",
        "   the economic assumptions F(1)-F(2) and the lines I(1) to I(18). It is",
        "   2 pages and the printer will stop between the pages.",
        "",
        "   In CURRENT mode a BLANK questionnaire prints; in CURRENT VS. PROPOSED",
        "   mode it prints with your current figures noted, ready for the proposed",
        "   figures. Option 2 of the menu names the type that will print.",
        "   The Mode can be changed at #2 Edit Selected Information Option #4.",
    });
    return questionnaire_footing(page);
}

// ---------------------------------------------------------------------------
// UTILITIES/EDIT MENU explanation (menu option 4) and its item screens.

HelpScreen utilities_menu(Page& page) {
    page.line(rule_line());
    // explanation_heading is not used here because it would add a blank line after the underline,
    // while on this screen the dotted rule follows at once.
    page.lines({
        "MODULE HELP/TRAINING MENU OPTION #4. UTILITIES/EDIT MENU:",
        "---------------------------------------------------------",
    });
    page.line(dotted_rule(kShortRule));
    // The words between double slashes stand where the real menu names a mode. The replica reads
    // no mode, so it looks the same in both.
    page.lines({
        "EDITING DATA FOR //CURRENT MODE (SEE #4)// ANALYSIS",
        "---------------------------------------------------",
        "       1. ECONOMIC ASSUMPTIONS (F(1)-F(2))",
        "               (RATE OF RETURN - TAX BRACKET)",
        "",
        "       2. EDIT COMPLETE - RETURN TO MODULE MENU SCREEN",
        "",
        "       3. DELETE ALL EXISTING DATA FOR THIS ANALYSIS",
        "",
        "       4. CHANGE MODE FROM //CURRENT MODE// TO //OTHER MODE// ANALYSIS",
        "",
        "       5. MODULE HELP/TRAINING MENU",
        "",
        "       6. NOTE: To Edit Specific Line Number - Refer to Questionnaire",
        "             and Enter Line Number WITHOUT the () i.e. I(4) as I4",
    });
    page.line(rule_line());
    // Written with line, so this is part of the picture and waits for nothing. Line codes such as
    // I4 cannot be entered in the help, because the question below takes a number.
    page.line("ENTER ITEM DESIRED OR LINE NUMBER FROM QUESTIONNAIRE TO EDIT: ");
    page.line(dotted_rule(kShortRule));
    page.line("Type Number of ITEM DESIRED for EXPLANATION and Press Return or");
    // Answers 1 to 6 open the item screens, 0 goes up to the help menu and 8 draws this screen
    // again. A fraction below 6 or a negative number goes to utilities_to_options.
    return route_utilities_menu(page.ask_number(
        "                         Just Press Return for MODULE HELP/TRAINING MENU:.. "));
}

// A screen without text: this rule, a second one from press_return, and the prompt. It is reached
// through the fallback of route_utilities_menu and moves the user across to the options menu
// explanation, not back to the menu just answered.
HelpScreen utilities_to_options(Page& page) {
    page.line(rule_line());
    return press_return(page, kBackToOptionsMenu, HelpScreen::options_menu);
}

// The item screens share one pattern: a heading below the longer rule, fixed text, then Return to
// utilities_menu. A new item needs a HelpScreen value, an entry in route_utilities_menu and a case
// in show_help_screen.
HelpScreen item_economic_assumptions(Page& page) {
    screen_heading(page, kRuleLength, "EDIT ITEM 1. ECONOMIC ASSUMPTIONS (F(1)-F(2))",
                   "---------------------------------------------");
    page.lines({
        "  THIS ITEM ASKS FOR THE TWO ECONOMIC ASSUMPTIONS:",
        "          F(1) BEFORE-TAX Yield Rate",
        "          F(2) Marginal Tax Bracket",
        "  THE CALCULATED AFTER-TAX RATE USED IN THE COMPUTATIONS IS THEN SHOWN.",
        "  GUIDELINES FOR BOTH FIGURES ARE ON THE QUESTIONNAIRE. (TO EDIT ONLY ONE",
        "  OF THEM, ENTER F1 OR F2 AT THE UTILITIES/EDIT MENU.)",
    });
    return press_return(page, kBackToUtilitiesMenu, HelpScreen::utilities_menu);
}

HelpScreen item_edit_complete(Page& page) {
    screen_heading(page, kRuleLength, "EDIT ITEM 2. EDIT COMPLETE - RETURN TO MODULE MENU SCREEN",
                   "---------------------------------------------------------");
    page.lines({
        "  WHEN YOUR EDITING IS DONE, THIS ITEM RETURNS YOU TO THE MODULE SCREEN AND",
        "  ITS OPTIONS MENU, COMPUTED AGAIN WITH THE EDITED DATA.",
        "",
        "",
    });
    return press_return(page, kBackToUtilitiesMenu, HelpScreen::utilities_menu);
}

// The confirmation question is only pictured here. Typing 1 at the prompt of this screen deletes
// nothing, since press_return drops the number and goes back to the menu.
HelpScreen item_delete_all(Page& page) {
    screen_heading(page, kRuleLength, "EDIT ITEM 3. DELETE ALL EXISTING DATA FOR THIS ANALYSIS",
                   "-------------------------------------------------------");
    page.lines({
        "",
        "  WHEN THIS OPTION IS CHOOSEN, THE FOLLOWING QUESTION APPEARS-",
    });
    page.line(dotted_rule(kShortRule));
    page.line("ARE YOU SURE YOU WANT TO DELETE EXISTING DATA FOR THIS MODULE?");
    page.line(rule_line(kShortRule));
    page.lines({
        "TYPE 1 AND PRESS RETURN TO DELETE DATA or",
        "                          Just Press Return for Module Utilities/Edit Menu:....",
    });
    // This rule closes the picture of the question. What follows is help text again and tells what
    // each of the two answers does in the module.
    page.line(dotted_rule(kShortRule));
    page.lines({
        "",
        "  JUST PRESSING RETURN KEEPS THE DATA. TYPING 1 ERASES THEM AND SHOWS-",
        "    ******  DELETING DATA FILES FOR THIS MODULE - WAIT FOR NEW SCREEN ******",
        "  THEN THE UTILITIES/EDIT MENU RETURNS, IN CURRENT MODE. ONLY THE DATA OF",
        "  THE MODULE IN USE ARE ERASED.",
    });
    return press_return(page, kBackToUtilitiesMenu, HelpScreen::utilities_menu);
}

// The text explains why the order of the modes matters: the proposed figures are compared with the
// current ones, so the current data have to be entered first.
HelpScreen item_change_mode(Page& page) {
    screen_heading(page, kRuleLength,
                   "EDIT ITEM 4. CHANGE MODE FROM //CURRENT MODE// TO //OTHER MODE// ANALYSIS",
                   "-------------------------------------------------------------------------");
    page.lines({
        "  THE MODULE SCREEN SHOWS ONE COLUMN OF NUMBERS IN CURRENT MODE, AND THREE",
        "  COLUMNS, CURRENT-PROPOSED-CHANGE, IN CURRENT VS. PROPOSED MODE. THE HEADING",
        "  OF THE UTILITIES/EDIT MENU ALSO NAMES THE MODE IN USE.",
        "   You would ALWAYS start with the CURRENT SITUATION MODE.",
        "  ENTER THE CURRENT DATA AS THINGS STAND TODAY; A QUESTIONNAIRE PRINTED IN",
        "  CURRENT MODE IS BLANK. ONCE CURRENT DATA EXIST, CHANGE TO CURRENT VS.",
        "  PROPOSED MODE AND ENTER THE PROPOSED SITUATION, WHICH IS COMPARED WITH THE",
        "  CURRENT ONE; A QUESTIONNAIRE PRINTED THEN NOTES THE CURRENT NUMBERS.",
    });
    return press_return(page, kBackToUtilitiesMenu, HelpScreen::utilities_menu);
}

// The item describes the hand-over that opens this same help tree from the edit menu. Choosing it
// here shows this text and starts no second visit.
HelpScreen item_help_training(Page& page) {
    screen_heading(page, kRuleLength, "EDIT ITEM 5. HELP/TRAINING MENU",
                   "-------------------------------");
    page.lines({
        "  THIS ITEM OPENS THIS MODULE HELP/TRAINING MENU. GENERAL HELP FOR THE WHOLE",
        "  PROGRAM IS AT THE MAIN MENU OF OPTIONS: OPTION #3 MAIN UTILITIES MENU,",
        "  THEN OPTION #4 GENERAL HELP/TRAINING MENU.",
        "",
        "",
    });
    return press_return(page, kBackToUtilitiesMenu, HelpScreen::utilities_menu);
}

// The number 6 belongs to the help replica; in the module the user types the line code itself. As
// on the print illustration screen, the heading's second line is passed in the underline argument
// after its hyphens.
HelpScreen item_line_number(Page& page) {
    screen_heading(
        page, 79, "EDIT ITEM 6. To Edit Specific Line Number (Will not have a Number in the",
        "-----------------------------------------  Module - Needs Questionnarie Line #)");
    page.lines({
        "  REFER TO THE QUESTIONNAIRE FOR THE LINE NUMBER OF THE ITEM TO EDIT,",
        "         and Enter Line Number WITHOUT the () i.e. I(4) as I4.",
        "         (DO NOT ENTER - I 4 - I( 4) - I/4 - ETC.)",
        "  IN CURRENT MODE ONLY THE CURRENT DATA ARE EDITED, IN CURRENT VS. PROPOSED",
        "  MODE ONLY THE PROPOSED DATA. EDIT AS MANY LINES AS NEEDED, THEN USE ITEM 2",
        "  TO RETURN TO THE MODULE SCREEN. A LINE NUMBER THAT IS NOT VALID SHOWS THE",
        "  ENTRY ERROR SCREEN WITH ITS POSSIBLE CAUSES; PRESS RETURN THERE TO COME",
        "  BACK TO THE UTILITIES/EDIT MENU.",
    });
    return press_return(page, kBackToUtilitiesMenu, HelpScreen::utilities_menu);
}

}  // namespace

// ---------------------------------------------------------------------------
// Routing. Each menu that offers a choice has a table: the screen of each
// whole-number answer it takes, the screen for any answer above its highest
// option, and the screen for every other answer (a fraction, a negative
// number, a number the table leaves out).

namespace {

// The answer is kept as a whole number and compared through is(), so an entry can never match a
// fraction.
struct Choice {
    int answer;
    HelpScreen screen;
};

struct MenuRoutes {
    // An initializer_list refers to its elements without owning them. The array behind it lasts
    // until the end of the expression that calls route, which is long enough for the search. A
    // MenuRoutes copied and kept after that would point at elements that no longer exist.
    std::initializer_list<Choice> choices;
    // This is written separately from the choices and not derived from them. Adding an option
    // above it means raising it too; otherwise answers between the old and the new highest would
    // still count as too high unless they are listed.
    int highest;
    HelpScreen above_highest;
    HelpScreen otherwise;
};

// The order of the three steps decides the result. Listed answers come first, then the test
// against the highest option, then the fallback. Should an answer be listed twice, the first entry
// wins.
HelpScreen route(const MenuRoutes& routes, float answer) {
    for (const Choice& choice : routes.choices) {
        if (is(answer, choice.answer)) return choice.screen;
    }
    // The test is on size alone, so a fraction can end up on either side: with a highest option of
    // 6, an answer of 6.5 is above it, while 5.5 and -1 go to the fallback. A NaN fails this
    // comparison and takes the fallback as well.
    if (answer > static_cast<float>(routes.highest)) return routes.above_highest;
    return routes.otherwise;
}

}  // namespace

// This is the one table that leads to HelpScreen::left, so each way out of the help passes through
// the help menu and its answer 0. The value 1 is left out on purpose of the table's rule: the
// fallback gives the same screen.
HelpScreen route_help_menu(float answer) {
    return route({.choices = {{0, HelpScreen::left},
                              {2, HelpScreen::options_menu},
                              {3, HelpScreen::special_features},
                              {4, HelpScreen::utilities_menu},
                              {5, HelpScreen::explanations},
                              {6, HelpScreen::normal_problems}},
                  .highest = 6,
                  .above_highest = HelpScreen::menu,
                  .otherwise = HelpScreen::general},
                 answer);
}

// The fallback here is not a screen of this menu: an answer such as 2.5 or -1 crosses over to the
// UTILITIES/EDIT MENU explanation. An answer above 6 shows this menu again.
HelpScreen route_options_menu(float answer) {
    return route({.choices = {{0, HelpScreen::menu},
                              {1, HelpScreen::option_enter_all},
                              {2, HelpScreen::option_edit_selected},
                              {3, HelpScreen::option_return_not_saving},
                              {4, HelpScreen::option_questionnaire_menu},
                              {5, HelpScreen::option_return_saving},
                              {6, HelpScreen::option_print_illustration}},
                  .highest = 6,
                  .above_highest = HelpScreen::options_menu,
                  .otherwise = HelpScreen::utilities_menu},
                 answer);
}

// Only 0 and 2 are listed. The answer 1 reaches the data sheet through the fallback, so removing
// the fallback or changing it would also take away option 1.
HelpScreen route_questionnaire_menu(float answer) {
    return route({.choices = {{0, HelpScreen::options_menu}, {2, HelpScreen::questionnaire}},
                  .highest = 2,
                  .above_highest = HelpScreen::options_menu,
                  .otherwise = HelpScreen::data_sheet},
                 answer);
}

// The six items are listed in full, so the fallback is left with fractions below 6 and negative
// numbers. The routing functions need just the number, and can be called without a console.
HelpScreen route_utilities_menu(float answer) {
    return route({.choices = {{0, HelpScreen::menu},
                              {1, HelpScreen::item_economic_assumptions},
                              {2, HelpScreen::item_edit_complete},
                              {3, HelpScreen::item_delete_all},
                              {4, HelpScreen::item_change_mode},
                              {5, HelpScreen::item_help_training},
                              {6, HelpScreen::item_line_number}},
                  .highest = 6,
                  .above_highest = HelpScreen::utilities_menu,
                  .otherwise = HelpScreen::utilities_to_options},
                 answer);
}

// One call draws one screen, waits for one answer and returns the screen to come. Nothing is
// remembered between calls, so the caller must keep the result and pass it in the next time.
HelpScreen show_help_screen(HelpScreen screen, Console& console, const ControlRecord& control) {
    Page page(console);
    // There is no default case, which lets a compiler that checks switches over enumerations warn
    // when a new HelpScreen value has no case.
    switch (screen) {
        case HelpScreen::menu:
            return help_menu(page, control);
        case HelpScreen::general:
            return general(page);
        case HelpScreen::options_menu:
            return options_menu(page);
        case HelpScreen::special_features:
            return special_features(page);
        case HelpScreen::utilities_menu:
            return utilities_menu(page);
        case HelpScreen::explanations:
            return explanations(page);
        case HelpScreen::normal_problems:
            return normal_problems(page);
        case HelpScreen::option_enter_all:
            return option_enter_all(page);
        case HelpScreen::option_edit_selected:
            return option_edit_selected(page);
        case HelpScreen::option_return_not_saving:
            return option_return_not_saving(page);
        case HelpScreen::option_questionnaire_menu:
            return option_questionnaire_menu(page);
        case HelpScreen::option_return_saving:
            return option_return_saving(page);
        case HelpScreen::option_print_illustration:
            return option_print_illustration(page);
        case HelpScreen::data_sheet:
            return data_sheet(page);
        case HelpScreen::questionnaire:
            return questionnaire(page);
        case HelpScreen::item_economic_assumptions:
            return item_economic_assumptions(page);
        case HelpScreen::item_edit_complete:
            return item_edit_complete(page);
        case HelpScreen::item_delete_all:
            return item_delete_all(page);
        case HelpScreen::item_change_mode:
            return item_change_mode(page);
        case HelpScreen::item_help_training:
            return item_help_training(page);
        case HelpScreen::item_line_number:
            return item_line_number(page);
        case HelpScreen::utilities_to_options:
            return utilities_to_options(page);
        // left is a position outside the tree and has nothing to draw. It falls through to the
        // return below, so asking for it again gives left again without waiting for an answer.
        case HelpScreen::left:
            break;
    }
    return HelpScreen::left;
}

// Each screen begins on a cleared screen: the menu clears before it is drawn,
// and every answer that leads on clears before the next screen. Leaving with 0
// clears nothing; the part's leaving step shows its own returning message.
Next help_screen(Module& m, Console& console) {
    console.clear();
    // The position is stored in the module's state because each screen is a separate step of the
    // module loop. From the menu, the answers 4, 3, 0, 0 and 0 visit the edit menu, the deletion
    // item, the edit menu, the help menu and then left. The control record passed is the part's
    // own copy in m.part, not m.control.
    m.part.help_screen = show_help_screen(m.part.help_screen, console, m.part.control);
    // While the tree is open, the loop is asked to come back to this same step. After leaving, the
    // stored position stays at left, so a new visit has to begin by setting it to a screen such as
    // menu; otherwise this function would clear the console and leave at once.
    return m.part.help_screen == HelpScreen::left ? Next::leave_print_and_help : Next::help_screen;
}

}  // namespace voldrin::module
