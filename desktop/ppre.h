// The preferences page: after-conversion action, existing files, logging.
#pragma once

#include "page.h"

namespace desktop {

class CPPre : public CPage {
    Q_OBJECT
public:
    CPPre() : CPage("157") {}
};

}  // namespace desktop
