// Every fatal error either program can end with, each once: a named value
// with the text its report starts with and the location it names ("<text>
// in module <program> at address <location>"), and the failure it stands
// for. Texts and locations are part of what the user sees and reads out to
// support: they never change, and a new failure gets a new location.
#pragma once

namespace voldrin {

struct FatalErrorKind {
    const char* text;
    const char* location;
};

namespace fatal {

// The texts a report can start with.
inline constexpr const char* kPathFileAccessError = "Path/File access error";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kDeviceTimeout = "Device timeout";
inline constexpr const char* kDeviceFault = "Device fault";

// Record files (the data files, the control file, the journal): "Path/File
// access error", or "Disk full" at the same location when the disk is full
// (record_file.cpp).
// a record could not be read
inline constexpr FatalErrorKind kReadFailed{kPathFileAccessError, "1A00:0010"};
// a single record write failed
inline constexpr FatalErrorKind kWriteFailed{kPathFileAccessError, "1A00:0020"};
// a set of files was not saved whole
inline constexpr FatalErrorKind kCommitFailed{kPathFileAccessError, "1A00:0030"};
// a file could not be removed
inline constexpr FatalErrorKind kRemoveFailed{kPathFileAccessError, "1A00:0040"};
// the journal could not be redone
inline constexpr FatalErrorKind kRecoveryFailed{kPathFileAccessError, "1A00:0050"};

// The two programs and their session.
// the other program cannot be started
inline constexpr FatalErrorKind kStartFailed{kFileNotFound, "2B00:0010"};
// another session holds the directory
inline constexpr FatalErrorKind kSessionLocked{kPathFileAccessError, "2B00:0020"};

// The printer (the spooler the printouts go to).
// no spooler, or it cannot start
inline constexpr FatalErrorKind kSpoolerNotStarted{kDeviceTimeout, "3C00:0010"};
// the spooler failed part-way
inline constexpr FatalErrorKind kSpoolerFailed{kDeviceFault, "3C00:0020"};
// a printout's file not written
inline constexpr FatalErrorKind kPrintFolderFailed{kDeviceFault, "3C00:0030"};

}  // namespace fatal

}  // namespace voldrin
