// The six exported entry points. Jobs live in a table keyed by handle; each
// call finds its job under the table's lock and then works under the job's
// own lock, so different jobs run in parallel and no exception leaves the
// library.
#include <climits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "job.h"
#include "rendix/rendix.h"

namespace {

std::mutex gTableMutex;
std::unordered_map<int, std::shared_ptr<rendix::Job>> gJobs;
int gLastHandle = 0;

std::shared_ptr<rendix::Job> FindJob(int handle) {
    std::lock_guard<std::mutex> lock(gTableMutex);
    auto it = gJobs.find(handle);
    return it == gJobs.end() ? nullptr : it->second;
}

}  // namespace

extern "C" {

int rendixCreate(void) {
    try {
        auto job = std::make_shared<rendix::Job>();
        std::lock_guard<std::mutex> lock(gTableMutex);
        for (int tries = 0; tries < 1000; ++tries) {
            gLastHandle = gLastHandle == INT_MAX ? 1 : gLastHandle + 1;
            if (gJobs.emplace(gLastHandle, job).second) return gLastHandle;
        }
    } catch (...) {
    }
    return 0;
}

void rendixAddImage(int handle, const char* imagePath) {
    try {
        if (auto job = FindJob(handle)) {
            std::lock_guard<std::mutex> lock(job->Mutex());
            job->AddImage(imagePath);
        }
    } catch (...) {
    }
}

int rendixAppendImage(int handle, const char* imagePath) {
    try {
        auto job = FindJob(handle);
        if (!job) return RENDIX_ERROR_HANDLE;
        std::lock_guard<std::mutex> lock(job->Mutex());
        return job->AppendImage(imagePath);
    } catch (...) {
        return RENDIX_ERROR_INTERNAL;
    }
}

void rendixSetOption(int handle, int optionId, const char* text, int value, int /*reserved*/) {
    try {
        if (auto job = FindJob(handle)) {
            std::lock_guard<std::mutex> lock(job->Mutex());
            job->SetOption(optionId, text, value);
        }
    } catch (...) {
    }
}

int rendixRun(int handle) {
    try {
        auto job = FindJob(handle);
        if (!job) return RENDIX_ERROR_HANDLE;
        std::lock_guard<std::mutex> lock(job->Mutex());
        return job->Run();
    } catch (...) {
        return RENDIX_ERROR_INTERNAL;
    }
}

void rendixRelease(int handle) {
    std::shared_ptr<rendix::Job> job;
    {
        std::lock_guard<std::mutex> lock(gTableMutex);
        auto it = gJobs.find(handle);
        if (it == gJobs.end()) return;
        job = std::move(it->second);
        gJobs.erase(it);
    }
    // A run still going on another thread keeps the job until it ends.
}

}  // extern "C"
