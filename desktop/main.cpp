// morapix: the desktop converter.
#include <QApplication>

#include "converterapp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pixmora Converter");
    desktop::theApp.InitInstance();
    return 0;
}
