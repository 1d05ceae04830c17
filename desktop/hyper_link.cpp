/*
 * Styles a label as a link, underlined and blue with a pointing-hand cursor, and opens its target
 * when a left click starts and ends over it.
 */
#include "hyper_link.h"

#include <QMouseEvent>

#include "platform/launch.h"

namespace desktop {

HyperLink::HyperLink(QWidget* parent) : QLabel(parent) {
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 238));
    setPalette(linkPalette);
    setCursor(Qt::PointingHandCursor);
}

void HyperLink::SetTarget(std::string target) {
    target_ = std::move(target);
    // The tooltip shows the full target.
    setToolTip(QString::fromStdString(target_));
}

void HyperLink::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button over the link.
void HyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // A press made elsewhere, or a release dragged off the label, is not a click. pressed_ is
    // reset on every release.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && !target_.empty()) platform::OpenLink(target_);
    QLabel::mouseReleaseEvent(event);
}

}  // namespace desktop
