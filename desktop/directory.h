// The monitor page: watches an input folder and converts what it finds.
#pragma once

#include "page.h"

namespace desktop {

class CDirectory : public CPage {
    Q_OBJECT
public:
    CDirectory() : CPage("9") {}
};

}  // namespace desktop
