// Settings.ini: every user choice of the desktop program, in section
// "Settings". The main window loads one Settings at start-up and shares it
// with its pages; a page copies its controls into it and saves it whole at the
// moments it saves.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/conversion/records.h"

namespace desktop {

// Where the convert page writes its images: the values of "outMode".
enum class OutputPlace : int { BesideSource = 0, DestinationFolder = 1 };

struct Settings {
    // Every key at its default.
    Settings();

    // Settings.ini at path; a missing file or key gives the key's default, and
    // so does a value that no control can show (a type, colours entry,
    // compression, paper size or preferences choice that is not in its list, a check box
    // other than 0 or 1, a quality outside 0..100, a size outside 1..30000
    // points, a monitoring interval below one second), so that what the pages
    // show, use and save back agree.
    static Settings Load(const std::string& path);

    // Writes every key to filePath in one replacement of the file. False when
    // the file could not be written (it is then left as it was).
    bool Save() const;

    // The key's value as the file holds it; throws std::invalid_argument for a
    // name that is not a key.
    std::string StoredText(const std::string& key) const;

    std::string filePath;  // where the settings are loaded from and saved to

    // Preferences page.
    int afterAction;         // "after", an engine::AfterConversionAction; -1: none chosen
    int existingFilePolicy;  // "exists", an engine::ExistingFilePolicy; -1: none chosen
    int recordLog;           // "log"
    std::string logFolder;   // "logpath"; empty: the folder beside the program

    // Monitor page.
    std::string inputFolder;          // "input"
    std::string monitorOutputFolder;  // "doutput"
    int keepFolderStructure;          // "keepsub"
    int includeSubfolders;            // "subdir", also the folder picker's check box
    int deleteSource;                 // "del_success"
    int autoRun;                      // "autorun"
    int startAtLogin;                 // "winstart"
    int intervalMode;                 // "runsec"
    std::string intervalText;         // "second", the seconds as typed

    // Convert page; the image settings are the monitor page's too.
    int formatIndex;          // "type", a Type list index (TypeIndexOf)
    int outputMode;           // "outMode", an OutputPlace
    std::string outputFolder;  // "output"
    int xDpi, yDpi;           // "xdpi", "ydpi"
    int colorIndex;           // "color"
    std::string colorText;    // "scolor"
    int compression;          // "compression", a TIFF compression code
    int multiPage;            // "multpage"
    int jpegQuality;          // "jpg_pos"
    int tiffQuality;          // "tif_pos"
    int customSize;           // "sizecustom"
    std::string sizeType;     // "sizetype"
    int customWidth;          // "width"
    int customHeight;         // "height"

    // The file and folder dialogs: where they last were.
    std::string lastFileFolder;  // "OpenFile"
    std::string lastFolder;      // "openDir", the folder picker's last answer
};

// The image settings both pages convert with, as the file keeps them (the
// colour depth follows the colours text).
engine::ConversionSettings ImageSettingsOf(const Settings& s);
// Keeps a conversion's image settings, all but its type: the page that stores
// them decides whether its edition keeps the type.
void StoreImageSettings(const engine::ConversionSettings& image, Settings& s);

enum class SettingType { Int, Text };

struct SettingKey {
    const char* name;
    std::variant<int Settings::*, std::string Settings::*> member;
    const char* defaultText;  // the default as written in the file; nullptr: the user's home folder

    SettingType Type() const { return member.index() == 0 ? SettingType::Int : SettingType::Text; }
};

// The colours list of an output type (a Type list index, TypeIndexOf): JPEG
// offers 24-bit colour and 256 greys, GIF every depth but 24-bit colour, the
// other types all six.
std::vector<std::string> ColorEntriesFor(int formatIndex);

// Every key of Settings.ini with its member and default.
const std::vector<SettingKey>& SettingKeys();

// The key's default from the table; throws std::invalid_argument for a key
// that is not in it.
std::string SettingDefault(const std::string& key);

// The monitoring interval's seconds as a "second" text gives them, or the
// key's default when the text gives less than one second.
int IntervalSecondsOf(const std::string& text);

// Saves settings; a failed save shows one message naming the file, and no
// further message until a save has succeeded again. False when it failed.
bool SaveSettings(const Settings& settings);

// Settings.ini in the program's folder, or in the per-user configuration folder
// when the program's folder cannot be written (an installed program).
std::string DefaultSettingsFilePath();

// The convert page's destination when "output" is empty:
// "<home>/Tolvane/Pixmora Converter/", created level by level (failures ignored).
std::string DefaultDestinationFolder();

// logpath as given, or the folder an empty "logpath" stands for: the program's
// folder, or the per-user state folder when the program's folder cannot be
// written (engine::LogFolderBesideProgram).
std::string LogFolderOrDefault(const std::string& logpath);

}  // namespace desktop
