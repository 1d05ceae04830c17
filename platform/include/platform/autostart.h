// Starting the desktop program when the user logs in: an XDG autostart entry.
#pragma once

#include <string>

namespace platform {

// $XDG_CONFIG_HOME/autostart/<fileName> ($XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config).
std::string AutostartEntryPath(const std::string& fileName);

// The Exec= value that starts programPath with no arguments: the path in
// double quotes with '"', '`', '$' and '\' backslash-escaped, '%' doubled and
// every backslash then escaped once more as the entry's string values need.
// Empty when the path holds a control character (it cannot be written safely).
std::string DesktopExecValue(const std::string& programPath);

// Writes the entry (Type=Application, Name=name, Exec= the quoted program
// path), creating its folders; the file is replaced in one step. False when
// the path cannot be written safely or any step fails.
bool WriteAutostartEntry(const std::string& fileName, const std::string& name, const std::string& programPath);

// Removes the entry; an entry that is not there is no error. False only when
// an existing entry could not be removed.
bool RemoveAutostartEntry(const std::string& fileName);

}  // namespace platform
