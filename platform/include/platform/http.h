// One HTTP(S) GET on libcurl: the program's only network access.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

struct HttpLimits {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    std::size_t maxBodyBytes = 64 * 1024;  // the rest of a longer body is not read
};

struct HttpResponse {
    bool answered = false;  // a complete answer arrived (any status)
    long status = 0;        // the HTTP status of the last answer, 0 without one
    std::string body;       // at most maxBodyBytes
    std::string error;      // why no answer came, in libcurl's words; empty with an answer

    bool Succeeded() const { return answered && status >= 200 && status <= 299; }
};

// GETs url (http or https; https with the peer's certificate and host name
// checked). Redirects are followed to https targets only. The proxy settings of
// the environment apply. userAgent names the program in the request. Setting
// *abandon (from any thread) ends the transfer within about a second, with no
// answer and the error "abandoned".
HttpResponse HttpGet(const std::string& url, const std::string& userAgent, const HttpLimits& limits = {},
                     const std::atomic<bool>* abandon = nullptr);

}  // namespace platform
