// The tables behind morapixcli's options: the option letters with their
// actions, the -t type names, the -c compression names, the -b depth codes and
// the number rules of -x, -y and -q.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace cli {

// Value ranges of the numeric options; a value outside is moved to the nearer end.
inline constexpr int kMinDpi = 72;
inline constexpr int kMaxDpi = 600;
inline constexpr int kMinQuality = 1;
inline constexpr int kMaxQuality = 100;

// A decimal value as the options read it: leading white space skipped, an
// optional sign, then digits up to the first other character. No digits give 0;
// a number beyond the int range gives INT_MAX or INT_MIN.
int DecimalValue(std::string_view text);

// One -t name: the ImageFormat code and the extension of the output files.
struct ImageType {
    const char* name;       // upper-case, compared without regard to case
    int imageFormat;
    const char* extension;  // three letters, no dot
};
std::span<const ImageType> ImageTypes();
// The table's entry for name, or TIFF (7, "tif") for any other name.
ImageType LookupImageType(std::string_view name);

// One -c name and the tiffCompression code it selects.
struct CompressionName {
    const char* name;  // upper-case, compared without regard to case
    int code;
};
std::span<const CompressionName> CompressionNames();
// The code for name, or 2 (JPEG) for any other name.
int LookupTiffCompression(std::string_view name);

// The -b codes with what each means.
struct ColorDepthCode {
    int code;
    const char* meaning;
};
std::span<const ColorDepthCode> ColorDepthCodes();
// value when it is one of the codes, else 24.
int ColorDepthFromValue(int value);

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
