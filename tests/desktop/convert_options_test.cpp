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

const int kRadios[7] = {1117, 1118, 1119, 1120, 1121, 1122, 1123};

void Choose(QWidget& page, int comboId, int index) {
    auto* combo = Ctl<QComboBox>(page, comboId);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

int CheckedRadio(QWidget& page) {
    for (int i = 0; i < 7; ++i)
        if (Ctl<QAbstractButton>(page, kRadios[i])->isChecked()) return i;
    return -1;
}

std::map<std::string, std::string> ReadKeys(const std::string& ini) {
    std::map<std::string, std::string> values;
    for (const char* key : {"output", "outMode", "xdpi", "ydpi", "type", "color", "scolor", "compression", "multpage",
                            "tif_pos", "jpg_pos", "sizecustom", "sizetype", "width", "height"})
        values[key] = platform::ReadIniString(ini, "Settings", key, "<missing>");
    return values;
}

}  // namespace

class ConvertOptionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Scratch> scratch_;
    std::unique_ptr<MessageRecorder> box_;

    void WriteIni(const QString& lines) {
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

    // A user's choice of type and then colours: the colours list, which
    // options show, which compression radios are enabled and checked, and the
    // TIFF quality slider.
    void typeAndColoursRules_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("colours");
        QTest::addColumn<QStringList>("colourList");
        QTest::addColumn<QList<int>>("shown");     // among the option controls
        QTest::addColumn<QList<int>>("enabled");   // among the compression radios
        QTest::addColumn<int>("checked");
        const QStringList six = {"High Color (24bits)",   "256 Colorized (8bits)", "256 Grayscale (8bits)",
                                 "16 Colorized (4bits)", "16 Grayscale (4bits)",  "2 black/white (1bits)"};
        const QList<int> tiffShown = {1129, 1115, 1128, 1117, 1118, 1119, 1120, 1121, 1122, 1123, 1125, 1126, 1116};
        QTest::newRow("BMP") << 0 << 3 << six << QList<int>{1129, 1115} << QList<int>{} << 1;
        QTest::newRow("EMF: no colours") << 1 << 0 << six << QList<int>{} << QList<int>{} << 1;
        QTest::newRow("WMF: no colours") << 2 << 0 << six << QList<int>{} << QList<int>{} << 1;
        QTest::newRow("JPEG") << 3 << 1 << QStringList{six[0], six[2]}
                              << QList<int>{1129, 1115, 1124, 1127, 1130} << QList<int>{} << 1;
        QTest::newRow("PNG") << 4 << 5 << six << QList<int>{1129, 1115} << QList<int>{} << 1;
        QTest::newRow("GIF: no 24 bits") << 5 << 0 << six.mid(1) << QList<int>{1129, 1115} << QList<int>{} << 1;
        QTest::newRow("PCX") << 7 << 2 << six << QList<int>{1129, 1115} << QList<int>{} << 1;
        QTest::newRow("TIFF 24 bits") << 6 << 0 << six << tiffShown << QList<int>{1117, 1118, 1119, 1123} << 2;
        QTest::newRow("TIFF 256 colours") << 6 << 1 << six << tiffShown << QList<int>{1117, 1118, 1119} << 1;
        QTest::newRow("TIFF 256 greys") << 6 << 2 << six << tiffShown << QList<int>{1117, 1118, 1119, 1123} << 2;
        QTest::newRow("TIFF 16 colours") << 6 << 3 << six << tiffShown << QList<int>{1117, 1118, 1119} << 1;
        QTest::newRow("TIFF 16 greys") << 6 << 4 << six << tiffShown << QList<int>{1117, 1118, 1119} << 1;
        QTest::newRow("TIFF black/white") << 6 << 5 << six << tiffShown
                                          << QList<int>{1117, 1118, 1120, 1121, 1122} << 4;
    }
    void typeAndColoursRules() {
        QFETCH(int, type);
        QFETCH(int, colours);
        QFETCH(QStringList, colourList);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, enabled);
        QFETCH(int, checked);
        WriteIni("type=4\ncompression=6");  // what the first show restored does not matter
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        Choose(page, 1114, type);
        if (Shown(page, 1115)) Choose(page, 1115, colours);

        auto* combo = Ctl<QComboBox>(page, 1115);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        QCOMPARE(items, colourList);
        for (int id : {1129, 1115, 1128, 1117, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127, 1130, 1116})
            QVERIFY2(Shown(page, id) == shown.contains(id), qPrintable(QString::number(id)));
        if (type == 6) {
            for (int id : kRadios) QVERIFY2(Enabled(page, id) == enabled.contains(id), qPrintable(QString::number(id)));
            QCOMPARE(CheckedRadio(page), checked);
            // No colour starts with "JPEG" compression, so the TIFF quality stays off.
            QVERIFY(!Enabled(page, 1125));
            QVERIFY(!Enabled(page, 1126));
        }
    }

    // The TIFF quality controls follow the "JPEG" radio on clicks, on the
    // first show's restore and after a return to the page.
    void tiffQualityFollowsJpegCompression() {
        WriteIni("type=6\ncolor=0\ncompression=6");
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        QCOMPARE(CheckedRadio(page), 6);
        QVERIFY(Enabled(page, 1123));
        QVERIFY(Enabled(page, 1125));
        QVERIFY(Enabled(page, 1126));
        const struct {
            int radio;
            bool quality;
        } clicks[] = {{1118, false}, {1123, true}, {1119, false}, {1117, false}, {1123, true}};
        for (const auto& c : clicks) {
            Ctl<QAbstractButton>(page, c.radio)->click();
            QCOMPARE(Enabled(page, 1125), c.quality);
            QCOMPARE(Enabled(page, 1126), c.quality);
        }
        // Another page and back: "JPEG" stays checked, and so does its quality.
        dlg->convertPage().ShowPage(false);
        dlg->convertPage().ShowPage(true);
        QCOMPARE(Ctl<QComboBox>(page, 1115)->currentIndex(), 0);
        QCOMPARE(CheckedRadio(page), 6);
        QVERIFY(Enabled(page, 1125));
    }

    // The first show restores the saved colours and compression, and so does
    // every later show with the user's own choice; the type is the one the
    // settings hold, and a type changed meanwhile whose list lacks the colours
    // entry starts at its first.
    void showsKeepTheColoursAndCompressionAndTakeTheSavedType() {
        WriteIni("type=6\ncolor=5\ncompression=5");
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        QCOMPARE(Ctl<QComboBox>(page, 1115)->currentIndex(), 5);
        QCOMPARE(CheckedRadio(page), 5);

        Choose(page, 1115, 2);                          // "256 Grayscale (8bits)"
        Ctl<QAbstractButton>(page, kRadios[1])->click();  // LZW
        page.ShowPage(false);
        page.ShowPage(true);
        QCOMPARE(Ctl<QComboBox>(page, 1115)->currentText(), QString("256 Grayscale (8bits)"));
        QCOMPARE(CheckedRadio(page), 1);
        page.CaptureConversionSettings();  // the next batch uses them
        QCOMPARE(page.settings.colorIndex, 2);
        QCOMPARE(page.settings.colorText, std::string("256 Grayscale (8bits)"));
        QCOMPARE(page.settings.tiffCompression, 1);

        Choose(page, 1115, 5);
        page.ShowPage(false);
        dlg->settings().formatIndex = 3;  // as the monitor page would
        page.ShowPage(true);
        QCOMPARE(Ctl<QComboBox>(page, 1114)->currentIndex(), 3);
        QCOMPARE(Ctl<QComboBox>(page, 1115)->currentIndex(), 0);
        QVERIFY(Shown(page, 1124));
    }

    // Load, then save on closing: every key, with missing and odd values.
    void loadThenSaveEveryKey_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("expected");  // key=value lines; <output> stands for the default folder
        QTest::newRow("missing keys: defaults")
            << "" << "output=<output>\noutMode=0\nxdpi=150\nydpi=150\ntype=6\ncolor=0\nscolor=High Color (24bits)\n"
                     "compression=2\nmultpage=0\ntif_pos=75\njpg_pos=75\nsizecustom=0\nsizetype=A4\nwidth=594\nheight=842";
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
        const std::string output = scratch_->home + "Tolvane/Pixmora Converter/";
        {
            auto dlg = OpenWindow(scratch_->settings);
            if (ini.contains("type=42")) {
                ConvertPage& page = dlg->convertPage();
                QCOMPARE(Ctl<QComboBox>(page, 1114)->currentText(), QString("TIFF"));
                QCOMPARE(Ctl<QComboBox>(page, 1115)->currentText(), QString("High Color (24bits)"));
                QCOMPARE(page.jpegQualitySlider->value(), 75);
                QCOMPARE(Ctl<QLabel>(page, 1127)->text(), QString("75%"));
                QCOMPARE(Ctl<QLineEdit>(page, 1108)->text(), QString("594"));
                QCOMPARE(Ctl<QLineEdit>(page, 1110)->text(), QString("842"));
            }
            if (ini.contains("xdpi=250")) QCOMPARE(dlg->convertPage().xDpiCombo->count(), 10);  // 250 after 600
            static_cast<QDialog*>(dlg.get())->done(0);
        }
        std::map<std::string, std::string> want;
        for (const QString& line : expected.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            want[line.left(eq).toStdString()] = line.mid(eq + 1).replace("<output>", QString::fromStdString(output)).toStdString();
        }
        for (const auto& [key, value] : ReadKeys(scratch_->settings)) QCOMPARE(QString::fromStdString(key + "=" + value), QString::fromStdString(key + "=" + want[key]));
        if (want["output"] == output) QVERIFY(QFileInfo(QString::fromStdString(output)).isDir());
    }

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
        page.xDpiCombo->setEditText(typed);
        page.yDpiCombo->setEditText("96");
        page.CaptureConversionSettings();
        QCOMPARE(page.settings.xDpi, captured);
        QCOMPARE(page.settings.yDpi, 96);
        QCOMPARE(page.xDpiCombo->currentText(), typed);  // the combo keeps what was typed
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
        QApplication::setActiveWindow(dlg.get());  // keys reach a focused field, as at the desk
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        for (QComboBox* combo : {page.xDpiCombo, page.yDpiCombo}) {
            QLineEdit* edit = combo->lineEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Tab);
            QCOMPARE(combo->currentText(), typed);
            QCOMPARE(combo->count(), 9);
        }
        page.CaptureConversionSettings();
        QCOMPARE(page.settings.xDpi, captured);
        QCOMPARE(page.settings.yDpi, captured);
    }

    void customSizeRules() {
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        for (int id : {1109, 1108, 1110}) QVERIFY(!Enabled(page, id));
        Ctl<QAbstractButton>(page, 1111)->click();
        QVERIFY(Enabled(page, 1109));
        QVERIFY(!Enabled(page, 1108));
        Choose(page, 1109, 12);  // "Custom"
        QVERIFY(Enabled(page, 1108) && Enabled(page, 1110));
        Ctl<QLineEdit>(page, 1108)->setText("1000");
        Choose(page, 1109, 8);  // "Letter"
        QCOMPARE(Text(page, 1108), QString("612"));
        QCOMPARE(Text(page, 1110), QString("792"));
        QVERIFY(!Enabled(page, 1108));
        Choose(page, 1109, 4);  // "A4"
        page.CaptureConversionSettings();
        QCOMPARE(page.settings.customSize, 1);
        QCOMPARE(page.settings.sizeType, std::string("A4"));
        QCOMPARE(page.settings.customWidth, 594);
        QCOMPARE(page.settings.customHeight, 842);
        // Unchecked: everything disabled, the texts still captured.
        Ctl<QAbstractButton>(page, 1111)->click();
        for (int id : {1109, 1108, 1110}) QVERIFY(!Enabled(page, id));
        page.CaptureConversionSettings();
        QCOMPARE(page.settings.customSize, 0);
        QCOMPARE(page.settings.customWidth, 594);
    }

    void tiffOnlyEditionKeepsTypeTiff() {
        WriteIni("type=3");
        {
            auto dlg = OpenWindow(scratch_->settings, Edition::TiffOnly);
            ConvertPage& page = dlg->convertPage();
            QCOMPARE(Ctl<QComboBox>(page, 1114)->currentIndex(), 6);
            QVERIFY(!Enabled(page, 1114));
            QVERIFY(Shown(page, 1117));
            static_cast<QDialog*>(dlg.get())->done(0);
        }
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "type", ""), std::string("3"));
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "xdpi", ""), std::string("150"));
    }

    // Texts keep clear of the controls they name, and the Colors combo stays
    // inside the Image group, for the TIFF and the JPEG rows alike.
    void optionTextsKeepClearOfTheirControls() {
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        const auto label = [&](const char* text) -> QWidget* {
            for (QLabel* l : page.findChildren<QLabel*>())
                if (l->text() == text) return l;
            qFatal("no label %s", text);
        };
        const auto textEnd = [](QWidget* w) { return w->x() + w->sizeHint().width(); };
        const QRect image = Ctl(page, 1040)->geometry();
        for (int type = 0; type < 8; ++type) {  // each type refills the list; the combo may not grow out
            Choose(page, 1114, type);
            QTest::qWait(50);
            QVERIFY2(image.contains(Ctl(page, 1115)->geometry()), qPrintable(QString::number(type)));
        }
        Choose(page, 1114, 6);
        QVERIFY(textEnd(label("Colors")) < Ctl(page, 1115)->x());
        QVERIFY(textEnd(label("Compression")) < Ctl(page, 1117)->x());
        QVERIFY(textEnd(label("Quality")) < Ctl(page, 1124)->x());
        QVERIFY(textEnd(label("Width")) < Ctl(page, 1108)->x());
        QVERIFY(textEnd(label("Height")) < Ctl(page, 1110)->x());
        // The moved rows still fit: the rightmost radio and both quality labels.
        for (int id : {1119, 1122, 1126, 1127}) QVERIFY2(textEnd(Ctl(page, id)) <= image.right(), qPrintable(QString::number(id)));
    }

    void outputRadiosAndBrowse() {
        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        QVERIFY(Ctl<QAbstractButton>(page, 1079)->isChecked());
        for (int id : {1081, 1082, 1083}) QVERIFY(!Enabled(page, id));
        Ctl<QAbstractButton>(page, 1080)->click();
        for (int id : {1081, 1082, 1083}) QVERIFY(Enabled(page, id));
        const QString chosen = QString::fromStdString(scratch_->dir.path + "dest");
        const QString current = QString::fromStdString(scratch_->dir.path + "deep/current");
        QDir().mkpath(chosen);
        QDir().mkpath(current);
        Ctl<QLineEdit>(page, 1081)->setText(current + "/");
        QString openedAt;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            openedAt = d->directory().absolutePath();
            d->setDirectory(chosen);
            d->selectFile(chosen);
            QMetaObject::invokeMethod(d, "accept");
        });
        Ctl<QAbstractButton>(page, 1082)->click();
        QCOMPARE(openedAt, current);  // the browser starts at the destination shown
        QCOMPARE(Text(page, 1081), chosen + "/");
        Ctl<QAbstractButton>(page, 1079)->click();
        for (int id : {1081, 1082, 1083}) QVERIFY(!Enabled(page, id));
    }

    // "Open" hands only an existing local folder to the opener, as a file:// URL.
    void openStartsTheOpenerOnlyForAFolder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::newRow("folder") << "<dir>out dir" << true;
        QTest::newRow("folder with slash") << "<dir>out dir/" << true;
        QTest::newRow("missing folder") << "<dir>nothing/" << false;
        QTest::newRow("a file") << "<dir>out dir/file.pcl" << false;
        QTest::newRow("URL") << "https://example.com/" << false;
        QTest::newRow("option") << "--help" << false;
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
        QDir::setCurrent(QString::fromStdString(scratch_->dir.path));

        auto dlg = OpenWindow(scratch_->settings);
        ConvertPage& page = dlg->convertPage();
        Ctl<QAbstractButton>(page, 1080)->click();
        Ctl<QLineEdit>(page, 1081)->setText(text.replace("<dir>", QString::fromStdString(scratch_->dir.path)));
        Ctl<QAbstractButton>(page, 1083)->click();
        if (opened) {
            QTRY_VERIFY(QFile::exists(QString::fromStdString(record)) && !testsupport::ReadFile(record).empty());
            const std::string url = testsupport::ReadFile(record);
            QVERIFY2(url.rfind("file://" + scratch_->dir.path + "out%20dir", 0) == 0, url.c_str());
            QCOMPARE(std::count(url.begin(), url.end(), '\n'), 1);  // one argument
        } else {
            QTest::qWait(300);
            QVERIFY(!QFile::exists(QString::fromStdString(record)));
        }
        qputenv("PATH", oldPath);
        QDir::setCurrent(QDir::rootPath());
    }

    // Without the encoder library: its message once, and the window ends.
    void missingEncoderClosesTheWindow() {
        auto dlg = OpenWindow(scratch_->settings, Edition::Image, scratch_->dir.path + "no/librendix.so");
        QCOMPARE(box_->shown.size(), size_t(1));
        QCOMPARE(box_->shown[0].caption, std::string("Error"));
        QCOMPARE(box_->shown[0].text, std::string("Can't find dynamic library: librendix.so,please reinstall!"));
        QTRY_VERIFY(!dlg->isVisible());
        QVERIFY(!dlg->convertPage().encoder);
        // The page still saved its settings on the way out.
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "xdpi", ""), std::string("150"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    desktop::ApplyApplicationLook();
    ConvertOptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "convert_options_test.moc"
