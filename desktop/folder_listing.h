// A folder's print files listed on a thread of its own, handed to the page in
// batches while its window stays free for the user.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

// A print file found, with its list size text ("%d KB").
struct ListedFile {
    std::string path;
    std::string sizeText;
};

// True for a file the list takes: a supported print file that is a regular
// file this process can read (a pipe or device named like a print file would
// block a batch for ever).
bool IsListableFile(const std::string& path);

// The list's size text of a file: its kilobytes, halves rounded up, at least
// 1 ("0 KB" for a file that is not found).
std::string SizeText(const std::string& path);

class FolderListing : public QObject {
    Q_OBJECT
public:
    // found gets each batch of files, done the end of a listing; both run on
    // this object's thread, in listing order.
    FolderListing(std::function<void(std::vector<ListedFile>)> found, std::function<void()> done,
                  QObject* parent = nullptr);
    ~FolderListing() override;

    // Lists folder (ending with '/'), and every folder below it with
    // subfolders, depth first in listing order. Only while none runs.
    void Start(const std::string& folder, bool subfolders);
    bool Running() const { return thread_.joinable(); }
    // Ends a listing that runs: its remaining batches and its end are not
    // delivered. Waits for its thread.
    void Stop();

private:
    void Finished(int generation);

    std::function<void(std::vector<ListedFile>)> found_;
    std::function<void()> done_;
    std::atomic<bool> stop_{false};
    int generation_ = 0;  // of the latest listing; batches of older ones are dropped
    std::thread thread_;
};

}  // namespace desktop
