// The update check's HTTP GET against a server of the test on 127.0.0.1, and
// the opener behind the About page's links and its Help button.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "platform/launch.h"
#include "platform/numbers.h"
#include "test_files.h"
#include "test_http_server.h"

namespace {

using testsupport::TestHttpServer;

// Two-second connect and total limits keep the failing cases short; the other HttpLimits fields
// keep their defaults.
platform::HttpLimits QuickLimits() {
    platform::HttpLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(2000);
    limits.totalTimeout = std::chrono::milliseconds(2000);
    return limits;
}

// Every status the server sends comes back with its body, but Succeeded holds only for 200. A
// silent server gives answered false, status 0 and an empty body, and its total limit is cut to
// 300 ms. Each case also checks that exactly one request was sent, that it starts with the GET
// request line for the path, and that it carries the given user agent.
TEST(HttpGet, StatusBodyAndFailures) {
    struct Case {
        const char* name;
        TestHttpServer::Reply reply;
        bool answered;
        long status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"ok", {200, "6.0 and more"}, true, 200, "6.0 and more"},
        {"empty ok", {200, ""}, true, 200, ""},
        {"not found", {404, "<html>gone</html>"}, true, 404, "<html>gone</html>"},
        {"server error", {500, "7.0"}, true, 500, "7.0"},
        {"never answers", TestHttpServer::Reply::Silent(), false, 0, ""},
    };
    for (const Case& c : cases) {
        TestHttpServer server(c.reply);
        platform::HttpLimits limits = QuickLimits();
        if (c.reply.silent) limits.totalTimeout = std::chrono::milliseconds(300);
        const platform::HttpResponse r = platform::HttpGet(server.Url("/update/morapix.txt"), "morapix", limits);
        EXPECT_EQ(r.answered, c.answered) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
        EXPECT_EQ(r.Succeeded(), c.status == 200) << c.name;
        ASSERT_EQ(server.Requests().size(), 1u) << c.name;
        const std::string request = server.Requests()[0];
        // rfind with a start position of 0 only matches at the front, so this is a prefix check.
        EXPECT_EQ(request.rfind("GET /update/morapix.txt HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find("\r\nUser-Agent: morapix\r\n"), std::string::npos) << request;
    }
}

TEST(HttpGet, RefusedConnectionIsNoAnswer) {
    const platform::HttpResponse r = platform::HttpGet(
        "http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/update/morapix.txt", "morapix", QuickLimits());
    // With a refused connection, no answer is recorded and the call does not count as success.
    EXPECT_FALSE(r.answered);
    EXPECT_FALSE(r.Succeeded());
}

// A longer body is cut at the cap; what was read still counts.
// A server that accepts and never answers, with a minute of patience left: the
// flag set from another thread ends the wait long before the time-out.
TEST(HttpGet, AbandonEndsAWaitForAnAnswer) {
    // The abandoner sets the flag only once the server has recorded the request, so the abandon
    // comes during the wait for an answer, not before the connection. Against a 60 s total limit,
    // finishing under 20 s shows that the flag ended the wait.
    TestHttpServer server(TestHttpServer::Reply::Silent());
    platform::HttpLimits limits;
    limits.totalTimeout = std::chrono::milliseconds(60000);
    std::atomic<bool> abandon{false};
    std::thread abandoner([&] {
        while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        abandon = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const platform::HttpResponse r = platform::HttpGet(server.Url("/v"), "morapix", limits, &abandon);
    const auto waited = std::chrono::steady_clock::now() - start;
    abandoner.join();
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(r.error, "abandoned");
    EXPECT_LT(waited, std::chrono::seconds(20));
}

TEST(HttpGet, BodyIsCappedAtTheLimit) {
    // "6.1" plus 204800 spaces makes 204803 bytes; the body keeps the first 65536, and a cut body
    // still succeeds.
    TestHttpServer server({200, "6.1" + std::string(200 * 1024, ' ')});
    const platform::HttpResponse r = platform::HttpGet(server.Url("/v"), "morapix", QuickLimits());
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(r.body.size(), 64u * 1024u);
    EXPECT_EQ(r.body.substr(0, 3), "6.1");
}

// A redirect may lead to https only: never down to plain http, nor elsewhere.
TEST(HttpGet, RedirectsAreFollowedToHttpsOnly) {
    TestHttpServer target({200, "9.9"});
    // The 302 points at a plain http URL, so it is not followed: the target sees no request and
    // the result is no success.
    TestHttpServer server({302, "", target.Url("/update/morapix.txt")});
    const platform::HttpResponse r = platform::HttpGet(server.Url("/update/morapix.txt"), "morapix", QuickLimits());
    EXPECT_FALSE(r.Succeeded());
    EXPECT_TRUE(target.Requests().empty());
}

bool Listening(int port) {
    // If socket fails, fd is -1, connect fails and the answer is false; the descriptor is closed
    // either way.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// An https server on 127.0.0.1 with a certificate no authority signed.
struct SelfSignedServer {
    testsupport::TempDir dir;
    int port = testsupport::ClosedPort();
    pid_t pid = -1;

    SelfSignedServer() {
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                                 " -addext subjectAltName=IP:127.0.0.1 -keyout '" + dir.path + "key.pem' -out '" +
                                 dir.path + "cert.pem' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        const std::string accept = "127.0.0.1:" + std::to_string(port);
        const std::string cert = dir.path + "cert.pem", key = dir.path + "key.pem";
        pid = ::fork();
        if (pid == 0) {
            // Sends openssl's input and output to /dev/null so it stays out of the test output; if
            // execlp fails, the child leaves with 127.
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            ::execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key",
                     key.c_str(), "-www", "-quiet", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !Listening(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~SelfSignedServer() {
        // Stops and reaps the server only if it was forked.
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

// The certificate is checked: a server that cannot prove who it is gets no hearing.
TEST(HttpGet, HttpsRefusesACertificateNoAuthoritySigned) {
    SelfSignedServer server;
    ASSERT_GT(server.pid, 0) << "openssl could not make a certificate";
    ASSERT_TRUE(Listening(server.port)) << "openssl s_server did not start";
    const platform::HttpResponse r = platform::HttpGet(
        "https://127.0.0.1:" + std::to_string(server.port) + "/update/morapix.txt", "morapix", QuickLimits());
    EXPECT_FALSE(r.answered);
    // The refusal must show up as no answer with exactly this error text.
    EXPECT_EQ(r.error, "SSL peer certificate or SSH remote key was not OK");
}

// Parsing takes only the leading number and uses '.' as the decimal point: "6,5" stops at the
// comma and gives 6. Blanks and newlines in front are skipped, text without digits gives 0, and an
// exponent is read. FormatFixed(5.9f, 1) gives "5.9" even though the float is not exactly 5.9.
TEST(Numbers, ReadAndWrittenInTheCLocale) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"5.9", 5.9}, {"6.0 and more", 6.0}, {"  \n 6.5x", 6.5}, {"", 0.0},
                 {"<html>", 0.0}, {"-1.5", -1.5}, {"1e1", 10.0}, {"6,5", 6.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(platform::ParseLeadingNumber(c.text), c.value) << c.text;
    EXPECT_EQ(platform::FormatFixed(5.9f, 1), "5.9");
    EXPECT_EQ(platform::FormatFixed(0.0, 1), "0.0");
    EXPECT_EQ(platform::FormatFixed(6.25, 1), "6.2");  // to even, as printf rounds the exact value
    EXPECT_EQ(platform::FormatFixed(123.456, 2), "123.46");
}

class RecordingOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener records each URL instead of opening it; the opener SetOpener returns is kept,
        // and TearDown puts it back so later tests get it.
        previous_ = platform::SetOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override { platform::SetOpener(previous_); }
    std::vector<std::string> opened;

private:
    platform::Opener previous_;
};

TEST_F(RecordingOpener, OnlyWebPagesAndMailAddressesOpenAsLinks) {
    const struct {
        const char* target;
        bool opens;
    } cases[] = {
        {"https://www.example.org/page", true}, {"mailto:someone@example.org", true},
        {"http://www.example.org/", false},     {"file:///etc/passwd", false},
        {"--help", false},                      {"https://", false},
        {"mailto:", false},                     {"", false},
        {"/usr/bin/xterm", false},              {"HTTPS://www.example.org/", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(platform::OpenLink(c.target), c.opens) << c.target;
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.target} : std::vector<std::string>{}) << c.target;
    }
}

TEST_F(RecordingOpener, LocalFilesOpenAsFileUrlsAndMissingOnesNotAtAll) {
    testsupport::TempDir dir;
    const std::string page = dir.path + "help page#1.html";
    testsupport::WriteFile(page, "<html></html>");
    // The file name holds a space and '#', which FileUrl writes as %20 and %23. The missing file
    // returns false without calling the opener, so exactly one URL is recorded.
    EXPECT_TRUE(platform::OpenLocalPath(page));
    EXPECT_FALSE(platform::OpenLocalPath(dir.path + "missing.html"));
    EXPECT_EQ(opened, std::vector<std::string>{platform::FileUrl(page)});
    EXPECT_NE(opened[0].find("help%20page%231.html"), std::string::npos);
}

}  // namespace
