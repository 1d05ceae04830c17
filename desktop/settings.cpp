#include "settings.h"

#include <stdexcept>

#include "engine/log.h"
#include "platform/appfiles.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/paths.h"
#include "product.h"

namespace desktop {

std::string SettingsFilePath;

namespace {

constexpr const char* kSection = "Settings";

const SettingKey* Find(const std::string& key) {
    for (const SettingKey& k : SettingKeys())
        if (key == k.name) return &k;
    throw std::invalid_argument("not a Settings.ini key: " + key);
}

}  // namespace

const std::vector<SettingKey>& SettingKeys() {
    using enum SettingType;
    static const std::vector<SettingKey> keys = {
        // preferences page
        {"after", Int, "0"},
        {"exists", Int, "2"},
        {"log", Int, "0"},
        {"logpath", Text, ""},
        // monitor page
        {"input", Text, ""},
        {"doutput", Text, ""},
        {"keepsub", Int, "0"},
        {"subdir", Int, "0"},  // shared with the add-folder dialog
        {"del_success", Int, "0"},
        {"autorun", Int, "0"},
        {"winstart", Int, "0"},
        {"runsec", Int, "0"},
        {"second", Text, "5"},
        // convert page, image settings shared with the monitor page
        {"type", Int, "6"},
        {"outMode", Int, "0"},
        {"output", Text, ""},
        {"xdpi", Int, "150"},
        {"ydpi", Int, "150"},
        {"color", Int, "0"},
        {"scolor", Text, "High Color (24bits)"},
        {"compression", Int, "2"},
        {"multpage", Int, "0"},
        {"jpg_pos", Int, "75"},
        {"tif_pos", Int, "75"},
        {"sizecustom", Int, "0"},
        {"sizetype", Text, "A4"},
        {"width", Int, "594"},
        {"height", Int, "842"},
        // file and folder dialogs
        {"OpenFile", Text, nullptr},
        {"openDir", Text, nullptr},
    };
    return keys;
}

std::string SettingDefault(const std::string& key) {
    const SettingKey* k = Find(key);
    return k->defaultText ? k->defaultText : platform::HomeFolder();
}

std::string DefaultSettingsFilePath() {
    return platform::AppFileFolder(platform::AppFileKind::Config, platform::kAppFolderName) + "Settings.ini";
}

int ReadSettingInt(const std::string& path, const std::string& key) {
    int value = platform::ReadIniInt(path, kSection, key, platform::LeadingInt(SettingDefault(key)));
    if (key == "outMode" && value != 0 && value != 1) value = 0;
    return value;
}

std::string ReadSettingText(const std::string& path, const std::string& key) {
    return platform::ReadIniString(path, kSection, key, SettingDefault(key));
}

void WriteSettingInt(const std::string& path, const std::string& key, int value) {
    Find(key);
    platform::WriteIniInt(path, kSection, key, value);
}

void WriteSettingText(const std::string& path, const std::string& key, const std::string& value) {
    Find(key);
    platform::WriteIniString(path, kSection, key, value);
}

int ReadSettingInt(const std::string& key) { return ReadSettingInt(SettingsFilePath, key); }
std::string ReadSettingText(const std::string& key) { return ReadSettingText(SettingsFilePath, key); }
void WriteSettingInt(const std::string& key, int value) { WriteSettingInt(SettingsFilePath, key, value); }
void WriteSettingText(const std::string& key, const std::string& value) {
    WriteSettingText(SettingsFilePath, key, value);
}

std::string DefaultDestinationFolder() {
    std::string folder = platform::HomeFolder() + MakerName + "/" + ProductCaption + "/";
    platform::CreateDirectoryPath(folder);
    return folder;
}

std::string LogFolderOrDefault(const std::string& logpath) {
    return logpath.empty() ? engine::LogFolderBesideProgram() : logpath;
}

}  // namespace desktop
