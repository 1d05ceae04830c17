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

const char* const kResolutions[] = {"72", "96", "100", "120", "150", "200", "300", "500", "600"};

bool IsEnterOrEscape(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

// A text control is at least as large as its text needs, so no caption is cut.
QRect FittedRect(QWidget* w, const QRect& templateRect) {
    const QSize hint = w->sizeHint();
    return QRect(templateRect.topLeft(),
                 QSize(std::max(templateRect.width(), hint.width()), std::max(templateRect.height(), hint.height())));
}

// Names widget and puts it at the dialog-unit rectangle.
template <typename T>
T* Placed(T* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(DluRect(x, y, w, h));
    return widget;
}

// A radio or check box, grown where its caption needs more room.
template <typename T>
T* Fitted(T* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(FittedRect(widget, DluRect(x, y, w, h)));
    return widget;
}

// h is the height with the dropped list; closed, a combo is one line.
QComboBox* AddCombo(QWidget* parent, const char* name, bool editable, int x, int y, int w, int h) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->setMaxVisibleItems(std::max(1, (h - 12) / 8));
    combo->setGeometry(QRect(DluRect(x, y, w, h).topLeft(), QSize(DluX(w), combo->sizeHint().height())));
    return combo;
}

QSlider* AddSlider(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setTickPosition(QSlider::NoTicks);
    return Placed(slider, name, x, y, w, h);
}

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
    return AddStaticText(parent, name, text, DluRect(x, y, w, h));
}

}  // namespace

ConvertPage::ConvertPage(Settings& settings, Edition edition) : Page("convertPage", &settings), edition_(edition) {
    setAcceptDrops(true);
    folderListing_ = new FolderListing([this](std::vector<ListedFile> files) { AppendRows(files); },
                                       [this] { FolderListed(); }, this);
}

ConvertPage::~ConvertPage() {
    folderListing_->Stop();
    run_.Finish();
}

void ConvertPage::BuildControls() {
    // Group boxes, radios, check boxes and sliders are drawn on the page's white.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Made in this order, so later controls lie above earlier ones.
    fileList_ = Placed(new ProgressList(this), "fileList", 12, 6, 300, 120);
    addButton_ = AddPushButton(this, "addButton", "Add", DluRect(318, 6, 48, 14));
    addFolderButton_ = AddPushButton(this, "addFolderButton", "...", DluRect(366, 6, 18, 14));
    removeButton_ = AddPushButton(this, "removeButton", "Remove", DluRect(318, 24, 66, 14));
    upButton_ = AddPushButton(this, "upButton", "Up", DluRect(318, 42, 66, 14));
    downButton_ = AddPushButton(this, "downButton", "Down", DluRect(318, 60, 66, 14));
    auto* convert = Placed(new QToolButton(this), "convertButton", 318, 84, 66, 42);
    convert->setText("Convert");
    convert->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    convertButton_ = convert;
    AddGroupBox(this, "outputGroup", "Output", DluRect(12, 216, 372, 54));
    sourceFolderRadio_ = Fitted(new QRadioButton("Save in the same folder as source", this), "sourceFolderRadio", 24, 228, 124, 10);
    destinationFolderRadio_ = Fitted(new QRadioButton("Destination folder", this), "destinationFolderRadio", 24, 240, 73, 10);
    destinationEdit_ = Placed(new QLineEdit(this), "destinationEdit", 24, 252, 288, 12);
    browseDestinationButton_ = AddPushButton(this, "browseDestinationButton", "...", DluRect(318, 251, 30, 14));
    openDestinationButton_ = AddPushButton(this, "openDestinationButton", "Open", DluRect(348, 251, 31, 14));
    imageGroup_ = AddGroupBox(this, "imageGroup", "Image", DluRect(12, 132, 210, 78));
    AddGroupBox(this, "resolutionGroup", "DPI (72-600)", DluRect(228, 132, 156, 30));
    AddGroupBox(this, "sizeGroup", "", DluRect(228, 168, 156, 42));
    paperSizeCombo_ = AddCombo(this, "paperSizeCombo", false, 258, 186, 36, 92);
    widthEdit_ = Placed(new QLineEdit(this), "widthEdit", 336, 178, 42, 12);
    heightEdit_ = Placed(new QLineEdit(this), "heightEdit", 336, 193, 42, 12);
    customSizeCheck_ = Fitted(new QCheckBox("Custom Image Size", this), "customSizeCheck", 234, 168, 77, 10);
    xDpiCombo_ = AddCombo(this, "xDpiCombo", true, 258, 144, 36, 108);
    yDpiCombo_ = AddCombo(this, "yDpiCombo", true, 336, 144, 42, 101);
    AddLabel(this, nullptr, "XDPI", 240, 146, 16, 8);
    AddLabel(this, nullptr, "YDPI", 318, 146, 16, 8);
    QLabel* widthLabel = AddLabel(this, nullptr, "Width", 312, 180, 20, 8);
    QLabel* heightLabel = AddLabel(this, nullptr, "Height", 312, 195, 22, 8);
    AddLabel(this, nullptr, "Size", 240, 188, 14, 8);
    AddLabel(this, nullptr, "Type", 24, 146, 17, 8);
    typeCombo_ = AddCombo(this, "typeCombo", false, 48, 144, 48, 113);
    colorsLabel_ = AddLabel(this, "colorsLabel", "Colors", 102, 146, 21, 8);
    colorsCombo_ = AddCombo(this, "colorsCombo", false, 126, 144, 84, 125);
    multiPageCheck_ = Fitted(new QCheckBox("Multiple pages tiff file", this), "multiPageCheck", 24, 198, 84, 10);
    compressionLabel_ = AddLabel(this, "compressionLabel", "Compression", 24, 162, 42, 8);
    // In the order of the TIFF compression codes.
    const struct {
        const char* name;
        const char* text;
        int x, y, w;
    } compressions[] = {
        {"noCompressionRadio", "None", 72, 162, 33},      {"lzwRadio", "LZW", 114, 162, 30},
        {"packbitsRadio", "Packbits", 168, 162, 42},      {"rleRadio", "RLE", 72, 174, 28},
        {"ccittG3Radio", "CCITT G3", 114, 174, 47},       {"ccittG4Radio", "CCITT G4", 168, 174, 47},
        {"jpegCompressionRadio", "JPEG", 72, 186, 32},
    };
    for (int i = 0; i < 7; ++i) {
        const auto& c = compressions[i];
        compressionRadios_[i] = Fitted(new QRadioButton(c.text, this), c.name, c.x, c.y, c.w, 10);
    }
    jpegQualitySlider_ = AddSlider(this, "jpegQualitySlider", 48, 174, 144, 15);
    tiffQualitySlider_ = AddSlider(this, "tiffQualitySlider", 108, 186, 44, 15);
    jpegQualityLabel_ = AddLabel(this, "jpegQualityLabel", "75%", 192, 176, 24, 8);
    tiffQualityLabel_ = AddLabel(this, "tiffQualityLabel", "75%", 159, 188, 21, 8);
    qualityLabel_ = AddLabel(this, "qualityLabel", "Quality", 24, 162, 24, 8);
    for (QWidget* control : std::initializer_list<QWidget*>{removeButton_, upButton_, downButton_, convertButton_})
        control->setEnabled(false);

    for (QComboBox* dpi : {xDpiCombo_, yDpiCombo_}) {
        for (const char* r : kResolutions) dpi->addItem(r);
        // A typed resolution is taken as typed: no completion turns 50 into
        // 500, and Enter adds nothing to the list.
        dpi->setCompleter(nullptr);
        dpi->setInsertPolicy(QComboBox::NoInsert);
    }
    for (const PaperSize& size : kPaperSizes) paperSizeCombo_->addItem(size.name);
    paperSizeCombo_->addItem(kCustomPaperSize);
    for (const char* type : kOutputTypeTexts) typeCombo_->addItem(type);
    for (const ColorChoice& choice : kColorChoices) colorsCombo_->addItem(choice.text);
    // A drop-down is at least as wide as its longest entry, so no entry is cut.
    for (QComboBox* combo : findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->resize(std::max(combo->width(), combo->sizeHint().width()), combo->height());
    }
    FitOptionRows(widthLabel, heightLabel);

    // Tab goes in reading order: the list and its buttons, the Image group,
    // resolution and size, Output, then Convert.
    const std::vector<QWidget*> tabOrder = {
        fileList_, addButton_, addFolderButton_, removeButton_, upButton_, downButton_,
        typeCombo_, colorsCombo_, compressionRadios_[0], compressionRadios_[1], compressionRadios_[2],
        compressionRadios_[3], compressionRadios_[4], compressionRadios_[5], compressionRadios_[6],
        jpegQualitySlider_, tiffQualitySlider_, multiPageCheck_,
        xDpiCombo_, yDpiCombo_, customSizeCheck_, paperSizeCombo_, widthEdit_, heightEdit_,
        sourceFolderRadio_, destinationFolderRadio_, destinationEdit_, browseDestinationButton_, openDestinationButton_,
        convertButton_};
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    outputGroup_ = new QButtonGroup(this);
    outputGroup_->addButton(sourceFolderRadio_, static_cast<int>(OutputPlace::BesideSource));
    outputGroup_->addButton(destinationFolderRadio_, static_cast<int>(OutputPlace::DestinationFolder));
    compressionGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) compressionGroup_->addButton(compressionRadios_[i], i);
    compressionRadios_[RENDIX_TIFF_LZW]->setChecked(true);  // until a colours entry chooses

    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    fileList_->header()->setSectionsMovable(false);

    auto clicked = [this](QAbstractButton* button, void (ConvertPage::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    clicked(addButton_, &ConvertPage::AddFiles);
    clicked(addFolderButton_, &ConvertPage::AddFolder);
    clicked(removeButton_, &ConvertPage::RemoveSelected);
    clicked(upButton_, &ConvertPage::MoveSelectedUp);
    clicked(downButton_, &ConvertPage::MoveSelectedDown);
    clicked(convertButton_, &ConvertPage::ConvertOrStop);
    connect(sourceFolderRadio_, &QAbstractButton::clicked, this, [this] { EnableDestination(false); });
    connect(destinationFolderRadio_, &QAbstractButton::clicked, this, [this] { EnableDestination(true); });
    clicked(browseDestinationButton_, &ConvertPage::BrowseDestination);
    clicked(openDestinationButton_, &ConvertPage::OpenDestination);
    clicked(customSizeCheck_, &ConvertPage::ApplyCustomSize);
    for (QAbstractButton* radio : compressionRadios_) clicked(radio, &ConvertPage::ApplyCompression);
    connect(paperSizeCombo_, &QComboBox::activated, this, &ConvertPage::ApplyPaperSize);
    connect(typeCombo_, &QComboBox::activated, this, &ConvertPage::ApplyType);
    connect(colorsCombo_, &QComboBox::activated, this, &ConvertPage::ApplyColors);
    for (QSlider* slider : {jpegQualitySlider_, tiffQualitySlider_})
        connect(slider, &QSlider::valueChanged, this, [this, slider] { OnQualityScrolled(slider); });
    connect(fileList_, &QWidget::customContextMenuRequested, this, &ConvertPage::ShowListMenu);

    // The page sees every key first: Enter and Escape never act on it, and the
    // list's own keys go through the page's handlers.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// The application's font is wider than the one the layout was drawn for: each
// text keeps its distance from the control it names, and the Colors combo
// stays inside the Image group.
void ConvertPage::FitOptionRows(QLabel* widthLabel, QLabel* heightLabel) {
    // "Colors" follows the Type combo closely, so its combo has the room the
    // longest entry needs.
    const int labelX = typeCombo_->geometry().right() + 1 + 2 * kControlGap;
    if (labelX < colorsLabel_->x()) colorsLabel_->move(labelX, colorsLabel_->y());
    colorsCombo_->move(colorsLabel_->x() + colorsLabel_->sizeHint().width() + kControlGap, colorsCombo_->y());
    KeepInsideGroup(colorsCombo_, imageGroup_);
    // Refilled by every type change, the combo would grow to its entries again;
    // its list still opens as wide as they need.
    colorsCombo_->setFixedWidth(colorsCombo_->width());
    colorsCombo_->view()->setMinimumWidth(colorsCombo_->sizeHint().width());
    KeepRightOf(compressionLabel_, {compressionRadios_[0], compressionRadios_[1], compressionRadios_[2], compressionRadios_[3],
                                   compressionRadios_[4], compressionRadios_[5], compressionRadios_[6], tiffQualitySlider_,
                                   tiffQualityLabel_});
    KeepRightOf(qualityLabel_, {jpegQualitySlider_, jpegQualityLabel_});
    KeepLeftOf(widthLabel, widthEdit_);
    KeepLeftOf(heightLabel, heightEdit_);
}

void ConvertPage::Initialize() {
    BuildControls();
    ConnectRun();

    encoder_ = BindEncoderOrTell(encoderLibraryPath_);
    // The user has been told; the program ends without converting.
    if (!encoder_) emit closeRequested();


    fileList_->SetProgressColumn(2);
    fileList_->setColumnCount(3);
    fileList_->setHeaderLabels({"PCL Files (0)", "Size", "Status"});
    fileList_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    fileList_->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    fileList_->setColumnWidth(0, 250);
    fileList_->setColumnWidth(1, 100);
    fileList_->setColumnWidth(2, 60);

    InitButtons();
    LoadConvertSettings();
}

void ConvertPage::InitButtons() {
    const struct {
        QAbstractButton* button;
        const char* icon;
        int size;
    } buttons[] = {{addButton_, kAddIcon, 16}, {removeButton_, kRemoveIcon, 16}, {upButton_, kUpIcon, 16},
                   {downButton_, kDownIcon, 16}, {convertButton_, kStartIcon, 32}};
    for (const auto& b : buttons) {
        const QPixmap pixmap(b.icon);
        if (pixmap.isNull()) continue;  // the button keeps its caption alone
        b.button->setIcon(QIcon(pixmap));
        b.button->setIconSize(QSize(b.size, b.size));
    }
    convertButton_->update();
}

void ConvertPage::VisibilityChanged(bool show) {
    if (!show) {
        StoreControls();
        SaveSettings(*settings_);
        return;
    }
    logEnabled_ = settings_->recordLog == 1;
    logFolder_ = settings_->logFolder;
    // A type saved meanwhile by the monitor page is taken over.
    typeCombo_->setCurrentIndex(ImageEdition() ? settings_->formatIndex : kTiffType);
    // Every showing brings back the colours and compression last kept: the
    // file's at the first, those the page kept on hiding at the later ones.
    if (shownBefore_) {
        keptColorIndex_ = settings_->colorIndex;
        keptCompression_ = settings_->compression;
    }
    restoringChoice_ = true;
    ApplyType();
    restoringChoice_ = false;
    ApplyCustomSize();
    shownBefore_ = true;
}

void ConvertPage::Finish() {
    folderListing_->Stop();
    run_.Finish();
    encoder_.reset();
}

bool ConvertPage::eventFilter(QObject* watched, QEvent* event) {
    // A click in the list: the buttons follow once the list has taken it.
    if (event->type() == QEvent::MouseButtonRelease && watched == fileList_->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QMetaObject::invokeMethod(this, &ConvertPage::FollowListSelection, Qt::QueuedConnection);
    if (event->type() != QEvent::KeyPress) return Page::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnterOrEscape(key->key())) return true;
    if (watched != fileList_) return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;  // the arrow keys never move the list's selection
    case Qt::Key_Delete:
        if (!batchRunning_) RemoveSelected();
        return true;
    case Qt::Key_A:
        if (!(key->modifiers() & Qt::ControlModifier)) return false;
        if (!batchRunning_) SelectAll();
        return true;
    default:
        return false;
    }
}

}  // namespace desktop
