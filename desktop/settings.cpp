/*
 * Maps every Settings.ini key to a Settings member through one table that names the key, points at
 * an int or string member and gives its default as text. The constructor, Load, StoredText and
 * Save all walk that table. Text goes in through Assign, and ints come out through to_string.
 * After reading, Load puts each out-of-range or unlisted value back to its default, and two
 * functions copy the shared image fields to and from engine::ConversionSettings.
 */
#include "settings.h"

#include <stdexcept>

#include "choice_texts.h"
#include "engine/conversion/formats.h"
#include "engine/conversion/log.h"
#include "platform/appfiles.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "product.h"

namespace desktop {

namespace {

constexpr const char* kSection = "Settings";

// A linear search by exact, case-sensitive name. A kDomains name missing from the table would make
// every Load throw.
const SettingKey& Find(const std::string& key) {
    for (const SettingKey& k : SettingKeys())
        if (key == k.name) return k;
    throw std::invalid_argument("not a Settings.ini key: " + key);
}

// A null default stands for the home folder, read at each call, so "OpenFile" and "openDir" start
// there.
std::string DefaultText(const SettingKey& key) { return key.defaultText ? key.defaultText : platform::HomeFolder(); }

// Sets the key's member from its text as the file holds it.
void Assign(Settings& settings, const SettingKey& key, const std::string& text) {
    // The variant's alternative picks the parse: an int member takes LeadingInt of the text, and a
    // string member takes the text as is.
    if (const auto* number = std::get_if<int Settings::*>(&key.member))
        settings.*(*number) = platform::LeadingInt(text);
    else
        settings.*std::get<std::string Settings::*>(key.member) = text;
}

// The values each integer key's control can show.
struct Domain {
    const char* key;
    int low, high;
};
// Bounds are inclusive. For example, a "jpg_pos" of 150 is above 100, so it falls back to its
// default "75", which is 75.
constexpr Domain kDomains[] = {
    {"after", 0, 6},        {"exists", 0, 2},       {"log", 0, 1},         {"keepsub", 0, 1},
    {"subdir", 0, 1},       {"del_success", 0, 1},  {"autorun", 0, 1},     {"winstart", 0, 1},
    {"runsec", 0, 1},       {"type", 0, 7},         {"outMode", 0, 1},     {"compression", 0, 6},
    {"multpage", 0, 1},     {"jpg_pos", 0, 100},    {"tif_pos", 0, 100},   {"sizecustom", 0, 1},
    // The largest side the encoder writes, at the lowest resolution.
    {"width", 1, RENDIX_MAX_SIDE}, {"height", 1, RENDIX_MAX_SIDE},
};

// A value outside its domain becomes the key's default.
void KeepWithinDomain(Settings& settings, const char* name, int low, int high) {
    // std::get throws bad_variant_access for a text key, so only int keys may appear in kDomains
    // or in a call like the "color" check.
    const SettingKey& key = Find(name);
    const int value = settings.*std::get<int Settings::*>(key.member);
    // The fallback goes through Assign with the default text, the same path Load uses. For
    // example, "exists" read as 5 becomes LeadingInt("2") = 2.
    if (value < low || value > high) Assign(settings, key, DefaultText(key));
}

// Whether text begins an entry of the Size list, without regard to case: the
// list selects the first such entry.
bool BeginsAPaperSize(const std::string& text) {
    // A prefix test that ignores ASCII case, so text longer than a name never matches it.
    // kCustomPaperSize is tried after every listed size.
    const auto begins = [&text](std::string_view name) {
        return name.size() >= text.size() && platform::EqualIgnoringAsciiCase(name.substr(0, text.size()), text);
    };
    for (const PaperSize& size : kPaperSizes)
        if (begins(size.name)) return true;
    return begins(kCustomPaperSize);
}

// A failed save is told once until a save succeeds again.
bool gSaveFailureShown = false;

}  // namespace

const std::vector<SettingKey>& SettingKeys() {
    using S = Settings;
    // A function-local static, built on the first call. Its order is the order in which Save
    // passes the keys, and its defaults are text so Assign parses them like values read from the
    // file.
    static const std::vector<SettingKey> keys = {
        // preferences page
        {"after", &S::afterAction, "0"},
        {"exists", &S::existingFilePolicy, "2"},
        {"log", &S::recordLog, "0"},
        {"logpath", &S::logFolder, ""},
        // monitor page
        {"input", &S::inputFolder, ""},
        {"doutput", &S::monitorOutputFolder, ""},
        {"keepsub", &S::keepFolderStructure, "0"},
        {"subdir", &S::includeSubfolders, "0"},  // shared with the folder picker
        {"del_success", &S::deleteSource, "0"},
        {"autorun", &S::autoRun, "0"},
        {"winstart", &S::startAtLogin, "0"},
        {"runsec", &S::intervalMode, "0"},
        {"second", &S::intervalText, "5"},
        // convert page, image settings shared with the monitor page
        {"type", &S::formatIndex, "6"},
        {"outMode", &S::outputMode, "0"},
        {"output", &S::outputFolder, ""},
        {"xdpi", &S::xDpi, "150"},
        {"ydpi", &S::yDpi, "150"},
        {"color", &S::colorIndex, "0"},
        {"scolor", &S::colorText, "High Color (24bits)"},
        {"compression", &S::compression, "2"},
        {"multpage", &S::multiPage, "0"},
        {"jpg_pos", &S::jpegQuality, "75"},
        {"tif_pos", &S::tiffQuality, "75"},
        {"sizecustom", &S::customSize, "0"},
        {"sizetype", &S::sizeType, "A4"},
        {"width", &S::customWidth, "594"},
        {"height", &S::customHeight, "842"},
        // file and folder dialogs
        {"OpenFile", &S::lastFileFolder, nullptr},
        {"openDir", &S::lastFolder, nullptr},
    };
    return keys;
}

std::string SettingDefault(const std::string& key) { return DefaultText(Find(key)); }

// For example, "0" gives less than one second, so the result is LeadingInt of the default "5",
// which is 5.
int IntervalSecondsOf(const std::string& text) {
    const int seconds = platform::LeadingInt(text);
    return seconds >= 1 ? seconds : platform::LeadingInt(SettingDefault("second"));
}

std::vector<std::string> ColorEntriesFor(int formatIndex) {
    std::vector<std::string> entries;
    for (const ColorChoice& choice : kColorChoices) entries.emplace_back(choice.text);
    // Entries follow kColorChoices: JPEG keeps the first and third, and GIF drops the first. A
    // colour index therefore means a different entry for each type, which is why Load checks
    // "color" against this list.
    if (formatIndex == kJpegType) return {entries[0], entries[2]};
    if (formatIndex == kGifType) entries.erase(entries.begin());
    return entries;
}

// Built from the default texts, so the int defaults are parsed exactly as Load parses file values.
Settings::Settings() {
    for (const SettingKey& key : SettingKeys()) Assign(*this, key, DefaultText(key));
}

Settings Settings::Load(const std::string& path) {
    Settings settings;
    settings.filePath = path;
    // A key missing from the file reads as its default text.
    for (const SettingKey& key : SettingKeys())
        Assign(settings, key, platform::ReadIniString(path, kSection, key.name, DefaultText(key)));
    // Validation waits until every key is read, because the "color" check depends on "type" having
    // been fixed first.
    for (const Domain& domain : kDomains) KeepWithinDomain(settings, domain.key, domain.low, domain.high);
    // The colours entry must be in the list of the type read.
    KeepWithinDomain(settings, "color", 0, static_cast<int>(ColorEntriesFor(settings.formatIndex).size()) - 1);
    // A "sizetype" that begins no Size entry, and is not the custom entry either, becomes "A4".
    if (!BeginsAPaperSize(settings.sizeType)) Assign(settings, Find("sizetype"), SettingDefault("sizetype"));
    // Passes back to back would keep a processor busy: the interval is a second at least.
    if (platform::LeadingInt(settings.intervalText) < 1) Assign(settings, Find("second"), SettingDefault("second"));
    return settings;
}

std::string Settings::StoredText(const std::string& name) const {
    const SettingKey& key = Find(name);
    if (const auto* number = std::get_if<int Settings::*>(&key.member)) return std::to_string(this->*(*number));
    return this->*std::get<std::string Settings::*>(key.member);
}

bool Settings::Save() const {
    std::vector<std::pair<std::string, std::string>> values;
    // Every key is written each time, so keys that were absent from the file appear after the
    // first save.
    for (const SettingKey& key : SettingKeys()) values.emplace_back(key.name, StoredText(key.name));
    return platform::WriteIniStrings(filePath, kSection, values);
}

bool SaveSettings(const Settings& settings) {
    if (settings.Save()) {
        gSaveFailureShown = false;
        return true;
    }
    // The flag is shared by the whole program, not kept for each path. After one failure, a failed
    // save of any Settings shows nothing until some save succeeds.
    if (!gSaveFailureShown) {
        gSaveFailureShown = true;
        platform::ShowMessage(ProductCaption, "Cannot save the settings to " + settings.filePath + ".",
                              platform::MessageIcon::Exclamation);
    }
    return false;
}

std::string DefaultSettingsFilePath() {
    return platform::AppFileFolder(platform::AppFileKind::Config, platform::kAppFolderName) + "Settings.ini";
}

std::string DefaultDestinationFolder() {
    // The folder is created before it is returned, and it is returned whether or not creation
    // succeeded.
    std::string folder = platform::HomeFolder() + MakerName + "/" + ProductCaption + "/";
    platform::CreateDirectoryPath(folder);
    return folder;
}

std::string LogFolderOrDefault(const std::string& logpath) {
    // Only empty text is replaced; a non-empty path is returned unchanged, even one that does not
    // exist.
    return logpath.empty() ? engine::LogFolderBesideProgram() : logpath;
}

engine::ConversionSettings ImageSettingsOf(const Settings& s) {
    // Engine fields not set below keep what Zeroed gives them.
    engine::ConversionSettings image = engine::ConversionSettings::Zeroed();
    image.xDpi = s.xDpi;
    image.yDpi = s.yDpi;
    image.formatIndex = s.formatIndex;
    image.colorIndex = s.colorIndex;
    image.colorText = s.colorText;
    // The depth is derived from colorText, not from colorIndex.
    image.colorDepth = ColorDepthOfText(image.colorText);
    image.tiffCompression = s.compression;
    image.multiPage = s.multiPage;
    image.jpegQuality = s.jpegQuality;
    image.tiffQuality = s.tiffQuality;
    image.customSize = s.customSize;
    image.sizeType = s.sizeType;
    image.customWidth = s.customWidth;
    image.customHeight = s.customHeight;
    return image;
}

// formatIndex and colorDepth are not copied back; the depth follows colorText again the next time
// ImageSettingsOf runs.
void StoreImageSettings(const engine::ConversionSettings& image, Settings& s) {
    s.xDpi = image.xDpi;
    s.yDpi = image.yDpi;
    s.colorIndex = image.colorIndex;
    s.colorText = image.colorText;
    s.compression = image.tiffCompression;
    s.multiPage = image.multiPage;
    s.jpegQuality = image.jpegQuality;
    s.tiffQuality = image.tiffQuality;
    s.customSize = image.customSize;
    s.sizeType = image.sizeType;
    s.customWidth = image.customWidth;
    s.customHeight = image.customHeight;
}

}  // namespace desktop
