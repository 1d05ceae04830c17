// Writes help.html, the help page installed beside the programs, from the
// command-line help text, so the page and `morapixcli -?` never disagree.
#include <cstdio>
#include <string>

#include "cli/help.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_page OUTPUT\n");
        return 2;
    }
    std::string body;
    for (char c : cli::HelpText()) {
        switch (c) {
        case '&': body += "&amp;"; break;
        case '<': body += "&lt;"; break;
        case '>': body += "&gt;"; break;
        case '"': body += "&quot;"; break;
        default: body += c;
        }
    }
    const std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Pixmora Converter help</title>\n</head>\n<body>\n"
        "<h1>Pixmora Converter</h1>\n"
        "<p>Pixmora converts PCL 5, PCL XL and PJL-wrapped print files (.pcl, .prn, .pxl, .px3) into "
        "BMP, EMF, WMF, JPEG, PNG, GIF, TIFF and PCX images. The desktop program <code>morapix</code> "
        "converts a list of files or watches a folder; the command-line program <code>morapixcli</code> "
        "is described below.</p>\n"
        "<h2>morapixcli</h2>\n<pre>\n" + body + "</pre>\n</body>\n</html>\n";
    if (!platform::WriteWholeFile(argv[1], page)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
