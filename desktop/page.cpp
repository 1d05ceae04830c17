/*
 * Drives a page's life: Create makes it a hidden child of the host before Initialize, ShowPage
 * passes only real visibility changes on, and Destroy and KeepRecords store the controls only
 * while the page is shown.
 */
#include "page.h"

#include "settings.h"

#include <QPainter>

namespace desktop {

Page::Page(const char* name, Settings* settings) : QWidget(nullptr), settings_(settings) {
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Page::Create(QWidget* host) {
    setParent(host);
    hide();
    Initialize();
}

void Page::ShowPage(bool show) {
    if (show == !isHidden()) return;
    setVisible(show);
    VisibilityChanged(show);
}

void Page::Destroy(bool save) {
    // Repeat calls stop here, so Finish and the save run once.
    if (destroyed_) return;
    destroyed_ = true;
    Finish();
    if (!isHidden()) StoreControls();
    if (save && settings_) SaveSettings(*settings_);
}

void Page::KeepRecords() {
    if (!isHidden()) StoreControls();
    WriteOutRunLog();
}

void Page::paintEvent(QPaintEvent*) { PaintWhite(this); }

void PaintWhite(QWidget* widget) {
    QPainter painter(widget);
    painter.fillRect(widget->rect(), Qt::white);
}

}  // namespace desktop
