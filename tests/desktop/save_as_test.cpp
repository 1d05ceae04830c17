// The "Ask always" Save As prompt both pages use: asked on the window's thread
// while the worker waits, never the print file itself, nothing once the window
// is gone or the run has ended, and the real save dialog asking before it
// replaces a file.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <thread>

#include "page_run.h"
#include "save_as.h"
#include "test_files.h"

using namespace desktop;

namespace {

const char* const kFilter = "PNG File(*.png)|*.png||";

QString Joined(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << QString::fromStdString(line);
    return list.join(" | ");
}

// Runs prompt on a worker thread while this (the window's) thread serves it.
std::optional<std::string> AskFromWorker(const engine::SaveAsPrompt& prompt, const std::string& candidate) {
    std::optional<std::string> answer;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = prompt(candidate, RENDIX_FORMAT_PNG);
        done = true;
    });
    const bool served = QTest::qWaitFor([&] { return done.load(); }, 10000);
    worker.join();
    if (!served) qFatal("the prompt never returned");
    return answer;
}

// Plays steps on the modal window on top, one step each time one comes up:
// "type NAME" types NAME into the save dialog and presses Save, "cancel"
// cancels it, "yes" and "no" answer the replace question. What each step met
// is recorded.
class ModalScript : public QObject {
public:
    ModalScript(std::string folder, std::vector<std::string> steps) : folder_(std::move(folder)), steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
        timer_.start(20);
    }
    std::vector<std::string> seen;

private:
    void Step() {
        QWidget* top = QApplication::activeModalWidget();
        // A window a step acted on is left alone until another one was on top.
        if (!top || !top->isVisible() || top == last_) return;
        // As a user would, act on a window that stays up (not one closing
        // meanwhile) and whose folder listing has arrived: the listing selects
        // the taken name when it comes.
        ticks_ = top == onTop_ ? ticks_ + 1 : 0;
        onTop_ = top;
        auto* dialog = qobject_cast<QFileDialog*>(top);
        auto* box = qobject_cast<QMessageBox*>(top);
        auto* listing = dialog ? dialog->findChild<QListView*>("listView") : nullptr;
        if (ticks_ < 3 || (listing && listing->model()->rowCount(listing->rootIndex()) == 0)) return;
        last_ = top;
        if (next_ >= steps_.size()) {  // nothing more was expected: end it
            seen.push_back(std::string("unexpected ") + top->metaObject()->className() + " " +
                           (box ? box->text().toStdString() : top->windowTitle().toStdString()));
            top->close();
            return;
        }
        const std::string step = steps_[next_++];
        if (dialog && (step.rfind("type ", 0) == 0 || step == "cancel")) {
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            seen.push_back("dialog " + dialog->windowTitle().toStdString() + ": " +
                           dialog->labelText(QFileDialog::FileName).toStdString() + " " +
                           (edit ? edit->text().toStdString() : std::string("?")));
            if (step == "cancel" || !edit) {
                dialog->reject();
                return;
            }
            // Typed with the focus in the name box, which is what drops the selection.
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            edit->setText(QString::fromStdString(folder_ + step.substr(5)));
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            QAbstractButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            // Pressed once this tick is over: a question it raises needs the next ticks.
            if (save) QTimer::singleShot(0, save, &QAbstractButton::click); else dialog->reject();
        } else if (box && (step == "yes" || step == "no")) {
            seen.push_back("question " + box->text().toStdString());
            QTimer::singleShot(0, box->button(step == "yes" ? QMessageBox::Yes : QMessageBox::No), &QAbstractButton::click);
        } else {
            seen.push_back("step " + step + " met " + top->metaObject()->className());
            top->close();
        }
    }

    std::string folder_;
    std::vector<std::string> steps_;
    size_t next_ = 0;
    QPointer<QWidget> last_, onTop_;
    int ticks_ = 0;
    QTimer timer_;
};

}  // namespace

class SaveAsTest : public QObject {
    Q_OBJECT

private slots:
    // Through the dialog seam, asked from a worker: the answer on the window's
    // thread is handed back, the print file is refused however it is spelled.
    void promptAsksOnTheWindowThreadUntilTheAnswerIsNotTheSource() {
        testsupport::TempDir dir;
        const std::string source = dir.path + "in/a.pcl";
        QVERIFY(testsupport::WriteFile(source, "PCL"));
        QVERIFY(testsupport::WriteFile(dir.path + "in/a_0001.png", "old"));
        const std::string fresh = dir.path + "in/new.png", taken = dir.path + "in/a_0001.png";
        using Answer = std::optional<std::string>;
        struct Case {
            const char* what;
            std::vector<Answer> answers;
            Answer result;
        };
        const Case cases[] = {
            {"typed new name", {fresh}, fresh},
            {"existing name, replacing confirmed in the dialog", {taken}, taken},
            {"the source, then a new name", {source, fresh}, fresh},
            {"the source by another spelling", {dir.path + "in/../in/./a.pcl", fresh}, fresh},
            {"Cancel", {std::nullopt}, std::nullopt},
            {"the source, then Cancel", {source, std::nullopt}, std::nullopt},
        };
        QWidget window;
        for (const Case& c : cases) {
            size_t asked = 0;
            bool onWindowThread = true;
            SaveAsDialog seam = [&](const std::string& candidate, const std::string& filter) -> Answer {
                onWindowThread = onWindowThread && QThread::currentThread() == window.thread();
                if (candidate != taken || filter != kFilter) return dir.path + "in/wrong-arguments.png";
                return asked < c.answers.size() ? c.answers[asked++] : Answer("asked too often");
            };
            const Answer result = AskFromWorker(SaveAsPrompter(&window, seam).PromptFor(source), taken);
            QVERIFY2(result == c.result, c.what);
            QVERIFY2(asked == c.answers.size(), c.what);
            QVERIFY2(onWindowThread, c.what);
        }
        QCOMPARE(testsupport::ReadFile(source), std::string("PCL"));
    }

    // A window closed before a worker asks, or while its question waits to be
    // served: no dialog, no answer, and the worker is not left waiting. A
    // cancelled prompter releases a waiting worker without the window's thread.
    void noDialogOnceTheWindowIsGoneOrTheRunEnds() {
        int asked = 0;
        SaveAsDialog seam = [&](const std::string&, const std::string&) {
            ++asked;
            return std::optional<std::string>("/tmp/chosen.png");
        };
        auto* closed = new QWidget;
        SaveAsPrompter beforeAsking(closed, seam);
        delete closed;
        QCOMPARE(AskFromWorker(beforeAsking.PromptFor("/tmp/a.pcl"), "/tmp/a_0001.png"), std::optional<std::string>());

        for (const bool closeWindow : {true, false}) {
            auto* window = new QWidget;
            SaveAsPrompter prompter(window, seam);
            std::optional<std::string> answer("unanswered");
            std::thread worker([&, prompt = prompter.PromptFor("/tmp/a.pcl")] { answer = prompt("/tmp/a_0001.png", RENDIX_FORMAT_PNG); });
            // The question is asked and waits for this thread, which serves nothing yet.
            QDeadlineTimer deadline(5000);
            while (prompter.Waiting() != 1 && !deadline.hasExpired()) std::this_thread::yield();
            QCOMPARE(prompter.Waiting(), 1);
            if (closeWindow) {
                delete window;  // served after the window is gone
                window = nullptr;
                QVERIFY(QTest::qWaitFor([&] { return prompter.Waiting() == 0; }, 5000));
            } else {
                prompter.Cancel();  // released without this thread serving anything
            }
            worker.join();
            QCOMPARE(answer, std::optional<std::string>());
            QCoreApplication::processEvents();  // a cancelled question, served late, asks nothing
            QCOMPARE(asked, 0);
            delete window;
        }
    }

    // A run ended while its job waits for an answer: Finish returns without
    // this thread serving the question, the job gets nothing and finished is
    // sent once. The next run on the same PageRun ends on its own, and the
    // first run's late end report does not take it for its own.
    void finishingARunReleasesItsQuestion() {
        QWidget window;
        int asked = 0;
        PageRun run(&window, [&](const std::string&, const std::string&) {
            ++asked;
            return std::optional<std::string>("/tmp/chosen.png");
        });
        int finished = 0;
        QObject::connect(&run, &PageRun::finished, [&] { ++finished; });
        std::optional<std::string> answer("unanswered");
        QVERIFY(run.Start([&](PageRun& r) { answer = r.Prompter().PromptFor("/tmp/a.pcl")("/tmp/a_0001.png", RENDIX_FORMAT_PNG); }));
        QDeadlineTimer deadline(5000);
        while (run.Prompter().Waiting() != 1 && !deadline.hasExpired()) std::this_thread::yield();
        QCOMPARE(run.Prompter().Waiting(), 1);
        run.Finish();
        QCOMPARE(answer, std::optional<std::string>());
        QCOMPARE(finished, 1);
        QVERIFY(!run.Running());

        std::atomic<bool> release{false};
        // Should the late report wait for the second run, this lets it end so the check below fails instead of hanging.
        std::thread watchdog([&] {
            for (int i = 0; i < 300 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            release = true;
        });
        QVERIFY(run.Start([&](PageRun&) {
            while (!release) std::this_thread::yield();
        }));
        QCoreApplication::processEvents();  // the first run's end report arrives while the second runs
        const bool stillRunning = run.Running();
        const int finishedMeanwhile = finished;
        release = true;
        watchdog.join();
        QVERIFY(stillRunning);
        QCOMPARE(finishedMeanwhile, 1);
        QVERIFY(QTest::qWaitFor([&] { return !run.Running(); }, 5000));
        QCOMPARE(finished, 2);
        QCOMPARE(asked, 0);
    }

    // The real save dialog, driven as a user would.
    void saveDialogTakesNewNamesAndAsksBeforeReplacing() {
        testsupport::TempDir dir;
        const std::string in = dir.path + "in/";
        QVERIFY(testsupport::WriteFile(in + "a.pcl", "PCL"));
        QVERIFY(testsupport::WriteFile(in + "a_0001.png", "old"));
        QVERIFY(testsupport::WriteFile(in + "taken.png", "old"));
        const std::string opened = "dialog Pixmora Converter: a_0001.png already exists. Save as: a_0001.png";
        const std::string replaceTaken = "question taken.png already exists.\nDo you want to replace it?";
        struct Case {
            const char* what;
            std::vector<std::string> steps;
            std::optional<std::string> result;
            std::vector<std::string> seen;
        };
        const Case cases[] = {
            {"a typed new name", {"type new.png"}, in + "new.png", {opened}},
            {"an existing name, replacing confirmed", {"type taken.png", "yes"}, in + "taken.png", {opened, replaceTaken}},
            {"replacing declined, then a new name",
             {"type taken.png", "no", "type new.png"},
             in + "new.png",
             {opened, replaceTaken, "dialog Pixmora Converter: a_0001.png already exists. Save as: " + in + "taken.png"}},
            {"the print file itself: asked again",
             {"type a.pcl", "yes", "type new.png"},
             in + "new.png",
             {opened, "question a.pcl already exists.\nDo you want to replace it?", opened}},
            {"a name without an extension gets the type's", {"type new"}, in + "new.png", {opened}},
            {"so does one that is taken then: asked before replacing",
             {"type taken", "yes"},
             in + "taken.png",
             {opened, replaceTaken}},
            {"Cancel", {"cancel"}, std::nullopt, {opened}},
        };
        QWidget window;
        for (const Case& c : cases) {
            ModalScript script(in, c.steps);
            const std::optional<std::string> result = AskSaveAs(&window, {}, in + "a_0001.png", kFilter, in + "a.pcl");
            QVERIFY2(result == c.result, c.what);
            QCOMPARE(Joined(script.seen), Joined(c.seen));
        }
        // Any dialog's answer without an extension gets the type's.
        const SaveAsDialog bare = [&](const std::string&, const std::string&) { return std::optional(in + "bare"); };
        QCOMPARE(AskSaveAs(&window, bare, in + "a_0001.png", kFilter, in + "a.pcl"), std::optional(in + "bare.png"));
        QCOMPARE(testsupport::ReadFile(in + "a.pcl"), std::string("PCL"));
        QCOMPARE(testsupport::ReadFile(in + "taken.png"), std::string("old"));  // the dialog only names it
    }
};

QTEST_MAIN(SaveAsTest)
#include "save_as_test.moc"
