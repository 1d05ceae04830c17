// The tables behind morapixcli's options: the option letters with their
// actions, the -t names, the -c compression names and the number rules of -x,
// -y, -q and -b. The formats and the -b codes are the engine's tables
// (engine/formats.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "engine/conversion/formats.h"

namespace cli {

// Value ranges of the numeric options; a value outside is moved to the nearer
// end, and the run says which value it used.
inline constexpr int kMinDpi = 72;
inline constexpr int kMaxDpi = 600;
inline constexpr int kMinQuality = 1;
inline constexpr int kMaxQuality = 100;

// A whole number as an option value: an optional sign and decimal digits,
// white space around them allowed. A number beyond the int range counts as
// INT_MAX or INT_MIN. False for anything else ("abc", "300dpi", "3e2").
bool ReadWholeNumber(std::string_view text, int& number);

// One -t name and the format it selects: the formats' own names, and the
// names users mean by them (TIFF for TIF, JPEG for JPG).
struct TypeName {
    const char* name;  // upper-case, compared without regard to case
    RendixFormat code;
};
std::span<const TypeName> TypeNames();
// The format a -t name selects, or null when it is no type name.
const engine::OutputFormat* LookupImageType(std::string_view name);

// One -c name and the tiffCompression code it selects.
struct CompressionName {
    const char* name;  // upper-case, compared without regard to case
    engine::CommandLineCompression code;
};
std::span<const CompressionName> CompressionNames();
// The code for name, or false when it is no compression name.
bool LookupTiffCompression(std::string_view name, engine::CommandLineCompression& code);

// How an option reads what follows its letter.
enum class OptionKind {
    Flag,   // stands alone
    Value,  // takes the next word as its value
};

// One letter of the option table. apply returns "" when it took the value,
// otherwise why the value cannot be used (the option is then unchanged).
struct OptionEntry {
    char letter;
    OptionKind kind;
    std::string (*apply)(ParseOutcome& outcome, const std::string& value);
};
std::span<const OptionEntry> OptionTable();
// The entry of letter (case-sensitive), or null when the letter is no option.
const OptionEntry* FindOption(char letter);

}  // namespace cli
