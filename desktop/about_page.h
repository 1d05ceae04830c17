// The About page: the product and its version, the maker's links, the help
// page and the update check.
#pragma once

#include "page.h"
#include "update_dialog.h"

class QLabel;
class QPushButton;

namespace desktop {

class HyperLink;

class AboutPage : public Page {
    Q_OBJECT
public:
    AboutPage();

    // Where "Check for Updates..." asks; the program keeps the default.
    void SetUpdateSource(UpdateSource source) { updateSource_ = std::move(source); }

    void OpenHelp();
    void CheckForUpdates();

protected:
    void Initialize() override;

private:
    QLabel* titleLabel_ = nullptr;  // maker, product and version
    HyperLink* supportLink_ = nullptr;
    HyperLink* productPageLink_ = nullptr;
    UpdateSource updateSource_;
};

}  // namespace desktop
