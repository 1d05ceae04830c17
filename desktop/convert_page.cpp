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

ConvertPage::ConvertPage(Settings& settings) : Page("convertPage", &settings) { setAcceptDrops(true); }

ConvertPage::~ConvertPage() { run_.Finish(); }

void ConvertPage::BuildControls() {
    // Group boxes, radios, check boxes and sliders are drawn on the page's white.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Made in this order, so later controls lie above earlier ones.
    fileList = Placed(new ProgressList(this), "fileList", 12, 6, 300, 120);
    addButton = AddPushButton(this, "addButton", "Add", DluRect(318, 6, 48, 14));
    addFolderButton = AddPushButton(this, "addFolderButton", "...", DluRect(366, 6, 18, 14));
    removeButton = AddPushButton(this, "removeButton", "Remove", DluRect(318, 24, 66, 14));
    upButton = AddPushButton(this, "upButton", "Up", DluRect(318, 42, 66, 14));
    downButton = AddPushButton(this, "downButton", "Down", DluRect(318, 60, 66, 14));
    auto* convert = Placed(new QToolButton(this), "convertButton", 318, 84, 66, 42);
    convert->setText("Convert");
    convert->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    convertButton = convert;
    AddGroupBox(this, "outputGroup", "Output", DluRect(12, 216, 372, 54));
    sourceFolderRadio = Fitted(new QRadioButton("Save in the same folder as source", this), "sourceFolderRadio", 24, 228, 124, 10);
    destinationFolderRadio = Fitted(new QRadioButton("Destination folder", this), "destinationFolderRadio", 24, 240, 73, 10);
    destinationEdit = Placed(new QLineEdit(this), "destinationEdit", 24, 252, 288, 12);
    browseDestinationButton = AddPushButton(this, "browseDestinationButton", "...", DluRect(318, 251, 30, 14));
    openDestinationButton = AddPushButton(this, "openDestinationButton", "Open", DluRect(348, 251, 31, 14));
    imageGroup = AddGroupBox(this, "imageGroup", "Image", DluRect(12, 132, 210, 78));
    AddGroupBox(this, "resolutionGroup", "DPI (72-600)", DluRect(228, 132, 156, 30));
    AddGroupBox(this, "sizeGroup", "", DluRect(228, 168, 156, 42));
    paperSizeCombo = AddCombo(this, "paperSizeCombo", false, 258, 186, 36, 92);
    widthEdit = Placed(new QLineEdit(this), "widthEdit", 336, 178, 42, 12);
    heightEdit = Placed(new QLineEdit(this), "heightEdit", 336, 193, 42, 12);
    customSizeCheck = Fitted(new QCheckBox("Custom Image Size", this), "customSizeCheck", 234, 168, 77, 10);
    xDpiCombo = AddCombo(this, "xDpiCombo", true, 258, 144, 36, 108);
    yDpiCombo = AddCombo(this, "yDpiCombo", true, 336, 144, 42, 101);
    AddLabel(this, nullptr, "XDPI", 240, 146, 16, 8);
    AddLabel(this, nullptr, "YDPI", 318, 146, 16, 8);
    QLabel* widthLabel = AddLabel(this, nullptr, "Width", 312, 180, 20, 8);
    QLabel* heightLabel = AddLabel(this, nullptr, "Height", 312, 195, 22, 8);
    AddLabel(this, nullptr, "Size", 240, 188, 14, 8);
    AddLabel(this, nullptr, "Type", 24, 146, 17, 8);
    typeCombo = AddCombo(this, "typeCombo", false, 48, 144, 48, 113);
    colorsLabel = AddLabel(this, "colorsLabel", "Colors", 102, 146, 21, 8);
    colorsCombo = AddCombo(this, "colorsCombo", false, 126, 144, 84, 125);
    multiPageCheck = Fitted(new QCheckBox("Multiple pages tiff file", this), "multiPageCheck", 24, 198, 84, 10);
    compressionLabel = AddLabel(this, "compressionLabel", "Compression", 24, 162, 42, 8);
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
        compressionRadios[i] = Fitted(new QRadioButton(c.text, this), c.name, c.x, c.y, c.w, 10);
    }
    jpegQualitySlider = AddSlider(this, "jpegQualitySlider", 48, 174, 144, 15);
    tiffQualitySlider = AddSlider(this, "tiffQualitySlider", 108, 186, 44, 15);
    jpegQualityLabel = AddLabel(this, "jpegQualityLabel", "75%", 192, 176, 24, 8);
    tiffQualityLabel = AddLabel(this, "tiffQualityLabel", "75%", 159, 188, 21, 8);
    qualityLabel = AddLabel(this, "qualityLabel", "Quality", 24, 162, 24, 8);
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
    FitOptionRows(widthLabel, heightLabel);

    // Tab goes in reading order: the list and its buttons, the Image group,
    // resolution and size, Output, then Convert.
    const std::vector<QWidget*> tabOrder = {
        fileList, addButton, addFolderButton, removeButton, upButton, downButton,
        typeCombo, colorsCombo, compressionRadios[0], compressionRadios[1], compressionRadios[2],
        compressionRadios[3], compressionRadios[4], compressionRadios[5], compressionRadios[6],
        jpegQualitySlider, tiffQualitySlider, multiPageCheck,
        xDpiCombo, yDpiCombo, customSizeCheck, paperSizeCombo, widthEdit, heightEdit,
        sourceFolderRadio, destinationFolderRadio, destinationEdit, browseDestinationButton, openDestinationButton,
        convertButton};
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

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
void ConvertPage::FitOptionRows(QLabel* widthLabel, QLabel* heightLabel) {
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
    KeepLeftOf(widthLabel, widthEdit);
    KeepLeftOf(heightLabel, heightEdit);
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
