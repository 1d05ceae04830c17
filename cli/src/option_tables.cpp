#include "cli/option_tables.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "cli/scanner.h"
#include "platform/text.h"

namespace cli {
namespace {

bool IsCWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr ImageType kImageTypes[] = {
    {"BMP", 1, "bmp"}, {"EMF", 2, "emf"}, {"WMF", 3, "wmf"}, {"JPG", 4, "jpg"},
    {"PNG", 5, "png"}, {"GIF", 6, "gif"}, {"PCX", 8, "pcx"},
};
constexpr ImageType kDefaultImageType = {"TIF", 7, "tif"};

constexpr CompressionName kCompressionNames[] = {
    {"NONE", 0}, {"LZW", 1}, {"JPG", 2}, {"JPEG", 2}, {"PACKBITS", 3}, {"G4", 4}, {"G3", 5}, {"RLE", 6},
};
constexpr int kDefaultTiffCompression = 2;

constexpr ColorDepthCode kColorDepthCodes[] = {
    {1, "black and white, 1 bit per pixel"},
    {3, "16 grey levels, 4 bits per pixel"},
    {4, "16 colours, 4 bits per pixel"},
    {7, "256 grey levels, 8 bits per pixel"},
    {8, "256 colours, 8 bits per pixel"},
    {24, "24-bit colour"},
};
constexpr int kDefaultColorDepth = 24;

std::string Trimmed(std::string value) {
    TrimBlanks(value);
    return value;
}

int ClampedDecimal(const std::string& value, int low, int high) {
    return std::clamp(DecimalValue(Trimmed(value)), low, high);
}

void AddInput(ParseOutcome& o, const std::string& v) { o.inputArguments.push_back(v); }
void SetOutputFolder(ParseOutcome& o, const std::string& v) { o.options.outputFolder = v; }
void SetLog(ParseOutcome& o, const std::string& v) {
    if (platform::EqualIgnoringAsciiCase(v, "off"))
        o.options.logEnabled = 0;
    else
        o.options.logFilePath = v;
}
void SetSubfolders(ParseOutcome& o, const std::string&) { o.options.includeSubfolders = 1; }
void SetKeepStructure(ParseOutcome& o, const std::string&) { o.options.keepFolderStructure = 1; }
void SetDeleteSource(ParseOutcome& o, const std::string&) { o.options.deleteSource = 1; }
void SetOpenFolder(ParseOutcome& o, const std::string&) { o.options.openOutputFolder = 1; }
void SetType(ParseOutcome& o, const std::string& v) {
    const ImageType type = LookupImageType(Trimmed(v));
    o.options.imageFormat = type.imageFormat;
    o.options.outputExtension = type.extension;
}
void SetXDpi(ParseOutcome& o, const std::string& v) { o.options.xDpi = ClampedDecimal(v, kMinDpi, kMaxDpi); }
void SetYDpi(ParseOutcome& o, const std::string& v) { o.options.yDpi = ClampedDecimal(v, kMinDpi, kMaxDpi); }
void SetQuality(ParseOutcome& o, const std::string& v) {
    o.options.quality = ClampedDecimal(v, kMinQuality, kMaxQuality);
}
void SetColorDepth(ParseOutcome& o, const std::string& v) {
    o.options.colorDepth = ColorDepthFromValue(DecimalValue(v));
}
void SetCompression(ParseOutcome& o, const std::string& v) {
    o.options.tiffCompression = LookupTiffCompression(v);
}
void SetMultiPage(ParseOutcome& o, const std::string&) { o.options.multiPage = 1; }
void SetOverwrite(ParseOutcome& o, const std::string&) { o.options.overwriteExisting = 1; }
void RequestHelp(ParseOutcome& o, const std::string&) { ++o.helpRequests; }

constexpr OptionEntry kOptionTable[] = {
    {'i', OptionKind::Value, AddInput},
    {'o', OptionKind::Value, SetOutputFolder},
    {'g', OptionKind::ValueOrEmpty, SetLog},
    {'d', OptionKind::Flag, SetSubfolders},
    {'#', OptionKind::Flag, SetKeepStructure},
    {'s', OptionKind::Flag, SetDeleteSource},
    {'v', OptionKind::Flag, SetOpenFolder},
    {'t', OptionKind::Value, SetType},
    {'x', OptionKind::Value, SetXDpi},
    {'y', OptionKind::Value, SetYDpi},
    {'q', OptionKind::Value, SetQuality},
    {'b', OptionKind::Value, SetColorDepth},
    {'c', OptionKind::Value, SetCompression},
    {'m', OptionKind::Flag, SetMultiPage},
    {'w', OptionKind::Flag, SetOverwrite},
    {'?', OptionKind::Flag, RequestHelp},
};

}  // namespace

int DecimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCWhiteSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate the magnitude with room for INT_MIN, stopping at the limit.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::span<const ImageType> ImageTypes() { return kImageTypes; }

ImageType LookupImageType(std::string_view name) {
    for (const ImageType& type : kImageTypes)
        if (platform::EqualIgnoringAsciiCase(name, type.name)) return type;
    return kDefaultImageType;
}

std::span<const CompressionName> CompressionNames() { return kCompressionNames; }

int LookupTiffCompression(std::string_view name) {
    for (const CompressionName& entry : kCompressionNames)
        if (platform::EqualIgnoringAsciiCase(name, entry.name)) return entry.code;
    return kDefaultTiffCompression;
}

std::span<const ColorDepthCode> ColorDepthCodes() { return kColorDepthCodes; }

int ColorDepthFromValue(int value) {
    for (const ColorDepthCode& entry : kColorDepthCodes)
        if (entry.code == value) return value;
    return kDefaultColorDepth;
}

std::span<const OptionEntry> OptionTable() { return kOptionTable; }

const OptionEntry* FindOption(char letter) {
    for (const OptionEntry& entry : kOptionTable)
        if (entry.letter == letter) return &entry;
    return nullptr;
}

}  // namespace cli
