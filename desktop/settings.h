// Settings.ini: every user choice of the desktop program, one key at a time in
// section "Settings". There is no cache: pages read a key when they need it and
// write it back when they save, so a value reaches another page through the file.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// Full path of Settings.ini, filled once by the main window before it creates
// its pages and never changed afterwards.
extern std::string SettingsFilePath;

// Settings.ini in the program's folder, or in the per-user configuration folder
// when the program's folder cannot be written (an installed program).
std::string DefaultSettingsFilePath();

enum class SettingType { Int, Text };

struct SettingKey {
    const char* name;
    SettingType type;
    const char* defaultText;  // the default as written in the file; nullptr: the user's home folder
};

// Every key of Settings.ini with its default.
const std::vector<SettingKey>& SettingKeys();

// The key's default from the table; throws std::invalid_argument for a key
// that is not in it.
std::string SettingDefault(const std::string& key);

// Reads through path (the global SettingsFilePath when not given). A missing
// key gives its default. "outMode" other than 0 or 1 reads as 0.
int ReadSettingInt(const std::string& path, const std::string& key);
int ReadSettingInt(const std::string& key);
std::string ReadSettingText(const std::string& path, const std::string& key);
std::string ReadSettingText(const std::string& key);

void WriteSettingInt(const std::string& path, const std::string& key, int value);
void WriteSettingInt(const std::string& key, int value);
void WriteSettingText(const std::string& path, const std::string& key, const std::string& value);
void WriteSettingText(const std::string& key, const std::string& value);

// The convert page's destination when "output" is empty:
// "<home>/Tolvane/Pixmora Converter/", created level by level (failures ignored).
std::string DefaultDestinationFolder();

// logpath as given, or the folder an empty "logpath" stands for: the program's
// folder, or the per-user state folder when the program's folder cannot be
// written (engine::LogFolderBesideProgram).
std::string LogFolderOrDefault(const std::string& logpath);

}  // namespace desktop
