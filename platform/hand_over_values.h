// The values the planner's programs hand each other through the environment,
// or keep there as the session's state: every name in one place. Each is set
// and taken through platform/program.h: pass_on_value, take_passed_on_value
// and withdraw_value for the program started next (POSIX: kept across exec),
// or the session values (on Windows the anchor's environment, which every
// program it starts inherits). None of them is a user's setting:
// VOLDRIN_PRINT_TO and VOLDRIN_PRINT_FORMAT are (print/print_settings).
#pragma once

namespace voldrin::hand_over {

// "1" in a program a hand-over started (POSIX): set by start_program just
// before the exec, taken once by started_by_hand_over.
inline constexpr const char* kHandedOver = "VOLDRIN_HANDED_OVER";

// The terminal's modes as the session found them, "iflag:lflag:VMIN:VTIME"
// in hex (POSIX): passed on by the terminal layer at a hand-over, taken (and
// checked against the terminal's own) by the next program's terminal start.
inline constexpr const char* kFoundModes = "VOLDRIN_FOUND_MODES";

// "1" when the last key read was a carriage return whose line feed has not
// come yet (POSIX): passed on with the modes, taken by the next program's
// key decoder, which then drops that line feed.
inline constexpr const char* kAfterReturn = "VOLDRIN_AFTER_RETURN";

// The inherited handle, as a decimal number, of the write end of the pipe a
// program's hand-over request goes into (Windows): set by the anchor for the
// program it starts, taken by that program at its start.
inline constexpr const char* kHandOverPipe = "VOLDRIN_HANDOVER_PIPE";

// The inherited handle, as a decimal number, of the anchor's own process
// (Windows): set by the anchor for the program it starts, which takes it and
// ends when the anchor does.
inline constexpr const char* kAnchorProcess = "VOLDRIN_ANCHOR_PROCESS";

// The session lock across a hand-over, "<control file>,<folder or ->,<token>"
// (a session value): set by the storage layer's session lock, taken by the
// next program's lock_session.
inline constexpr const char* kSessionLock = "VOLDRIN_SESSION_LOCK";

// The record store's writes not yet durable at a hand-over, "index:length" of
// each file, comma-separated, then ";d" when the directory has an entry to
// make durable: passed on by the record store, taken by the next program's
// recovery, which makes them durable with its own.
inline constexpr const char* kUncoveredWrites = "VOLDRIN_UNCOVERED_WRITES";

}  // namespace voldrin::hand_over
