// Command-line driver of librendix for benchmarks and manual checks.
//   rendix_encode page OUT.bmp WIDTH HEIGHT DPI    writes a printed-page-like BMP
//   rendix_encode encode OUT IN.bmp [IN.bmp...] [id=value...]
//   rendix_encode append OUT.tif IN.bmp [IN.bmp...] [id=value...]
// where id is an option id of rendixSetOption (5 format, 6 bits, 7/8 dpi,
// 9 quality, 10 compression, 11 multi-page, 12 grey, 13/14 size). append
// writes a multi-page TIFF with every option set first and each image
// appended (rendixAppendImage) in turn, as a converter does while pages are
// still being rendered.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rendix/rendix.h"
#include "test_images.h"

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "page") == 0) {
        const int dpi = std::atoi(argv[5]);
        const auto page = testimages::MakePrintedPage(std::atoi(argv[3]), std::atoi(argv[4]));
        return testimages::WriteFile(argv[2], testimages::EncodeBmp24(page, {false, dpi, dpi})) ? 0 : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "encode") == 0) {
        const int job = rendixCreate();
        rendixSetOption(job, RENDIX_OPTION_OUTPUT_PATH, argv[2], 0, 0);
        for (int i = 3; i < argc; ++i) {
            const char* eq = std::strchr(argv[i], '=');
            if (eq)
                rendixSetOption(job, std::atoi(argv[i]), nullptr, std::atoi(eq + 1), 0);
            else
                rendixAddImage(job, argv[i]);
        }
        const int status = rendixRun(job);
        rendixRelease(job);
        if (status != RENDIX_OK) std::fprintf(stderr, "rendixRun failed: %d\n", status);
        return status == RENDIX_OK ? 0 : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "append") == 0) {
        const int job = rendixCreate();
        rendixSetOption(job, RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, argv[2], 0, 0);
        rendixSetOption(job, RENDIX_OPTION_FORMAT, nullptr, RENDIX_FORMAT_TIFF, 0);
        rendixSetOption(job, RENDIX_OPTION_MULTIPAGE, nullptr, 1, 0);
        for (int i = 3; i < argc; ++i)
            if (const char* eq = std::strchr(argv[i], '=')) rendixSetOption(job, std::atoi(argv[i]), nullptr, std::atoi(eq + 1), 0);
        int status = RENDIX_OK;
        for (int i = 3; i < argc && status == RENDIX_OK; ++i)
            if (!std::strchr(argv[i], '=')) status = rendixAppendImage(job, argv[i]);
        if (status != RENDIX_OK) std::fprintf(stderr, "rendixAppendImage failed: %d\n", status);
        if (status == RENDIX_OK) status = rendixRun(job);
        rendixRelease(job);
        if (status != RENDIX_OK) std::fprintf(stderr, "rendixRun failed: %d\n", status);
        return status == RENDIX_OK ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: rendix_encode page OUT.bmp W H DPI | encode OUT IN.bmp... [id=value...]"
                 " | append OUT.tif IN.bmp... [id=value...]\n");
    return 2;
}
