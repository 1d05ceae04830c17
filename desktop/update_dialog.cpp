#include "update_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "controls.h"
#include "dlu.h"
#include "hyper_link.h"
#include "page.h"
#include "platform/numbers.h"

namespace desktop {
namespace {

// The name the program gives itself in its requests: the program file's name.
constexpr const char* kUserAgent = "morapix";

}  // namespace

QString VersionFieldText(float version) {
    return QString::fromStdString("v " + platform::FormatFixed(static_cast<double>(version), 1));
}

UpdateDialog::UpdateDialog(QWidget* parent, UpdateSource source) : QDialog(parent), source_(std::move(source)) {
    setObjectName("180");
    setWindowTitle("Check for new version");
    setFixedSize(DluX(262), DluY(93));

    QPushButton* ok = AddPushButton(this, 1, "OK", DluRect(204, 72, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    const QLabel* yours = AddStaticText(this, -1, "Your version is: ", DluRect(12, 12, 52, 8));
    const QLabel* current = AddStaticText(this, -1, "Current version is:", DluRect(12, 30, 60, 8));
    // The two version fields start after the wider of their captions.
    const int fieldX = std::max({DluX(78), yours->geometry().right() + 4, current->geometry().right() + 4});
    AddStaticText(this, 1134, "Static", DluRect(12, 48, 240, 8));
    downloadLink = new HyperLink(this);
    downloadLink->setObjectName("1135");
    downloadLink->setText("Static");
    PlaceLabel(downloadLink, DluRect(12, 60, 240, 8));
    downloadLink->hide();
    AddStaticText(this, 1136, "Static", QRect(fieldX, DluY(12), DluX(252) - fieldX, DluY(8)));
    AddStaticText(this, 1137, "Static", QRect(fieldX, DluY(30), DluX(252) - fieldX, DluY(8)));
}

void UpdateDialog::Create() {
    if (created_) return;
    created_ = true;
    Initialize();
    show();
}

int UpdateDialog::Run() {
    Create();
    return exec();
}

void UpdateDialog::Initialize() {
    SetControlText(1136, VersionFieldText(runningVersion));
    // The check runs before the dialog first shows; the window thread waits for it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int fetched = FetchLatestVersion();
    QApplication::restoreOverrideCursor();
    if (fetched == 0) {
        SetControlText(1134, CannotConnectText);
        return;
    }
    SetControlText(1137, VersionFieldText(latestVersion));
    if (latestVersion > runningVersion) {
        SetControlText(1134, DownloadLatestText);
        downloadLink->show();
        downloadLink->setText(DownloadUrl);
        downloadLink->SetTarget(DownloadUrl);
    } else {
        SetControlText(1134, RunningLatestText);
    }
}

int UpdateDialog::FetchLatestVersion() {
    const platform::HttpResponse response = platform::HttpGet(source_.versionFileUrl, kUserAgent, source_.limits);
    // An error page is no version file: only a 2xx answer counts.
    if (!response.Succeeded()) return 0;
    latestVersion = static_cast<float>(platform::ParseLeadingNumber(response.body));
    return 1;
}

void UpdateDialog::paintEvent(QPaintEvent*) { PaintWhite(this); }

void UpdateDialog::SetControlText(int id, const QString& text) {
    findChild<QLabel*>(QString::number(id), Qt::FindDirectChildrenOnly)->setText(text);
}

}  // namespace desktop
