#include "update_dialog.h"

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
    setObjectName("updateDialog");
    setWindowTitle("Check for new version");
    setFixedSize(DluX(262), DluY(93));

    QPushButton* ok = AddPushButton(this, "okButton", "OK", DluRect(204, 72, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    const QLabel* yours = AddStaticText(this, nullptr, "Your version is: ", DluRect(12, 12, 52, 8));
    const QLabel* current = AddStaticText(this, nullptr, "Current version is:", DluRect(12, 30, 60, 8));
    // The two version fields start after the wider of their captions. No field
    // shows a placeholder: each stays empty until it has something to say.
    const int fieldX = std::max({DluX(78), yours->geometry().right() + 4, current->geometry().right() + 4});
    verdictLabel_ = AddStaticText(this, "verdictLabel", "", DluRect(12, 48, 240, 8));
    downloadLink_ = new HyperLink(this);
    downloadLink_->setObjectName("downloadLink");
    PlaceLabel(downloadLink_, DluRect(12, 60, 240, 8));
    downloadLink_->hide();
    runningVersionLabel_ = AddStaticText(this, "runningVersionLabel", "", QRect(fieldX, DluY(12), DluX(252) - fieldX, DluY(8)));
    latestVersionLabel_ = AddStaticText(this, "latestVersionLabel", "", QRect(fieldX, DluY(30), DluX(252) - fieldX, DluY(8)));
}

UpdateDialog::~UpdateDialog() {
    if (checking_) checking_->abandon = true;
    if (thread_.joinable()) thread_.join();
}

void UpdateDialog::Create() {
    if (checking_) return;
    runningVersionLabel_->setText(VersionFieldText(runningVersion));
    verdictLabel_->setText(CheckingText);
    checking_ = std::make_unique<Check>();
    // The request runs beside the window's thread, which stays free for the
    // user: the dialog can be moved or closed while the server is slow. The
    // answer comes back as a queued call; the destructor joins the thread
    // before the dialog goes, so the call never meets a dead dialog.
    thread_ = std::thread([this, check = checking_.get(), url = source_.versionFileUrl, limits = source_.limits] {
        platform::HttpResponse response = platform::HttpGet(url, kUserAgent, limits, &check->abandon);
        check->finished = true;
        if (check->abandon) return;
        QMetaObject::invokeMethod(this, [this, response = std::move(response)] { ShowVerdict(response); },
                                  Qt::QueuedConnection);
    });
    show();
}

int UpdateDialog::Run() {
    // Modal before it first shows: the window thread stays free while the
    // check runs, and clicks on the main window must not act behind the dialog.
    setWindowModality(Qt::ApplicationModal);
    Create();
    return exec();
}

void UpdateDialog::done(int result) {
    if (checking_) checking_->abandon = true;
    QDialog::done(result);
}

void UpdateDialog::ShowVerdict(const platform::HttpResponse& response) {
    // An error page is no version file: only a 2xx answer counts.
    if (!response.Succeeded()) {
        verdictLabel_->setText(CannotConnectText);
        emit checkEnded();
        return;
    }
    latestVersion_ = static_cast<float>(platform::ParseLeadingNumber(response.body));
    latestVersionLabel_->setText(VersionFieldText(latestVersion_));
    if (latestVersion_ > runningVersion) {
        // This build has no installer to download: the link leads to the
        // product page, where the newer program is offered.
        verdictLabel_->setText(DownloadLatestText);
        downloadLink_->setText(ProductPageUrl);
        downloadLink_->SetTarget(ProductPageUrl);
        downloadLink_->show();
    } else {
        verdictLabel_->setText(RunningLatestText);
    }
    emit checkEnded();
}

void UpdateDialog::paintEvent(QPaintEvent*) { PaintWhite(this); }

}  // namespace desktop
