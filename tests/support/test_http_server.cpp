/*
 * Serves one fixed reply on a loopback port from a background thread. The constructor binds,
 * listens and starts Serve, which polls the listening socket together with a stop pipe. The
 * destructor writes a byte to that pipe, joins the thread and only then closes the descriptors.
 * Connections are handled one at a time: Answer reads up to the blank line ending the head,
 * records it under the mutex for Requests, then either replies and closes or, for a silent reply,
 * keeps the connection open until destruction.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {
namespace {

// Any status code not listed gets the generic reason phrase Status.
const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// A socket bound to 127.0.0.1 on a free port; the port is returned in port.
int BoundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address leaves the port at zero, so bind picks a free one; getsockname then reads back
    // which.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

void WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL makes a vanished peer an error return rather than SIGPIPE; the rest of the
        // reply is then dropped.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

TestHttpServer::TestHttpServer(Reply reply) : reply_(std::move(reply)) {
    listener_ = BoundLoopbackSocket(port_);
    if (::listen(listener_, 8) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("listen");
    thread_ = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer() {
    const char stop = 's';
    (void)!::write(stopPipe_[1], &stop, 1);
    thread_.join();
    for (int fd : openConnections_) ::close(fd);
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void TestHttpServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The stop pipe wins over a pending connection, so nothing is accepted once the destructor
        // has asked to stop.
        if (fds[1].revents != 0) return;
        if (fds[0].revents & POLLIN) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) Answer(connection);
        }
    }
}

void TestHttpServer::Answer(int connection) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd fd{connection, POLLIN, 0};
        // Each wait is capped at five seconds; a client that never finishes its head is still
        // recorded with what arrived.
        if (::poll(&fd, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    if (reply_.silent) {
        openConnections_.push_back(connection);  // closed when the server ends
        return;
    }
    WriteAll(connection, "HTTP/1.1 " + std::to_string(reply_.status) + " " + Reason(reply_.status) +
                             "\r\nContent-Type: text/plain\r\n" +
                             (reply_.location.empty() ? "" : "Location: " + reply_.location + "\r\n") + "Content-Length: " +
                             std::to_string(reply_.body.size()) + "\r\nConnection: close\r\n\r\n" + reply_.body);
    ::close(connection);
}

int ClosedPort() {
    int port = 0;
    ::close(BoundLoopbackSocket(port));
    return port;
}

}  // namespace testsupport
