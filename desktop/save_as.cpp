#include "save_as.h"

#include <QFileDialog>
#include <QPointer>
#include <memory>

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
        // The print file being converted is never written over: asked again.
        if (!chosen || !SameFile(*chosen, source)) return chosen;
    }
}

engine::SaveAsPrompt SaveAsPromptFor(QWidget* owner, SaveAsDialog dialog, std::string source) {
    QPointer<QWidget> guarded(owner);
    return [guarded, dialog = std::move(dialog), source = std::move(source)](
               const std::string& candidate, RendixFormat format) -> std::optional<std::string> {
        const std::string filter = SaveAsFilter(format);
        std::optional<std::string> answer;
        auto ask = [&] {
            if (guarded) answer = AskSaveAs(guarded, dialog, candidate, filter, source);
        };
        if (!guarded) return std::nullopt;
        // A window closed meanwhile drops the call and releases the wait.
        RunOnThreadOf(guarded, ask);
        return answer;
    };
}

}  // namespace desktop
