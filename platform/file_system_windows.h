// What the Windows file seam shares with the session lock, which opens the
// control file itself.
#pragma once

#include <windows.h>

#include <string>

namespace voldrin {

// Whether the open file is the entry of that name in the working directory
// itself, not a file elsewhere that a link in its place leads to: a symbolic
// link or junction, or under Wine a POSIX symlink, which Wine follows and
// shows as the file it leads to. The working directory may itself be
// reached through a link. True where the system cannot say.
bool opened_in_working_directory(HANDLE file, const std::wstring& name);

}  // namespace voldrin
