/*
 * Lists the readable, supported print files of a folder tree on a worker thread and posts them to
 * the object's thread in batches. Start stops any earlier listing, bumps generation_ and captures
 * the new value. Every queued batch and the final Finished call compare that value with
 * generation_, so anything a stopped or replaced listing posted is dropped. The walk polls stop_
 * between names and before each folder so it can end early.
 */
#include "folder_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "engine/files/input_files.h"
#include "platform/access.h"
#include "platform/paths.h"

namespace desktop {
namespace {

// A batch goes to the page once it holds this many files or is this old, so
// the page shows rows as they come and each batch is added quickly.
constexpr std::size_t kBatchFiles = 250;
constexpr auto kBatchAge = std::chrono::milliseconds(100);

}  // namespace

bool IsListableFile(const std::string& path) {
    return engine::IsSupportedInput(path) && platform::WhyNotReadableFile(platform::FullPath(path)).empty();
}

std::string SizeText(const std::string& path) {
    struct stat st;
    int kb = 0;
    // Rounds to the nearest kilobyte with halves going up: 1536 bytes give 1.5 + 0.5, which is 2
    // KB. 100 bytes round to 0, and the max lifts that to 1.
    if (::stat(path.c_str(), &st) == 0) kb = std::max(static_cast<int>(static_cast<double>(st.st_size) / 1024 + 0.5), 1);
    return std::to_string(kb) + " KB";
}

FolderListing::FolderListing(std::function<void(std::vector<ListedFile>)> found, std::function<void()> done,
                             QObject* parent)
    : QObject(parent), found_(std::move(found)), done_(std::move(done)) {}

FolderListing::~FolderListing() { Stop(); }

void FolderListing::Start(const std::string& folder, bool subfolders) {
    Stop();
    // Stop left the flag set, so it is cleared before the new thread starts.
    stop_ = false;
    const int generation = ++generation_;
    thread_ = std::thread([this, folder, subfolders, generation] {
        std::vector<ListedFile> batch;
        auto since = std::chrono::steady_clock::now();
        const auto deliver = [&] {
            QMetaObject::invokeMethod(
                this, [this, generation, files = std::move(batch)]() mutable {
                    if (generation == generation_) found_(std::move(files));
                },
                Qt::QueuedConnection);
            batch.clear();
            since = std::chrono::steady_clock::now();
        };
        engine::ForEachInputFolder(
            folder, subfolders,
            [&](const std::string& at, const std::vector<std::string>& names) {
                for (const std::string& name : names) {
                    if (stop_) return;
                    const std::string path = at + name;
                    if (!IsListableFile(path)) continue;
                    batch.push_back({path, SizeText(path)});
                    if (batch.size() >= kBatchFiles || std::chrono::steady_clock::now() - since >= kBatchAge) deliver();
                }
            },
            [this](const std::string&) { return !stop_; });
        if (!batch.empty()) deliver();
        QMetaObject::invokeMethod(this, [this, generation] { Finished(generation); }, Qt::QueuedConnection);
    });
}

void FolderListing::Finished(int generation) {
    if (generation != generation_) return;
    // The thread posts this call as its last step, so this join waits at most for it to return.
    if (thread_.joinable()) thread_.join();
    done_();
}

void FolderListing::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    ++generation_;  // what it sent meanwhile is not delivered
}

}  // namespace desktop
