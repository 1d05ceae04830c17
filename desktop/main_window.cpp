#include "main_window.h"

#include <QApplication>
#include <QBitmap>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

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
    const char* name;
    int bitmap;
    int x, y, w, h;  // dialog units; a picture takes the size of its bitmap
    bool shown;
};

constexpr ControlTemplate kControls[] = {
    {"titleStrip", 143, 0, 0, 515, 36, true},
    {"leftPanel", 141, 0, 36, 113, 177, true},  // upper part
    {"leftPanelLower", 140, 0, 191, 113, 135, true},
    {"rightBorder", 142, 509, 36, 6, 287, true},
    {"bottomBorder", 139, 113, 317, 402, 9, true},
    {"titleArea", 0, 0, 0, 468, 20, false},
    {"minimizeButton", 144, 468, 0, 20, 14, true},
    {"minimizeHover", 145, 468, 0, 20, 14, false},  // under the pointer
    {"closeButton", 134, 488, 0, 20, 14, true},
    {"closeHover", 135, 488, 0, 20, 14, false},
    {"caption", -1, 20, 5, 231, 16, true},
    {"pageHost", -2, 398, 57, 94, 39, true},
    {"convertTab", 0, 10, 30, 90, 20, false},  // where a click shows the page
    {"monitorTab", 0, 10, 60, 90, 20, false},
    {"preferencesTab", 0, 10, 90, 90, 20, false},
    {"aboutTab", 0, 10, 120, 90, 20, false},
    {"convertTabMarker", 136, 103, 38, 10, 11, true},  // beside the tab of the page shown
    {"monitorTabMarker", 136, 103, 68, 10, 11, false},
    {"preferencesTabMarker", 136, 103, 98, 10, 11, false},
    {"aboutTabMarker", 136, 103, 128, 10, 11, false},
    {"convertTabPicture", 176, 126, 48, 90, 22, false},
    {"convertTabHover", 177, 222, 48, 90, 22, false},
    {"monitorTabPicture", 137, 126, 78, 90, 22, false},
    {"monitorTabHover", 138, 222, 78, 90, 22, false},
    {"preferencesTabPicture", 132, 126, 108, 90, 22, false},
    {"preferencesTabHover", 133, 222, 108, 90, 22, false},
    {"aboutTabPicture", 130, 126, 138, 90, 22, false},
    {"aboutTabHover", 131, 222, 138, 90, 22, false},
    {"tiffConvertTabPicture", 178, 126, 168, 90, 22, false},  // the TIFF-only edition's
    {"tiffConvertTabHover", 179, 222, 168, 90, 22, false},
};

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
      convertPage_(settings_, edition),
      preferencesPage_(settings_),
      monitorPage_(settings_, edition),
      settingsPathOverride_(std::move(settingsFilePath)),
      edition_(edition) {
    setObjectName("mainWindow");
    for (int size : {16, 32, 48, 256}) icon_.addFile(QString(":/skin/icon128_%1.png").arg(size));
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
    std::map<std::string, QWidget*> made;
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
        w->setObjectName(c.name);
        // Pictures and statics let the mouse through to the window's own handlers.
        if (c.bitmap != -2) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setVisible(c.shown);
        made[c.name] = w;
    }
    const auto take = [&made]<typename T>(T*& member, const std::string& name) { member = static_cast<T*>(made.at(name)); };
    take(titleStrip_, "titleStrip");
    take(leftPanel_, "leftPanel");
    take(rightBorder_, "rightBorder");
    take(bottomBorder_, "bottomBorder");
    take(titleArea_, "titleArea");
    take(minimizeButton_, "minimizeButton");
    take(minimizeHover_, "minimizeHover");
    take(closeButton_, "closeButton");
    take(closeHover_, "closeHover");
    take(caption_, "caption");
    take(pageHost_, "pageHost");
    const char* const tabs[4] = {"convertTab", "monitorTab", "preferencesTab", "aboutTab"};
    for (int i = 0; i < 4; ++i) {
        const std::string tab = tabs[i];
        take(tabs_[i].area, tab);
        take(tabs_[i].marker, tab + "Marker");
        take(tabs_[i].picture, tab + "Picture");
        take(tabs_[i].hover, tab + "Hover");
    }
    take(tiffConvertTab_, "tiffConvertTabPicture");
    take(tiffConvertTabHover_, "tiffConvertTabHover");
}

void MainWindow::Initialize() {
    setWindowIcon(icon_);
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

    QLabel* caption = caption_;
    caption->setText(ProductCaption);
    captionFont_.setFamilies({"Arial", "Liberation Sans", "Nimbus Sans", "DejaVu Sans"});
    captionFont_.setStyleHint(QFont::SansSerif);
    captionFont_.setPixelSize(16);
    captionFont_.setBold(true);
    caption->setFont(captionFont_);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, kCaptionColor);
    caption->setPalette(palette);

    QWidget* host = pageHost_;
    for (Page* page : {static_cast<Page*>(&aboutPage_), static_cast<Page*>(&convertPage_),
                        static_cast<Page*>(&preferencesPage_), static_cast<Page*>(&monitorPage_)}) {
        connect(page, &Page::busyChanged, this, &MainWindow::SetBusy);
        connect(page, &Page::closeRequested, this, &MainWindow::RequestClose);
        page->Create(host);
        page->setGeometry(host->rect());
    }

    InitTabs();

    if (settings_.autoRun == 1) {
        busy_ = true;
        currentPage_ = PageId::Monitor;
        HideAllPages();
        TabOf(PageId::Monitor).marker->show();
        // The monitor page starts its run when it is first shown, and a run
        // that cannot start says why: that happens once the window is up, so
        // the message stands over it rather than on an empty screen.
        QMetaObject::invokeMethod(this, [this] { PageAt(PageId::Monitor).ShowPage(true); }, Qt::QueuedConnection);
    }
}

void MainWindow::LayoutWindow() {
    titleRect_ = titleArea_->geometry();
    minimizeRect_ = minimizeButton_->geometry();
    closeRect_ = closeButton_->geometry();
    for (Tab& tab : tabs_) tab.rect = tab.area->geometry();

    const QRect title = titleStrip_->geometry(), panel = leftPanel_->geometry();
    const int left = panel.x() + panel.width();
    const int top = title.y() + title.height();
    pageHost_->setGeometry(left, top, rightBorder_->x() - left, bottomBorder_->y() - top);
}

void MainWindow::InitTabs() {
    const QSize size = TabOf(PageId::About).picture->size();
    for (int i = 0; i < 4; ++i) {
        const bool tiffConvert = static_cast<PageId>(i) == PageId::Convert && !ImageEdition();
        QLabel* picture = tiffConvert ? tiffConvertTab_ : tabs_[i].picture;
        QLabel* hover = tiffConvert ? tiffConvertTabHover_ : tabs_[i].hover;
        for (QLabel* shown : {picture, hover}) shown->setGeometry(QRect(tabs_[i].rect.topLeft(), size));
        picture->show();
    }
    PageAt(PageId::Convert).ShowPage(true);
}

void MainWindow::HideAllPages() {
    for (const Tab& tab : tabs_) tab.marker->hide();
    for (PageId page : {PageId::About, PageId::Convert, PageId::Monitor, PageId::Preferences}) PageAt(page).ShowPage(false);
}

void MainWindow::RequestClose() {
    QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void MainWindow::HighlightAt(const QPoint& point) {
    minimizeHover_->setVisible(minimizeRect_.contains(point));
    closeHover_->setVisible(closeRect_.contains(point));
    const bool overConvert = TabOf(PageId::Convert).rect.contains(point);
    TabOf(PageId::Convert).hover->setVisible(overConvert && ImageEdition());
    tiffConvertTabHover_->setVisible(overConvert && !ImageEdition());
    for (PageId page : {PageId::Monitor, PageId::Preferences, PageId::About})
        TabOf(page).hover->setVisible(TabOf(page).rect.contains(point));
}

void MainWindow::ClickAt(const QPoint& point) {
    if (minimizeRect_.contains(point)) {
        showMinimized();
        minimizeHover_->hide();
        return;
    }
    if (closeRect_.contains(point)) {
        if (busy_) {
            ShowBusyRefusal();
            return;
        }
        accept();
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (tabs_[i].rect.contains(point)) {
            SwitchToPage(static_cast<PageId>(i));
            return;
        }
}

void MainWindow::PressAt(const QPoint& point) {
    if (titleRect_.contains(point) && windowHandle()) windowHandle()->startSystemMove();
}

void MainWindow::SwitchToPage(PageId page) {
    if (busy_) {
        ShowBusyRefusal();
        return;
    }
    if (page == currentPage_) return;
    currentPage_ = page;
    HideAllPages();
    TabOf(page).marker->show();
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
    for (PageId page : {PageId::About, PageId::Convert, PageId::Preferences, PageId::Monitor}) PageAt(page).Destroy(false);
    if (created_) SaveSettings(settings_);
}

void MainWindow::KeepRecords() {
    if (!created_ || pagesDestroyed_) return;
    for (PageId page : {PageId::About, PageId::Convert, PageId::Preferences, PageId::Monitor}) PageAt(page).KeepRecords();
    // Nobody may be left to answer a message.
    if (!settings_.Save()) std::fprintf(stderr, "%s: can't save the settings to %s\n", ProductCaption, settings_.filePath.c_str());
}

Page& MainWindow::PageAt(PageId page) {
    switch (page) {
    case PageId::Convert: return convertPage_;
    case PageId::Monitor: return monitorPage_;
    case PageId::Preferences: return preferencesPage_;
    case PageId::About: break;
    }
    return aboutPage_;
}

bool MainWindow::ImageEdition() const { return edition_ == Edition::Image; }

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
    painter.fillRect(pageHost_->geometry(), Qt::white);
}

// A close request from the window manager while a worker runs would destroy
// the pages under it: it is refused like the close button.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (busy_) {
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
