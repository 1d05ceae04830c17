// The convert page's image and output options: loading and saving them, the
// rules that tie type, colours, compression and size together, and the
// destination folder.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "engine/conversion/formats.h"
#include "choice_texts.h"
#include "convert_page.h"
#include "platform/ini.h"
#include "platform/launch.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings.h"

namespace desktop {
namespace {

// The compressions each colours entry allows besides "None" and "LZW", and
// the compression it starts with.
struct ColorCompression {
    std::initializer_list<int> allowed;  // TIFF compression codes
    int defaultCompression;
};

const ColorCompression kColorCompressions[] = {
    {{RENDIX_TIFF_PACKBITS, RENDIX_TIFF_JPEG}, RENDIX_TIFF_PACKBITS},  // High Color (24bits)
    {{RENDIX_TIFF_PACKBITS}, RENDIX_TIFF_LZW},                          // 256 Colorized (8bits)
    {{RENDIX_TIFF_PACKBITS, RENDIX_TIFF_JPEG}, RENDIX_TIFF_PACKBITS},  // 256 Grayscale (8bits)
    {{RENDIX_TIFF_PACKBITS}, RENDIX_TIFF_LZW},                          // 16 Colorized (4bits)
    {{RENDIX_TIFF_PACKBITS}, RENDIX_TIFF_LZW},                          // 16 Grayscale (4bits)
    {{RENDIX_TIFF_CCITT_RLE, RENDIX_TIFF_CCITT_G3, RENDIX_TIFF_CCITT_G4}, RENDIX_TIFF_CCITT_G3},  // 2 black/white (1bits)
};

// Checks the button of index; an index outside the group leaves none checked.
void CheckButton(QButtonGroup* group, int index) {
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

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

int EditValue(const QLineEdit* edit) { return platform::LeadingInt(edit->text().toStdString()); }

}  // namespace

bool ConvertPage::TiffQualityEnabled() const { return compressionGroup_->checkedId() == RENDIX_TIFF_JPEG; }

void ConvertPage::LoadConvertSettings() {
    const Settings& s = *settings_;
    CheckButton(outputGroup_, s.outputMode);
    std::string output = s.outputFolder;
    if (output.empty()) output = DefaultDestinationFolder();
    destinationEdit_->setText(QString::fromStdString(output));
    EnableDestination(static_cast<OutputPlace>(s.outputMode) == OutputPlace::DestinationFolder);

    SelectResolution(xDpiCombo_, s.xDpi);
    SelectResolution(yDpiCombo_, s.yDpi);

    if (ImageEdition()) {
        typeCombo_->setCurrentIndex(s.formatIndex);
    } else {
        typeCombo_->setCurrentIndex(kTiffType);
        typeCombo_->setEnabled(false);
    }
    keptColorIndex_ = s.colorIndex;
    keptCompression_ = s.compression;
    multiPageCheck_->setChecked(s.multiPage != 0);

    // The label shows the number read, even where the slider stops at its end.
    const int jpeg = s.jpegQuality, tiff = s.tiffQuality;
    jpegQualitySlider_->setValue(jpeg);
    jpegQualityLabel_->setText(Percent(jpeg));
    tiffQualitySlider_->setValue(tiff);
    tiffQualityLabel_->setText(Percent(tiff));

    customSizeCheck_->setChecked(s.customSize != 0);
    paperSizeCombo_->setCurrentIndex(FindPrefix(paperSizeCombo_, QString::fromStdString(s.sizeType)));
    widthEdit_->setText(QString::number(s.customWidth));
    heightEdit_->setText(QString::number(s.customHeight));
}

OutputPlace ConvertPage::ChosenOutputPlace() const { return static_cast<OutputPlace>(outputGroup_->checkedId()); }

engine::ConversionSettings ConvertPage::ChosenSettings() const {
    engine::ConversionSettings settings = engine::ConversionSettings::Zeroed();
    settings.xDpi = CapturedDpi(xDpiCombo_);
    settings.yDpi = CapturedDpi(yDpiCombo_);
    settings.formatIndex = typeCombo_->currentIndex();
    settings.colorIndex = colorsCombo_->currentIndex();
    if (settings.colorIndex >= 0) settings.colorText = colorsCombo_->currentText().toStdString();
    settings.colorDepth = ColorDepthOfText(settings.colorText);
    settings.tiffCompression = compressionGroup_->checkedId();
    settings.multiPage = multiPageCheck_->isChecked() ? 1 : 0;
    settings.jpegQuality = jpegQualitySlider_->value();
    settings.tiffQuality = tiffQualitySlider_->value();
    settings.customSize = customSizeCheck_->isChecked() ? 1 : 0;
    if (paperSizeCombo_->currentIndex() >= 0) settings.sizeType = paperSizeCombo_->currentText().toStdString();
    settings.customWidth = EditValue(widthEdit_);
    settings.customHeight = EditValue(heightEdit_);
    return settings;
}

void ConvertPage::StoreControls() {
    Settings& s = *settings_;
    s.outputFolder = destinationEdit_->text().toStdString();
    s.outputMode = static_cast<int>(ChosenOutputPlace());
    const engine::ConversionSettings settings = ChosenSettings();
    StoreImageSettings(settings, s);
    if (ImageEdition()) s.formatIndex = settings.formatIndex;
}

void ConvertPage::ApplyType() {
    const int typeIndex = typeCombo_->currentIndex();
    colorsCombo_->clear();
    for (const std::string& entry : ColorEntriesFor(typeIndex)) colorsCombo_->addItem(QString::fromStdString(entry));
    for (QWidget* control : std::initializer_list<QWidget*>{qualityLabel_, jpegQualitySlider_, jpegQualityLabel_, compressionLabel_, compressionRadios_[0], compressionRadios_[1], compressionRadios_[2], compressionRadios_[3], compressionRadios_[4], compressionRadios_[5], compressionRadios_[6], tiffQualitySlider_, tiffQualityLabel_, multiPageCheck_})
        control->setVisible(false);
    colorsLabel_->setVisible(true);
    colorsCombo_->setVisible(true);
    switch (typeIndex) {
    case kEmfType:
    case kWmfType:
        colorsLabel_->setVisible(false);
        colorsCombo_->setVisible(false);
        break;
    case kJpegType:
        for (QWidget* control : std::initializer_list<QWidget*>{jpegQualitySlider_, jpegQualityLabel_, qualityLabel_})
        control->setVisible(true);
        break;
    case kTiffType:
        for (QWidget* control : std::initializer_list<QWidget*>{compressionLabel_, compressionRadios_[0], compressionRadios_[1], compressionRadios_[2], compressionRadios_[3], compressionRadios_[4], compressionRadios_[5], compressionRadios_[6], tiffQualitySlider_, tiffQualityLabel_, multiPageCheck_})
        control->setVisible(true);
        break;
    default:  // BMP, PNG, PCX
        break;
    }
    // A type changed meanwhile on the monitor page may not offer the colours
    // entry kept: its list then starts at the first entry, like a type chosen here.
    const bool keptEntryOffered = keptColorIndex_ >= 0 && keptColorIndex_ < colorsCombo_->count();
    colorsCombo_->setCurrentIndex(restoringChoice_ && keptEntryOffered ? keptColorIndex_ : 0);
    ApplyColors();
}

void ConvertPage::ApplyColors() {
    const int colors = colorsCombo_->currentIndex();
    if (typeCombo_->currentIndex() == kTiffType) {
        EnableCompressionRadios(colors);
        if (colors >= 0 && colors < static_cast<int>(std::size(kColorCompressions)))
            CheckButton(compressionGroup_,
                        restoringChoice_ ? keptCompression_ : kColorCompressions[colors].defaultCompression);
    }
    tiffQualitySlider_->setEnabled(TiffQualityEnabled());
    tiffQualityLabel_->setEnabled(TiffQualityEnabled());
}

// "Packbits", "RLE", "CCITT G3", "CCITT G4" and "JPEG" as the colours entry
// allows them; with no entry, none of them.
void ConvertPage::EnableCompressionRadios(int colors) {
    for (QWidget* control : std::initializer_list<QWidget*>{compressionRadios_[2], compressionRadios_[6], compressionRadios_[3], compressionRadios_[4], compressionRadios_[5]})
        control->setEnabled(false);
    if (colors < 0 || colors >= static_cast<int>(std::size(kColorCompressions))) return;
    for (int code : kColorCompressions[colors].allowed) compressionRadios_[code]->setEnabled(true);
}

// Every compression radio ties the TIFF quality controls to "JPEG", the only
// TIFF compression with a quality.
void ConvertPage::ApplyCompression() {
    tiffQualitySlider_->setEnabled(TiffQualityEnabled());
    tiffQualityLabel_->setEnabled(TiffQualityEnabled());
}

void ConvertPage::OnQualityScrolled(QSlider* slider) {
    const bool jpeg = slider == jpegQualitySlider_;
    (jpeg ? jpegQualityLabel_ : tiffQualityLabel_)->setText(Percent(slider->value()));
}

void ConvertPage::ApplyCustomSize() {
    widthEdit_->setEnabled(false);
    heightEdit_->setEnabled(false);
    paperSizeCombo_->setEnabled(customSizeCheck_->isChecked());
    if (customSizeCheck_->isChecked() && platform::EqualIgnoringAsciiCase(paperSizeCombo_->currentText().toStdString(), kCustomPaperSize)) {
        widthEdit_->setEnabled(true);
        heightEdit_->setEnabled(true);
    }
}

void ConvertPage::ApplyPaperSize() {
    const std::string name = paperSizeCombo_->currentText().toStdString();
    const bool custom = platform::EqualIgnoringAsciiCase(name, kCustomPaperSize);
    widthEdit_->setEnabled(custom);
    heightEdit_->setEnabled(custom);
    if (custom) return;
    for (const PaperSize& size : kPaperSizes)
        if (platform::EqualIgnoringAsciiCase(name, size.name)) {
            widthEdit_->setText(QString::number(size.width));
            heightEdit_->setText(QString::number(size.height));
        }
}

void ConvertPage::EnableDestination(bool enable) {
    for (QWidget* control : std::initializer_list<QWidget*>{destinationEdit_, browseDestinationButton_, openDestinationButton_})
        control->setEnabled(enable);
}

// The browser opens at the destination shown, when that is a folder.
void ConvertPage::BrowseDestination() {
    const QString shown = destinationEdit_->text();
    const QString start = platform::IsDirectory(shown.toStdString()) ? shown : QString();
    const QString folder = QFileDialog::getExistingDirectory(this, "Please choose destination folder:", start,
                                                             QFileDialog::ShowDirsOnly |
                                                                 QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty()) return;
    destinationEdit_->setText(QString::fromStdString(platform::WithTrailingSlash(folder.toStdString())));
}

// Only an existing local folder is handed to the shell: the text is the
// user's, and anything else (a URL, an option, a program) is not opened.
void ConvertPage::OpenDestination() {
    const std::string text = destinationEdit_->text().toStdString();
    if (text.empty() || text.front() != '/' || !platform::IsDirectory(text)) return;
    platform::OpenLocalPath(text);
}

}  // namespace desktop
