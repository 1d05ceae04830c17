/*
 * Maps the command line's option letters to handlers that read their values into a ParseOutcome,
 * and holds the name tables for image types and TIFF compressions. The parser finds an entry with
 * FindOption and calls its apply with the value word, or with an empty string for a flag. An empty
 * returned string means the value was taken; any other text is the reason it was refused. Numeric
 * values pass through ReadWholeNumber and are clamped into range, with a note in the outcome's
 * adjusted lines. Every name lookup ignores ASCII case.
 */
#include "cli/option_tables.h"

#include <algorithm>

#include "platform/text.h"

namespace cli {
namespace {

using namespace engine;

// JPG and JPEG both give the JPEG format, as do TIF and TIFF for TIFF. NameList prints entries in
// this order, so both spellings appear in the refusal text.
constexpr TypeName kTypeNames[] = {
    {"BMP", RENDIX_FORMAT_BMP},  {"EMF", RENDIX_FORMAT_EMF}, {"WMF", RENDIX_FORMAT_WMF},
    {"JPG", RENDIX_FORMAT_JPEG}, {"JPEG", RENDIX_FORMAT_JPEG}, {"PNG", RENDIX_FORMAT_PNG},
    {"GIF", RENDIX_FORMAT_GIF},  {"PCX", RENDIX_FORMAT_PCX},  {"TIF", RENDIX_FORMAT_TIFF},
    {"TIFF", RENDIX_FORMAT_TIFF},
};

// JPG and JPEG both give the same JPEG compression code, as for the image types.
constexpr CompressionName kCompressionNames[] = {
    {"NONE", CommandLineCompression_None},         {"LZW", CommandLineCompression_Lzw},
    {"JPG", CommandLineCompression_Jpeg},          {"JPEG", CommandLineCompression_Jpeg},
    {"PACKBITS", CommandLineCompression_PackBits}, {"G4", CommandLineCompression_G4},
    {"G3", CommandLineCompression_G3},             {"RLE", CommandLineCompression_Rle},
};

// The range '\t' to '\r' covers codes 9 to 13: tab, line feed, vertical tab, form feed and
// carriage return.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value without its leading and trailing blanks (0x20 only; tabs stay).
std::string Trimmed(const std::string& value) {
    const std::string::size_type first = value.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    // Once a non-blank is found, find_last_not_of also finds one, so the length is at least 1. For
    // example, "  PNG " gives first 2 and last 4, so substr(2, 3) is "PNG".
    return value.substr(first, value.find_last_not_of(' ') + 1 - first);
}

// "A, B or C" from the names of a table.
template <typename Entry>
std::string NameList(std::span<const Entry> entries) {
    std::string list;
    // For the names A, B and C, this builds "A", then "A, B", then "A, B or C". One entry gives
    // just its name, and an empty table gives "".
    for (std::size_t i = 0; i < entries.size(); ++i)
        list += (i == 0 ? "" : i + 1 == entries.size() ? " or " : ", ") + std::string(entries[i].name);
    return list;
}

// A number read for option, moved into low..high; the run is told when it was moved.
std::string ReadInRange(ParseOutcome& o, char option, const std::string& value, int low, int high, int& field) {
    int number = 0;
    // On a refusal, field keeps its earlier value.
    if (!ReadWholeNumber(value, number)) return "not a whole number";
    // For example, with a range of 1 to 100, a value of 150 stores 100 and a value of 0 stores 1.
    field = std::clamp(number, low, high);
    // The note quotes the value as typed, without its blanks, for example "-q 150 is outside 1 to
    // 100, so 100 is used".
    if (field != number)
        o.adjusted.push_back(ProgramLine(std::string("-") + option + " " + Trimmed(value) + " is outside " +
                                         std::to_string(low) + " to " + std::to_string(high) + ", so " +
                                         std::to_string(field) + " is used"));
    // A clamped value still counts as accepted, so it is never a usage error.
    return std::string();
}

// A flag, once set, stays set.
std::string Raise(int& flag) {
    // Repeating a flag stores the same 1 again, so duplicate flags do no harm.
    flag = 1;
    return std::string();
}

std::string AddInput(ParseOutcome& o, const std::string& v) {
    // The values are kept in order and as typed. main turns each one into files later, with
    // AddInputArgument.
    o.inputArguments.push_back(v);
    return std::string();
}
std::string SetOutputFolder(ParseOutcome& o, const std::string& v) {
    // A later -o replaces an earlier one.
    o.options.outputFolder = v;
    return std::string();
}
std::string SetLog(ParseOutcome& o, const std::string& v) {
    // "off" in any ASCII case turns logging off. Any other value becomes the log path and leaves
    // logEnabled as it was.
    if (platform::EqualIgnoringAsciiCase(v, "off"))
        o.options.logEnabled = 0;
    else
        o.options.logFilePath = v;
    return std::string();
}
std::string SetSubfolders(ParseOutcome& o, const std::string&) { return Raise(o.options.includeSubfolders); }
std::string SetKeepStructure(ParseOutcome& o, const std::string&) { return Raise(o.options.keepFolderStructure); }
std::string SetDeleteSource(ParseOutcome& o, const std::string&) { return Raise(o.options.deleteSource); }
std::string SetOpenFolder(ParseOutcome& o, const std::string&) { return Raise(o.options.openOutputFolder); }
std::string SetMultiPage(ParseOutcome& o, const std::string&) { return Raise(o.options.multiPage); }
std::string SetOverwrite(ParseOutcome& o, const std::string&) { return Raise(o.options.overwriteExisting); }
std::string RequestHelp(ParseOutcome& o, const std::string&) {
    // This counts rather than sets, so -? and -h together still print the help only once.
    ++o.helpRequests;
    return std::string();
}
std::string SetType(ParseOutcome& o, const std::string& v) {
    // The code and the extension both come from the same FormatOfCode entry, so they always stay
    // in step.
    const OutputFormat* format = LookupImageType(Trimmed(v));
    if (!format) return "not an image type (" + NameList(TypeNames()) + ")";
    o.options.imageFormat = format->code;
    o.options.outputExtension = format->extension;
    return std::string();
}
std::string SetXDpi(ParseOutcome& o, const std::string& v) { return ReadInRange(o, 'x', v, kMinDpi, kMaxDpi, o.options.xDpi); }
std::string SetYDpi(ParseOutcome& o, const std::string& v) { return ReadInRange(o, 'y', v, kMinDpi, kMaxDpi, o.options.yDpi); }
std::string SetQuality(ParseOutcome& o, const std::string& v) {
    return ReadInRange(o, 'q', v, kMinQuality, kMaxQuality, o.options.quality);
}
std::string SetColorDepth(ParseOutcome& o, const std::string& v) {
    int code = 0;
    if (!ReadWholeNumber(v, code)) return "not a whole number";
    // The code is accepted only when its depth gives the same command-line code back, so a code
    // that ColorDepthFromCode maps to some other depth is refused.
    if (ColorDepthFromCode(code).commandLineCode != code) return "not a colour depth (1, 3, 4, 7, 8 or 24)";
    o.options.colorDepth = code;
    return std::string();
}
std::string SetCompression(ParseOutcome& o, const std::string& v) {
    CommandLineCompression code{};
    // On a refusal the stored compression stays as it was.
    if (!LookupTiffCompression(v, code)) return "not a TIFF compression (" + NameList(CompressionNames()) + ")";
    o.options.tiffCompression = code;
    return std::string();
}

// Value entries take the next word as their value. Flag entries get an empty string. '?' and 'h'
// share one handler. FindOption returns the first entry with a matching letter.
constexpr OptionEntry kOptionTable[] = {
    {'i', OptionKind::Value, AddInput},
    {'o', OptionKind::Value, SetOutputFolder},
    {'g', OptionKind::Value, SetLog},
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

// Leading and trailing whitespace is skipped, then an optional sign, and the rest must be digits.
// " -12 " is accepted; "", "+", "1 2" and "12abc" are refused.
bool ReadWholeNumber(std::string_view text, int& number) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The trimmed text goes to LeadingInt with its sign, so "-12" becomes -12.
    number = platform::LeadingInt(text);
    return true;
}

std::span<const TypeName> TypeNames() { return kTypeNames; }

// Returns nullptr for an unlisted name. The first matching entry wins.
const OutputFormat* LookupImageType(std::string_view name) {
    for (const TypeName& entry : kTypeNames)
        if (platform::EqualIgnoringAsciiCase(name, entry.name)) return FormatOfCode(entry.code);
    return nullptr;
}

std::span<const CompressionName> CompressionNames() { return kCompressionNames; }

// When no name matches, code is left untouched and the result is false.
bool LookupTiffCompression(std::string_view name, CommandLineCompression& code) {
    for (const CompressionName& entry : kCompressionNames)
        if (platform::EqualIgnoringAsciiCase(name, entry.name)) {
            code = entry.code;
            return true;
        }
    return false;
}

std::span<const OptionEntry> OptionTable() { return kOptionTable; }

// Returns nullptr for an unlisted letter, which the parser reports as "no such option".
const OptionEntry* FindOption(char letter) {
    for (const OptionEntry& entry : kOptionTable)
        if (entry.letter == letter) return &entry;
    return nullptr;
}

}  // namespace cli
