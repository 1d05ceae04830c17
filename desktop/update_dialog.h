// The update check: a small modal dialog that fetches the newest version
// number from the maker's web server and tells the user whether a newer
// program exists, with a link to the product page.
#pragma once

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "endpoints.h"
#include "platform/http.h"

class QLabel;

namespace desktop {

class HyperLink;

// Where the update check asks and how long it waits. The program always uses
// the defaults; tests point it at a server of their own.
struct UpdateSource {
    std::string versionFileUrl = VersionFileUrl;
    platform::HttpLimits limits;
};

inline constexpr const char* CannotConnectText = "Cannot connect to remote server.";
inline constexpr const char* DownloadLatestText = "Download latest version:";
inline constexpr const char* RunningLatestText = "You are running the latest version.";
inline constexpr const char* CheckingText = "Checking for a newer version...";

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateDialog(QWidget* parent = nullptr, UpdateSource source = {});
    // Abandons a check still running and waits for its thread (about a second at most).
    ~UpdateDialog() override;

    // Shows the dialog at once, saying that it checks, and starts the check on
    // a thread of its own; the verdict appears when the answer arrives.
    void Create();
    // Create, then runs the dialog until it ends; returns its result.
    int Run();

    // True from Create until the check's thread has ended.
    bool IsChecking() const { return checking_ != nullptr && !checking_->finished; }

    // Closing the dialog in any way abandons a check still running.
    void done(int result) override;

signals:
    void checkEnded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Check {
        std::atomic<bool> abandon{false};
        std::atomic<bool> finished{false};
    };
    void ShowVerdict(const platform::HttpResponse& response);

    QLabel* runningVersionLabel_ = nullptr;
    QLabel* latestVersionLabel_ = nullptr;
    QLabel* verdictLabel_ = nullptr;  // checking, cannot connect, latest or not
    HyperLink* downloadLink_ = nullptr;
    float latestVersion_ = 0.0f;
    UpdateSource source_;
    std::unique_ptr<Check> checking_;
    std::thread thread_;
};

// "v %0.1f" in the C locale.
QString VersionFieldText(float version);

}  // namespace desktop
