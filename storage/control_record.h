// The 27-byte hand-over record OPNS.CTR shared by both programs.
#pragma once

#include <string>

#include "storage/record_store.h"

namespace voldrin {

inline constexpr const char* kControlFileName = "OPNS.CTR";
inline constexpr int kControlRecordLength = 27;

// Program modes and analysis modes as stored.
inline constexpr float kDemonstrationMode = 0;
inline constexpr float kRegularMode = 4;
inline constexpr float kNoAnalysisMode = 0;  // none chosen yet: the shell's write makes it CURRENT
inline constexpr float kCurrentMode = 1;
inline constexpr float kCurrentVsProposedMode = 2;
inline constexpr float kLaserPrinter = 1;
inline constexpr float kRegularPrinter = 0;  // what the shell stores for REGULAR PRINTER
// What the shell writes into the reserved fields when it starts afresh.
inline constexpr float kReservedValue = 0;

// The codes the programs test or write, by field. A code means what its name
// says only in its own field; the record's encoding knows no names.
namespace module_request {
inline constexpr float help_training = 1;        // written before the help/training hand-over
inline constexpr float fresh_start = 2;          // the shell started the module
inline constexpr float questionnaire_print = 7;  // written before the questionnaire print hand-over
}  // namespace module_request

namespace presentation_flag {
inline constexpr float off = 0;
inline constexpr float running = 1;  // the automatic presentation runs
}  // namespace presentation_flag

namespace status_code {
inline constexpr float none = 0;              // the shell's value
inline constexpr float module_started = 7;    // module start-up, the options menu
inline constexpr float saved_after_help = 9;  // save and leave after a help/training hand-over
inline constexpr float shell_exiting = 14;    // the shell's memory only, while it exits
}  // namespace status_code

namespace handover_code {
inline constexpr float none = 0;
// Module: the working data set carries the planning data to the print and
// help part. Shell: the total analysis program description is shown.
inline constexpr float working_set = 1;
inline constexpr float description = 1;
inline constexpr float notice = 2;         // shell: the shareware notice is shown
inline constexpr float back_to_shell = 3;  // the module ran: resume at the MAIN MENU OF OPTIONS
}  // namespace handover_code

// Where the automatic presentation stands; each step names what the tour has
// done and so which option it opens next.
namespace presentation_step {
inline constexpr float none = 0;                    // no tour, or its start: main option 1 next
inline constexpr float narrative_visited = 1;       // main option 2 next
inline constexpr float module_chosen = 2;           // the module is being started
inline constexpr float module_visited = 10;         // the module's step of the tour is over
inline constexpr float total_analysis_next = 12;    // utilities option 2 next
inline constexpr float printer_setup_next = 13;     // utilities option 3 next
inline constexpr float general_help_next = 14;      // utilities option 4 next
inline constexpr float license_next = 15;           // utilities option 5 next
inline constexpr float utilities_done = 16;         // back to the main menu next
inline constexpr float customer_service_next = 20;  // main option 4 next
inline constexpr float closing = 21;                // the closing prompt at the main menu
}  // namespace presentation_step

// The ten fields, held in memory as single-precision numbers.
struct ControlRecord {
    float module_request = 0;     // 1: 2 fresh start, 7 questionnaire print, 1 help
    float presentation_flag = 0;  // 2: 1 while the automatic presentation runs
    float status_code = 0;        // 3: 0, 7, 9 (14 in the shell's memory at exit)
    float analysis_mode = 0;      // 4: 1 CURRENT, 2 CURRENT VS. PROPOSED
    float presentation_step = 0;  // 5
    float reserved_6 = 0;         // 6
    float program_mode = 0;       // 7: 0 DEMONSTRATION, 4 REGULAR
    float handover_code = 0;  // 8: 0 none, 1 print/help or description, 2 notice, 3 back to shell
    float reserved_9 = 0;     // 9
    float printer_setup = 0;  // 10: 1 LASER PRINTER, otherwise REGULAR PRINTER

    bool laser_printer() const { return printer_setup == kLaserPrinter; }

    bool operator==(const ControlRecord&) const = default;
};

// Record bytes <-> fields. Decoding reads the first two bytes of each field as
// a little-endian int16 (missing bytes are zero, pad bytes ignored); encoding
// rounds to the nearest integer, ties to even, and pads with blanks.
ControlRecord decode_control_record(const std::string& bytes);
std::string encode_control_record(const ControlRecord& record);  // 27 bytes

// Reads OPNS.CTR in the current directory, creating it empty when missing.
// A file system failure throws FatalError.
ControlRecord read_control_record(RecordStore& records);
// Writes the whole record in place as a set of one (storage/record_store.h).
void write_control_record(RecordStore& records, const ControlRecord& record);
// The shell's normalising write: analysis mode 0 or above 2 becomes 1, module
// request becomes 2, then the record is written.
void normalising_write(RecordStore& records, ControlRecord& record);

}  // namespace voldrin
