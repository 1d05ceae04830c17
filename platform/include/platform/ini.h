// Private-profile files: small INI files read and written one key at a time.
//
// Section and key names compare without regard to case. A read opens the file
// afresh, so a value written by another page or thread is seen at once. A write
// replaces the key's line where it stands (or appends the key to its section,
// or the section to the file), keeps every other line byte for byte, and
// replaces the file atomically: a reader sees the old file or the new one,
// never half of either.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The value of key in section, without the blanks around it; fallback when the
// file, the section or the key is missing.
std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& fallback);

// The decimal number the value begins with (LeadingInt); fallback when the key
// is missing.
int ReadIniInt(const std::string& path, const std::string& section, const std::string& key, int fallback);

// Sets key in section to value, creating the file and the section on first use.
// Returns false, leaving the file as it was, when the file cannot be written or
// when the section, key or value holds a line break (it would change other keys).
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

// Sets every key of values in section in one replacement of the file: a reader
// sees all of them or none. Returns false, leaving the file as it was, on any
// of WriteIniString's reasons for one of the keys.
bool WriteIniStrings(const std::string& path, const std::string& section,
                     const std::vector<std::pair<std::string, std::string>>& values);

// WriteIniString with value formatted as "%d".
bool WriteIniInt(const std::string& path, const std::string& section, const std::string& key, int value);

}  // namespace platform
