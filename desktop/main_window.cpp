#include "main_window.h"

#include <QApplication>
#include <QBitmap>
#include <algorithm>
#include <functional>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "dlu.h"
#include "platform/message.h"
#include "product.h"
#include "settings.h"

namespace desktop {
namespace {

// Controls of the window in the order they are made, so that later ones lie
// above earlier ones (hover pictures above their pictures, everything above
// the frame pictures). bitmap 0: a frame static without a picture.
struct ControlTemplate {
    int id;
    int bitmap;
    int x, y, w, h;  // dialog units; a picture takes the size of its bitmap
    bool shown;
};

constexpr ControlTemplate kControls[] = {
    {1000, 143, 0, 0, 515, 36, true},      // title strip
    {1001, 141, 0, 36, 113, 177, true},    // left panel, upper part
    {1005, 140, 0, 191, 113, 135, true},   // left panel, lower part
    {1028, 142, 509, 36, 6, 287, true},    // right border
    {1029, 139, 113, 317, 402, 9, true},   // bottom border
    {1002, 0, 0, 0, 468, 20, false},       // title area
    {1003, 144, 468, 0, 20, 14, true},     // minimise
    {1004, 145, 468, 0, 20, 14, false},    // minimise under the pointer
    {1006, 134, 488, 0, 20, 14, true},     // close
    {1007, 135, 488, 0, 20, 14, false},    // close under the pointer
    {1008, -1, 20, 5, 231, 16, true},      // caption text
    {1009, -2, 398, 57, 94, 39, true},     // page host
    {1010, 0, 10, 30, 90, 20, false},      // tab areas: convert, monitor, preferences, About
    {1011, 0, 10, 60, 90, 20, false},
    {1012, 0, 10, 90, 90, 20, false},
    {1013, 0, 10, 120, 90, 20, false},
    {1015, 136, 103, 38, 10, 11, true},    // markers of the four tabs
    {1016, 136, 103, 68, 10, 11, false},
    {1017, 136, 103, 98, 10, 11, false},
    {1018, 136, 103, 128, 10, 11, false},
    {1020, 176, 126, 48, 90, 22, false},   // tab pictures and their hover pictures
    {1021, 177, 222, 48, 90, 22, false},
    {1022, 137, 126, 78, 90, 22, false},
    {1023, 138, 222, 78, 90, 22, false},
    {1024, 132, 126, 108, 90, 22, false},
    {1025, 133, 222, 108, 90, 22, false},
    {1026, 130, 126, 138, 90, 22, false},
    {1027, 131, 222, 138, 90, 22, false},
    {1132, 178, 126, 168, 90, 22, false},  // convert tab of the TIFF-only edition
    {1133, 179, 222, 168, 90, 22, false},
};

constexpr int kMarkerIds[4] = {1015, 1016, 1017, 1018};
const QColor kCaptionColor(205, 230, 155);

// The page host keeps every page filling it, also when the host is moved or resized.
class PageHost : public QWidget {
public:
    using QWidget::QWidget;
    // A left-button release that a press over the pages carried outside them,
    // in the window's coordinates: the window acts on it as on its own.
    std::function<void(const QPoint&)> releasedOutside;

protected:
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* page : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            page->setGeometry(rect());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint point = event->position().toPoint();
        if (event->button() == Qt::LeftButton && !rect().contains(point) && releasedOutside)
            releasedOutside(mapToParent(point));
        QWidget::mouseReleaseEvent(event);
    }
};

bool IsDialogKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

}  // namespace

MainWindow::MainWindow(std::string settingsFilePath, Edition edition)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      convertPage_(settings_),
      preferencesPage_(settings_),
      monitorPage_(settings_, edition),
      settingsPathOverride_(std::move(settingsFilePath)),
      edition_(edition) {
    setObjectName("102");
    convertPage_.edition = edition_;
    for (int size : {16, 32, 48, 256}) icon.addFile(QString(":/skin/icon128_%1.png").arg(size));
}

MainWindow::~MainWindow() {
    if (created_) qApp->removeEventFilter(this);
    DestroyPages();
}

void MainWindow::Create() {
    if (created_) return;
    created_ = true;
    BuildControls();
    qApp->installEventFilter(this);
    Initialize();
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    show();
}

int MainWindow::Run() {
    Create();
    return exec();
}

void MainWindow::BuildControls() {
    setFixedSize(DluX(515), DluY(326));
    setMouseTracking(true);
    for (const ControlTemplate& c : kControls) {
        QWidget* w;
        if (c.bitmap > 0) {
            auto* label = new QLabel(this);
            QPixmap pixmap(QString(":/skin/bmp%1.png").arg(c.bitmap));
            label->setPixmap(pixmap);
            label->setGeometry(QRect(QPoint(DluX(c.x), DluY(c.y)), pixmap.size()));
            w = label;
        } else if (c.bitmap == -1) {
            auto* label = new QLabel("Static", this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setGeometry(DluRect(c.x, c.y, c.w, c.h));
            w = label;
        } else if (c.bitmap == -2) {
            auto* host = new PageHost(this);
            host->releasedOutside = [this](const QPoint& point) { ClickAt(point); };
            w = host;
            // Mouse input over the pages stays with the pages.
            w->setAttribute(Qt::WA_NoMousePropagation);
            w->setGeometry(DluRect(c.x, c.y, c.w, c.h));
        } else {
            w = new QWidget(this);
            w->setGeometry(DluRect(c.x, c.y, c.w, c.h));
        }
        w->setObjectName(QString::number(c.id));
        // Pictures and statics let the mouse through to the window's own handlers.
        if (c.bitmap != -2) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setVisible(c.shown);
    }
}

void MainWindow::Initialize() {
    setWindowIcon(icon);
    settings_ = Settings::Load(settingsPathOverride_.empty() ? DefaultSettingsFilePath() : settingsPathOverride_);

    // Rounded corners: ellipses of 15 x 15 pixels.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(rect(), 7.5, 7.5);
    }
    setMask(mask);

    setWindowTitle(ProductCaption);
    LayoutWindow();

    auto* caption = static_cast<QLabel*>(Control(1008));
    caption->setText(ProductCaption);
    captionFont.setFamilies({"Arial", "Liberation Sans", "Nimbus Sans", "DejaVu Sans"});
    captionFont.setStyleHint(QFont::SansSerif);
    captionFont.setPixelSize(16);
    captionFont.setBold(true);
    caption->setFont(captionFont);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, kCaptionColor);
    caption->setPalette(palette);

    QWidget* host = Control(1009);
    for (Page* page : {static_cast<Page*>(&aboutPage_), static_cast<Page*>(&convertPage_),
                        static_cast<Page*>(&preferencesPage_), static_cast<Page*>(&monitorPage_)}) {
        connect(page, &Page::busyChanged, this, [this](bool busy) { SetBusy(busy ? 1 : 0); });
        connect(page, &Page::closeRequested, this, &MainWindow::RequestClose);
        page->Create(host);
        page->setGeometry(host->rect());
    }

    InitTabs();

    if (settings_.autoRun == 1) {
        busy = 1;
        currentPage_ = 2;
        HideAllPages();
        ShowControl(1016, true);
        // The monitor page starts its run when it is first shown, and a run
        // that cannot start says why: that happens once the window is up, so
        // the message stands over it rather than on an empty screen.
        QMetaObject::invokeMethod(this, [this] { ShowPageNumber(2); }, Qt::QueuedConnection);
    }
}

void MainWindow::LayoutWindow() {
    titleRect = Control(1002)->geometry();
    minimizeRect = Control(1003)->geometry();
    closeRect = Control(1006)->geometry();
    for (int i = 0; i < 4; ++i) tabRects[i] = Control(1010 + i)->geometry();

    const QRect title = Control(1000)->geometry(), panel = Control(1001)->geometry();
    const int left = panel.x() + panel.width();
    const int top = title.y() + title.height();
    Control(1009)->setGeometry(left, top, Control(1028)->x() - left, Control(1029)->y() - top);
}

void MainWindow::InitTabs() {
    const QSize size = Control(1026)->size();
    const int convertTab = ImageEdition() ? 1020 : 1132;
    const int tabPictures[4] = {convertTab, 1022, 1024, 1026};
    for (int i = 0; i < 4; ++i) {
        for (int id : {tabPictures[i], tabPictures[i] + 1}) Control(id)->setGeometry(QRect(tabRects[i].topLeft(), size));
        if (i == 0) {
            ShowControl(convertTab, true);
            ShowPageNumber(1);
        }
    }
    for (int id : {1022, 1024, 1026}) ShowControl(id, true);
}

void MainWindow::HideAllPages() {
    for (int id : kMarkerIds) ShowControl(id, false);
    for (int page : {4, 1, 2, 3}) PageAt(page).ShowPage(false);
}

int MainWindow::SetBusy(int state) {
    busy = state;
    return 1;
}

void MainWindow::RequestClose() {
    QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void MainWindow::HighlightAt(const QPoint& point) {
    ShowControl(1004, minimizeRect.contains(point));
    ShowControl(1007, closeRect.contains(point));
    const bool overConvert = tabRects[0].contains(point);
    ShowControl(1021, overConvert && ImageEdition());
    ShowControl(1133, overConvert && !ImageEdition());
    ShowControl(1023, tabRects[1].contains(point));
    ShowControl(1025, tabRects[2].contains(point));
    ShowControl(1027, tabRects[3].contains(point));
}

void MainWindow::ClickAt(const QPoint& point) {
    if (minimizeRect.contains(point)) {
        showMinimized();
        ShowControl(1004, false);
        return;
    }
    if (closeRect.contains(point)) {
        if (busy == 1) {
            ShowBusyRefusal();
            return;
        }
        accept();
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (tabRects[i].contains(point)) {
            SwitchToPage(i + 1);
            return;
        }
}

void MainWindow::PressAt(const QPoint& point) {
    if (titleRect.contains(point) && windowHandle()) windowHandle()->startSystemMove();
}

void MainWindow::SwitchToPage(int page) {
    if (busy == 1) {
        ShowBusyRefusal();
        return;
    }
    if (page == currentPage_) return;
    currentPage_ = page;
    HideAllPages();
    ShowControl(kMarkerIds[page - 1], true);
    ShowPageNumber(page);
}

void MainWindow::ShowPageNumber(int page) {
    PageAt(page).ShowPage(true);
}

void MainWindow::ShowBusyRefusal() {
    platform::ShowMessage(ProductCaption, BusyRefusalText, platform::MessageIcon::Exclamation);
}

// Every page ends its work and the shown one keeps its controls in the
// settings (a hidden page kept them as it was hidden); then they are saved once.
void MainWindow::DestroyPages() {
    if (pagesDestroyed_) return;
    pagesDestroyed_ = true;
    for (int page : {4, 1, 3, 2}) PageAt(page).Destroy(false);
    if (created_) SaveSettings(settings_);
}

Page& MainWindow::PageAt(int page) {
    switch (page) {
    case 1: return convertPage_;
    case 2: return monitorPage_;
    case 3: return preferencesPage_;
    default: return aboutPage_;
    }
}

bool MainWindow::ImageEdition() const { return edition_ == Edition::Image; }

QWidget* MainWindow::Control(int id) const {
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void MainWindow::ShowControl(int id, bool show) { Control(id)->setVisible(show); }

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    HighlightAt(event->position().toPoint());
    QDialog::mouseMoveEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) PressAt(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ClickAt(event->position().toPoint());
    QDialog::mouseReleaseEvent(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(Control(1009)->geometry(), Qt::white);
}

// A close request from the window manager while a worker runs would destroy
// the pages under it: it is refused like the close button.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (busy == 1) {
        ShowBusyRefusal();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (IsDialogKey(event)) return;
    QDialog::keyPressEvent(event);
}

// Enter and Escape never end the window or a page, wherever the focus is.
// Other windows (message boxes, dialogs) keep their keys.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (IsDialogKey(event) && widget && widget->window() == this) return true;
    // The pointer leaves the window, or goes on into a page, which takes its
    // moves from then on: no picture stays lit under a pointer that is gone.
    if ((event->type() == QEvent::Leave && watched == this) ||
        (event->type() == QEvent::Enter && widget && widget != this && widget->window() == this))
        HighlightAt(QPoint(-1, -1));
    return QDialog::eventFilter(watched, event);
}

// The window ends: every page runs its destroy step while its controls exist.
void MainWindow::done(int result) {
    DestroyPages();
    QDialog::done(result);
}

void ApplyApplicationLook() {
    QFont font;
    font.setFamilies({"DejaVu Sans", "Liberation Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    QApplication::setFont(font);
}

}  // namespace desktop
