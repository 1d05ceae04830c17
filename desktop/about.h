// The About page with the update check.
#pragma once

#include "page.h"

namespace desktop {

class CAbout : public CPage {
    Q_OBJECT
public:
    CAbout() : CPage("155") {}
};

}  // namespace desktop
