/*
 * Provides a fake encoder API and a fake interpreter entry. Each encoder function logs its call as
 * text in one shared EncoderLog, all under a single mutex. Create hands out increasing handles,
 * and each handle keeps its output path, added images and the contents read from appended images;
 * Run writes these into the output file. Fields of the log let tests refuse handles, fail a given
 * append or run, or slow a run down. ResetEncoder clears all of this between tests.
 */
#include "fakes.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "engine/files/page_files.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace fakes {

namespace {

std::mutex g_mutex;  // guards everything below
EncoderLog g_encoder;
// Handles start at 1, since Create returns 0 for a refused handle.
int g_nextHandle = 0;
std::map<int, std::string> g_outputPath;
std::map<int, std::vector<std::string>> g_images;
std::map<int, std::string> g_appended;  // what appended images held, read when appended
// Counts appends across every handle; the count is compared with failAppendNumber.
int g_appends = 0;

int Create() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // While refuseHandles is above zero, each Create uses one of them up and returns 0.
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
    std::lock_guard<std::mutex> lock(g_mutex);
    g_encoder.calls.push_back("add " + std::to_string(h) + " " + path);
    g_images[h].push_back(path);
}
// Reads the image at once, as the library does: the caller may remove it
// when the call returns.
int AppendImage(int h, const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_encoder.calls.push_back("append " + std::to_string(h) + " " + path);
    // With failAppendNumber 2, the second append on any handle fails and its content is not kept;
    // a value of 0 never matches.
    if (++g_appends == g_encoder.failAppendNumber) return RENDIX_ERROR_INPUT;
    g_appended[h] += ReadFile(path);
    return RENDIX_OK;
}
void SetOption(int h, int id, const char* text, int value, int) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string call = "set " + std::to_string(h) + " " + std::to_string(id) + " ";
    call += text ? std::string(text) : std::to_string(value);
    g_encoder.calls.push_back(call);
    if (id == RENDIX_OPTION_OUTPUT_PATH || id == RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH)
        g_outputPath[h] = text;
}
int Run(int h) {
    std::vector<std::string> images;
    std::string outputPath;
    std::string content;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        g_encoder.calls.push_back("run " + std::to_string(h));
        // A failing run returns -1 before anything is read or written.
        if (h == g_encoder.failRunOfHandle) return -1;
        if (h == g_encoder.slowRunOfHandle) {
            // The lock is released during the 200 ms pause, so calls on other threads are logged
            // while this run is still going.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            lock.lock();
        }
        // Copies are taken under the lock; the files are read and written after it is released.
        images = g_images[h];
        outputPath = g_outputPath[h];
        content = g_appended[h];
    }
    // The output holds the contents of its images: those appended, then those
    // added, each in the order it came.
    for (const std::string& image : images) content += ReadFile(image);
    return WriteFile(outputPath, content) ? 0 : -1;
}
void Release(int h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_encoder.calls.push_back("release " + std::to_string(h));
}

}  // namespace

// The returned entry captures this, so the FakeInterpreter must outlive every call to it.
engine::InterpreterEntry FakeInterpreter::Entry() {
    return [this](const engine::InterpreterRequest& request) {
        const std::vector<std::string>& arguments = request.arguments;
        calls.push_back(arguments);
        // The sixth argument, when present, is the input; its resolved path is recorded.
        if (arguments.size() > 5) inputTargets.push_back(platform::ResolvedPath(arguments[5]));
        // The fourth argument must be "-sOutputFile=<pattern>"; at() throws if there are fewer
        // than four arguments.
        const std::string pattern = arguments.at(3).substr(std::string("-sOutputFile=").size());
        for (int i = 0; i < pages; ++i) {
            // With pages = 3, the pages are written 1, 2, 3, or 3, 2, 1 when reversed.
            int page = reverseWriteOrder ? pages - i : i + 1;
            char name[4096];
            // The pattern is printf-style: "/t/p%d.png" with page 2 gives "/t/p2.png".
            snprintf(name, sizeof name, pattern.c_str(), page);  // as the interpreter expands it
            WriteFile(name, "[page " + std::to_string(page) + "]");
            const std::string folder = platform::SplitPath(name).folder;
            // Keeps the largest number of page files seen in the folder after any single write.
            mostPageFiles = std::max(mostPageFiles, engine::CollectPageFiles(folder).size());
            // Progress is reported only in forward order.
            if (!reverseWriteOrder && request.pagesWritten) request.pagesWritten(page);
        }
        // Notes how many encoder calls had been logged by the time the entry returns.
        encoderCallsAtReturn = EncoderCallCount();
        // Reports the page count and file number 1.
        if (request.counters) *request.counters = {.pageCount = pages, .fileNumber = 1};
        return result;
    };
}

EncoderLog& Encoder() { return g_encoder; }

void RecordEncoderCall(const std::string& call) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_encoder.calls.push_back(call);
}

std::size_t EncoderCallCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_encoder.calls.size();
}

void ResetEncoder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Replacing the whole log also clears the failure and slowness settings.
    g_encoder = EncoderLog{};
    g_nextHandle = 0;
    g_outputPath.clear();
    g_images.clear();
    g_appended.clear();
    g_appends = 0;
}

const engine::EncoderApi& FakeEncoderApi() {
    // The functions are listed in the order of EncoderApi's members. The static object is built
    // once and shared.
    static const engine::EncoderApi api{Create, AddImage, SetOption, Run, Release, AppendImage};
    return api;
}

}  // namespace fakes
