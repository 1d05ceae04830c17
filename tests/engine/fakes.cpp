/*
 * Fake encoder and interpreter for engine tests. The encoder functions log each call as text in
 * g_encoder.calls and keep each handle's added images and output path in file-scope maps.
 * FakeEncoderApi exposes them as an EncoderApi table. ResetEncoder clears all of that state,
 * including handle numbering. FakeInterpreter::Entry returns a callable that records its argv and
 * writes one small file per page through the output pattern.
 */
#include "fakes.h"

#include <stdio.h>

#include <map>

#include "platform/files.h"

namespace fakes {

namespace {

EncoderLog g_encoder;
int g_nextHandle = 0;
std::map<int, std::string> g_outputPath;
std::map<int, std::vector<std::string>> g_images;

int Create() {
    // refuseHandles counts how many coming creates fail; each refusal returns 0 and is logged as
    // "create 0".
    if (g_encoder.refuseHandles > 0) {
        --g_encoder.refuseHandles;
        g_encoder.calls.push_back("create 0");
        return 0;
    }
    int h = ++g_nextHandle;
    g_encoder.calls.push_back("create " + std::to_string(h));
    return h;
}
void AddImage(int h, const char* path) {
    g_encoder.calls.push_back("add " + std::to_string(h) + " " + path);
    g_images[h].push_back(path);
}
void SetOption(int h, int id, const char* text, int value, int) {
    std::string call = "set " + std::to_string(h) + " " + std::to_string(id) + " ";
    // Text options are logged by their text, numeric ones by their value.
    call += text ? std::string(text) : std::to_string(value);
    g_encoder.calls.push_back(call);
    // Only the two output-path options record where Run writes.
    if (id == RENDIX_OPTION_OUTPUT_PATH || id == RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH)
        g_outputPath[h] = text;
}
int Run(int h) {
    g_encoder.calls.push_back("run " + std::to_string(h));
    // failRunOfHandle makes exactly that handle fail, after its run call is logged.
    if (h == g_encoder.failRunOfHandle) return -1;
    // The output holds the contents of its images, in the order they were added.
    std::string content;
    for (const std::string& image : g_images[h]) content += ReadFile(image);
    // Returns -1 when WriteFile fails.
    return WriteFile(g_outputPath[h], content) ? 0 : -1;
}
void Release(int h) {
    g_encoder.calls.push_back("release " + std::to_string(h));
}

}  // namespace

engine::InterpreterEntry FakeInterpreter::Entry() {
    return [this](int argc, char** argv, int* pageCount, int* fileNumber, const engine::InterpreterMessageSink&) {
        calls.emplace_back(argv, argv + argc);
        // argv[5], when present, is the input, kept resolved.
        if (argc > 5) inputTargets.push_back(platform::ResolvedPath(argv[5]));
        // argv[3] is taken to be "-sOutputFile=<pattern>"; the prefix is cut, leaving a printf
        // pattern with one integer.
        const std::string pattern = std::string(argv[3]).substr(std::string("-sOutputFile=").size());
        for (int i = 0; i < pages; ++i) {
            // With reverseWriteOrder and 3 pages, pages are written 3, 2, 1; otherwise 1, 2, 3.
            int page = reverseWriteOrder ? pages - i : i + 1;
            char name[4096];
            snprintf(name, sizeof name, pattern.c_str(), page);  // as the interpreter expands it
            WriteFile(name, "[page " + std::to_string(page) + "]");
        }
        // Either out-pointer may be null.
        if (pageCount) *pageCount = pages;
        if (fileNumber) *fileNumber = 1;
        return result;
    };
}

EncoderLog& Encoder() { return g_encoder; }

void ResetEncoder() {
    g_encoder = EncoderLog{};
    g_nextHandle = 0;
    g_outputPath.clear();
    g_images.clear();
}

const engine::EncoderApi& FakeEncoderApi() {
    // Built once; the functions are listed in the order the EncoderApi fields take them.
    static const engine::EncoderApi api{Create, AddImage, SetOption, Run, Release};
    return api;
}

}  // namespace fakes
