#include "save_as.h"

#include <QFileDialog>
#include <QPointer>
#include <QCoreApplication>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "file_filter.h"
#include "page.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "product.h"

namespace desktop {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    platform::FileIdentity ia, ib;
    if (platform::IdentifyFile(a, ia) && platform::IdentifyFile(b, ib)) return ia == ib;
    return platform::FullPath(a) == platform::FullPath(b);
}

// The extension of a Save As filter's pattern ("PNG File(*.png)|*.png||"
// gives ".png"); "" for none.
std::string FilterExtension(const std::string& filter) {
    const std::size_t start = filter.find("|*.");
    if (start == std::string::npos) return std::string();
    return filter.substr(start + 2, filter.find('|', start + 1) - (start + 2));
}

}  // namespace

std::string SaveAsFilter(RendixFormat format) {
    switch (format) {
    case RENDIX_FORMAT_BMP: return "BMP File(*.bmp)|*.bmp||";
    case RENDIX_FORMAT_EMF: return "EMF File(*.emf)|*.emf||";
    case RENDIX_FORMAT_WMF: return "WMF File(*.wmf)|*.wmf||";
    case RENDIX_FORMAT_JPEG: return "JPEG File(*.jpg)|*.jpg||";
    case RENDIX_FORMAT_PNG: return "PNG File(*.png)|*.png||";
    case RENDIX_FORMAT_GIF: return "GIF File(*.gif)|*.gif||";
    case RENDIX_FORMAT_TIFF: return "TIFF File(*.tif)|*.tif||";
    case RENDIX_FORMAT_PCX: return "PCX File(*.pcx)|*.pcx||";
    }
    return "";
}

QFileDialog* MakeSaveAsDialog(QWidget* owner, const std::string& candidate, const std::string& filter) {
    auto* dialog = new QFileDialog(owner, ProductCaption);
    dialog->setObjectName("saveAs");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QtNameFilters(filter));
    // A name typed without an extension gets the type's, before the dialog
    // asks whether to replace a file of that name.
    if (const std::string extension = FilterExtension(filter); !extension.empty())
        dialog->setDefaultSuffix(QString::fromStdString(extension.substr(1)));
    dialog->selectFile(QString::fromStdString(candidate));
    // The label says why the dialog came up: the name the output would take exists.
    const platform::PathParts parts = platform::SplitPath(candidate);
    dialog->setLabelText(QFileDialog::FileName,
                         QString::fromStdString(parts.baseName + parts.extension) + " already exists. Save as:");
    return dialog;
}

std::optional<std::string> AskSaveAs(QWidget* owner, const SaveAsDialog& dialog, const std::string& candidate,
                                     const std::string& filter, const std::string& source) {
    for (;;) {
        std::optional<std::string> chosen;
        if (dialog) {
            chosen = dialog(candidate, filter);
        } else {
            std::unique_ptr<QFileDialog> shown(MakeSaveAsDialog(owner, candidate, filter));
            if (shown->exec() == QDialog::Accepted && !shown->selectedFiles().isEmpty())
                chosen = shown->selectedFiles().first().toStdString();
        }
        if (chosen && platform::SplitPath(*chosen).extension.empty()) *chosen += FilterExtension(filter);
        // The print file being converted is never written over: asked again.
        if (!chosen || !SameFile(*chosen, source)) return chosen;
    }
}

// The owner and the dialog are used on the owner's thread only; the rest is
// shared with the workers under the lock.
struct SaveAsPrompter::Channel {
    QPointer<QWidget> owner;
    SaveAsDialog dialog;
    std::mutex lock;
    std::condition_variable answered;
    bool cancelled = false;
    int waiting = 0;
};

namespace {

struct Question {
    std::optional<std::string> answer;
    bool done = false;
};

// Questions travel from the workers to the application's thread through this
// desk: a worker files the question under the lock and rings; the desk, on the
// application's thread, takes the questions under the same lock and serves them.
class QuestionDesk : public QObject {
    Q_OBJECT
public:
    static QuestionDesk* Instance() {
        static QuestionDesk* desk = new QuestionDesk(qApp);  // first made on the application's thread
        return desk;
    }
    void File(std::function<void()> serve) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            pending_.push_back(std::move(serve));
        }
        QMetaObject::invokeMethod(this, "ServePending", Qt::QueuedConnection);
    }
    Q_INVOKABLE void ServePending() {
        for (;;) {
            std::function<void()> serve;
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (pending_.empty()) return;
                serve = std::move(pending_.front());
                pending_.pop_front();
            }
            serve();
        }
    }

private:
    using QObject::QObject;
    std::mutex lock_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace

SaveAsPrompter::SaveAsPrompter(QWidget* owner, SaveAsDialog dialog) : channel_(std::make_shared<Channel>()) {
    QuestionDesk::Instance();
    channel_->owner = owner;
    channel_->dialog = std::move(dialog);
}

SaveAsPrompter::~SaveAsPrompter() { Cancel(); }

void SaveAsPrompter::SetDialog(SaveAsDialog dialog) { channel_->dialog = std::move(dialog); }

void SaveAsPrompter::Cancel() {
    std::lock_guard<std::mutex> hold(channel_->lock);
    channel_->cancelled = true;
    channel_->answered.notify_all();
}

void SaveAsPrompter::Reopen() {
    std::lock_guard<std::mutex> hold(channel_->lock);
    channel_->cancelled = false;
}

int SaveAsPrompter::Waiting() const {
    std::lock_guard<std::mutex> hold(channel_->lock);
    return channel_->waiting;
}

engine::SaveAsPrompt SaveAsPrompter::PromptFor(std::string source) const {
    return [channel = channel_, source = std::move(source)](const std::string& candidate,
                                                            RendixFormat format) -> std::optional<std::string> {
        const std::string filter = SaveAsFilter(format);
        auto question = std::make_shared<Question>();
        {
            std::lock_guard<std::mutex> hold(channel->lock);
            if (channel->cancelled) return std::nullopt;
            ++channel->waiting;
        }
        // The desk outlives every run; the window may not, so it is looked at
        // only on its own thread, when the question is served.
        QuestionDesk::Instance()->File(
            [channel, question, source, candidate, filter] {
                bool ask;
                {
                    std::lock_guard<std::mutex> hold(channel->lock);
                    ask = !channel->cancelled && !question->done;
                }
                std::optional<std::string> answer;
                if (ask && channel->owner) answer = AskSaveAs(channel->owner, channel->dialog, candidate, filter, source);
                std::lock_guard<std::mutex> hold(channel->lock);
                if (!question->done) {
                    question->answer = std::move(answer);
                    question->done = true;
                }
                channel->answered.notify_all();
            });
        std::unique_lock<std::mutex> hold(channel->lock);
        channel->answered.wait(hold, [&] { return question->done || channel->cancelled; });
        --channel->waiting;
        if (!question->done) {  // cancelled: whatever the window says later is not used
            question->done = true;
            return std::nullopt;
        }
        return question->answer;
    };
}

}  // namespace desktop

#include "save_as.moc"
