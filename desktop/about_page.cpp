#include "about_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "controls.h"
#include "dlu.h"
#include "hyper_link.h"
#include "platform/appfiles.h"
#include "platform/launch.h"
#include "product.h"

namespace desktop {
namespace {

constexpr const char* kNotice = "Copyright (C) 2026 Tolvane. All rights reserved.";

// The link is sized by PlaceLabel against the text given here, before any later setText.
HyperLink* AddLink(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* link = new HyperLink(parent);
    link->setObjectName(name);
    link->setText(text);
    PlaceLabel(link, geometry);
    return link;
}

}  // namespace

AboutPage::AboutPage() : Page("aboutPage") {
    titleLabel_ = AddStaticText(this, "titleLabel", "Static", DluRect(12, 12, 276, 8));
    AddStaticText(this, nullptr, kNotice, DluRect(12, 24, 215, 8));
    QPushButton* check = AddPushButton(this, "checkUpdatesButton", "Check for Updates...", DluRect(294, 12, 90, 14));
    QGroupBox* group = AddGroupBox(this, "supportGroup", "Feedback and Support", DluRect(12, 72, 372, 90));
    AddStaticText(this, nullptr, "We provide free technical support.", DluRect(24, 84, 348, 8));
    AddStaticText(this, nullptr, "Home Page:", DluRect(24, 102, 40, 8));
    productPageLink_ = AddLink(this, "productPageLink", "Static", DluRect(24, 114, 348, 8));
    AddStaticText(this, nullptr, "If you have any questions, please email to:", DluRect(24, 132, 140, 8));
    supportLink_ = AddLink(this, "supportLink", SupportMailAddress, DluRect(24, 144, 76, 8));
    QPushButton* help = AddPushButton(this, "helpButton", "Help", DluRect(24, 246, 50, 14));

    // The texts lie above the group box's frame.
    group->lower();
    connect(help, &QPushButton::clicked, this, &AboutPage::OpenHelp);
    connect(check, &QPushButton::clicked, this, &AboutPage::CheckForUpdates);
}

void AboutPage::Initialize() {
    // The title reads as the maker, the product, two spaces, a dash, two spaces, then the version.
    // %s needs each of these to be a C string.
    titleLabel_->setText(
        QString::asprintf("%s %s  -  %s", MakerName, ProductCaption, VersionText));
    productPageLink_->setText(ProductPageUrl);
    // The shown text is the bare address, while the target adds "mailto:" so that opening it
    // starts a mail.
    supportLink_->SetTarget(std::string("mailto:") + SupportMailAddress);
    productPageLink_->SetTarget(ProductPageUrl);
}

// Opens help.html beside the program; a missing page shows nothing.
void AboutPage::OpenHelp() { platform::OpenLocalPath(platform::HelpFilePath()); }

void AboutPage::CheckForUpdates() {
    // Each click builds a new parentless dialog from the update source as it is at that moment.
    UpdateDialog dialog(nullptr, updateSource_);
    dialog.Run();
}

}  // namespace desktop
