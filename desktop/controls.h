// Controls of the dialog templates, made in code and named by their id.
#pragma once

#include <QRect>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace desktop {

// A static text at geometry (id -1: no name). The application's font is wider
// than the one the layouts were drawn for, so a text that does not fit its box
// grows to the right and down instead of being cut.
QLabel* AddStaticText(QWidget* parent, int id, const QString& text, QRect geometry);
// Puts label at geometry, grown where its present text needs more room.
void PlaceLabel(QLabel* label, QRect geometry);

// A group box drawn on the page's white: a thin frame with its title on the
// top line. kGroupFrameTop is how far below the box's top that line runs.
inline constexpr int kGroupFrameTop = 6;
QGroupBox* AddGroupBox(QWidget* parent, int id, const QString& title, QRect geometry);

QPushButton* AddPushButton(QWidget* parent, int id, const QString& text, QRect geometry);

// A check box at geometry, grown to the right where its text needs more room.
QCheckBox* AddCheckBox(QWidget* parent, int id, const QString& text, QRect geometry);

}  // namespace desktop
