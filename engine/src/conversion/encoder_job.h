// One job of the encoder library: its handle, released with it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/conversion/encoder_api.h"

namespace engine {

class EncoderJob {
public:
    explicit EncoderJob(const EncoderApi& api) : api_(api), handle_(api.create ? api.create() : 0) {}
    ~EncoderJob() {
        if (handle_ > 0) api_.release(handle_);
    }
    EncoderJob(const EncoderJob&) = delete;
    EncoderJob& operator=(const EncoderJob&) = delete;
    int Handle() const { return handle_; }
    bool Run() { return api_.run(handle_) >= 0; }
    // Writes one more page of a multi-page output at once.
    bool Append(const std::string& image) { return api_.appendImage(handle_, image.c_str()) == RENDIX_OK; }
    // What the job's output may take, counted against the free space until
    // it is written.
    std::uint64_t unwrittenBytes = 0;

private:
    const EncoderApi& api_;
    int handle_;
};

}  // namespace engine
