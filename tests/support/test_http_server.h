// A small HTTP server on 127.0.0.1 for the update check's tests: every request
// gets the same answer, or none at all.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TestHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;  // a Location header, for redirects
        bool silent = false;   // accept the connection, read the request, never answer

        Reply(int status, std::string body, std::string location = {})
            : status(status), body(std::move(body)), location(std::move(location)) {}
        static Reply Silent() {
            Reply reply(200, "");
            reply.silent = true;
            return reply;
        }
    };

    explicit TestHttpServer(Reply reply);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // http://127.0.0.1:PORT followed by path.
    std::string Url(const std::string& path) const;
    // The request heads received so far, in order.
    std::vector<std::string> Requests() const;

private:
    void Serve();
    void Answer(int connection);

    Reply reply_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::vector<int> openConnections_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens: a connection is refused.
int ClosedPort();

}  // namespace testsupport
