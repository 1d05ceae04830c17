#include "platform/numbers.h"

#include <locale.h>

#include <charconv>
#include <cstdlib>

namespace platform {
namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

double ParseLeadingNumber(const std::string& text) { return strtod_l(text.c_str(), nullptr, CLocale()); }

std::string FormatFixed(double value, int decimals) {
    char buffer[400];  // the longest double in fixed notation with a few decimals fits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

}  // namespace platform
