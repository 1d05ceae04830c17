// The convert page's image and output options: loading and saving them, the
// rules that tie type, colours, compression and size together, and the
// destination folder.
#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "engine/formats.h"
#include "choice_texts.h"
#include "convert_page.h"
#include "platform/ini.h"
#include "platform/launch.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings.h"

namespace desktop {
namespace {

constexpr int kTiffType = 6;
constexpr int kJpegType = 3;
constexpr int kGifType = 5;

// The compression radios each colours entry allows besides "None" and "LZW",
// and the compression it starts with.
struct ColorCompression {
    std::initializer_list<int> radios;  // ids 1119..1123
    int defaultCompression;
};

const ColorCompression kColorCompressions[] = {
    {{1119, 1123}, RENDIX_TIFF_PACKBITS},          // High Color (24bits)
    {{1119}, RENDIX_TIFF_LZW},                     // 256 Colorized (8bits)
    {{1119, 1123}, RENDIX_TIFF_PACKBITS},          // 256 Grayscale (8bits)
    {{1119}, RENDIX_TIFF_LZW},                     // 16 Colorized (4bits)
    {{1119}, RENDIX_TIFF_LZW},                     // 16 Grayscale (4bits)
    {{1120, 1121, 1122}, RENDIX_TIFF_CCITT_G3},     // 2 black/white (1bits)
};

QString Percent(int value) { return QString("%1%").arg(value); }

// The first item that begins with text, in any case; -1 when none does.
int FindPrefix(const QComboBox* combo, const QString& text) {
    return combo->findText(text, Qt::MatchStartsWith);
}

// A saved resolution is selected by prefix; one missing from the list is added.
void SelectResolution(QComboBox* combo, int value) {
    const QString text = QString::number(value);
    int index = FindPrefix(combo, text);
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Below 72 (an empty or non-numeric text too) becomes 150, above 600 becomes 600.
int CapturedDpi(const QComboBox* combo) {
    const int dpi = platform::LeadingInt(combo->currentText().toStdString());
    if (dpi < 72) return 150;
    return dpi > 600 ? 600 : dpi;
}

int EditValue(QWidget* edit) { return platform::LeadingInt(static_cast<QLineEdit*>(edit)->text().toStdString()); }

}  // namespace

bool ConvertPage::TiffQualityEnabled() const { return compressionRadio == RENDIX_TIFF_JPEG; }

void ConvertPage::LoadConvertSettings() {
    const Settings& s = *settings_;
    outputMode = s.outputMode;
    std::string output = s.outputFolder;
    if (output.empty()) output = DefaultDestinationFolder();
    static_cast<QLineEdit*>(Control(1081))->setText(QString::fromStdString(output));
    for (int id : {1081, 1082, 1083}) EnableControl(id, outputMode == 1);

    SelectResolution(xDpiCombo, s.xDpi);
    SelectResolution(yDpiCombo, s.yDpi);

    if (ImageEdition()) {
        typeIndex = s.formatIndex;
    } else {
        typeIndex = kTiffType;
        EnableControl(1114, false);
    }
    loadedColorIndex = s.colorIndex;
    settings.colorText = s.colorText;
    loadedCompression = s.compression;
    multiPageCheck = s.multiPage;

    // The label shows the number read, even where the slider stops at its end.
    const int jpeg = s.jpegQuality, tiff = s.tiffQuality;
    jpegQualitySlider->setValue(jpeg);
    static_cast<QLabel*>(Control(1127))->setText(Percent(jpeg));
    tiffQualitySlider->setValue(tiff);
    static_cast<QLabel*>(Control(1126))->setText(Percent(tiff));

    customSizeCheck = s.customSize;
    paperSizeCombo->setCurrentIndex(FindPrefix(paperSizeCombo, QString::fromStdString(s.sizeType)));
    static_cast<QLineEdit*>(Control(1108))->setText(QString::number(s.customWidth));
    static_cast<QLineEdit*>(Control(1110))->setText(QString::number(s.customHeight));
}

void ConvertPage::CaptureConversionSettings() {
    settings = engine::ConversionSettings::Zeroed();
    settings.xDpi = CapturedDpi(xDpiCombo);
    settings.yDpi = CapturedDpi(yDpiCombo);
    settings.formatIndex = typeIndex;
    settings.colorIndex = colorsIndex;
    if (colorsIndex >= 0 && colorsIndex < colorsCombo->count())
        settings.colorText = colorsCombo->itemText(colorsIndex).toStdString();
    settings.colorDepth = ColorDepthOfText(settings.colorText);
    settings.tiffCompression = compressionRadio;
    settings.multiPage = multiPageCheck;
    settings.jpegQuality = jpegQualitySlider->value();
    settings.tiffQuality = tiffQualitySlider->value();
    settings.customSize = customSizeCheck;
    if (paperSizeCombo->currentIndex() >= 0) settings.sizeType = paperSizeCombo->currentText().toStdString();
    settings.customWidth = EditValue(Control(1108));
    settings.customHeight = EditValue(Control(1110));
}

void ConvertPage::StoreControls() {
    UpdateData(true);
    Settings& s = *settings_;
    s.outputFolder = static_cast<QLineEdit*>(Control(1081))->text().toStdString();
    s.outputMode = outputMode;
    CaptureConversionSettings();
    s.xDpi = settings.xDpi;
    s.yDpi = settings.yDpi;
    if (ImageEdition()) s.formatIndex = settings.formatIndex;
    s.colorIndex = settings.colorIndex;
    s.colorText = settings.colorText;
    s.compression = settings.tiffCompression;
    s.multiPage = settings.multiPage;
    s.tiffQuality = settings.tiffQuality;
    s.jpegQuality = settings.jpegQuality;
    s.customSize = settings.customSize;
    s.sizeType = settings.sizeType;
    s.customWidth = settings.customWidth;
    s.customHeight = settings.customHeight;
}

void ConvertPage::ApplyType() {
    UpdateData(true);
    colorsCombo->clear();
    for (const std::string& entry : ColorEntriesFor(typeIndex)) colorsCombo->addItem(QString::fromStdString(entry));
    for (int id : {1130, 1124, 1127, 1128, 1117, 1118, 1119, 1120, 1121, 1122, 1123, 1125, 1126, 1116})
        ShowControl(id, false);
    ShowControl(1129, true);
    ShowControl(1115, true);
    switch (typeIndex) {
    case 1:  // EMF
    case 2:  // WMF
        ShowControl(1129, false);
        ShowControl(1115, false);
        break;
    case kJpegType:
        for (int id : {1124, 1127, 1130}) ShowControl(id, true);
        break;
    case kTiffType:
        for (int id : {1128, 1117, 1118, 1119, 1120, 1121, 1122, 1123, 1125, 1126, 1116}) ShowControl(id, true);
        break;
    default:  // BMP, PNG, PCX
        break;
    }
    // A type changed meanwhile on the monitor page may not offer the colours
    // entry kept: its list then starts at the first entry, like a type chosen here.
    const bool keptEntryOffered = loadedColorIndex >= 0 && loadedColorIndex < colorsCombo->count();
    colorsIndex = restoringChoice_ && keptEntryOffered ? loadedColorIndex : 0;
    UpdateData(false);
    ApplyColors();
}

void ConvertPage::ApplyColors() {
    UpdateData(true);
    if (typeIndex == kTiffType) {
        EnableCompressionRadios(colorsIndex);
        if (colorsIndex >= 0 && colorsIndex < static_cast<int>(std::size(kColorCompressions)))
            compressionRadio =
                restoringChoice_ ? loadedCompression : kColorCompressions[colorsIndex].defaultCompression;
    }
    UpdateData(false);
    EnableControl(1125, TiffQualityEnabled());
    EnableControl(1126, TiffQualityEnabled());
}

// "Packbits", "RLE", "CCITT G3", "CCITT G4" and "JPEG" as the colours entry
// allows them; with no entry, none of them.
void ConvertPage::EnableCompressionRadios(int colors) {
    for (int id : {1119, 1123, 1120, 1121, 1122}) EnableControl(id, false);
    if (colors < 0 || colors >= static_cast<int>(std::size(kColorCompressions))) return;
    for (int id : kColorCompressions[colors].radios) EnableControl(id, true);
}

// Every compression radio ties the TIFF quality controls to "JPEG", the only
// TIFF compression with a quality.
void ConvertPage::ApplyCompression() {
    UpdateData(true);
    EnableControl(1125, TiffQualityEnabled());
    EnableControl(1126, TiffQualityEnabled());
}

void ConvertPage::OnQualityScrolled(QSlider* slider) {
    const bool jpeg = slider == jpegQualitySlider;
    static_cast<QLabel*>(Control(jpeg ? 1127 : 1126))->setText(Percent(slider->value()));
    update(jpeg ? jpegQualityLabelRect : tiffQualityLabelRect);
}

void ConvertPage::ApplyCustomSize() {
    UpdateData(true);
    EnableControl(1108, false);
    EnableControl(1110, false);
    paperSizeCombo->setEnabled(customSizeCheck != 0);
    if (customSizeCheck != 0 && platform::EqualIgnoringAsciiCase(paperSizeCombo->currentText().toStdString(), kCustomPaperSize)) {
        EnableControl(1108, true);
        EnableControl(1110, true);
    }
}

void ConvertPage::ApplyPaperSize() {
    const std::string name = paperSizeCombo->currentText().toStdString();
    const bool custom = platform::EqualIgnoringAsciiCase(name, kCustomPaperSize);
    EnableControl(1108, custom);
    EnableControl(1110, custom);
    if (custom) return;
    for (const PaperSize& size : kPaperSizes)
        if (platform::EqualIgnoringAsciiCase(name, size.name)) {
            static_cast<QLineEdit*>(Control(1108))->setText(QString::number(size.width));
            static_cast<QLineEdit*>(Control(1110))->setText(QString::number(size.height));
        }
}

void ConvertPage::UseSourceFolder() {
    for (int id : {1081, 1082, 1083}) EnableControl(id, false);
}

void ConvertPage::UseDestinationFolder() {
    for (int id : {1081, 1082, 1083}) EnableControl(id, true);
}

// The browser opens at the destination shown, when that is a folder.
void ConvertPage::BrowseDestination() {
    const QString shown = static_cast<QLineEdit*>(Control(1081))->text();
    const QString start = platform::IsDirectory(shown.toStdString()) ? shown : QString();
    const QString folder = QFileDialog::getExistingDirectory(this, "Please choose destination folder:", start,
                                                             QFileDialog::ShowDirsOnly |
                                                                 QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty()) return;
    static_cast<QLineEdit*>(Control(1081))->setText(QString::fromStdString(platform::WithTrailingSlash(folder.toStdString())));
}

// Only an existing local folder is handed to the shell: the text is the
// user's, and anything else (a URL, an option, a program) is not opened.
void ConvertPage::OpenDestination() {
    const std::string text = static_cast<QLineEdit*>(Control(1081))->text().toStdString();
    if (text.empty() || text.front() != '/' || !platform::IsDirectory(text)) return;
    platform::OpenLocalPath(text);
}

}  // namespace desktop
