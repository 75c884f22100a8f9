#include "console/program_main.h"

#include "console/fatal_report.h"
#include "console/terminal.h"
#include "platform/clean_end.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "print/printer.h"
#include "storage/record_store.h"
#include "storage/session_lock.h"

namespace voldrin {

int program_main(std::string_view own_name,
                 const std::function<const char*(Console&, Printer&, RecordStore&)>& run) {
    ensure_standard_descriptors();
    // Takes the hand-over's mark out of the environment: no program started
    // from here (the print spooler) sees it.
    started_by_hand_over();
    // Every read and write of the planner's files for the whole run.
    RecordStore records(file_system());
    // SIGTERM and SIGQUIT wait (held since the hand-over that started this
    // program, or from here on) until the clean end knows what the session
    // has written: a termination before that would end it with its journal
    // still live.
    hold_termination();
    install_signal_handlers();
    set_clean_end_hook([]() noexcept { end_session_files(); });
    TerminalConsole console;
    SpoolerPrinter printer(kSpoolerTimeout);
    // A printout is most often followed by a save: the journal a save needs
    // is made while the spooler has the printout, instead of at the save.
    printer.set_while_printing([&records] { records.prepare_journal(); });
    int status = run_program(console, own_name, [&]() -> int {
        {
            struct LetThrough {
                ~LetThrough() { let_termination_through(); }
            } let_through;
            // One session per directory: a second one stops here, before any
            // file is read or written.
            const SessionLock lock = lock_session(file_system());
            if (lock == SessionLock::taken) {
                throw FatalError(fatal::kSessionLocked);
            }
            // A program the session was handed over to knows from the lock that
            // the one before did not crash: there is nothing to recover.
            // The token, passed on with the lock, tells this session's
            // journal blocks from a crashed one's.
            if (lock == SessionLock::held && session_handed_over()) {
                records.resume_files(session_token());
            } else {
                records.recover_files(session_token());
            }
            if (session_lock_made_control_file()) records.note_new_entry();
        }
        if (const char* next = run(console, printer, records)) {
            // From here to the next program's start a termination signal
            // waits: it is that program's clean end that counts.
            hold_termination();
            records.hand_over_files();
            // The lock goes to the program started next; a start that
            // fails keeps it here, and no program started later gets it.
            pass_session_lock_on();
            try {
                start_program(console, next);
            } catch (...) {
                keep_session_lock();
                records.take_back_files();
                let_termination_through();
                throw;
            }
        }
        return kExitNormal;
    });
    // Every way out of run_program is an end of the session (a hand-over
    // does not return): the files written are made durable and the journal
    // emptied.
    run_clean_end_hook();
    return status;
}

}  // namespace voldrin
