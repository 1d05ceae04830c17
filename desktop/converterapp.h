// The desktop program's application object.
#pragma once

namespace desktop {

class CConverterApp {
public:
    // Runs the main window until it ends. Returns false: nothing runs after it.
    bool InitInstance();

    // The application-wide look: the dialog font.
    static void ApplyApplicationLook();
};

extern CConverterApp theApp;

}  // namespace desktop
