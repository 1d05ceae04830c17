// Writes help.html, the help page installed beside the programs: the page's
// template with the command-line help text put in its place, so the page and
// `morapixcli -?` never disagree.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/help.h"
#include "platform/files.h"

namespace {

constexpr const char* kPlaceholder = "@MORAPIXCLI_HELP@";

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: help_page TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    const std::size_t at = page.find(kPlaceholder);
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s: no %s in the template\n", argv[1], kPlaceholder);
        return 1;
    }
    page.replace(at, std::string(kPlaceholder).size(), EscapeHtml(cli::HelpText()));
    if (!platform::WriteWholeFile(argv[2], page)) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
