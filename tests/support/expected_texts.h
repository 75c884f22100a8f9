// Lines and prompts of the programs that many tests expect, written out here
// once rather than taken from the code under test.
#pragma once

#include <string>

namespace voldrin::test {

// The main menu's prompt; a terminal shows it without its trailing blanks
// until the answer is typed.
inline const std::string kMainMenuPromptOnScreen =
    "Type Number of Option Desired, Then Press Return:";
inline const std::string kMainMenuPrompt = kMainMenuPromptOnScreen + "  ";
// The shell's start-up prompt, and as a terminal shows it.
inline const std::string kStartUpPromptOnScreen =
    "                                 Just Press Return for REGULAR Program:....";
inline const std::string kStartUpPrompt = kStartUpPromptOnScreen + "  ";
inline const std::string kStopContinue =
    ">>>>> Press Return to Continue (or Type z and Press Return to STOP):.....  ";
inline const std::string kLoadingLine =
    "-------- LOADING CAPITAL NEEDS PLANNING MODULE, WAIT FOR NEW SCREEN --------";
// The exit screen's last line.
inline const std::string kThankYou = " You may turn off your system. Thank You.";
// The same with its line end: the last line of the output.
inline const std::string kThankYouLine = kThankYou + "\n";
// The main menu's option 5, REGULAR and DEMONSTRATION.
inline const std::string kRegularExit = "                   5 = Exit KOVAR Program.";
inline const std::string kDemoExitLine1 =
    "                   5 = Exit KOVAR Demonstration Program. (To Use the Automatic";
inline const std::string kDemoExitLine2 =
    "                            Presentation, you must exit and Restart the Program)";

}  // namespace voldrin::test
