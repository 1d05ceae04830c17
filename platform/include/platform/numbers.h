// Numbers in texts the program reads or shows, always in the C locale: the
// desktop program runs in the user's locale, where a decimal comma would
// otherwise turn "5.9" into 5.
#pragma once

#include <string>

namespace platform {

// The decimal number text begins with, as atof reads it in the C locale
// (leading white space skipped, then an optional sign, digits with a '.'
// and an exponent); 0 when text begins with no number.
double ParseLeadingNumber(const std::string& text);

// value with the given number of decimals, as "%.*f" writes it in the C locale.
std::string FormatFixed(double value, int decimals);

}  // namespace platform
