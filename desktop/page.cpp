#include "page.h"

#include <QPainter>
#include <QThread>

namespace desktop {

CPage::CPage(const char* dialogId) : QWidget(nullptr) {
    setObjectName(QString::fromLatin1(dialogId));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPage::Create(QWidget* host) {
    setParent(host);
    hide();
    OnInitDialog();
}

void CPage::ShowPage(bool show) {
    if (show == !isHidden()) return;
    setVisible(show);
    OnShowWindow(show);
}

void CPage::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    OnDestroy();
}

void CPage::OnWindowThread(const std::function<void()>& fn) { RunOnThreadOf(this, fn); }

void RunOnThreadOf(QObject* owner, const std::function<void()>& fn) {
    if (QThread::currentThread() == owner->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(owner, fn, Qt::BlockingQueuedConnection);
}

void CPage::paintEvent(QPaintEvent*) { PaintWhite(this); }

void PaintWhite(QWidget* widget) {
    QPainter painter(widget);
    painter.fillRect(widget->rect(), Qt::white);
}

}  // namespace desktop
