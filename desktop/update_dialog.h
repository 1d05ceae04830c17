// The update check: a small modal dialog that fetches the newest version
// number from the maker's web server and tells the user whether a newer
// program exists, with a link to its download.
#pragma once

#include <QDialog>
#include <string>

#include "endpoints.h"
#include "platform/http.h"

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

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateDialog(QWidget* parent = nullptr, UpdateSource source = {});

    // Runs the check and shows the dialog without waiting; the dialog appears
    // only once the check has finished.
    void Create();
    // Create, then runs the dialog until it ends; returns its result.
    int Run();

    // 1 when a number was fetched into latestVersion, 0 when the server could
    // not be reached or did not answer with a 2xx status.
    int FetchLatestVersion();

    float latestVersion = 0.0f;

protected:
    void Initialize();
    void paintEvent(QPaintEvent* event) override;

private:
    void SetControlText(int id, const QString& text);

    HyperLink* downloadLink;
    UpdateSource source_;
    bool created_ = false;
};

// "v %0.1f" in the C locale.
QString VersionFieldText(float version);

}  // namespace desktop
