/*
 * Creates the pages' widgets in code and fixes their geometry when a text needs more room than its
 * layout gave. Labels and check boxes only grow from their given rectangle toward their size hint.
 * The Keep helpers then move or narrow neighbours, reading each widget's current position, so they
 * must be called after the texts are placed.
 */
#include "controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace desktop {

void PlaceLabel(QLabel* label, QRect geometry) {
    const QSize fits = label->sizeHint();
    // Each side grows to the hint but never shrinks below the given box.
    geometry.setWidth(std::max(geometry.width(), fits.width()));
    geometry.setHeight(std::max(geometry.height(), fits.height()));
    label->setGeometry(geometry);
}

void KeepInsideGroup(QWidget* widget, const QWidget* group) {
    // right() is inclusive, hence the +1. For example, a group at x 10 with width 100 has right()
    // 109; a widget at x 20 gets a room of 109 - 4 - 20 + 1 = 86.
    const int room = group->geometry().right() - kControlGap - widget->x() + 1;
    if (widget->width() > room) widget->resize(room, widget->height());
}

void KeepRightOf(const QWidget* text, std::initializer_list<QWidget*> widgets) {
    if (widgets.size() == 0) return;
    // For example, a text at x 10 with a hint width of 50, and a first widget at x 60, give a
    // shift of 10 + 50 + 4 - 60 = 4. Every widget then moves 4 to the right. A shift of zero or
    // less moves nothing, so nothing ever moves left.
    const int shift = text->x() + text->sizeHint().width() + kControlGap - (*widgets.begin())->x();
    if (shift > 0)
        for (QWidget* w : widgets) w->move(w->x() + shift, w->y());
}

void KeepLeftOf(QWidget* text, const QWidget* field) {
    const int width = text->sizeHint().width();
    const int x = field->x() - kControlGap - width;
    // The text only ever moves left, and it takes its hint's width.
    if (x < text->x()) text->setGeometry(x, text->y(), width, text->height());
}

QLabel* AddStaticText(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    if (name) label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceLabel(label, geometry);
    return label;
}

QGroupBox* AddGroupBox(QWidget* parent, const char* name, const QString& title, QRect geometry) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    group->setGeometry(geometry);
    group->setStyleSheet(QString("QGroupBox { background: transparent; border: 1px solid #c8c8c8; border-radius: 3px;"
                                 " margin-top: %1px; }"
                                 "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px;"
                                 " background: white; }")
                             .arg(kGroupFrameTop));
    return group;
}

QPushButton* AddPushButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QCheckBox* AddCheckBox(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    geometry.setWidth(std::max(geometry.width(), box->sizeHint().width()));
    box->setGeometry(geometry);
    return box;
}

void SetRunButtonLook(QAbstractButton* button, bool running, const char* idleCaption) {
    const QPixmap pixmap(running ? kStopIcon : kStartIcon);
    // The text is set even when the picture fails to load.
    if (!pixmap.isNull()) button->setIcon(QIcon(pixmap));
    button->setText(running ? "Stop" : idleCaption);
}

}  // namespace desktop
