#include "cli/option_tables.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/text.h"

namespace cli {
namespace {

using namespace engine;
constexpr CompressionName kCompressionNames[] = {
    {"NONE", CommandLineCompression_None},         {"LZW", CommandLineCompression_Lzw},
    {"JPG", CommandLineCompression_Jpeg},          {"JPEG", CommandLineCompression_Jpeg},
    {"PACKBITS", CommandLineCompression_PackBits}, {"G4", CommandLineCompression_G4},
    {"G3", CommandLineCompression_G3},             {"RLE", CommandLineCompression_Rle},
};

// The value without its leading and trailing blanks (0x20 only; tabs stay).
std::string Trimmed(const std::string& value) {
    const std::string::size_type first = value.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return value.substr(first, value.find_last_not_of(' ') + 1 - first);
}

int ClampedDecimal(const std::string& value, int low, int high) {
    return std::clamp(platform::LeadingInt(Trimmed(value)), low, high);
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
    const OutputFormat& format = FormatOfCommandLineName(Trimmed(v));
    o.options.imageFormat = format.code;
    o.options.outputExtension = format.extension;
}
void SetXDpi(ParseOutcome& o, const std::string& v) { o.options.xDpi = ClampedDecimal(v, kMinDpi, kMaxDpi); }
void SetYDpi(ParseOutcome& o, const std::string& v) { o.options.yDpi = ClampedDecimal(v, kMinDpi, kMaxDpi); }
void SetQuality(ParseOutcome& o, const std::string& v) {
    o.options.quality = ClampedDecimal(v, kMinQuality, kMaxQuality);
}
void SetColorDepth(ParseOutcome& o, const std::string& v) {
    o.options.colorDepth = ColorDepthFromCode(platform::LeadingInt(v)).commandLineCode;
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
    {'h', OptionKind::Flag, RequestHelp},
};

}  // namespace

std::span<const CompressionName> CompressionNames() { return kCompressionNames; }

CommandLineCompression LookupTiffCompression(std::string_view name) {
    for (const CompressionName& entry : kCompressionNames)
        if (platform::EqualIgnoringAsciiCase(name, entry.name)) return entry.code;
    return CommandLineCompression_Jpeg;
}

std::span<const OptionEntry> OptionTable() { return kOptionTable; }

const OptionEntry* FindOption(char letter) {
    for (const OptionEntry& entry : kOptionTable)
        if (entry.letter == letter) return &entry;
    return nullptr;
}

}  // namespace cli
