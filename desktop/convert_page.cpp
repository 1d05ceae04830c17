// The convert page as a window: its controls, initialisation, showing and
// hiding, keys and destruction.
#include "convert_page.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "controls.h"
#include "choice_texts.h"
#include "encoder_library.h"
#include "main_window.h"
#include "dlu.h"
#include "engine/conversion/encoder_binding.h"
#include "engine/conversion/formats.h"
#include "progress_list.h"
#include "settings.h"

namespace desktop {
namespace {

enum class Kind { List, Button, ButtonIconAbove, Group, Radio, Edit, DropList, EditCombo, Check, Label, Slider };

// The page's controls in the order they are made (later controls lie above
// earlier ones), each named by its id. id -1: a control without an id.
struct ControlTemplate {
    int id;
    Kind kind;
    const char* text;
    int x, y, w, h;  // dialog units
};

constexpr ControlTemplate kControls[] = {
    {1071, Kind::List, "", 12, 6, 300, 120},
    {1073, Kind::Button, "Add", 318, 6, 48, 14},
    {1074, Kind::Button, "...", 366, 6, 18, 14},
    {1075, Kind::Button, "Remove", 318, 24, 66, 14},
    {1076, Kind::Button, "Up", 318, 42, 66, 14},
    {1077, Kind::Button, "Down", 318, 60, 66, 14},
    {1078, Kind::ButtonIconAbove, "Convert", 318, 84, 66, 42},
    {1041, Kind::Group, "Output", 12, 216, 372, 54},
    {1079, Kind::Radio, "Save in the same folder as source", 24, 228, 124, 10},
    {1080, Kind::Radio, "Destination folder", 24, 240, 73, 10},
    {1081, Kind::Edit, "", 24, 252, 288, 12},
    {1082, Kind::Button, "...", 318, 251, 30, 14},
    {1083, Kind::Button, "Open", 348, 251, 31, 14},
    {1040, Kind::Group, "Image", 12, 132, 210, 78},
    {1047, Kind::Group, "DPI (72-600)", 228, 132, 156, 30},
    {-1, Kind::Group, "", 228, 168, 156, 42},
    {1109, Kind::DropList, "", 258, 186, 36, 92},
    {1108, Kind::Edit, "", 336, 178, 42, 12},
    {1110, Kind::Edit, "", 336, 193, 42, 12},
    {1111, Kind::Check, "Custom Image Size", 234, 168, 77, 10},
    {1087, Kind::EditCombo, "", 258, 144, 36, 108},
    {1088, Kind::EditCombo, "", 336, 144, 42, 101},
    {-1, Kind::Label, "XDPI", 240, 146, 16, 8},
    {-1, Kind::Label, "YDPI", 318, 146, 16, 8},
    {-1, Kind::Label, "Width", 312, 180, 20, 8},
    {-1, Kind::Label, "Height", 312, 195, 22, 8},
    {-1, Kind::Label, "Size", 240, 188, 14, 8},
    {-1, Kind::Label, "Type", 24, 146, 17, 8},
    {1114, Kind::DropList, "", 48, 144, 48, 113},
    {1129, Kind::Label, "Colors", 102, 146, 21, 8},
    {1115, Kind::DropList, "", 126, 144, 84, 125},
    {1116, Kind::Check, "Multiple pages tiff file", 24, 198, 84, 10},
    {1128, Kind::Label, "Compression", 24, 162, 42, 8},
    {1117, Kind::Radio, "None", 72, 162, 33, 10},
    {1118, Kind::Radio, "LZW", 114, 162, 30, 10},
    {1119, Kind::Radio, "Packbits", 168, 162, 42, 10},
    {1120, Kind::Radio, "RLE", 72, 174, 28, 10},
    {1121, Kind::Radio, "CCITT G3", 114, 174, 47, 10},
    {1122, Kind::Radio, "CCITT G4", 168, 174, 47, 10},
    {1123, Kind::Radio, "JPEG", 72, 186, 32, 10},
    {1124, Kind::Slider, "", 48, 174, 144, 15},
    {1125, Kind::Slider, "", 108, 186, 44, 15},
    {1127, Kind::Label, "75%", 192, 176, 24, 8},
    {1126, Kind::Label, "75%", 159, 188, 21, 8},
    {1130, Kind::Label, "Quality", 24, 162, 24, 8},
};

const char* const kResolutions[] = {"72", "96", "100", "120", "150", "200", "300", "500", "600"};

bool IsEnterOrEscape(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

// A text control is at least as large as its text needs, so no caption is cut.
QRect FittedRect(QWidget* w, const QRect& templateRect) {
    const QSize hint = w->sizeHint();
    return QRect(templateRect.topLeft(),
                 QSize(std::max(templateRect.width(), hint.width()), std::max(templateRect.height(), hint.height())));
}

QWidget* MakeControl(const ControlTemplate& c, QWidget* parent) {
    const QRect r = DluRect(c.x, c.y, c.w, c.h);
    const QString text = QString::fromUtf8(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::List: w = new ProgressList(parent); w->setGeometry(r); break;
    case Kind::Button: w = AddPushButton(parent, c.id, text, r); break;
    case Kind::ButtonIconAbove: {
        auto* b = new QToolButton(parent);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setGeometry(r);
        w = b;
        break;
    }
    case Kind::Group: w = AddGroupBox(parent, c.id, text, r); break;
    case Kind::Radio: w = new QRadioButton(text, parent); w->setGeometry(FittedRect(w, r)); break;
    case Kind::Check: w = new QCheckBox(text, parent); w->setGeometry(FittedRect(w, r)); break;
    case Kind::Label: w = AddStaticText(parent, c.id, text, r); break;
    case Kind::Edit: w = new QLineEdit(parent); w->setGeometry(r); break;
    case Kind::DropList:
    case Kind::EditCombo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(c.kind == Kind::EditCombo);
        combo->setMaxVisibleItems(std::max(1, (c.h - 12) / 8));
        // The template's height includes the dropped list; closed, a combo is one line.
        combo->setGeometry(QRect(r.topLeft(), QSize(r.width(), combo->sizeHint().height())));
        w = combo;
        break;
    }
    case Kind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(0, 100);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setGeometry(r);
        w = slider;
        break;
    }
    }
    if (c.id > 0) w->setObjectName(QString::number(c.id));
    return w;
}

}  // namespace

ConvertPage::ConvertPage(Settings& settings) : Page("158", &settings) { setAcceptDrops(true); }

ConvertPage::~ConvertPage() { run_.Finish(); }

void ConvertPage::BuildControls() {
    // Group boxes, radios, check boxes and sliders are drawn on the page's white.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    std::map<int, QWidget*> made;
    for (const ControlTemplate& c : kControls) made[c.id] = MakeControl(c, this);
    const auto take = [&made]<typename T>(T*& member, int id) { member = static_cast<T*>(made.at(id)); };
    take(fileList, 1071);
    take(addButton, 1073);
    take(addFolderButton, 1074);
    take(removeButton, 1075);
    take(upButton, 1076);
    take(downButton, 1077);
    take(convertButton, 1078);
    take(sourceFolderRadio, 1079);
    take(destinationFolderRadio, 1080);
    take(destinationEdit, 1081);
    take(browseDestinationButton, 1082);
    take(openDestinationButton, 1083);
    take(imageGroup, 1040);
    take(paperSizeCombo, 1109);
    take(widthEdit, 1108);
    take(heightEdit, 1110);
    take(customSizeCheck, 1111);
    take(xDpiCombo, 1087);
    take(yDpiCombo, 1088);
    take(typeCombo, 1114);
    take(colorsLabel, 1129);
    take(colorsCombo, 1115);
    take(multiPageCheck, 1116);
    take(compressionLabel, 1128);
    for (int i = 0; i < 7; ++i) take(compressionRadios[i], 1117 + i);
    take(jpegQualitySlider, 1124);
    take(tiffQualitySlider, 1125);
    take(jpegQualityLabel, 1127);
    take(tiffQualityLabel, 1126);
    take(qualityLabel, 1130);
    for (QWidget* control : std::initializer_list<QWidget*>{removeButton, upButton, downButton, convertButton})
        control->setEnabled(false);

    for (QComboBox* dpi : {xDpiCombo, yDpiCombo}) {
        for (const char* r : kResolutions) dpi->addItem(r);
        // A typed resolution is taken as typed: no completion turns 50 into
        // 500, and Enter adds nothing to the list.
        dpi->setCompleter(nullptr);
        dpi->setInsertPolicy(QComboBox::NoInsert);
    }
    for (const PaperSize& size : kPaperSizes) paperSizeCombo->addItem(size.name);
    paperSizeCombo->addItem(kCustomPaperSize);
    for (const char* type : kOutputTypeTexts) typeCombo->addItem(type);
    for (const ColorChoice& choice : kColorChoices) colorsCombo->addItem(choice.text);
    // A drop-down is at least as wide as its longest entry, so no entry is cut.
    for (QComboBox* combo : findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->resize(std::max(combo->width(), combo->sizeHint().width()), combo->height());
    }
    FitOptionRows();

    outputGroup_ = new QButtonGroup(this);
    outputGroup_->addButton(sourceFolderRadio, 0);
    outputGroup_->addButton(destinationFolderRadio, 1);
    compressionGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) compressionGroup_->addButton(compressionRadios[i], i);
    compressionRadios[RENDIX_TIFF_LZW]->setChecked(true);  // until a colours entry chooses

    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList->setContextMenuPolicy(Qt::CustomContextMenu);
    fileList->header()->setSectionsMovable(false);

    auto clicked = [this](QAbstractButton* button, void (ConvertPage::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    clicked(addButton, &ConvertPage::AddFiles);
    clicked(addFolderButton, &ConvertPage::AddFolder);
    clicked(removeButton, &ConvertPage::RemoveSelected);
    clicked(upButton, &ConvertPage::MoveSelectedUp);
    clicked(downButton, &ConvertPage::MoveSelectedDown);
    clicked(convertButton, &ConvertPage::ConvertOrStop);
    clicked(sourceFolderRadio, &ConvertPage::UseSourceFolder);
    clicked(destinationFolderRadio, &ConvertPage::UseDestinationFolder);
    clicked(browseDestinationButton, &ConvertPage::BrowseDestination);
    clicked(openDestinationButton, &ConvertPage::OpenDestination);
    clicked(customSizeCheck, &ConvertPage::ApplyCustomSize);
    for (QAbstractButton* radio : compressionRadios) clicked(radio, &ConvertPage::ApplyCompression);
    connect(paperSizeCombo, &QComboBox::activated, this, &ConvertPage::ApplyPaperSize);
    connect(typeCombo, &QComboBox::activated, this, &ConvertPage::ApplyType);
    connect(colorsCombo, &QComboBox::activated, this, &ConvertPage::ApplyColors);
    for (QSlider* slider : {jpegQualitySlider, tiffQualitySlider})
        connect(slider, &QSlider::valueChanged, this, [this, slider] { OnQualityScrolled(slider); });
    connect(fileList, &QWidget::customContextMenuRequested, this, &ConvertPage::ShowListMenu);

    // The page sees every key first: Enter and Escape never act on it, and the
    // list's own keys go through the page's handlers.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// The application's font is wider than the one the layout was drawn for: each
// text keeps its distance from the control it names, and the Colors combo
// stays inside the Image group.
void ConvertPage::FitOptionRows() {
    const auto label = [this](const char* text) {
        for (QLabel* l : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == text) return l;
        return static_cast<QLabel*>(nullptr);
    };
    // "Colors" follows the Type combo closely, so its combo has the room the
    // longest entry needs.
    const int labelX = typeCombo->geometry().right() + 1 + 2 * kControlGap;
    if (labelX < colorsLabel->x()) colorsLabel->move(labelX, colorsLabel->y());
    colorsCombo->move(colorsLabel->x() + colorsLabel->sizeHint().width() + kControlGap, colorsCombo->y());
    KeepInsideGroup(colorsCombo, imageGroup);
    // Refilled by every type change, the combo would grow to its entries again;
    // its list still opens as wide as they need.
    colorsCombo->setFixedWidth(colorsCombo->width());
    colorsCombo->view()->setMinimumWidth(colorsCombo->sizeHint().width());
    KeepRightOf(compressionLabel, {compressionRadios[0], compressionRadios[1], compressionRadios[2], compressionRadios[3],
                                   compressionRadios[4], compressionRadios[5], compressionRadios[6], tiffQualitySlider,
                                   tiffQualityLabel});
    KeepRightOf(qualityLabel, {jpegQualitySlider, jpegQualityLabel});
    KeepLeftOf(label("Width"), widthEdit);
    KeepLeftOf(label("Height"), heightEdit);
}

void ConvertPage::Initialize() {
    BuildControls();
    ConnectRun();

    encoder = BindEncoderOrTell(encoderLibraryPath);
    // The user has been told; the program ends without converting.
    if (!encoder) emit closeRequested();

    jpegQualityLabelRect = jpegQualityLabel->geometry();
    tiffQualityLabelRect = tiffQualityLabel->geometry();

    fileList->progressColumn = 2;
    fileList->setColumnCount(3);
    fileList->setHeaderLabels({"PCL Files (0)", "Size", "Status"});
    fileList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    fileList->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    fileList->setColumnWidth(0, 250);
    fileList->setColumnWidth(1, 100);
    fileList->setColumnWidth(2, 60);

    InitButtons();
    LoadConvertSettings();
}

void ConvertPage::InitButtons() {
    const struct {
        QAbstractButton* button;
        int icon;
        int size;
    } buttons[] = {{addButton, 148, 16}, {removeButton, 151, 16}, {upButton, 154, 16},
                   {downButton, 152, 16}, {convertButton, 150, 32}};
    for (const auto& b : buttons) {
        const QPixmap pixmap(QString(":/skin/icon%1.png").arg(b.icon));
        if (pixmap.isNull()) continue;  // the button keeps its caption alone
        b.button->setIcon(QIcon(pixmap));
        b.button->setIconSize(QSize(b.size, b.size));
    }
    convertButton->update();
}

int ConvertPage::OutputMode() const { return outputGroup_->checkedId(); }

void ConvertPage::VisibilityChanged(bool show) {
    if (!show) {
        StoreControls();
        SaveSettings(*settings_);
        return;
    }
    logEnabled = settings_->recordLog;
    logFolder = settings_->logFolder;
    // A type saved meanwhile by the monitor page is taken over.
    typeCombo->setCurrentIndex(ImageEdition() ? settings_->formatIndex : kTiffType);
    // Every showing brings back the colours and compression last kept: the
    // file's at the first, those the page kept on hiding at the later ones.
    if (pageShown == 1) {
        loadedColorIndex = settings_->colorIndex;
        loadedCompression = settings_->compression;
    }
    restoringChoice_ = true;
    ApplyType();
    restoringChoice_ = false;
    ApplyCustomSize();
    pageShown = 1;
}

void ConvertPage::Finish() {
    run_.Finish();
    encoder.reset();
}

bool ConvertPage::eventFilter(QObject* watched, QEvent* event) {
    // A click in the list: the buttons follow once the list has taken it.
    if (event->type() == QEvent::MouseButtonRelease && watched == fileList->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QMetaObject::invokeMethod(this, &ConvertPage::FollowListSelection, Qt::QueuedConnection);
    if (event->type() != QEvent::KeyPress) return Page::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnterOrEscape(key->key())) return true;
    if (watched != fileList) return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;  // the arrow keys never move the list's selection
    case Qt::Key_Delete:
        if (!batchRunning) RemoveSelected();
        return true;
    case Qt::Key_A:
        if (!(key->modifiers() & Qt::ControlModifier)) return false;
        if (!batchRunning) SelectAll();
        return true;
    default:
        return false;
    }
}

}  // namespace desktop
