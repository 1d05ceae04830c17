// Controls made in code and named for what they are (the name tests find them by).
#pragma once

#include <QRect>
#include <QString>
#include <initializer_list>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace desktop {

// A static text at geometry (name nullptr: no name). The application's font is wider
// than the one the layouts were drawn for, so a text that does not fit its box
// grows to the right and down instead of being cut.
QLabel* AddStaticText(QWidget* parent, const char* name, const QString& text, QRect geometry);
// Puts label at geometry, grown where its present text needs more room.
void PlaceLabel(QLabel* label, QRect geometry);

// A group box drawn on the page's white: a thin frame with its title on the
// top line. kGroupFrameTop is how far below the box's top that line runs.
inline constexpr int kGroupFrameTop = 6;
QGroupBox* AddGroupBox(QWidget* parent, const char* name, const QString& title, QRect geometry);

QPushButton* AddPushButton(QWidget* parent, const char* name, const QString& text, QRect geometry);

// A check box at geometry, grown to the right where its text needs more room.
QCheckBox* AddCheckBox(QWidget* parent, const char* name, const QString& text, QRect geometry);

// Room the grown texts take back from their neighbours. kControlGap is the
// space kept between a text and the control it names, and inside a group's frame.
inline constexpr int kControlGap = 4;
// Narrows widget so that it ends inside group's frame.
void KeepInsideGroup(QWidget* widget, const QWidget* group);
// Moves the widgets right by the same amount where needed, so that the first
// starts kControlGap after text ends.
void KeepRightOf(const QWidget* text, std::initializer_list<QWidget*> widgets);
// Moves text left where needed, so that it ends kControlGap before field starts.
void KeepLeftOf(QWidget* text, const QWidget* field);

// The skin's button pictures.
inline constexpr const char* kAddIcon = ":/skin/icon148.png";
inline constexpr const char* kRemoveIcon = ":/skin/icon151.png";
inline constexpr const char* kUpIcon = ":/skin/icon154.png";
inline constexpr const char* kDownIcon = ":/skin/icon152.png";
inline constexpr const char* kStartIcon = ":/skin/icon150.png";  // Convert and Start
inline constexpr const char* kStopIcon = ":/skin/icon149.png";

// The look of a button that starts and stops a run: the stop picture and
// "Stop" while the run goes on, else the start picture and idleCaption. A
// picture that cannot be loaded leaves the button's present one.
void SetRunButtonLook(QAbstractButton* button, bool running, const char* idleCaption);

}  // namespace desktop
