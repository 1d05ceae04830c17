// The preferences page: its four Settings.ini keys loaded on show and saved on
// hide and destroy, the "Record Log" rule, the log-folder browser, and the page
// inside the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "find_control.h"
#include "main_window.h"
#include "platform/appfiles.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "preferences_page.h"
#include "settings.h"

using namespace desktop;

namespace {

using desktoptest::Ctl;

// Shared by every test: UseSettings points settingsPath at a fresh Settings.ini and reloads
// settings from it, and each page is built from this one object.
std::string settingsPath;
Settings settings;

// Reads the file on disk rather than the in-memory settings, so a check only passes once the page
// has really written the key. An absent key reads as "<missing>" and fails any comparison.
std::string Key(const std::string& key) {
    return platform::ReadIniString(settingsPath, "Settings", key, "<missing>");
}

// Runs answer on the next modal dialog once it is open.
void WhenDialogOpens(std::function<void(QFileDialog*)> answer) {
    // The zero-delay timer fires only once an event loop runs, which is inside the dialog's own
    // modal loop, so the active modal widget is the dialog opened by the click. If no file dialog
    // is on top, qFatal ends the run instead of leaving it waiting.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) qFatal("no file dialog open");
        answer(dialog);
    });
}

}  // namespace

// Each test builds its own pages with host_ as their parent, and host_ lives as long as the test
// object.
class PreferencesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QWidget host_;

    // A null text means no Settings.ini at all. The old file is always removed first, so no case
    // inherits the previous one's keys. A non-null but empty text still writes an empty file.
    void UseSettings(const QString& text) {
        settingsPath = dir_.filePath("Settings.ini").toStdString();
        QFile::remove(QString::fromStdString(settingsPath));
        if (!text.isNull()) {
            QFile file(QString::fromStdString(settingsPath));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        settings = Settings::Load(settingsPath);
    }

private slots:
    // The page shows what Settings.ini holds and writes back what it shows.
    void loadsAndSavesTheTableOfCases() {
        // A missing or empty logpath is shown as the program folder, so each case's expected
        // folder rests on that folder existing and being writable.
        QVERIFY(platform::IsWritableFolder(platform::ProgramFolder()));
        const std::string programFolder = platform::ProgramFolder();
        // Over 300 characters, so a folder cut short anywhere between load, display and save would
        // fail the comparison.
        const std::string longFolder = "/logs/" + std::string(300, 'x');
        // Each case gives the file's text, the expected combo indexes, checkbox and folder right
        // after Create, and the strings expected in the file after one show and hide.
        const struct {
            const char* name;
            QString file;  // null: no Settings.ini
            int after, exists;
            bool checked;
            std::string shownFolder;
            // written on leaving: after, exists, log, logpath
            const char *savedAfter, *savedExists, *savedLog;
        } cases[] = {
            {"first start", QString(), 0, 2, false, programFolder, "0", "2", "0"},
            {"empty logpath", "[Settings]\nafter=6\nexists=0\nlog=1\nlogpath=\n", 6, 0, true, programFolder, "6", "0",
             "1"},
            // A choice that is not in its list is shown, kept and saved as its default.
            {"after out of range", "[Settings]\nafter=9\nexists=77\nlog=1\nlogpath=/var/log/px\n", 0, 2, true,
             "/var/log/px", "0", "2", "1"},
            {"negative values", "[settings]\nAFTER=-1\nexists=-1\nlog=0\nlogpath=/a b/\n", 0, 2, false, "/a b/",
             "0", "2", "0"},
            {"log neither 0 nor 1", "[Settings]\nafter=5\nexists=3\nlog=2\n", 5, 2, false, programFolder, "5", "2",
             "0"},
            {"long folder kept whole", QString("[Settings]\nlogpath=%1\n").arg(QString::fromStdString(longFolder)), 0,
             2, false, longFolder, "0", "2", "0"},
        };
        // Cases run one after another on fresh files. Showing and then hiding the page is what
        // writes the keys, and logpath is expected back exactly as shown, program folder included.
        for (const auto& c : cases) {
            UseSettings(c.file);
            PreferencesPage page(settings);
            page.Create(&host_);
            auto* after = Ctl<QComboBox>(page, "afterCombo");
            QVERIFY2(after->currentIndex() == c.after, c.name);
            QVERIFY2(Ctl<QComboBox>(page, "existingFileCombo")->currentIndex() == c.exists, c.name);
            QVERIFY2(Ctl<QCheckBox>(page, "recordLogCheck")->isChecked() == c.checked, c.name);
            QVERIFY2(Ctl<QLineEdit>(page, "logFolderEdit")->isEnabled() == c.checked, c.name);
            QVERIFY2(Ctl<QPushButton>(page, "browseLogFolderButton")->isEnabled() == c.checked, c.name);
            QCOMPARE(Ctl<QLineEdit>(page, "logFolderEdit")->text().toStdString(), c.shownFolder);
            // In the "negative values" case, the lowercase [settings] section still yields its
            // logpath. That proves the section name is matched regardless of case.
            page.ShowPage(true);
            page.ShowPage(false);
            QCOMPARE(Key("after"), std::string(c.savedAfter));
            QCOMPARE(Key("exists"), std::string(c.savedExists));
            QCOMPARE(Key("log"), std::string(c.savedLog));
            QCOMPARE(Key("logpath"), c.shownFolder);
        }
    }

    // A choice's index is the value stored in Settings.ini; for example "Open Output" at index 6
    // is saved as after=6.
    void combosListTheirChoicesInValueOrder() {
        UseSettings(QString());
        PreferencesPage page(settings);
        page.Create(&host_);
        const QStringList actions = {"Do Nothing", "Shut Down", "Stand By",   "Restart",
                                     "Log Off",    "Exit Program", "Open Output"};
        const QStringList policies = {"Ask always", "Overwrite", "Create new file"};
        QStringList shown;
        for (int i = 0; i < Ctl<QComboBox>(page, "afterCombo")->count(); ++i) shown << Ctl<QComboBox>(page, "afterCombo")->itemText(i);
        QCOMPARE(shown, actions);
        shown.clear();
        for (int i = 0; i < Ctl<QComboBox>(page, "existingFileCombo")->count(); ++i) shown << Ctl<QComboBox>(page, "existingFileCombo")->itemText(i);
        QCOMPARE(shown, policies);
        // A non-editable combo lets the user pick only listed values, which is what lets
        // out-of-range values fall back to the default.
        QVERIFY(!Ctl<QComboBox>(page, "afterCombo")->isEditable());
    }

    // Showing reloads what another page put in the settings; hiding and the
    // destroy step save the controls.
    void showReloadsHideAndDestroySave() {
        UseSettings("[Settings]\nafter=1\n");
        PreferencesPage page(settings);
        page.Create(&host_);
        QCOMPARE(Ctl<QComboBox>(page, "afterCombo")->currentIndex(), 1);
        // The in-memory settings change after Create, as another page would change them. Only
        // ShowPage(true) is expected to bring the change into the combo.
        settings.afterAction = 3;
        page.ShowPage(true);
        QCOMPARE(Ctl<QComboBox>(page, "afterCombo")->currentIndex(), 3);
        Ctl<QComboBox>(page, "afterCombo")->setCurrentIndex(6);
        QCOMPARE(Key("after"), std::string("1"));  // nothing written while shown
        page.ShowPage(false);
        QCOMPARE(Key("after"), std::string("6"));
        page.ShowPage(true);
        Ctl<QComboBox>(page, "existingFileCombo")->setCurrentIndex(1);
        // Destroy while the page is still shown must save as well, without a hide first.
        page.Destroy();
        QCOMPARE(Key("exists"), std::string("1"));
    }

    // Checking enables the folder and its button; unchecking disables them but
    // keeps the text, which is still saved.
    void recordLogEnablesTheFolder() {
        UseSettings("[Settings]\nlogpath=/srv/logs\n");
        PreferencesPage page(settings);
        page.Create(&host_);
        page.ShowPage(true);
        auto* check = Ctl<QCheckBox>(page, "recordLogCheck");
        auto* edit = Ctl<QLineEdit>(page, "logFolderEdit");
        // With no log key the box starts unchecked, so the first click checks it and the second
        // unchecks it.
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(check->isChecked());
        QVERIFY(edit->isEnabled() && Ctl<QPushButton>(page, "browseLogFolderButton")->isEnabled());
        edit->setText("/srv/other");
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!edit->isEnabled() && !Ctl<QPushButton>(page, "browseLogFolderButton")->isEnabled());
        QCOMPARE(edit->text(), QString("/srv/other"));
        page.ShowPage(false);
        // The folder text is saved even though its edit is disabled.
        QCOMPARE(Key("log"), std::string("0"));
        QCOMPARE(Key("logpath"), std::string("/srv/other"));
    }

    void browserSetsTheChosenFolderAndCancelKeepsTheText() {
        UseSettings("[Settings]\nlog=1\n");
        // A folder name containing a space.
        const QString chosen = dir_.filePath("chosen logs");
        QVERIFY(QDir().mkpath(chosen));
        PreferencesPage page(settings);
        page.Create(&host_);
        auto* edit = Ctl<QLineEdit>(page, "logFolderEdit");
        const struct {
            QString pick;    // null: Cancel
            QString shown;
        } cases[] = {{chosen + "/", chosen}, {QString(), chosen}, {"/", "/"}};
        for (const auto& c : cases) {
            QString title;
            WhenDialogOpens([&](QFileDialog* dialog) {
                title = dialog->windowTitle();
                QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
                if (c.pick.isNull()) {
                    dialog->reject();
                    return;
                }
                // With ShowDirsOnly, accepting takes the dialog's current directory, so setting
                // the directory picks the folder.
                dialog->setDirectory(c.pick);  // the folder shown is the one taken
                static_cast<QDialog*>(dialog)->accept();  // the file dialog's own checks run
            });
            // The click opens the modal dialog. The queued answer runs inside its loop, and the
            // click only returns once the dialog has closed.
            QTest::mouseClick(Ctl<QPushButton>(page, "browseLogFolderButton"), Qt::LeftButton);
            QCOMPARE(title, QString("Select Log Folder"));
            QCOMPARE(edit->text(), c.shown);
        }
    }

    // Inside the main window: a choice reaches Settings.ini when the user moves
    // to another tab, and when the window closes; Enter and Escape do nothing.
    void inTheMainWindow() {
        // With no Settings.ini, every choice starts at its default, so after is 0 until the page
        // saves it.
        UseSettings(QString());
        ApplyApplicationLook();
        const std::string path = settingsPath;
        {
            // Scoped so the window is destroyed before the final check, which reads what closing
            // and destruction wrote.
            MainWindow dlg(path);
            dlg.Create();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            PreferencesPage& page = dlg.preferencesPage();
            QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, Ctl<QWidget>(dlg, "preferencesTab")->geometry().center());
            QVERIFY(page.isVisible());
            auto* after = Ctl<QComboBox>(page, "afterCombo");
            after->setFocus();
            after->setCurrentIndex(2);
            // Return and Escape sent to the focused combo must neither close the window nor change
            // the choice.
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) QTest::keyClick(after, key);
            QVERIFY(dlg.isVisible() && page.isVisible());
            QCOMPARE(after->currentIndex(), 2);
            // Turns logging on from its default of off, so log=1 shows the click was saved.
            QTest::mouseClick(Ctl<QCheckBox>(page, "recordLogCheck"), Qt::LeftButton);
            // The screenshot goes to the folder named by PIXMORA_ARTIFACT_DIR, which is created
            // first.
            QDir().mkpath(PIXMORA_ARTIFACT_DIR);
            QVERIFY(dlg.grab().save(PIXMORA_ARTIFACT_DIR "/preferences_page.png"));
            QCOMPARE(Key("after"), std::string("0"));  // saved as the convert page was left
            // Moving to the convert tab hides the preferences page, and hiding is what writes its
            // controls.
            QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, Ctl<QWidget>(dlg, "convertTab")->geometry().center());
            QCOMPARE(Key("after"), std::string("2"));
            QCOMPARE(Key("log"), std::string("1"));
            QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, Ctl<QWidget>(dlg, "preferencesTab")->geometry().center());
            // The default existing-file choice is 2, so a saved 0 can only come from closing the
            // window.
            Ctl<QComboBox>(page, "existingFileCombo")->setCurrentIndex(0);
            dlg.close();
        }
        QCOMPARE(Key("exists"), std::string("0"));
    }
};

// A QApplication is created first because the pages and dialogs are widgets, then the test object
// is run through qExec.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PreferencesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "preferences_test.moc"
