// The settings key table, the progress column's drawing and the add-folder dialog.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main_window.h"
#include "folder_picker.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "progress_list.h"
#include "settings.h"
#include "message_recorder.h"
#include "test_files.h"

using namespace desktop;

// Each slot checks one rule of loading, saving or locating settings. It works against ini files
// written into dir_, a temporary folder that lives as long as this object, so all slots share it
// and a slot reusing a file name replaces the earlier file.
class SettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Every key with its exact spelling, type and default; a missing file reads
    // each default.
    void keyTableAndMissingKeysReadTheirDefaults() {
        // OpenFile and openDir default to the home folder, so the expected text is taken from
        // platform::HomeFolder itself rather than from the machine running the test.
        const std::string home = platform::HomeFolder();
        // Each row gives the exact key spelling, its SettingType and the text StoredText must
        // return for the default; Int defaults are compared as their decimal text.
        const struct {
            const char* key;
            SettingType type;
            std::string value;
        } expected[] = {
            {"after", SettingType::Int, "0"},          {"exists", SettingType::Int, "2"},
            {"log", SettingType::Int, "0"},            {"logpath", SettingType::Text, ""},
            {"input", SettingType::Text, ""},          {"doutput", SettingType::Text, ""},
            {"keepsub", SettingType::Int, "0"},        {"subdir", SettingType::Int, "0"},
            {"del_success", SettingType::Int, "0"},    {"autorun", SettingType::Int, "0"},
            {"winstart", SettingType::Int, "0"},       {"runsec", SettingType::Int, "0"},
            {"second", SettingType::Text, "5"},        {"type", SettingType::Int, "6"},
            {"outMode", SettingType::Int, "0"},        {"output", SettingType::Text, ""},
            {"xdpi", SettingType::Int, "150"},         {"ydpi", SettingType::Int, "150"},
            {"color", SettingType::Int, "0"},          {"scolor", SettingType::Text, "High Color (24bits)"},
            {"compression", SettingType::Int, "2"},    {"multpage", SettingType::Int, "0"},
            {"jpg_pos", SettingType::Int, "75"},       {"tif_pos", SettingType::Int, "75"},
            {"sizecustom", SettingType::Int, "0"},     {"sizetype", SettingType::Text, "A4"},
            {"width", SettingType::Int, "594"},        {"height", SettingType::Int, "842"},
            {"OpenFile", SettingType::Text, home},     {"openDir", SettingType::Text, home},
        };
        // The count is compared first because the loop below only walks the rows of expected, so a
        // key added to SettingKeys without a row here would otherwise pass.
        QCOMPARE(SettingKeys().size(), std::size(expected));
        // absent.ini is never created, so Load must succeed on a missing file and fill in every
        // default.
        const Settings loaded = Settings::Load(dir_.filePath("absent.ini").toStdString());
        for (const auto& e : expected) {
            // The lookup compares whole names as std::string, so a key spelled in another case is
            // not found here.
            const auto k = std::find_if(SettingKeys().begin(), SettingKeys().end(),
                                        [&](const SettingKey& s) { return std::string(s.name) == e.key; });
            QVERIFY2(k != SettingKeys().end(), e.key);
            QVERIFY2(k->Type() == e.type, e.key);
            // Three sources must agree on each default: SettingDefault, a Settings loaded from a
            // missing file, and a default-constructed Settings.
            QCOMPARE(SettingDefault(e.key), e.value);
            QCOMPARE(loaded.StoredText(e.key), e.value);
            QCOMPARE(Settings().StoredText(e.key), e.value);
        }
        // Key names are spelled exactly; the file itself ignores case.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, loaded.StoredText("outmode"));
        // An unknown name throws just as a wrongly cased known name does.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SettingDefault("no_such_key"));
    }

    // Each row gives the text stored under outMode and the outputMode that Load must give. With
    // "1abc" reading as 1, a leading number is taken and the rest ignored. With "7", "-1" and "x"
    // reading as 0, values outside the accepted ones fall back to zero.
    void outModeOutsideItsDomainReadsAsZero_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("7") << "7" << 0;
        QTest::newRow("-1") << "-1" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("1 trailing text") << "1abc" << 1;
        QTest::newRow("not a number") << "x" << 0;
    }
    void outModeOutsideItsDomainReadsAsZero() {
        QFETCH(QString, stored);
        QFETCH(int, read);
        const std::string path = dir_.filePath("outmode.ini").toStdString();
        // The same file is reused by every row, so each row's write replaces the value the
        // previous row left.
        QVERIFY(platform::WriteIniString(path, "Settings", "outMode", stored.toStdString()));
        // The compare shows that outputMode is the field Load fills from the outMode key.
        QCOMPARE(Settings::Load(path).outputMode, read);
    }

    // A value that no control can show reads as the key's default; values the
    // controls can show are kept.
    void valuesNoControlCanShowReadAsTheirDefault() {
        // Each case is the body written under [Settings], the key to read back and the text
        // StoredText must give.
        const struct {
            const char* ini;
            const char* key;
            const char* read;
        } cases[] = {
            {"type=42", "type", "6"},           {"type=-1", "type", "6"},          {"type=7", "type", "7"},
            {"after=9", "after", "0"},          {"after=-1", "after", "0"},        {"after=6", "after", "6"},
            {"exists=77", "exists", "2"},       {"exists=0", "exists", "0"},       {"log=2", "log", "0"},
            {"winstart=3", "winstart", "0"},    {"runsec=1", "runsec", "1"},       {"compression=7", "compression", "2"},
            {"jpg_pos=150", "jpg_pos", "75"},   {"tif_pos=-1", "tif_pos", "75"},   {"tif_pos=100", "tif_pos", "100"},
            {"width=-100", "width", "594"},     {"width=99999999999", "width", "594"},
            {"height=0", "height", "842"},      {"height=30000", "height", "30000"},
            {"type=3\ncolor=2", "color", "0"},  // JPEG offers two entries
            {"type=5\ncolor=5", "color", "0"},  // GIF five
            {"type=5\ncolor=4", "color", "4"},  {"type=6\ncolor=5", "color", "5"},
            {"sizetype=zz", "sizetype", "A4"},  {"sizetype=le", "sizetype", "le"},  // "le" selects Letter
            {"sizetype=CUSTOM", "sizetype", "CUSTOM"},
            {"xdpi=7000", "xdpi", "7000"},      // typed resolutions are the combo's matter
        };
        // The color cases write type in the same body because the colours a format accepts depend
        // on it. For example, type=3 with color=2 reads as 0, since JPEG offers two entries, while
        // type=6 keeps color=5.
        const std::string path = dir_.filePath("domains.ini").toStdString();
        for (const auto& c : cases) {
            QVERIFY(testsupport::WriteFile(path, std::string("[Settings]\n") + c.ini + "\n"));
            // Both sides are turned into QString so that a failing case prints the two texts.
            QCOMPARE(QString::fromStdString(Settings::Load(path).StoredText(c.key)), QString(c.read));
        }
    }

    // A save writes every key, each once, and keeps the file's other lines; a
    // loaded copy reads back what was saved.
    void saveWritesEveryKeyOnceAndKeepsOtherLines() {
        const std::string path = dir_.filePath("whole.ini").toStdString();
        // The file holds a comment, another section and an upper-case TYPE key. Load reading
        // TYPE=2 as formatIndex 2 shows that key lookup in the file ignores case.
        QVERIFY(testsupport::WriteFile(path, "; mine\n[Other]\nx=1\n[Settings]\nTYPE=2\n"));
        Settings settings = Settings::Load(path);
        QCOMPARE(settings.formatIndex, 2);
        settings.formatIndex = 4;
        settings.sizeType = "Letter";
        settings.lastFolder = "/srv/jobs";
        QVERIFY(settings.Save());
        const std::string text = testsupport::ReadFile(path);
        // rfind with position 0 is a prefix test. Everything up to the type line must stay as it
        // was, and the TYPE line must be rewritten in place as lower-case type=4.
        QVERIFY(text.rfind("; mine\n[Other]\nx=1\n[Settings]\ntype=4\n", 0) == 0);
        for (const SettingKey& key : SettingKeys()) {
            // The leading newline keeps a short key from matching inside a longer one. For
            // example, "\ntype=" does not match "\nsizetype=". find equal to rfind rules out a
            // second copy of the line.
            const std::string line = "\n" + std::string(key.name) + "=";
            QVERIFY2(text.find(line) == text.rfind(line), key.name);
        }
        const Settings again = Settings::Load(path);
        // Every key read back from the saved file must match the copy that was saved.
        for (const SettingKey& key : SettingKeys()) QCOMPARE(again.StoredText(key.name), settings.StoredText(key.name));
    }

    // A failed save is told once, naming the file, until a save succeeds again.
    void aFailedSaveIsToldOnce() {
        // messages is read through Texts() to see what the user was told during this slot.
        testsupport::MessageRecorder messages;
        Settings settings;
        settings.filePath = dir_.filePath("no such folder/Settings.ini").toStdString();
        // The save fails twice in a row because the folder does not exist, yet only one message
        // may appear.
        QVERIFY(!SaveSettings(settings));
        QVERIFY(!SaveSettings(settings));
        // The message names the full file path.
        QCOMPARE(messages.Texts(), std::vector<std::string>{"Cannot save the settings to " + settings.filePath + "."});
        settings.filePath = dir_.filePath("saved.ini").toStdString();
        // A successful save in between re-arms the message, so the next failure adds a second
        // text.
        QVERIFY(SaveSettings(settings));
        settings.filePath = dir_.filePath("no such folder/Settings.ini").toStdString();
        QVERIFY(!SaveSettings(settings));
        QCOMPARE(messages.Texts().size(), size_t(2));
    }

    // HOME is pointed at a folder under dir_ that does not exist yet. DefaultDestinationFolder
    // must build the folder path from it and create the folder.
    void defaultDestinationIsCreatedUnderHome() {
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", dir_.filePath("home").toUtf8());
        const std::string folder = DefaultDestinationFolder();
        // HOME is restored before any check runs, so a failing QCOMPARE, which returns early,
        // cannot leave HOME changed for later slots.
        qputenv("HOME", oldHome);
        // The expected path ends in a separator, so callers get a folder path ready for a file
        // name to be appended.
        QCOMPARE(folder, dir_.filePath("home/Tolvane/Pixmora Converter/").toStdString());
        QVERIFY(std::filesystem::is_directory(folder));
    }

    void settingsFileLiesBesideAWritableProgram() {
        // ProgramFolder is joined to the file name directly, so the compare also requires
        // ProgramFolder to end in a separator.
        QCOMPARE(DefaultSettingsFilePath(), platform::ProgramFolder() + "Settings.ini");
    }

    void emptyLogFolderIsTheProgramsFolder() {
        // The build tree is writable, so the program's own folder is used.
        QCOMPARE(LogFolderOrDefault(""), platform::ProgramFolder());
        // A non-empty log folder is returned unchanged, trailing slash included.
        QCOMPARE(LogFolderOrDefault("/var/tmp/logs/"), std::string("/var/tmp/logs/"));
    }
};

// The first slots paint one progress cell into an image and check single pixels. The later slots
// show the list in a real window and check the grabbed viewport and its tooltips.
class ProgressListTest : public QObject {
    Q_OBJECT

    static QImage Render(const QString& text, int width = 60, int height = 24) {
        // Render builds a one-row list with column 2 as the progress column and calls
        // DrawProgressBar directly. The magenta fill differs from the black, bar and window
        // colours, so any checked pixel left unpainted fails its compare.
        ProgressList list;
        list.setColumnCount(3);
        list.SetProgressColumn(2);
        auto* item = new QTreeWidgetItem(&list);
        item->setText(0, "job.pcl");
        item->setText(2, text);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        // Row 0, column 2, with the whole image as the cell's rectangle.
        list.DrawProgressBar(&painter, 0, 2, QRect(0, 0, width, height));
        return image;
    }

private slots:
    // barWidth is the last bar pixel on a 60-pixel cell and follows percent times width over 100,
    // rounded down: 50 gives 30, 42 gives 25.2, so 25, 2 gives 1.2, so 1, and 1 gives 0.6, so 0.
    // 97 gives 58.2, so 58, and 99 and 100 stop at 58, keeping the bar off the frame at x 59. The
    // "  42" row shows that leading blanks are skipped.
    void percentagesDrawAFramedBar_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barWidth");
        QTest::newRow("1: empty bar") << "1" << 0;
        QTest::newRow("2: one pixel") << "2" << 1;
        QTest::newRow("50: half") << "50" << 30;
        QTest::newRow("97") << "97" << 58;
        QTest::newRow("99: inside the frame") << "99" << 58;
        QTest::newRow("100: inside the frame") << "100" << 58;
        QTest::newRow("leading blanks") << "  42" << 25;
    }
    void percentagesDrawAFramedBar() {
        QFETCH(QString, text);
        QFETCH(int, barWidth);
        const QImage img = Render(text);
        // The bar colour is fixed. The window colour is the Base colour of a fresh list's palette,
        // the same one the painted list uses.
        const QColor black(Qt::black), bar(51, 153, 255), window = ProgressList().palette().color(QPalette::Base);
        // The four corners and the midpoints of the top and left edges must all be black, which
        // shows a full one-pixel frame.
        for (QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 23), QPoint(59, 23), QPoint(30, 0), QPoint(0, 12)})
            QCOMPARE(QColor(img.pixel(corner)), black);
        // Row 1 lies above the centred text.
        for (int x = 1; x < 59; ++x) QCOMPARE(QColor(img.pixel(x, 1)), x <= barWidth ? bar : window);
        QCOMPARE(QColor(img.pixel(59, 1)), black);
        // The bottom inner row matches row 1's start, so the bar fills the full inner height
        // whenever it has any width.
        QCOMPARE(QColor(img.pixel(1, 22)), barWidth > 0 ? bar : window);
    }

    // None of these texts get a bar. "0" and "101" fall outside the range that draws one, while
    // "1" still draws a frame with an empty bar.
    void otherTextsArePlain_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << "0";
        QTest::newRow("101") << "101";
        QTest::newRow("dash") << "-";
        QTest::newRow("Completed") << "Completed";
        QTest::newRow("Failed") << "Failed";
        QTest::newRow("empty") << "";
    }
    void otherTextsArePlain() {
        QFETCH(QString, text);
        // The wider 90-pixel cell leaves room for the words, whose centre then lies at x 45.
        const QImage img = Render(text, 90, 24);
        const QColor window = ProgressList().palette().color(QPalette::Base);
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c(img.pixel(x, y));
                // The bar colour may appear nowhere for these texts.
                QVERIFY(c != QColor(51, 153, 255));
                // Edge pixels keep the window colour, so no frame is drawn.
                if (x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1) QCOMPARE(c, window);
                if (c != window) {
                    ++inked;
                    QVERIFY(qAbs(x - 45) < 40 && qAbs(y - 12) < 10);  // centred text only
                }
            }
        // Empty text draws nothing, and every other text inks at least one pixel.
        QCOMPARE(inked > 0, !text.isEmpty());
    }

    // In the list itself: the first column is the progress column until the page
    // changes it, and a selected row keeps the window colour in that cell.
    void selectedRowKeepsTheWindowColourInTheProgressCell() {
        // SetProgressColumn is never called, so the bar in column 0 shows that column 0 is the
        // default progress column.
        ProgressList list;
        list.setColumnCount(2);
        list.setColumnWidth(0, 100);
        // Column 0 holds "40", the progress text, and column 1 holds the file name.
        auto* item = new QTreeWidgetItem(&list, QStringList{"40", "job.pcl"});
        list.resize(300, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
        item->setSelected(true);
        const QImage shot = list.viewport()->grab().toImage();
        // The progress cell is the row's rectangle clipped to column 0's 100-pixel width.
        const QRect progress = list.visualItemRect(item).intersected(QRect(0, 0, 100, 1000));
        const QColor window = list.palette().color(QPalette::Base);
        const int top = progress.top() + 1;
        QCOMPARE(QColor(shot.pixel(1, top)), QColor(51, 153, 255));                 // bar start
        // At 40 percent of 100 pixels the bar ends near x 40, so x 46 lies past it and must be the
        // window colour even though the row is selected.
        QCOMPARE(QColor(shot.pixel(1 + 40 * 100 / 100 + 5, top)), window);          // past the bar
        QCOMPARE(QColor(shot.pixel(progress.left(), progress.center().y())), QColor(Qt::black));  // frame
        // Column 1 of the same row shows the selection colour, so only the progress cell ignores
        // the selection.
        QVERIFY(QColor(shot.pixel(250, top)) != window);                            // other cell highlighted
    }

    // Deep paths all begin alike: a row is cut in the middle, keeping its file
    // name, and the pointer over it shows the whole path; over a cell with a
    // tooltip of its own (a failure's reason) that one shows instead.
    void rowsShowTheFileNameAndTheFullPathAsTooltip() {
        ProgressList list;
        list.setColumnCount(3);
        list.SetProgressColumn(2);
        // Column 0 is kept narrow so that the long path must be shortened.
        list.setColumnWidth(0, 160);
        const QString path = "/home/user/projects/2026/customers/invoices/archive/print/report_march.pcl";
        auto* item = new QTreeWidgetItem(&list, QStringList{path, "4 KB", "Failed"});
        // Column 2 gets a tooltip of its own, as a failure's reason would.
        item->setToolTip(2, "Cannot write /out/report_march_0001.png: Not a directory");
        list.resize(400, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.textElideMode(), Qt::ElideMiddle);

        const struct {
            int column;
            QString tip;
        } cases[] = {{0, path}, {1, path}, {2, "Cannot write /out/report_march_0001.png: Not a directory"}};
        for (const auto& c : cases) {
            const QRect cell = list.visualRect(list.model()->index(0, c.column));
            // A ToolTip help event is built at the cell's centre, with its global position mapped
            // from the viewport, and sent to the viewport, where the item view handles tooltips.
            QHelpEvent help(QEvent::ToolTip, cell.center(), list.viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(list.viewport(), &help);
            // The tooltip can appear after the event returns, so the check waits up to two seconds
            // for it.
            QVERIFY(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 2000));
            QCOMPARE(QToolTip::text(), c.tip);
            // Hiding the tooltip before the next case stops isVisible from passing on the previous
            // case's tooltip.
            QToolTip::hideText();
        }
    }
};

// The dialog is driven through its controls, found by object name. The checks then read what it
// wrote into settings_, a Settings.ini inside a temporary folder.
class FolderPickerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Set in init before each slot.
    std::string settings_;

    // The dialog's controls, found by their object names.
    static QTreeView* Tree(FolderPicker& dlg) { return dlg.findChild<QTreeView*>("folderTree"); }
    static QLineEdit* PathField(FolderPicker& dlg) { return dlg.findChild<QLineEdit*>("pathEdit"); }
    static void Select(FolderPicker& dlg, const QString& path) {
        // FolderModel gives the model row for a path, and an invalid index fails the check at
        // once. ClearAndSelect with Rows replaces any selection with the whole row.
        const QModelIndex index = dlg.FolderModel()->index(path);
        QVERIFY(index.isValid());
        Tree(dlg)->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    static QPushButton* Button(FolderPicker& dlg, const char* id) { return dlg.findChild<QPushButton*>(id); }
    static QCheckBox* Box(FolderPicker& dlg) { return dlg.findChild<QCheckBox*>("subfolderCheck"); }

private slots:
    // QtTest runs init before each slot, so removing the file makes every slot start from
    // defaults.
    void init() {
        settings_ = dir_.filePath("Settings.ini").toStdString();
        std::filesystem::remove(settings_);
    }

    void okWritesTheFolderAndTheCheckBox() {
        const QString jobs = dir_.filePath("Jobs");
        QDir().mkpath(jobs);
        {
            // The dialog lives in this block. The checks after it reload the file from disk, so
            // they see only what OK wrote and not the in-memory Settings.
            Settings settings = Settings::Load(settings_);
            FolderPicker dlg(settings);
            QCOMPARE(dlg.windowTitle(), QString("Browse For Folder"));
            QVERIFY(Tree(dlg));
            // The box starts unchecked because subdir defaults to 0.
            QVERIFY(!Box(dlg)->isChecked());
            Select(dlg, jobs);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QTest::qWait(300);  // let the folder list fill in for the picture
            // The artifact folder is created before the screenshot is saved, and a failed save
            // fails the slot.
            QDir().mkpath(PIXMORA_ARTIFACT_DIR);
            QVERIFY(dlg.grab().save(PIXMORA_ARTIFACT_DIR "/browse_for_folder.png"));
            Box(dlg)->setChecked(true);
            QTest::mouseClick(Button(dlg, "okButton"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(Settings::Load(settings_).lastFolder, jobs.toStdString());
        // The checked box is written as includeSubfolders 1.
        QCOMPARE(Settings::Load(settings_).includeSubfolders, 1);
        Settings reloaded = Settings::Load(settings_);
        FolderPicker again(reloaded);
        QVERIFY(Box(again)->isChecked());
        // A reopened dialog restores the check box but selects no folder row.
        QVERIFY(Tree(again)->selectionModel()->selectedRows().isEmpty());
    }

    // The path field starts with last time's folder while it is still there,
    // and the tree opens at it without choosing it; a folder typed in the
    // field is shown in the tree and taken on OK.
    void thePathFieldStartsAtTheLastFolderAndTakesATypedOne() {
        const QString jobs = dir_.filePath("Jobs"), typed = dir_.filePath("Typed");
        for (const QString& folder : {jobs, typed}) QDir().mkpath(folder);
        // openDir is written straight into the file before loading, standing in for the folder
        // chosen last time.
        QVERIFY(platform::WriteIniString(settings_, "Settings", "openDir", jobs.toStdString()));
        Settings settings = Settings::Load(settings_);
        FolderPicker dlg(settings);
        QCOMPARE(PathField(dlg)->text(), jobs);
        // The current index is the last folder while the selection stays empty, so opening at a
        // folder is not choosing it.
        QCOMPARE(Tree(dlg)->currentIndex(), dlg.FolderModel()->index(jobs));
        QVERIFY(Tree(dlg)->selectionModel()->selectedRows().isEmpty());
        PathField(dlg)->clear();
        // Typing a path ending in a slash still moves the tree's current index to that folder.
        QTest::keyClicks(PathField(dlg), typed + "/");
        QCOMPARE(Tree(dlg)->currentIndex(), dlg.FolderModel()->index(typed));
        QTest::mouseClick(Button(dlg, "okButton"), Qt::LeftButton);
        // OK takes the typed folder even though no row was selected in the tree.
        QCOMPARE(Settings::Load(settings_).lastFolder, typed.toStdString());
    }

    // A folder three levels below parent, with forty folders above it in
    // parent: the tree reads them only once it opens there.
    QString FolderBelowMany(const QString& parent) {
        // The names run a00 to a39, zero-padded to two digits, so all forty sort before "z". The
        // parent ends with 41 entries, and the target folder lies below forty rows.
        for (int i = 0; i < 40; ++i) QDir().mkpath(parent + QString("/a%1").arg(i, 2, 10, QChar('0')));
        const QString folder = parent + "/z/inner/folder";
        QDir().mkpath(folder);
        return folder;
    }
    // The folder's row, from where its name begins, lies inside the tree's viewport.
    static bool InSight(FolderPicker& dlg, const QString& folder) {
        // The folder's row rectangle is in viewport coordinates.
        const QRect row = Tree(dlg)->visualRect(dlg.FolderModel()->index(folder));
        const QRect viewport = Tree(dlg)->viewport()->rect();
        // Only the left edge is tested, since a long row may run past the viewport's right side.
        return viewport.contains(row.topLeft()) && viewport.contains(row.bottomLeft());
    }

    // The tree is read folder by folder after it opens, and the folders that
    // come in above the one it opens at push that one down: once they are all
    // in, it is still the current folder, and in sight. So is a folder put
    // in the field.
    void theTreeShowsItsFolderOnceTheFoldersAboveAreRead_data() {
        // In the pasted row no openDir is written, so the folder reaches the dialog only through
        // the clipboard.
        QTest::addColumn<bool>("pasted");
        QTest::newRow("last time's folder") << false;
        QTest::newRow("pasted folder") << true;
    }
    void theTreeShowsItsFolderOnceTheFoldersAboveAreRead() {
        QFETCH(bool, pasted);
        // Each row uses its own parent, so the second row's tree reads folders it has not read
        // before.
        const QString parent = dir_.filePath(pasted ? "pastedDeep" : "lastDeep");
        const QString folder = FolderBelowMany(parent);
        if (!pasted) QVERIFY(platform::WriteIniString(settings_, "Settings", "openDir", folder.toStdString()));
        Settings settings = Settings::Load(settings_);
        FolderPicker dlg(settings);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        if (pasted) {  // a path comes whole
            PathField(dlg)->clear();
            QApplication::clipboard()->setText(folder);
            // Ctrl+V puts the clipboard text into the field as one edit.
            QTest::keyClick(PathField(dlg), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(PathField(dlg)->text(), folder);
        }
        QFileSystemModel& model = *dlg.FolderModel();
        // The check polls until the model has read all 41 entries of the parent.
        QTRY_COMPARE(model.rowCount(model.index(parent)), 41);
        // The folder must be back in sight after the rows above it have arrived.
        QTRY_VERIFY(InSight(dlg, folder));
        QCOMPARE(Tree(dlg)->currentIndex(), model.index(folder));
        QVERIFY(Tree(dlg)->selectionModel()->selectedRows().isEmpty());
    }

    // Once the user clicks in the tree, folders read later leave it as the
    // user has it.
    void aClickInTheTreeKeepsItWhereTheUserHasIt() {
        const QString folder = FolderBelowMany(dir_.filePath("clickDeep"));
        const QString later = dir_.filePath("readLater");
        QDir().mkpath(later + "/child");
        QVERIFY(platform::WriteIniString(settings_, "Settings", "openDir", folder.toStdString()));
        Settings settings = Settings::Load(settings_);
        FolderPicker dlg(settings);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The dialog's first scroll to the folder must finish before the user's actions begin.
        QTRY_VERIFY(InSight(dlg, folder));
        QTest::qWait(100);  // every folder on the way is in

        QTreeView& tree = *Tree(dlg);
        QFileSystemModel& model = *dlg.FolderModel();
        tree.scrollToTop();
        // After scrolling to the top, a click on the root row makes the field show "/".
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualRect(model.index("/")).center());
        QCOMPARE(PathField(dlg)->text(), QString("/"));
        // Expanding readLater starts a new read. That read must neither move the current index nor
        // scroll the tree.
        tree.expand(model.index(later));
        QTRY_COMPARE(model.rowCount(model.index(later)), 1);
        // A short wait gives any delayed scroll time to happen before the checks.
        QTest::qWait(50);
        QCOMPARE(tree.currentIndex(), model.index("/"));
        // The scroll bar stays at the top after the later read.
        QCOMPARE(tree.verticalScrollBar()->value(), 0);
    }

    void foldersAreListedInListingOrder() {
        const QString parent = dir_.filePath("sorted");
        // The names mix upper and lower case, and a plain file sits beside the folders to show
        // that files are left out.
        for (const char* name : {"b", "C", "a", "d"}) QDir().mkpath(parent + "/" + name);
        QFile(parent + "/file.txt").open(QIODevice::WriteOnly);
        Settings settings = Settings::Load(settings_);
        FolderPicker dlg(settings);
        dlg.show();
        const QModelIndex index = dlg.FolderModel()->index(parent);
        Tree(dlg)->expand(index);
        // fetchMore asks the model to read the folder now rather than waiting for the view.
        dlg.FolderModel()->fetchMore(index);
        auto names = [&] {
            QStringList list;
            for (int row = 0; row < dlg.FolderModel()->rowCount(index); ++row)
                list << dlg.FolderModel()->index(row, 0, index).data().toString();
            return list;
        };
        QTRY_COMPARE(names(), (QStringList{"a", "b", "C", "d"}));  // folders only, case ignored
    }

    void enterActsAsOkAndTheRootKeepsItsSlash() {
        Settings settings = Settings::Load(settings_);
        FolderPicker dlg(settings);
        dlg.show();
        // The root is selected, and Return accepts the dialog just as OK does.
        Select(dlg, "/");
        QTest::keyClick(&dlg, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The root is stored as "/", with its slash kept.
        QCOMPARE(Settings::Load(settings_).lastFolder, std::string("/"));
        // The box was never touched, so subdir is written as 0.
        QCOMPARE(Settings::Load(settings_).includeSubfolders, 0);
    }

    void okWithoutAFolderWritesAnEmptyFolder_data() {
        QTest::addColumn<bool>("selectThenRemove");
        QTest::newRow("nothing selected") << false;
        QTest::newRow("selected folder gone") << true;
    }
    void okWithoutAFolderWritesAnEmptyFolder() {
        QFETCH(bool, selectThenRemove);
        // An earlier folder is stored first so that the check below can show it being replaced.
        QVERIFY(platform::WriteIniString(settings_, "Settings", "openDir", "/earlier"));
        Settings settings = Settings::Load(settings_);
        FolderPicker dlg(settings);
        if (selectThenRemove) {
            const QString gone = dir_.filePath("gone");
            QDir().mkpath(gone);
            Select(dlg, gone);
            // The selected folder is removed after it is chosen, so OK sees a selection whose
            // folder no longer exists.
            QDir(gone).removeRecursively();
        }
        QTest::mouseClick(Button(dlg, "okButton"), Qt::LeftButton);
        // Both cases write an empty folder, replacing "/earlier".
        QCOMPARE(Settings::Load(settings_).lastFolder, std::string());
        // The "unset" fallback would be returned if subdir were missing, so this shows the key was
        // written as 0.
        QCOMPARE(platform::ReadIniString(settings_, "Settings", "subdir", "unset"), std::string("0"));
    }

    void cancelWritesNothing() {
        // Both keys are written so that the file exists before the whole text is read for
        // comparison.
        QVERIFY(platform::WriteIniInt(settings_, "Settings", "subdir", 0));
        QVERIFY(platform::WriteIniString(settings_, "Settings", "openDir", "/kept"));
        std::ifstream before(settings_);
        // The file's whole text is read byte for byte.
        const std::string text((std::istreambuf_iterator<char>(before)), {});
        Settings settings = Settings::Load(settings_);
        FolderPicker dlg(settings);
        Select(dlg, dir_.path());
        Box(dlg)->setChecked(true);
        QTest::mouseClick(Button(dlg, "cancelButton"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        std::ifstream after(settings_);
        // The text is unchanged, so cancel wrote nothing even though a folder was selected and the
        // box was checked.
        QCOMPARE(std::string((std::istreambuf_iterator<char>(after)), {}), text);
    }
};

// The three test objects run in one QApplication, and ApplyApplicationLook is called before any
// tested widget is built. Each qExec returns that object's failure count, and the sum becomes the
// exit code, so any failure gives a non-zero exit.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ApplyApplicationLook();
    int failed = 0;
    SettingsTest settings;
    failed += QTest::qExec(&settings, argc, argv);
    ProgressListTest progress;
    failed += QTest::qExec(&progress, argc, argv);
    FolderPickerTest folderPicker;
    failed += QTest::qExec(&folderPicker, argc, argv);
    return failed;
}

#include "widgets_test.moc"
