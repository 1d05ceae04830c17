// The convert page: the file list, the image and output options and the batch run.
#pragma once

#include "page.h"

namespace desktop {

class CMaindlg : public CPage {
    Q_OBJECT
public:
    CMaindlg() : CPage("158") {}
};

}  // namespace desktop
