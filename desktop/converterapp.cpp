/*
 * Sets a small sans-serif font for the whole application, installs the message box handler and
 * runs the main dialog modally; InitInstance returns false once that dialog ends.
 */
#include "converterapp.h"

#include <QApplication>
#include <QFont>

#include "converterdlg.h"
#include "messagebox.h"

namespace desktop {

CConverterApp theApp;

void CConverterApp::ApplyApplicationLook() {
    QFont font;
    font.setFamilies({"DejaVu Sans", "Liberation Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    QApplication::setFont(font);
}

bool CConverterApp::InitInstance() {
    ApplyApplicationLook();
    InstallMessageBoxHandler();
    CConverterDlg dialog;
    dialog.DoModal();
    return false;
}

}  // namespace desktop
