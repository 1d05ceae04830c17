// The About page: the product and its version, the maker's links, the help
// page and the update check.
#pragma once

#include "page.h"
#include "updlg.h"

class QPushButton;

namespace desktop {

class CXHyperLink;

class CAbout : public CPage {
    Q_OBJECT
public:
    CAbout();

    // Where "Check for Updates..." asks; the program keeps the default.
    void SetUpdateSource(UpdateSource source) { updateSource_ = std::move(source); }

    void OnBnClickedHelp();
    void OnBnClickedCheckForUpdates();

protected:
    void OnInitDialog() override;

private:
    CXHyperLink* supportLink;
    CXHyperLink* productPageLink;
    UpdateSource updateSource_;
};

}  // namespace desktop
