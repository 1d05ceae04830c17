// One output file: its options, its images, and the run that writes it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "format_rules.h"

namespace rendix {

class Job {
public:
    void SetOption(int id, const char* text, int value);
    void AddImage(const char* path);
    // RENDIX_OK or a negative RendixStatus.
    int Run();

    std::mutex& Mutex() { return mutex_; }

private:
    void Write();

    std::mutex mutex_;
    std::string outputPath_;
    JobRequest request_;
    int xDpi_ = 0;  // <= 0: the image's own resolution
    int yDpi_ = 0;
    int quality_ = 75;
    int width_ = 0;  // <= 0: the image's own size
    int height_ = 0;
    bool multiPage_ = false;
    std::vector<std::string> images_;
};

}  // namespace rendix
