// Every location a fatal error report of either program can name ("... at
// address <location>"), each once, with the failure it stands for. The values
// are part of what the user sees and reads out to support: they never change,
// and a new failure gets a new location.
#pragma once

namespace voldrin::fatal_location {

// Record files (the data files, the control file, the journal).
inline constexpr const char* kReadFailed = "1A00:0010";      // a record could not be read
inline constexpr const char* kWriteFailed = "1A00:0020";     // a single record write failed
inline constexpr const char* kCommitFailed = "1A00:0030";    // a set of files was not saved whole
inline constexpr const char* kRemoveFailed = "1A00:0040";    // a file could not be removed
inline constexpr const char* kRecoveryFailed = "1A00:0050";  // the journal could not be redone

// The two programs and their session.
inline constexpr const char* kStartFailed = "2B00:0010";    // the other program cannot be started
inline constexpr const char* kSessionLocked = "2B00:0020";  // another session holds the directory

// The printer (the spooler the printouts go to).
inline constexpr const char* kSpoolerNotStarted = "3C00:0010";  // no spooler, or it cannot start
inline constexpr const char* kSpoolerFailed = "3C00:0020";      // the spooler failed part-way

}  // namespace voldrin::fatal_location
