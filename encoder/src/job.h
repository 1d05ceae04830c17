// One output file: its options, its images, and the run that writes it. A
// multi-page TIFF job may also have pages appended one by one, each written
// at once into the file the run then ends.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "format_rules.h"

namespace rendix {

class TiffDocument;
struct WriteSettings;

// How each page is shaped when written: resolution and custom size.
struct PageShape {
    int xDpi = 0;  // <= 0: the image's own resolution
    int yDpi = 0;
    int width = 0;  // <= 0: the image's own size
    int height = 0;
};

class Job {
public:
    Job();
    ~Job();
    void SetOption(int id, const char* text, int value);
    void AddImage(const char* path);
    // Each returns RENDIX_OK or a negative RendixStatus.
    int AppendImage(const char* path);
    int Run();

    std::mutex& Mutex() { return mutex_; }

private:
    void Append(const char* path);
    void Write();
    void WriteTiff(PixelLayout layout);
    // The settings every page shares (its resolution is its own).
    WriteSettings CommonSettings() const;

    std::mutex mutex_;
    std::string outputPath_;
    JobRequest request_;
    PageShape shape_;
    int quality_ = 75;
    bool multiPage_ = false;
    std::vector<std::string> images_;

    // The file the appended pages went into, until the run ends it.
    std::unique_ptr<TiffDocument> appended_;
    bool appending_ = false;     // a page was appended: the options are fixed
    bool ended_ = false;         // a run ended the appended pages' file
    int appendFailure_ = 0;      // RendixStatus of a failed append or of the run after it
};

}  // namespace rendix
