// The tables behind morapixcli's options: the option letters with their
// actions, the -c compression names and the number rules of -x, -y and -q. The
// -t names and the -b codes are the engine's format and depth tables
// (engine/formats.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "engine/conversion/formats.h"

namespace cli {

// Value ranges of the numeric options; a value outside is moved to the nearer end.
inline constexpr int kMinDpi = 72;
inline constexpr int kMaxDpi = 600;
inline constexpr int kMinQuality = 1;
inline constexpr int kMaxQuality = 100;

// Numbers are read with platform::LeadingInt.

// One -c name and the tiffCompression code it selects.
struct CompressionName {
    const char* name;  // upper-case, compared without regard to case
    engine::CommandLineCompression code;
};
std::span<const CompressionName> CompressionNames();
// The code for name, or JPEG for any other name.
engine::CommandLineCompression LookupTiffCompression(std::string_view name);

// How an option reads what follows its letter.
enum class OptionKind {
    Flag,          // stands alone; its action runs only when it does
    Value,         // its action runs only when a value was read
    ValueOrEmpty,  // its action runs in any case, with an empty value when none was read
};

// One letter of the option table.
struct OptionEntry {
    char letter;
    OptionKind kind;
    void (*apply)(ParseOutcome& outcome, const std::string& value);
};
std::span<const OptionEntry> OptionTable();
// The entry of letter (case-sensitive), or null when the letter is no option.
const OptionEntry* FindOption(char letter);

}  // namespace cli
