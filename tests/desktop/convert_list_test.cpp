// The convert page's file list: adding through the file dialog, the folder
// dialog and drops; Remove, Up, Down, the context menu and the list's keys;
// the header count, the size texts and the enabled buttons; nothing changes
// while a batch runs. Also the page's layout and its white background.
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QTreeView>
#include <future>
#include <set>
#include <sys/stat.h>

#include "convert_page_support.h"
#include "main_window.h"
#include "folder_picker.h"
#include "dlu.h"
#include "platform/ini.h"

using namespace desktop;
using namespace convertpage;

namespace {

// Reads column 0 of the list's header item. The tests expect it to read "PCL Files (n)", where n
// is the current row count.
QString Header(ConvertPage& page) { return List(page)->headerItem()->text(0); }

// Returns whether Remove is enabled. It aborts the whole run through qFatal if Up or Down differs
// from Remove, so every call also checks that the three buttons switch together.
bool ListButtonsEnabled(ConvertPage& page) {
    const bool on = Enabled(page, "removeButton");
    if (Enabled(page, "upButton") != on || Enabled(page, "downButton") != on) qFatal("Remove, Up and Down disagree");
    return on;
}

// Drops urls on the page as a file manager would.
void Drop(ConvertPage& page, const QStringList& paths) {
    // The mime data is on the heap because both events take it by pointer. sendEvent delivers each
    // event synchronously, so deleting it at the end comes after the page has finished with it.
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    // geometry() is in the page's coordinates, so the events carry the list's centre as the page
    // sees it. The drop therefore lands over the list, as a user's release would.
    const QPoint at = List(page)->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &enter);
    // The drop is sent only if the page accepted the drag-enter, as in a real drag. A test
    // expecting rows from Drop therefore also depends on the page accepting url drags.
    if (enter.isAccepted()) {
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &drop);
    }
    delete mime;
}

}  // namespace

// Each slot runs against a fresh scratch directory, message recorder and window, built in init and
// torn down in cleanup. Helpers go through Page(), so they always act on the current window.
class ConvertListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Scratch> scratch_;
    // Records each message box the page shows in shown and answers it from answers. Tests queue an
    // answer before the click that should ask.
    std::unique_ptr<MessageRecorder> box_;
    std::unique_ptr<MainWindow> dlg_;

    ConvertPage& Page() { return dlg_->convertPage(); }
    // Appends name straight onto the scratch path, so that path must already end in a separator.
    // Comparisons such as Path("tree/") against the page's output depend on this.
    std::string Path(const std::string& name) { return scratch_->dir.path + name; }

    // Rows A.pcl, B.pcl, ... (n of them) added to the list, as by a drop.
    void FillList(int n) {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            // Names run A.pcl, B.pcl, and so on. Callers keep n small so each name starts with a
            // capital letter that Names() can report.
            paths.push_back(Path(std::string(1, char('A' + i)) + ".pcl"));
            MakeFile(paths.back());
        }
        // Adds the rows through OnDropFiles directly, without the drag events that Drop sends.
        Page().OnDropFiles(paths);
    }
    std::string Names() {
        std::string names;
        // Keeps the character after the last '/' in each "path|size|status" row, so rows A.pcl and
        // C.pcl give "AC". The size and status texts contain no '/', so the cut always lands in
        // the file name.
        for (const std::string& row : Rows(Page())) names += row.substr(row.rfind('/') + 1, 1);
        return names;
    }

private slots:
    void init() {
        scratch_ = std::make_unique<Scratch>();
        box_ = std::make_unique<MessageRecorder>();
        // The window reads and writes the scratch settings file, so no test sees another's saved
        // choices.
        dlg_ = OpenWindow(scratch_->settings);
    }
    void cleanup() {
        // The window is destroyed first, while the recorder and scratch files it may still use on
        // the way out remain.
        dlg_.reset();
        box_.reset();
        scratch_.reset();
    }

    // Positions are template dialog units converted to pixels by DluX and DluY. For example,
    // fileList at (12,6) must sit exactly at (DluX(12), DluY(6)).
    void everyControlAtItsTemplatePlace() {
        const struct {
            const char* id;
            int x, y;
        } places[] = {{"fileList", 12, 6},    {"addButton", 318, 6},   {"addFolderButton", 366, 6},   {"removeButton", 318, 24},  {"upButton", 318, 42},
                      {"downButton", 318, 60},  {"convertButton", 318, 84},  {"outputGroup", 12, 216},  {"sourceFolderRadio", 24, 228},  {"destinationFolderRadio", 24, 240},
                      {"destinationEdit", 24, 252},  {"browseDestinationButton", 318, 251}, {"openDestinationButton", 348, 251}, {"imageGroup", 12, 132},  {"resolutionGroup", 228, 132},
                      {"paperSizeCombo", 258, 186}, {"widthEdit", 336, 178}, {"heightEdit", 336, 193}, {"customSizeCheck", 234, 168}, {"xDpiCombo", 258, 144},
                      {"yDpiCombo", 336, 144}, {"typeCombo", 48, 144},  {"colorsLabel", 102, 146}, {"colorsCombo", 126, 144}, {"multiPageCheck", 24, 198},
                      {"compressionLabel", 24, 162},  {"noCompressionRadio", 72, 162},  {"jpegCompressionRadio", 72, 186},  {"jpegQualitySlider", 48, 174},  {"tiffQualitySlider", 108, 186},
                      {"jpegQualityLabel", 192, 176}, {"tiffQualityLabel", 159, 188}, {"qualityLabel", 24, 162}};
        // Controls named by a text on their left move a little sideways where
        // the wider font's text would touch them; they keep their row.
        const std::set<std::string> mayShift = {"colorsLabel", "colorsCombo", "noCompressionRadio", "jpegCompressionRadio", "jpegQualitySlider", "tiffQualitySlider", "tiffQualityLabel", "jpegQualityLabel"};
        // A control not in mayShift must match its place exactly. A control in mayShift must keep
        // its row's y and stay within DluX(8) of its template x.
        for (const auto& p : places) {
            const QPoint at = Ctl(Page(), p.id)->pos(), place(DluX(p.x), DluY(p.y));
            if (!mayShift.contains(p.id)) {
                QCOMPARE(at, place);
                continue;
            }
            QCOMPARE(at.y(), place.y());
            QVERIFY2(std::abs(at.x() - place.x()) <= DluX(8), p.id);
        }
        QCOMPARE(Ctl(Page(), "convertButton")->size(), QSize(DluX(66), DluY(42)));
        QCOMPARE(Ctl(Page(), "fileList")->size(), QSize(DluX(300), DluY(120)));
        // An empty list starts with Remove, Up, Down and Convert all disabled and a header count
        // of 0.
        for (const char* id : {"removeButton", "upButton", "downButton", "convertButton"}) QVERIFY(!Enabled(Page(), id));
        QCOMPARE(Header(Page()), QString("PCL Files (0)"));
        QCOMPARE(List(Page())->headerItem()->text(2), QString("Status"));
        QCOMPARE(List(Page())->columnWidth(0), 250);
        // Column 2 is both the "Status" column and the one the list uses for progress.
        QCOMPARE(List(Page())->ProgressColumn(), 2);
        QCOMPARE(Ctl<QAbstractButton>(Page(), "convertButton")->iconSize(), QSize(32, 32));
        QVERIFY(!Ctl<QAbstractButton>(Page(), "addButton")->icon().isNull());
    }

    // The file dialog returns four names; the text file is passed over.
    void addDialogAddsSupportedFilesInOrder() {
        // Each file gets MakeFile's default size, which the rows below show as "1 KB".
        for (const char* name : {"a.PCL", "b.prn", "c.txt", "d.pxl"}) MakeFile(Path(std::string("in/") + name));
        const QString folder = QString::fromStdString(Path("in"));
        // click() below blocks inside the dialog's modal loop. A zero-delay timer fires inside
        // that loop, finds the open dialog and drives it.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QString("Pixmora Converter"));
            QCOMPARE(d->fileMode(), QFileDialog::ExistingFiles);
            QVERIFY(d->nameFilters().first().startsWith("All Supported(*.pcl;*.prn;*.pxl;*.px3)"));
            d->setDirectory(folder);
            // The quoted, space-separated names select all four files at once, including c.txt.
            d->selectFile("\"a.PCL\" \"b.prn\" \"c.txt\" \"d.pxl\"");
            QMetaObject::invokeMethod(d, "accept");
        });
        Ctl<QAbstractButton>(Page(), "addButton")->click();
        const std::string in = Path("in/");
        // c.txt is dropped because its extension is not one of pcl, prn, pxl or px3. a.PCL is
        // kept, so the extension match ignores case. The last added row (index 2) becomes the
        // selection.
        QCOMPARE(Rows(Page()), (std::vector<std::string>{in + "a.PCL|1 KB|-", in + "b.prn|1 KB|-", in + "d.pxl|1 KB|-"}));
        QCOMPARE(SelectedRows(Page()), std::vector<int>{2});
        QCOMPARE(Header(Page()), QString("PCL Files (3)"));
        QVERIFY(ListButtonsEnabled(Page()) && Enabled(Page(), "convertButton"));
        // The chosen files' folder is saved under Settings/OpenFile with a trailing '/'.
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "OpenFile", ""), in);
        QCOMPARE(Rows(Page()).size(), size_t(3));
        QCOMPARE(List(Page())->SourcePath(1), in + "b.prn");
    }

    // Even when the add dialog is cancelled, the page recomputes its buttons. Two rows with no
    // selection end with Remove, Up and Down enabled, although Remove was forced off before.
    void cancelledDialogStillEnablesTheButtons() {
        FillList(2);
        Select(Page(), {});
        Ctl<QAbstractButton>(Page(), "removeButton")->setEnabled(false);
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        Ctl<QAbstractButton>(Page(), "addButton")->click();
        QVERIFY(ListButtonsEnabled(Page()));
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "OpenFile", "<none>"), std::string("<none>"));
    }

    // Folders are added in listing order: a folder's files, then each
    // subfolder's tree. Folders, other extensions and pipes are passed over.
    void foldersAddInListingOrder() {
        // The flat pass must take only A.pcl, b.pcl and c.PRN. A is listed before b, so the
        // listing order ignores case.
        for (const char* name : {"b.pcl", "A.pcl", "c.PRN", "note.txt", "sub2/z.pcl", "Sub1/y.pcl", "Sub1/deep/x.px3"})
            MakeFile(Path(std::string("tree/") + name));
        // A named pipe and a folder both carry a .pcl name. The count of 3 shows that entries
        // which are not regular files are passed over despite a supported extension.
        QVERIFY(::mkfifo(Path("tree/pipe.pcl").c_str(), 0600) == 0);
        QDir().mkpath(QString::fromStdString(Path("tree/folder.pcl")));
        std::string folder = Path("tree");
        // false means no subfolders. The call rewrites the caller's string to end in '/', as the
        // next check shows.
        AddFolderAndWait(Page(), folder, false);
        QCOMPARE(folder, Path("tree/"));
        QCOMPARE(Rows(Page()).size(), size_t(3));
        QCOMPARE(List(Page())->SourcePath(0), Path("tree/A.pcl"));
        QCOMPARE(List(Page())->SourcePath(2), Path("tree/c.PRN"));

        // Through the add-folder dialog, with subfolders.
        dlg_->settings().includeSubfolders = 1;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<FolderPicker*>(QApplication::activeModalWidget());
            QVERIFY(d);
            const QModelIndex index = d->FolderModel()->index(QString::fromStdString(Path("tree")));
            d->findChild<QTreeView*>("folderTree")->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            d->AcceptChoice();
        });
        // The spy exists before the click. The listing finishes after the dialog has closed and
        // click() has returned, so the wait catches its folderAdded.
        QSignalSpy listed(&Page(), &ConvertPage::folderAdded);
        Ctl<QAbstractButton>(Page(), "addFolderButton")->click();
        QVERIFY(listed.wait(30000));
        std::vector<std::string> added;
        // Rows 0 to 2 are the flat pass's. Its three files are added again here, so duplicates are
        // kept, which is why the header reaches 9.
        for (size_t i = 3; i < Rows(Page()).size(); ++i) added.push_back(List(Page())->SourcePath(i));
        QCOMPARE(added, (std::vector<std::string>{Path("tree/A.pcl"), Path("tree/b.pcl"), Path("tree/c.PRN"),
                                                  Path("tree/Sub1/y.pcl"), Path("tree/Sub1/deep/x.px3"),
                                                  Path("tree/sub2/z.pcl")}));
        QCOMPARE(Header(Page()), QString("PCL Files (9)"));
        QVERIFY(Page().isEnabled());
    }

    // A folder is listed beside the window: the call returns at once with the
    // page disabled, and the rows come in as the window's events run.
    void aFolderIsListedBesideTheWindow() {
        // The names f1000 to f1599 sort the same as text and as numbers. 600 files are enough for
        // the rows to arrive in more than one batch.
        for (int i = 0; i < 600; ++i) MakeFile(Path("many/f" + std::to_string(1000 + i) + ".pcl"));
        FillList(1);
        std::string folder = Path("many");
        QSignalSpy added(&Page(), &ConvertPage::folderAdded);
        // The header counts the rows each time a batch of them arrives.
        std::vector<std::pair<QString, int>> headers;
        // At each header change, this records the header text together with the real row count, so
        // every intermediate state can be checked afterwards.
        const QMetaObject::Connection headerWatch = connect(
            List(Page())->model(), &QAbstractItemModel::headerDataChanged, this,
            [&] { headers.emplace_back(Header(Page()), List(Page())->topLevelItemCount()); });
        // AddInputFolder returns before listing: the list still holds only the row from FillList,
        // and the page is disabled until folderAdded.
        Page().AddInputFolder(folder, false);
        QCOMPARE(Rows(Page()).size(), size_t(1));
        QVERIFY(!Page().isEnabled());
        QVERIFY(added.wait(30000));
        QCOMPARE(Rows(Page()).size(), size_t(601));
        QCOMPARE(List(Page())->SourcePath(600), Path("many/f1599.pcl"));
        // The last listed file is selected, as with the dialog.
        QCOMPARE(SelectedRows(Page()), std::vector<int>{600});
        QCOMPARE(Header(Page()), QString("PCL Files (601)"));
        QVERIFY(Page().isEnabled() && ListButtonsEnabled(Page()));
        disconnect(headerWatch);
        bool seenPartway = false;
        for (const auto& [header, rows] : headers) {
            QCOMPARE(header, QString("PCL Files (%1)").arg(rows));
            // seenPartway is set only by a header update showing between 2 and 600 rows. It proves
            // the rows came in several batches, each updating the header.
            seenPartway = seenPartway || (rows > 1 && rows < 601);
        }
        QVERIFY(seenPartway);

        // The window ends during a listing: the listing stops with it.
        Page().AddInputFolder(folder, false);
        dlg_.reset();
        // The spy still holds only the first listing's signal, so the abandoned listing never
        // reports completion.
        QVERIFY(added.size() == 1);
    }

    // Sizes show in whole KB, rounded, with at least 1. For example, 1535 bytes give 1 KB and 1536
    // give 2 KB. The 3 GiB row is beyond 2^31 bytes, so the size arithmetic must not fit it into a
    // 32-bit int.
    void sizeTexts_data() {
        QTest::addColumn<qlonglong>("bytes");
        QTest::addColumn<int>("kb");
        QTest::newRow("empty") << 0LL << 1;
        QTest::newRow("1535") << 1535LL << 1;
        QTest::newRow("1536") << 1536LL << 2;
        QTest::newRow("3 GiB") << 3LL * 1024 * 1024 * 1024 << 3145728;
    }
    void sizeTexts() {
        QFETCH(qlonglong, bytes);
        QFETCH(int, kb);
        MakeFile(Path("s.pcl"), bytes);
        Page().OnDropFiles({Path("s.pcl")});
        QCOMPARE(Rows(Page()).back(), Path("s.pcl") + "|" + std::to_string(kb) + " KB|-");
        // A missing file gives "0 KB", unlike an empty existing file, which shows "1 KB".
        QCOMPARE(SizeText(Path("missing.pcl")), std::string("0 KB"));
    }

    // Each row gives the row count, the selected rows, the direction, the expected letter order,
    // the selection afterwards and the current row. For example, in "up a block" C and D move
    // above B, giving ACDBE with rows 1 and 2 selected. In "up at the top", row 0 cannot move and
    // row 2 stays put as well, so nothing moves.
    void upAndDownMoveSelectedBlocks_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<int>("current");  // -1: not checked
        QTest::newRow("up a block") << 5 << QList<int>{2, 3} << true << "ACDBE" << QList<int>{1, 2} << 1;
        QTest::newRow("up two apart") << 5 << QList<int>{1, 3} << true << "BADCE" << QList<int>{0, 2} << 0;
        QTest::newRow("up at the top") << 5 << QList<int>{0, 2} << true << "ABCDE" << QList<int>{0, 2} << -1;
        QTest::newRow("down a block") << 4 << QList<int>{1, 2} << false << "ADBC" << QList<int>{2, 3} << 2;
        QTest::newRow("down at the bottom") << 5 << QList<int>{1, 4} << false << "ABCDE" << QList<int>{1, 4} << -1;
        QTest::newRow("nothing selected") << 3 << QList<int>{} << false << "ABC" << QList<int>{} << -1;
    }
    void upAndDownMoveSelectedBlocks() {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(bool, up);
        QFETCH(QString, order);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(int, current);
        FillList(rows);
        // A finished row keeps its Status and flag wherever it goes.
        List(Page())->topLevelItem(1)->setText(2, "Completed");
        List(Page())->SetProcessed(1, true);
        Select(Page(), std::vector<int>(selected.begin(), selected.end()));
        Ctl<QAbstractButton>(Page(), up ? "upButton" : "downButton")->click();
        QCOMPARE(QString::fromStdString(Names()), order);
        QCOMPARE(SelectedRows(Page()), std::vector<int>(selectedAfter.begin(), selectedAfter.end()));
        if (current >= 0) QCOMPARE(List(Page())->currentIndex().row(), current);
        for (int i = 0; i < rows; ++i) {
            const bool b = List(Page())->SourcePath(i) == Path("B.pcl");
            QCOMPARE(List(Page())->topLevelItem(i)->text(2), QString(b ? "Completed" : "-"));
            QCOMPARE(List(Page())->Processed(i), b);
        }
    }

    // answer selects what the recorder replies. After removal, the selection goes to the row above
    // the first removed row, or to row 0 if removal started at the top. For example, removing rows
    // 3 and 4 of ABCDEF leaves ABCF with C (row 2) selected.
    void removeAsksForSeveralAndReselects_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("answer");  // 0 Ok, 1 Cancel
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<int>("questions");
        QTest::newRow("3 and 4 of 6") << QList<int>{3, 4} << 0 << "ABCF" << 2 << 1;
        QTest::newRow("0 and 1") << QList<int>{0, 1} << 0 << "CDEF" << 0 << 1;
        // A single selected row is removed without a question, so the queued Cancel is never used.
        QTest::newRow("one row asks nothing") << QList<int>{5} << 1 << "ABCDE" << 4 << 0;
        QTest::newRow("cancelled") << QList<int>{1, 2} << 1 << "ABCDEF" << -1 << 1;
    }
    void removeAsksForSeveralAndReselects() {
        QFETCH(QList<int>, selected);
        QFETCH(int, answer);
        QFETCH(QString, order);
        QFETCH(int, selectedAfter);
        QFETCH(int, questions);
        FillList(6);
        Select(Page(), std::vector<int>(selected.begin(), selected.end()));
        // The answer is queued before the click because the question is asked inside the click.
        box_->answers.push_back(answer == 0 ? platform::MessageAnswer::Ok : platform::MessageAnswer::Cancel);
        Ctl<QAbstractButton>(Page(), "removeButton")->click();
        QCOMPARE(QString::fromStdString(Names()), order);
        QCOMPARE(int(box_->shown.size()), questions);
        if (questions) {
            QCOMPARE(box_->shown[0].text, std::string("Are you sure to delete selected item(s)?"));
            QCOMPARE(box_->shown[0].buttons, platform::MessageButtons::OkCancel);
            QCOMPARE(box_->shown[0].icon, platform::MessageIcon::Exclamation);
        }
        if (selectedAfter >= 0) QCOMPARE(SelectedRows(Page()), std::vector<int>{selectedAfter});
        // The header count must follow the new row count, whether or not anything was removed.
        QCOMPARE(Header(Page()), QString("PCL Files (%1)").arg(order.size()));
        QCOMPARE(Rows(Page()).size(), size_t(order.size()));
    }

    // Removing every row leaves the list buttons and Convert disabled, and the header back at 0.
    void removingEveryRowDisablesTheButtons() {
        FillList(2);
        Select(Page(), {0, 1});
        Ctl<QAbstractButton>(Page(), "removeButton")->click();
        QVERIFY(Rows(Page()).empty());
        QVERIFY(!ListButtonsEnabled(Page()) && !Enabled(Page(), "convertButton"));
        QCOMPARE(Header(Page()), QString("PCL Files (0)"));
    }

    // Drops of local files: folders and other extensions pass over.
    void droppedFilesAreAdded() {
        MakeFile(Path("d/one.pcl"));
        MakeFile(Path("d/two.PXL"));
        MakeFile(Path("d/three.doc"));
        MakeFile(Path("d/sub/four.pcl"));
        // A folder, a .doc file and two supported files are dropped in one go. Names() then shows
        // only one and two, in drop order, and two.PXL shows the extension match ignores case.
        Drop(Page(), {QString::fromStdString(Path("d/sub")), QString::fromStdString(Path("d/one.pcl")),
                      QString::fromStdString(Path("d/three.doc")), QString::fromStdString(Path("d/two.PXL"))});
        QCOMPARE(Names(), std::string("ot"));
        QCOMPARE(Header(Page()), QString("PCL Files (2)"));
        QVERIFY(Enabled(Page(), "convertButton"));
        // The dropped folder is not expanded into its files, unlike with the add-folder dialog.
        Drop(Page(), {QString::fromStdString(Path("d/sub"))});  // a folder alone adds nothing
        QCOMPARE(Rows(Page()).size(), size_t(2));
    }

    // While a batch runs, no way in changes the list.
    void nothingChangesWhileABatchRuns() {
        // The injected starter makes the batch thread wait on the shared future before run().
        // BatchRunning therefore stays true for every check below, with no race against the
        // batch's progress.
        FillList(3);
        // The batch's thread waits at its start until the checks are done.
        std::promise<void> gate;
        std::shared_future<void> open = gate.get_future().share();
        // The lambdas copy the shared_future, so the worker thread holds its own handle to the
        // gate.
        Page().SetWorkerStarter([open](std::function<void()> run) {
            return std::thread([open, run] {
                open.wait();
                run();
            });
        });
        // Starts the batch with the three rows.
        Ctl<QAbstractButton>(Page(), "convertButton")->click();
        QVERIFY(Page().BatchRunning());
        // The rows are selected while the batch is running.
        Select(Page(), {0, 1});
        MakeFile(Path("late.pcl"));
        // Drop, Delete, Ctrl+A and the context-menu request each try a different way in. The
        // checks after them show that none changed the rows or the selection, opened a popup or
        // asked a question.
        Drop(Page(), {QString::fromStdString(Path("late.pcl"))});
        QTest::keyClick(List(Page()), Qt::Key_Delete);
        QTest::keyClick(List(Page()), Qt::Key_A, Qt::ControlModifier);
        emit List(Page())->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(Names(), std::string("ABC"));
        QCOMPARE(SelectedRows(Page()), (std::vector<int>{0, 1}));
        QVERIFY(box_->shown.empty());
        Ctl<QAbstractButton>(Page(), "convertButton")->click();  // Stop: the batch ends before its first file
        gate.set_value();
        // QTRY_VERIFY keeps processing events while it polls, which lets the batch's end reach the
        // page.
        QTRY_VERIFY(!Page().BatchRunning());
        // Every row still has status "-", so no file was processed.
        for (const std::string& row : Rows(Page())) QVERIFY2(row.ends_with("|-"), row.c_str());
    }

    void keysOfTheList() {
        FillList(4);
        Select(Page(), {1});
        // Row 1 becomes current without changing the selection, so the arrow keys start from it.
        List(Page())->setCurrentItem(List(Page())->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(List(Page()), key);
        QCOMPARE(SelectedRows(Page()), std::vector<int>{1});
        QVERIFY(dlg_->isVisible());
        // Remove is forced off, so the check after Ctrl+A shows the selection update enabling it
        // again.
        Ctl<QAbstractButton>(Page(), "removeButton")->setEnabled(false);
        QTest::keyClick(List(Page()), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectedRows(Page()), (std::vector<int>{0, 1, 2, 3}));
        QVERIFY(ListButtonsEnabled(Page()));
        // The first Delete, with four rows selected, asks once, gets Cancel and removes nothing.
        box_->answers.push_back(platform::MessageAnswer::Cancel);
        QTest::keyClick(List(Page()), Qt::Key_Delete);
        QCOMPARE(box_->shown.size(), size_t(1));
        QCOMPARE(Rows(Page()).size(), size_t(4));
        QTest::keyClick(List(Page()), Qt::Key_Delete);  // answered OK
        QVERIFY(Rows(Page()).empty());
    }

    // The context menu's items and which of them can be chosen.
    void contextMenuItems() {
        // Builds a fresh menu on each call and lists each action's objectName with "+" if enabled
        // or "-" if not, skipping separators.
        const auto states = [&] {
            std::unique_ptr<QMenu> menu(Page().BuildListMenu());
            QString s;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) s += a->objectName() + (a->isEnabled() ? "+ " : "- ");
            return s.trimmed();
        };
        // With an empty list, only the two add actions can be chosen.
        QCOMPARE(states(), QString("addFilesAction+ addFolderAction+ removeAction- clearAllAction- upAction- downAction- selectAllAction-"));
        FillList(2);
        Select(Page(), {});
        // With rows but no selection, Clear All and Select All become available. Remove, Up and
        // Down still need a selected row.
        QCOMPARE(states(), QString("addFilesAction+ addFolderAction+ removeAction- clearAllAction+ upAction- downAction- selectAllAction+"));
        Select(Page(), {1});
        QCOMPARE(states(), QString("addFilesAction+ addFolderAction+ removeAction+ clearAllAction+ upAction+ downAction+ selectAllAction+"));
        std::unique_ptr<QMenu> menu(Page().BuildListMenu());
        // Index 3 counts separators among the actions. The exact padding before each shortcut text
        // is part of the check.
        QCOMPARE(menu->actions()[3]->text(), QString("Remove                          Del"));
        QCOMPARE(menu->actions().last()->text(), QString("Select All                  Ctrl+A"));

        // A right click shows the menu; "Clear All" asks even for one row.
        Select(Page(), {});
        // The popup is open inside the event loop started by the context-menu request. The timer
        // finds it, triggers Clear All and closes it.
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(popup);
            for (QAction* a : popup->actions())
                if (a->objectName() == "clearAllAction") a->trigger();
            popup->close();
        });
        // The request is emitted with no selection, and the single row-count-independent question
        // must still be asked.
        emit List(Page())->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(box_->shown.size(), size_t(1));
        QCOMPARE(box_->shown[0].text, std::string("Are you sure to clear all items?"));
        QVERIFY(Rows(Page()).empty());
        QCOMPARE(List(Page())->topLevelItemCount(), 0);
        QVERIFY(!Enabled(Page(), "convertButton"));
    }

    // A click on row 1 selects it and enables the buttons. A click at (5,150), below the three
    // rows, clears the selection and disables them again. QTRY_VERIFY polls while events run.
    void clickFollowsTheSelection() {
        FillList(3);
        Select(Page(), {});
        const QRect row = List(Page())->visualItemRect(List(Page())->topLevelItem(1));
        QTest::mouseClick(List(Page())->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTRY_VERIFY(ListButtonsEnabled(Page()));
        QCOMPARE(SelectedRows(Page()), std::vector<int>{1});
        QTest::mouseClick(List(Page())->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 150));
        QTRY_VERIFY(!ListButtonsEnabled(Page()));
    }

    // The page is drawn on white, and so are its labels.
    void pageIsDrawnOnWhite() {
        // The window is shown and exposed before the grab, so the page is painted as on screen.
        dlg_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
        FillList(4);
        const QImage shot = Page().grab().toImage();
        // The pixel at (3,3) near the page's corner must be white.
        QCOMPARE(QColor(shot.pixel(3, 3)), QColor(Qt::white));
        // One pixel below the compression label's top-left corner lies inside the label. It must
        // be white too, so the label does not paint its own background.
        QCOMPARE(QColor(shot.pixel(Ctl(Page(), "compressionLabel")->geometry().topLeft() + QPoint(0, 1))), QColor(Qt::white));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application look is applied before the test object exists, so every window the tests
    // open is built under it.
    desktop::ApplyApplicationLook();
    ConvertListTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "convert_list_test.moc"
