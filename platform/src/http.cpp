/*
 * Fetches one URL with libcurl and returns its status and body, or an error text, in an
 * HttpResponse. HttpGet sets up an easy handle and streams the body through AppendBody into a
 * Transfer capped at limits.maxBodyBytes. When an abandon flag is given, CheckAbandoned ends the
 * transfer as soon as the flag is set. A body cut at the cap still counts as an answer, while any
 * other libcurl failure yields only an error text.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform {
namespace {

struct Transfer {
    std::string body;
    std::size_t maxBody = 0;
    bool capped = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    // The body never grows past maxBody, because on overflow only room bytes are appended, so room
    // cannot wrap; with maxBody 0 any non-empty chunk ends the transfer.
    const size_t room = transfer->maxBody - transfer->body.size();
    if (bytes > room) {
        // Keep what fits and end the transfer: the rest is never read.
        transfer->body.append(data, room);
        transfer->capped = true;
        // Returning fewer bytes than were handed over makes libcurl stop with CURLE_WRITE_ERROR,
        // which HttpGet accepts when capped is set.
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// libcurl asks at least once a second, also while it waits for a connection
// or an answer; a nonzero return ends the transfer.
int CheckAbandoned(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(userdata)->load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

HttpResponse HttpGet(const std::string& url, const std::string& userAgent, const HttpLimits& limits,
                     const std::atomic<bool>* abandon) {
    static std::once_flag globalInit;
    // call_once runs libcurl's global setup a single time even when several threads make their
    // first request together.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResponse response;
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return response;
    CURL* c = curl.get();

    Transfer transfer;
    transfer.maxBody = limits.maxBodyBytes;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Plain http is allowed only for the first URL; every redirect must go to https.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: safe beside other threads
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (abandon != nullptr) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckAbandoned);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, abandon);
        // libcurl calls the progress callback only while NOPROGRESS is off.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode result = curl_easy_perform(c);
    // For example, a 10 MB answer under a 1 MB cap ends in a write error with capped set, so the
    // call falls through and returns the first 1 MB with its status.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && transfer.capped)) {
        response.error = result == CURLE_ABORTED_BY_CALLBACK ? "abandoned" : curl_easy_strerror(result);
        return response;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    // A status of 0 means no HTTP response code was received.
    response.answered = response.status != 0;
    response.body = std::move(transfer.body);
    return response;
}

}  // namespace platform
