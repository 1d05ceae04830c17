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
    destinationEdit->setText(QString::fromStdString(output));
    for (QWidget* control : std::initializer_list<QWidget*>{destinationEdit, browseDestinationButton, openDestinationButton})
        control->setEnabled(s.outputMode == 1);

    SelectResolution(xDpiCombo, s.xDpi);
    SelectResolution(yDpiCombo, s.yDpi);

    if (ImageEdition()) {
        typeCombo->setCurrentIndex(s.formatIndex);
    } else {
        typeCombo->setCurrentIndex(kTiffType);
        typeCombo->setEnabled(false);
    }
    loadedColorIndex = s.colorIndex;
    settings.colorText = s.colorText;
    loadedCompression = s.compression;
    multiPageCheck->setChecked(s.multiPage != 0);

    // The label shows the number read, even where the slider stops at its end.
    const int jpeg = s.jpegQuality, tiff = s.tiffQuality;
    jpegQualitySlider->setValue(jpeg);
    jpegQualityLabel->setText(Percent(jpeg));
    tiffQualitySlider->setValue(tiff);
    tiffQualityLabel->setText(Percent(tiff));

    customSizeCheck->setChecked(s.customSize != 0);
    paperSizeCombo->setCurrentIndex(FindPrefix(paperSizeCombo, QString::fromStdString(s.sizeType)));
    widthEdit->setText(QString::number(s.customWidth));
    heightEdit->setText(QString::number(s.customHeight));
}

void ConvertPage::CaptureConversionSettings() {
    settings = engine::ConversionSettings::Zeroed();
    settings.xDpi = CapturedDpi(xDpiCombo);
    settings.yDpi = CapturedDpi(yDpiCombo);
    settings.formatIndex = typeCombo->currentIndex();
    settings.colorIndex = colorsCombo->currentIndex();
    if (settings.colorIndex >= 0) settings.colorText = colorsCombo->currentText().toStdString();
    settings.colorDepth = ColorDepthOfText(settings.colorText);
    settings.tiffCompression = compressionGroup_->checkedId();
    settings.multiPage = multiPageCheck->isChecked() ? 1 : 0;
    settings.jpegQuality = jpegQualitySlider->value();
    settings.tiffQuality = tiffQualitySlider->value();
    settings.customSize = customSizeCheck->isChecked() ? 1 : 0;
    if (paperSizeCombo->currentIndex() >= 0) settings.sizeType = paperSizeCombo->currentText().toStdString();
    settings.customWidth = EditValue(widthEdit);
    settings.customHeight = EditValue(heightEdit);
}

void ConvertPage::StoreControls() {
    Settings& s = *settings_;
    s.outputFolder = destinationEdit->text().toStdString();
    s.outputMode = OutputMode();
    CaptureConversionSettings();
    StoreImageSettings(settings, s);
    if (ImageEdition()) s.formatIndex = settings.formatIndex;
}

void ConvertPage::ApplyType() {
    const int typeIndex = typeCombo->currentIndex();
    colorsCombo->clear();
    for (const std::string& entry : ColorEntriesFor(typeIndex)) colorsCombo->addItem(QString::fromStdString(entry));
    for (QWidget* control : std::initializer_list<QWidget*>{qualityLabel, jpegQualitySlider, jpegQualityLabel, compressionLabel, compressionRadios[0], compressionRadios[1], compressionRadios[2], compressionRadios[3], compressionRadios[4], compressionRadios[5], compressionRadios[6], tiffQualitySlider, tiffQualityLabel, multiPageCheck})
        control->setVisible(false);
    colorsLabel->setVisible(true);
    colorsCombo->setVisible(true);
    switch (typeIndex) {
    case 1:  // EMF
    case 2:  // WMF
        colorsLabel->setVisible(false);
        colorsCombo->setVisible(false);
        break;
    case kJpegType:
        for (QWidget* control : std::initializer_list<QWidget*>{jpegQualitySlider, jpegQualityLabel, qualityLabel})
        control->setVisible(true);
        break;
    case kTiffType:
        for (QWidget* control : std::initializer_list<QWidget*>{compressionLabel, compressionRadios[0], compressionRadios[1], compressionRadios[2], compressionRadios[3], compressionRadios[4], compressionRadios[5], compressionRadios[6], tiffQualitySlider, tiffQualityLabel, multiPageCheck})
        control->setVisible(true);
        break;
    default:  // BMP, PNG, PCX
        break;
    }
    // A type changed meanwhile on the monitor page may not offer the colours
    // entry kept: its list then starts at the first entry, like a type chosen here.
    const bool keptEntryOffered = loadedColorIndex >= 0 && loadedColorIndex < colorsCombo->count();
    colorsCombo->setCurrentIndex(restoringChoice_ && keptEntryOffered ? loadedColorIndex : 0);
    ApplyColors();
}

void ConvertPage::ApplyColors() {
    const int colors = colorsCombo->currentIndex();
    if (typeCombo->currentIndex() == kTiffType) {
        EnableCompressionRadios(colors);
        if (colors >= 0 && colors < static_cast<int>(std::size(kColorCompressions)))
            CheckButton(compressionGroup_,
                        restoringChoice_ ? loadedCompression : kColorCompressions[colors].defaultCompression);
    }
    tiffQualitySlider->setEnabled(TiffQualityEnabled());
    tiffQualityLabel->setEnabled(TiffQualityEnabled());
}

// "Packbits", "RLE", "CCITT G3", "CCITT G4" and "JPEG" as the colours entry
// allows them; with no entry, none of them.
void ConvertPage::EnableCompressionRadios(int colors) {
    for (QWidget* control : std::initializer_list<QWidget*>{compressionRadios[2], compressionRadios[6], compressionRadios[3], compressionRadios[4], compressionRadios[5]})
        control->setEnabled(false);
    if (colors < 0 || colors >= static_cast<int>(std::size(kColorCompressions))) return;
    for (int code : kColorCompressions[colors].allowed) compressionRadios[code]->setEnabled(true);
}

// Every compression radio ties the TIFF quality controls to "JPEG", the only
// TIFF compression with a quality.
void ConvertPage::ApplyCompression() {
    tiffQualitySlider->setEnabled(TiffQualityEnabled());
    tiffQualityLabel->setEnabled(TiffQualityEnabled());
}

void ConvertPage::OnQualityScrolled(QSlider* slider) {
    const bool jpeg = slider == jpegQualitySlider;
    (jpeg ? jpegQualityLabel : tiffQualityLabel)->setText(Percent(slider->value()));
    update(jpeg ? jpegQualityLabelRect : tiffQualityLabelRect);
}

void ConvertPage::ApplyCustomSize() {
    widthEdit->setEnabled(false);
    heightEdit->setEnabled(false);
    paperSizeCombo->setEnabled(customSizeCheck->isChecked());
    if (customSizeCheck->isChecked() && platform::EqualIgnoringAsciiCase(paperSizeCombo->currentText().toStdString(), kCustomPaperSize)) {
        widthEdit->setEnabled(true);
        heightEdit->setEnabled(true);
    }
}

void ConvertPage::ApplyPaperSize() {
    const std::string name = paperSizeCombo->currentText().toStdString();
    const bool custom = platform::EqualIgnoringAsciiCase(name, kCustomPaperSize);
    widthEdit->setEnabled(custom);
    heightEdit->setEnabled(custom);
    if (custom) return;
    for (const PaperSize& size : kPaperSizes)
        if (platform::EqualIgnoringAsciiCase(name, size.name)) {
            widthEdit->setText(QString::number(size.width));
            heightEdit->setText(QString::number(size.height));
        }
}

void ConvertPage::UseSourceFolder() {
    for (QWidget* control : std::initializer_list<QWidget*>{destinationEdit, browseDestinationButton, openDestinationButton})
        control->setEnabled(false);
}

void ConvertPage::UseDestinationFolder() {
    for (QWidget* control : std::initializer_list<QWidget*>{destinationEdit, browseDestinationButton, openDestinationButton})
        control->setEnabled(true);
}

// The browser opens at the destination shown, when that is a folder.
void ConvertPage::BrowseDestination() {
    const QString shown = destinationEdit->text();
    const QString start = platform::IsDirectory(shown.toStdString()) ? shown : QString();
    const QString folder = QFileDialog::getExistingDirectory(this, "Please choose destination folder:", start,
                                                             QFileDialog::ShowDirsOnly |
                                                                 QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty()) return;
    destinationEdit->setText(QString::fromStdString(platform::WithTrailingSlash(folder.toStdString())));
}

// Only an existing local folder is handed to the shell: the text is the
// user's, and anything else (a URL, an option, a program) is not opened.
void ConvertPage::OpenDestination() {
    const std::string text = destinationEdit->text().toStdString();
    if (text.empty() || text.front() != '/' || !platform::IsDirectory(text)) return;
    platform::OpenLocalPath(text);
}

}  // namespace desktop
