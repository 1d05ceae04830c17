// Controls of the dialog templates, made in code and named by their id.
#pragma once

#include <QRect>
#include <QString>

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

QPushButton* AddPushButton(QWidget* parent, int id, const QString& text, QRect geometry);

}  // namespace desktop
