// The help of morapixcli, shown for -? and for an empty command line.
#pragma once

#include <string>

namespace cli {

// The usage text the program prints on standard output: every option with its
// values and defaults.
std::string HelpText();

// The help page beside the program: its folder followed by "help.html".
std::string HelpFilePath();

}  // namespace cli
