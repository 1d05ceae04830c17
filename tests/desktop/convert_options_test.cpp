// The convert page's image and output options: the type, colours and
// compression rules, loading and saving Settings.ini, the capture clamps, the
// size rules, the edition rule, "Open" and the start without an encoder.
#include <QFileDialog>
#include <QTimer>
#include <map>

#include "convert_page_support.h"
#include "main_window.h"
#include "platform/ini.h"
#include "settings.h"

using namespace desktop;
using namespace convertpage;

namespace {

// The array index doubles as the compression number. CheckedRadio returns it and the tests compare
// it with saved compression values. For example, compression=5 restores ccittG4Radio.
const char* const kRadios[7] = {"noCompressionRadio", "lzwRadio", "packbitsRadio", "rleRadio", "ccittG3Radio", "ccittG4Radio", "jpegCompressionRadio"};

// setCurrentIndex alone does not emit activated, so the helper emits it too. Handlers tied to the
// user's pick then run as after a real choice.
void Choose(QWidget& page, const char* comboName, int index) {
    auto* combo = Ctl<QComboBox>(page, comboName);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Returns the index of the first checked radio in kRadios, or -1 when none is checked.
int CheckedRadio(QWidget& page) {
    for (int i = 0; i < 7; ++i)
        if (Ctl<QAbstractButton>(page, kRadios[i])->isChecked()) return i;
    return -1;
}

// Reads fifteen Settings keys. An absent key comes back as "<missing>", so a key that was never
// written can't match any expected value.
std::map<std::string, std::string> ReadKeys(const std::string& ini) {
    std::map<std::string, std::string> values;
    for (const char* key : {"output", "outMode", "xdpi", "ydpi", "type", "color", "scolor", "compression", "multpage",
                            "tif_pos", "jpg_pos", "sizecustom", "sizetype", "width", "height"})
        values[key] = platform::ReadIniString(ini, "Settings", key, "<missing>");
    return values;
}

}  // namespace

// No window is made in init: each test first writes the settings it needs and then opens its own
// window, because the settings are read when the window opens.
class ConvertOptionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Scratch> scratch_;
    std::unique_ptr<MessageRecorder> box_;

    void WriteIni(const QString& lines) {
        // Wraps the given key=value lines under a [Settings] header, replacing the scratch
        // settings file.
        QVERIFY(testsupport::WriteFile(scratch_->settings, "[Settings]\n" + lines.toStdString() + "\n"));
    }

private slots:
    void init() {
        scratch_ = std::make_unique<Scratch>();
        box_ = std::make_unique<MessageRecorder>();
    }
    void cleanup() {
        box_.reset();
        scratch_.reset();
    }

    // Tab goes through the page in reading order: the list and its buttons,
    // the Image group, resolution and size, Output, then Convert.
    void tabGoesInReadingOrder() {
        // This is the expected Tab order. Widgets not in the list, such as labels, are ignored.
        const std::vector<QString> order = {
            "fileList", "addButton", "addFolderButton", "removeButton", "upButton", "downButton",
            "typeCombo", "colorsCombo", "noCompressionRadio", "lzwRadio", "packbitsRadio", "rleRadio",
            "ccittG3Radio", "ccittG4Radio", "jpegCompressionRadio", "jpegQualitySlider", "tiffQualitySlider",
            "multiPageCheck", "xDpiCombo", "yDpiCombo", "customSizeCheck", "paperSizeCombo", "widthEdit",
            "heightEdit", "sourceFolderRadio", "destinationFolderRadio", "destinationEdit",
            "browseDestinationButton", "openDestinationButton", "convertButton"};
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        std::vector<QString> seen;
        QWidget* at = Ctl(page, "fileList");
        // Walks nextInFocusChain from fileList and collects each listed name once, in first-seen
        // order, until all are found or 1000 steps pass. A widget missing from the chain leaves
        // seen short, and the comparison fails.
        for (int step = 0; step < 1000 && seen.size() < order.size(); ++step, at = at->nextInFocusChain())
            if (std::find(order.begin(), order.end(), at->objectName()) != order.end() &&
                std::find(seen.begin(), seen.end(), at->objectName()) == seen.end())
                seen.push_back(at->objectName());
        QCOMPARE(seen, order);
    }

    // A user's choice of type and then colours: the colours list, which
    // options show, which compression radios are enabled and checked, and the
    // TIFF quality slider.
    void typeAndColoursRules_data() {
        // Type indexes, by row name, are BMP 0, EMF 1, WMF 2, JPEG 3, PNG 4, GIF 5, TIFF 6 and PCX
        // 7. checked is the kRadios index left checked after the choices.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("colours");
        QTest::addColumn<QStringList>("colourList");
        QTest::addColumn<QStringList>("shown");     // among the option controls
        QTest::addColumn<QStringList>("enabled");   // among the compression radios
        QTest::addColumn<int>("checked");
        const QStringList six = {"High Color (24bits)",   "256 Colorized (8bits)", "256 Grayscale (8bits)",
                                 "16 Colorized (4bits)", "16 Grayscale (4bits)",  "2 black/white (1bits)"};
        const QStringList tiffShown = {"colorsLabel", "colorsCombo", "compressionLabel", "noCompressionRadio", "lzwRadio", "packbitsRadio", "rleRadio", "ccittG3Radio", "ccittG4Radio", "jpegCompressionRadio", "tiffQualitySlider", "tiffQualityLabel", "multiPageCheck"};
        QTest::newRow("BMP") << 0 << 3 << six << QStringList{"colorsLabel", "colorsCombo"} << QStringList{} << 1;
        QTest::newRow("EMF: no colours") << 1 << 0 << six << QStringList{} << QStringList{} << 1;
        QTest::newRow("WMF: no colours") << 2 << 0 << six << QStringList{} << QStringList{} << 1;
        // JPEG keeps only "High Color" and "256 Grayscale", so colours index 1 is the grey entry.
        QTest::newRow("JPEG") << 3 << 1 << QStringList{six[0], six[2]}
                              << QStringList{"colorsLabel", "colorsCombo", "jpegQualitySlider", "jpegQualityLabel", "qualityLabel"} << QStringList{} << 1;
        QTest::newRow("PNG") << 4 << 5 << six << QStringList{"colorsLabel", "colorsCombo"} << QStringList{} << 1;
        QTest::newRow("GIF: no 24 bits") << 5 << 0 << six.mid(1) << QStringList{"colorsLabel", "colorsCombo"} << QStringList{} << 1;
        QTest::newRow("PCX") << 7 << 2 << six << QStringList{"colorsLabel", "colorsCombo"} << QStringList{} << 1;
        // TIFF 24 bits allows None, LZW, PackBits and JPEG and ends with PackBits (2) checked. The
        // restored JPEG (6) does not survive the choices.
        QTest::newRow("TIFF 24 bits") << 6 << 0 << six << tiffShown << QStringList{"noCompressionRadio", "lzwRadio", "packbitsRadio", "jpegCompressionRadio"} << 2;
        QTest::newRow("TIFF 256 colours") << 6 << 1 << six << tiffShown << QStringList{"noCompressionRadio", "lzwRadio", "packbitsRadio"} << 1;
        QTest::newRow("TIFF 256 greys") << 6 << 2 << six << tiffShown << QStringList{"noCompressionRadio", "lzwRadio", "packbitsRadio", "jpegCompressionRadio"} << 2;
        QTest::newRow("TIFF 16 colours") << 6 << 3 << six << tiffShown << QStringList{"noCompressionRadio", "lzwRadio", "packbitsRadio"} << 1;
        QTest::newRow("TIFF 16 greys") << 6 << 4 << six << tiffShown << QStringList{"noCompressionRadio", "lzwRadio", "packbitsRadio"} << 1;
        // TIFF black/white swaps PackBits and JPEG for RLE and the two CCITT radios, and ends with
        // CCITT G4 (4) checked.
        QTest::newRow("TIFF black/white") << 6 << 5 << six << tiffShown
                                          << QStringList{"noCompressionRadio", "lzwRadio", "rleRadio", "ccittG3Radio", "ccittG4Radio"} << 4;
    }
    void typeAndColoursRules() {
        QFETCH(int, type);
        QFETCH(int, colours);
        QFETCH(QStringList, colourList);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, enabled);
        QFETCH(int, checked);
        // type=4 (PNG) and compression=6 are restored first. The rows then check that the user's
        // later choices decide the outcome.
        WriteIni("type=4\ncompression=6");  // what the first show restored does not matter
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        Choose(page, "typeCombo", type);
        // EMF and WMF hide the colours combo, so their colours value is never applied.
        if (Shown(page, "colorsCombo")) Choose(page, "colorsCombo", colours);

        auto* combo = Ctl<QComboBox>(page, "colorsCombo");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        QCOMPARE(items, colourList);
        for (const char* id : {"colorsLabel", "colorsCombo", "compressionLabel", "noCompressionRadio", "lzwRadio", "packbitsRadio", "rleRadio", "ccittG3Radio", "ccittG4Radio", "jpegCompressionRadio", "jpegQualitySlider", "tiffQualitySlider", "tiffQualityLabel", "jpegQualityLabel", "qualityLabel", "multiPageCheck"})
            QVERIFY2(Shown(page, id) == shown.contains(id), id);
        // Only TIFF shows the compression radios, so their states are checked only there.
        if (type == 6) {
            for (const char* id : kRadios) QVERIFY2(Enabled(page, id) == enabled.contains(id), id);
            QCOMPARE(CheckedRadio(page), checked);
            // No colour starts with "JPEG" compression, so the TIFF quality stays off.
            QVERIFY(!Enabled(page, "tiffQualitySlider"));
            QVERIFY(!Enabled(page, "tiffQualityLabel"));
        }
    }

    // The TIFF quality controls follow the "JPEG" radio on clicks, on the
    // first show's restore and after a return to the page.
    void tiffQualityFollowsJpegCompression() {
        // TIFF with 24-bit colours allows JPEG compression, so compression=6 is restored as
        // checked with the quality controls on.
        WriteIni("type=6\ncolor=0\ncompression=6");
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        QCOMPARE(CheckedRadio(page), 6);
        QVERIFY(Enabled(page, "jpegCompressionRadio"));
        QVERIFY(Enabled(page, "tiffQualitySlider"));
        QVERIFY(Enabled(page, "tiffQualityLabel"));
        const struct {
            const char* radio;
            bool quality;
        } clicks[] = {{"lzwRadio", false}, {"jpegCompressionRadio", true}, {"packbitsRadio", false}, {"noCompressionRadio", false}, {"jpegCompressionRadio", true}};
        // After each click, the slider and its label must be enabled exactly when the JPEG radio
        // is the one checked.
        for (const auto& c : clicks) {
            Ctl<QAbstractButton>(page, c.radio)->click();
            QCOMPARE(Enabled(page, "tiffQualitySlider"), c.quality);
            QCOMPARE(Enabled(page, "tiffQualityLabel"), c.quality);
        }
        // Another page and back: "JPEG" stays checked, and so does its quality.
        dlg->convertPage().ShowPage(false);
        dlg->convertPage().ShowPage(true);
        QCOMPARE(Ctl<QComboBox>(page, "colorsCombo")->currentIndex(), 0);
        QCOMPARE(CheckedRadio(page), 6);
        QVERIFY(Enabled(page, "tiffQualitySlider"));
    }

    // The first show restores the saved colours and compression, and so does
    // every later show with the user's own choice; the type is the one the
    // settings hold, and a type changed meanwhile whose list lacks the colours
    // entry starts at its first.
    void showsKeepTheColoursAndCompressionAndTakeTheSavedType() {
        // color=5 (black/white) and compression=5 (CCITT G4) must both be restored on the first
        // show.
        WriteIni("type=6\ncolor=5\ncompression=5");
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        QCOMPARE(Ctl<QComboBox>(page, "colorsCombo")->currentIndex(), 5);
        QCOMPARE(CheckedRadio(page), 5);

        Choose(page, "colorsCombo", 2);                          // "256 Grayscale (8bits)"
        Ctl<QAbstractButton>(page, kRadios[1])->click();  // LZW
        page.ShowPage(false);
        page.ShowPage(true);
        QCOMPARE(Ctl<QComboBox>(page, "colorsCombo")->currentText(), QString("256 Grayscale (8bits)"));
        QCOMPARE(CheckedRadio(page), 1);
        // The captured settings follow the controls, so a batch started now would use grey with
        // LZW.
        QCOMPARE(page.ChosenSettings().colorIndex, 2);  // the next batch uses them
        QCOMPARE(page.ChosenSettings().colorText, std::string("256 Grayscale (8bits)"));
        QCOMPARE(page.ChosenSettings().tiffCompression, 1);

        Choose(page, "colorsCombo", 5);
        page.ShowPage(false);
        // JPEG's colours list has two entries, so the saved index 5 falls outside it and the combo
        // starts at 0. The JPEG quality slider appears with the new type.
        dlg->settings().formatIndex = 3;  // as the monitor page would
        page.ShowPage(true);
        QCOMPARE(Ctl<QComboBox>(page, "typeCombo")->currentIndex(), 3);
        QCOMPARE(Ctl<QComboBox>(page, "colorsCombo")->currentIndex(), 0);
        QVERIFY(Shown(page, "jpegQualitySlider"));
    }

    // Load, then save on closing: every key, with missing and odd values.
    void loadThenSaveEveryKey_data() {
        QTest::addColumn<QString>("ini");
        // Each expected line is parsed and compared in loadThenSaveEveryKey below.
        QTest::addColumn<QString>("expected");  // key=value lines; <output> stands for the default folder
        // With an empty file, every key is saved at its default on closing.
        QTest::newRow("missing keys: defaults")
            << "" << "output=<output>\noutMode=0\nxdpi=150\nydpi=150\ntype=6\ncolor=0\nscolor=High Color (24bits)\n"
                     "compression=2\nmultpage=0\ntif_pos=75\njpg_pos=75\nsizecustom=0\nsizetype=A4\nwidth=594\nheight=842";
        // xdpi=250, which is not in the list, is kept. ydpi=10 comes back as 100, scolor is
        // rewritten to the text of colour index 1, and sizetype "le" becomes "Letter".
        QTest::newRow("odd values")
            << "output=/srv/out/\noutMode=1\nxdpi=250\nydpi=10\ntype=6\ncolor=1\nscolor=kept?\ncompression=3\n"
               "multpage=1\ntif_pos=40\njpg_pos=100\nsizecustom=1\nsizetype=le\nwidth=17\nheight=1000"
            << "output=/srv/out/\noutMode=1\nxdpi=250\nydpi=100\ntype=6\ncolor=1\nscolor=256 Colorized (8bits)\n"
               "compression=3\nmultpage=1\ntif_pos=40\njpg_pos=100\nsizecustom=1\nsizetype=Letter\nwidth=17\nheight=1000";
        // Values no control can show are shown, used and saved as their key's
        // default; the resolutions are the editable combos' own matter.
        QTest::newRow("out of range")
            << "outMode=7\ntype=42\ncolor=9\nsizetype=zz\nxdpi=5000\nydpi=-3\ntif_pos=-20\njpg_pos=150\n"
               "compression=8\nmultpage=2\nsizecustom=-1\nwidth=-100\nheight=99999999999"
            << "output=<output>\noutMode=0\nxdpi=600\nydpi=150\ntype=6\ncolor=0\nscolor=High Color (24bits)\n"
               "compression=2\nmultpage=0\ntif_pos=75\njpg_pos=75\nsizecustom=0\nsizetype=A4\nwidth=594\nheight=842";
        // With JPEG, colour index 2 is beyond the two-entry list, so it is saved as 0 with the
        // matching text.
        QTest::newRow("colours beyond the type's list")
            << "type=3\ncolor=2\ncompression=6"
            // Outside TIFF the compression is not restored: the page's own 1 is saved.
            << "output=<output>\noutMode=0\nxdpi=150\nydpi=150\ntype=3\ncolor=0\nscolor=High Color (24bits)\n"
               "compression=1\nmultpage=0\ntif_pos=75\njpg_pos=75\nsizecustom=0\nsizetype=A4\nwidth=594\nheight=842";
    }
    void loadThenSaveEveryKey() {
        QFETCH(QString, ini);
        QFETCH(QString, expected);
        WriteIni(ini);
        // The default output folder lies under the scratch home and is expected as the saved
        // output whenever none was given.
        const std::string output = scratch_->home + "Tolvane/Pixmora Converter/";
        {
            auto dlg = OpenWindow(scratch_->settings);
            // For the out-of-range row, the controls must show the defaults too, not only the
            // saved file.
            if (ini.contains("type=42")) {
                ConvertPage& page = dlg->convertPage();
                QCOMPARE(Ctl<QComboBox>(page, "typeCombo")->currentText(), QString("TIFF"));
                QCOMPARE(Ctl<QComboBox>(page, "colorsCombo")->currentText(), QString("High Color (24bits)"));
                QCOMPARE(Ctl<QSlider>(page, "jpegQualitySlider")->value(), 75);
                QCOMPARE(Ctl<QLabel>(page, "jpegQualityLabel")->text(), QString("75%"));
                QCOMPARE(Ctl<QLineEdit>(page, "widthEdit")->text(), QString("594"));
                QCOMPARE(Ctl<QLineEdit>(page, "heightEdit")->text(), QString("842"));
            }
            // With xdpi=250 restored, the combo holds ten entries instead of the usual nine.
            if (ini.contains("xdpi=250")) QCOMPARE(Ctl<QComboBox>(dlg->convertPage(), "xDpiCombo")->count(), 10);  // 250 after 600
            // done(0) ends the dialog the way closing does, which makes the page save. The window
            // is destroyed at the block's end, before the file is read.
            static_cast<QDialog*>(dlg.get())->done(0);
        }
        std::map<std::string, std::string> want;
        // Each expected "key=value" line is split at its first '=', and "<output>" is replaced by
        // the default folder.
        for (const QString& line : expected.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            want[line.left(eq).toStdString()] = line.mid(eq + 1).replace("<output>", QString::fromStdString(output)).toStdString();
        }
        // Comparing whole "key=value" strings makes a failure message name the key.
        for (const auto& [key, value] : ReadKeys(scratch_->settings)) QCOMPARE(QString::fromStdString(key + "=" + value), QString::fromStdString(key + "=" + want[key]));
        // When the default output folder was saved, it must also exist as a directory.
        if (want["output"] == output) QVERIFY(QFileInfo(QString::fromStdString(output)).isDir());
    }

    // Below 72 the value falls back to 150 and above 600 it clamps to 600. An empty or non-numeric
    // text also gives 150, and leading digits are parsed, so "300dpi" gives 300. For example, 71
    // gives 150, not 72.
    void capturedResolutionIsClamped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("captured");
        QTest::newRow("50") << "50" << 150;
        QTest::newRow("71") << "71" << 150;
        QTest::newRow("72") << "72" << 72;
        QTest::newRow("600") << "600" << 600;
        QTest::newRow("601") << "601" << 600;
        QTest::newRow("empty") << "" << 150;
        QTest::newRow("letters") << "abc" << 150;
        QTest::newRow("digits then letters") << "300dpi" << 300;
    }
    void capturedResolutionIsClamped() {
        QFETCH(QString, typed);
        QFETCH(int, captured);
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        // setEditText sets the text without key events, while yDpi gets an in-range 96 that must
        // pass through unchanged.
        Ctl<QComboBox>(page, "xDpiCombo")->setEditText(typed);
        Ctl<QComboBox>(page, "yDpiCombo")->setEditText("96");
        QCOMPARE(page.ChosenSettings().xDpi, captured);
        QCOMPARE(page.ChosenSettings().yDpi, 96);
        QCOMPARE(Ctl<QComboBox>(page, "xDpiCombo")->currentText(), typed);  // the combo keeps what was typed
    }

    // Typed over the selected text, key by key as a user does: the field keeps
    // what was typed (no list entry completes it) and the capture clamps it.
    void typedResolutionIsTakenAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("captured");
        QTest::newRow("50") << "50" << 150;
        QTest::newRow("30") << "30" << 150;
        QTest::newRow("100") << "100" << 100;
        QTest::newRow("601") << "601" << 600;
    }
    void typedResolutionIsTakenAsTyped() {
        QFETCH(QString, typed);
        QFETCH(int, captured);
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        // Key clicks go to the focused widget, which needs an active window.
        QApplication::setActiveWindow(dlg.get());  // keys reach a focused field, as at the desk
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        for (QComboBox* combo : {Ctl<QComboBox>(page, "xDpiCombo"), Ctl<QComboBox>(page, "yDpiCombo")}) {
            QLineEdit* edit = combo->lineEdit();
            edit->setFocus();
            // selectAll makes the typed keys replace the current text.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Tab);
            // The combo keeps exactly the typed text, and its count stays 9, so nothing is
            // completed from or added to the list.
            QCOMPARE(combo->currentText(), typed);
            QCOMPARE(combo->count(), 9);
        }
        QCOMPARE(page.ChosenSettings().xDpi, captured);
        QCOMPARE(page.ChosenSettings().yDpi, captured);
    }

    // The three size controls start disabled.
    void customSizeRules() {
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        for (const char* id : {"paperSizeCombo", "widthEdit", "heightEdit"}) QVERIFY(!Enabled(page, id));
        // Checking the box enables the paper combo, while the width and height fields stay
        // disabled until "Custom" is picked.
        Ctl<QAbstractButton>(page, "customSizeCheck")->click();
        QVERIFY(Enabled(page, "paperSizeCombo"));
        QVERIFY(!Enabled(page, "widthEdit"));
        Choose(page, "paperSizeCombo", 12);  // "Custom"
        QVERIFY(Enabled(page, "widthEdit") && Enabled(page, "heightEdit"));
        Ctl<QLineEdit>(page, "widthEdit")->setText("1000");
        // A named size overwrites the typed width with its own values, here 612 by 792 for Letter,
        // and disables the fields again.
        Choose(page, "paperSizeCombo", 8);  // "Letter"
        QCOMPARE(Text(page, "widthEdit"), QString("612"));
        QCOMPARE(Text(page, "heightEdit"), QString("792"));
        QVERIFY(!Enabled(page, "widthEdit"));
        Choose(page, "paperSizeCombo", 4);  // "A4"
        QCOMPARE(page.ChosenSettings().customSize, 1);
        QCOMPARE(page.ChosenSettings().sizeType, std::string("A4"));
        QCOMPARE(page.ChosenSettings().customWidth, 594);
        QCOMPARE(page.ChosenSettings().customHeight, 842);
        // Unchecked: everything disabled, the texts still captured.
        Ctl<QAbstractButton>(page, "customSizeCheck")->click();
        for (const char* id : {"paperSizeCombo", "widthEdit", "heightEdit"}) QVERIFY(!Enabled(page, id));
        QCOMPARE(page.ChosenSettings().customSize, 0);
        QCOMPARE(page.ChosenSettings().customWidth, 594);
    }

    void tiffOnlyEditionKeepsTypeTiff() {
        WriteIni("type=3");
        {
            // The TIFF-only edition forces TIFF (6) and locks the type combo, despite the saved
            // type=3.
            auto dlg = OpenWindow(scratch_->settings, Edition::TiffOnly);
            ConvertPage& page = dlg->convertPage();
            QCOMPARE(Ctl<QComboBox>(page, "typeCombo")->currentIndex(), 6);
            QVERIFY(!Enabled(page, "typeCombo"));
            QVERIFY(Shown(page, "noCompressionRadio"));
            static_cast<QDialog*>(dlg.get())->done(0);
        }
        // The forced type is not written back: the saved 3 stays, while other keys such as xdpi
        // are still saved.
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "type", ""), std::string("3"));
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "xdpi", ""), std::string("150"));
    }

    // Texts keep clear of the controls they name, and the Colors combo stays
    // inside the Image group, for the TIFF and the JPEG rows alike.
    void optionTextsKeepClearOfTheirControls() {
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        // Finds a QLabel by its exact text and aborts the run through qFatal if none matches.
        const auto label = [&](const char* text) -> QWidget* {
            for (QLabel* l : page.findChildren<QLabel*>())
                if (l->text() == text) return l;
            qFatal("no label %s", text);
        };
        // The text's end is the widget's x plus its size hint width, that is the width the text
        // needs rather than the widget's current width.
        const auto textEnd = [](QWidget* w) { return w->x() + w->sizeHint().width(); };
        const QRect image = Ctl(page, "imageGroup")->geometry();
        // Each type refills the colours list. qWait lets the layout settle before checking that
        // the combo stays inside the Image group.
        for (int type = 0; type < 8; ++type) {  // each type refills the list; the combo may not grow out
            Choose(page, "typeCombo", type);
            QTest::qWait(50);
            QVERIFY2(image.contains(Ctl(page, "colorsCombo")->geometry()), qPrintable(QString::number(type)));
        }
        Choose(page, "typeCombo", 6);
        QVERIFY(textEnd(label("Colors")) < Ctl(page, "colorsCombo")->x());
        QVERIFY(textEnd(label("Compression")) < Ctl(page, "noCompressionRadio")->x());
        QVERIFY(textEnd(label("Quality")) < Ctl(page, "jpegQualitySlider")->x());
        QVERIFY(textEnd(label("Width")) < Ctl(page, "widthEdit")->x());
        QVERIFY(textEnd(label("Height")) < Ctl(page, "heightEdit")->x());
        // The moved rows still fit: the rightmost radio and both quality labels.
        for (const char* id : {"packbitsRadio", "ccittG4Radio", "tiffQualityLabel", "jpegQualityLabel"}) QVERIFY2(textEnd(Ctl(page, id)) <= image.right(), id);
    }

    // The source-folder radio is checked by default, which keeps the destination edit and its two
    // buttons disabled.
    void outputRadiosAndBrowse() {
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        QVERIFY(Ctl<QAbstractButton>(page, "sourceFolderRadio")->isChecked());
        for (const char* id : {"destinationEdit", "browseDestinationButton", "openDestinationButton"}) QVERIFY(!Enabled(page, id));
        Ctl<QAbstractButton>(page, "destinationFolderRadio")->click();
        for (const char* id : {"destinationEdit", "browseDestinationButton", "openDestinationButton"}) QVERIFY(Enabled(page, id));
        const QString chosen = QString::fromStdString(scratch_->dir.path + "dest");
        const QString current = QString::fromStdString(scratch_->dir.path + "deep/current");
        QDir().mkpath(chosen);
        QDir().mkpath(current);
        // The shown destination ends in '/'. The browser opens at that folder, and the chosen
        // folder comes back with '/' appended.
        Ctl<QLineEdit>(page, "destinationEdit")->setText(current + "/");
        QString openedAt;
        // The timer fires inside the file dialog's modal loop, records where it opened, then picks
        // the chosen folder and accepts.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            openedAt = d->directory().absolutePath();
            d->setDirectory(chosen);
            d->selectFile(chosen);
            QMetaObject::invokeMethod(d, "accept");
        });
        Ctl<QAbstractButton>(page, "browseDestinationButton")->click();
        QCOMPARE(openedAt, current);  // the browser starts at the destination shown
        QCOMPARE(Text(page, "destinationEdit"), chosen + "/");
        Ctl<QAbstractButton>(page, "sourceFolderRadio")->click();
        for (const char* id : {"destinationEdit", "browseDestinationButton", "openDestinationButton"}) QVERIFY(!Enabled(page, id));
    }

    // "Open" hands only an existing local folder to the opener, as a file:// URL.
    void openStartsTheOpenerOnlyForAFolder_data() {
        // "<dir>" is replaced by the scratch path. Only an existing absolute folder, with or
        // without a trailing '/', is handed over. A file, a URL, an option-like text, a relative
        // path and empty text are all refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::newRow("folder") << "<dir>out dir" << true;
        QTest::newRow("folder with slash") << "<dir>out dir/" << true;
        QTest::newRow("missing folder") << "<dir>nothing/" << false;
        QTest::newRow("a file") << "<dir>out dir/file.pcl" << false;
        QTest::newRow("URL") << "https://example.com/" << false;
        QTest::newRow("option") << "--help" << false;
        // The working directory is set to the scratch folder, so "out dir" would resolve to an
        // existing folder. It is still refused because it is relative.
        QTest::newRow("relative") << "out dir" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openStartsTheOpenerOnlyForAFolder() {
        QFETCH(QString, text);
        QFETCH(bool, opened);
        const std::string bin = scratch_->dir.path + "bin/", record = scratch_->dir.path + "opened.txt";
        QVERIFY(testsupport::WriteFile(bin + "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n"));
        QFile::setPermissions(QString::fromStdString(bin + "xdg-open"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        MakeFile(scratch_->dir.path + "out dir/file.pcl");
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin) + ":" + oldPath);
        // The current directory is set to the scratch folder so the relative row names a real
        // folder.
        QDir::setCurrent(QString::fromStdString(scratch_->dir.path));

        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        Ctl<QAbstractButton>(page, "destinationFolderRadio")->click();
        Ctl<QLineEdit>(page, "destinationEdit")->setText(text.replace("<dir>", QString::fromStdString(scratch_->dir.path)));
        Ctl<QAbstractButton>(page, "openDestinationButton")->click();
        if (opened) {
            QTRY_VERIFY(QFile::exists(QString::fromStdString(record)) && !testsupport::ReadFile(record).empty());
            const std::string url = testsupport::ReadFile(record);
            QVERIFY2(url.rfind("file://" + scratch_->dir.path + "out%20dir", 0) == 0, url.c_str());
            // Exactly one newline means the opener received exactly one argument.
            QCOMPARE(std::count(url.begin(), url.end(), '\n'), 1);  // one argument
        } else {
            // The negative rows wait 300 ms before checking that no opener wrote the record file.
            QTest::qWait(300);
            QVERIFY(!QFile::exists(QString::fromStdString(record)));
        }
        // PATH and the current directory are restored for later tests.
        qputenv("PATH", oldPath);
        QDir::setCurrent(QDir::rootPath());
    }

    // Without the encoder library: its message once, and the window ends.
    void missingEncoderClosesTheWindow() {
        // The encoder library path points at a file that does not exist.
        auto dlg = OpenWindow(scratch_->settings, Edition::Image, scratch_->dir.path + "no/librendix.so");
        QCOMPARE(box_->shown.size(), size_t(1));
        QCOMPARE(box_->shown[0].caption, std::string("Error"));
        QCOMPARE(box_->shown[0].text, std::string("Can't find dynamic library: librendix.so,please reinstall!"));
        // After the single error message, the window closes by itself.
        QTRY_VERIFY(!dlg->isVisible());
        // No encoder is bound.
        QVERIFY(!dlg->convertPage().EncoderBound());
        // The page still saved its settings on the way out.
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "xdpi", ""), std::string("150"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application look is applied first, so the layout and text-width checks run under the
    // application's own look.
    desktop::ApplyApplicationLook();
    ConvertOptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "convert_options_test.moc"
