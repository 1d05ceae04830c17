// The convert page: the file list, the image and output options and the batch run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "edition.h"
#include "engine/conversion/encoder_binding.h"
#include "engine/conversion/records.h"
#include "folder_listing.h"
#include "page.h"
#include "page_run.h"
#include "save_as.h"
#include "settings.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;

namespace desktop {

class ProgressList;

class ConvertPage : public Page {
    Q_OBJECT
public:
    explicit ConvertPage(Settings& settings, Edition edition = BuiltEdition());
    ~ConvertPage() override;

    // The encoder library to bind; empty: librendix.so from its usual places.
    // Set before the page is created.
    void SetEncoderLibraryPath(std::string path) { encoderLibraryPath_ = std::move(path); }
    // The "Ask always" dialog (see SaveAsDialog); empty: the save dialog.
    void SetSaveAsDialog(SaveAsDialog dialog) { saveAsDialog_ = std::move(dialog); }
    // Starts a batch's thread; empty: a new std::thread.
    void SetWorkerStarter(WorkerStarter starter) { startWorker_ = std::move(starter); }

    bool BatchRunning() const { return batchRunning_; }
    bool EncoderBound() const { return encoder_.has_value(); }
    // The conversion settings the controls show now, as a batch would take them.
    engine::ConversionSettings ChosenSettings() const;

    // Adds the print files among names (local paths; folders add nothing), as
    // when they are dropped on the page.
    void OnDropFiles(const std::vector<std::string>& names);
    // Adds the print files of folder, with its subfolders' when asked; folder
    // gets its trailing slash. They are listed beside the window, which stays
    // free, and come into the list in batches; the page is disabled until
    // folderAdded.
    void AddInputFolder(std::string& folder, bool subfolders);
    // The context menu with its enabled items; the caller owns and runs it.
    QMenu* BuildListMenu();

signals:
    // A folder's files are all in the list.
    void folderAdded();

private slots:
    void AddFiles();
    void AddFolder();
    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void ClearAll();
    void SelectAll();
    void FollowListSelection();
    void ShowListMenu();

    void BrowseDestination();
    void OpenDestination();
    void ApplyCustomSize();
    void ApplyPaperSize();
    void ApplyCompression();
    void ApplyType();
    void ApplyColors();
    void ConvertOrStop();

protected:
    void Initialize() override;
    void VisibilityChanged(bool show) override;
    void Finish() override;
    void StoreControls() override;
    void WriteOutRunLog() override { run_.WriteOutLog(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Controls.
    void BuildControls();
    void FitOptionRows(QLabel* widthLabel, QLabel* heightLabel);
    void InitButtons();

    // File list.
    void AppendRows(const std::vector<ListedFile>& files);
    void FolderListed();
    void SelectListItem(int index);
    void EnableListButtons(int count);
    void AfterAddStep();
    void RefreshHeaderCount();

    // Options.
    void LoadConvertSettings();
    OutputPlace ChosenOutputPlace() const;
    bool TiffQualityEnabled() const;
    void EnableCompressionRadios(int colors);
    void EnableDestination(bool enable);
    void OnQualityScrolled(QSlider* slider);
    bool ImageEdition() const { return edition_ == Edition::Image; }

    // Batch run.
    void ConnectRun();
    void EnableConvertControls(bool enable);
    void ReturnToIdle();

    const Edition edition_;
    std::string encoderLibraryPath_;
    std::optional<engine::EncoderLibrary> encoder_;
    SaveAsDialog saveAsDialog_;
    WorkerStarter startWorker_;

    bool batchRunning_ = false;
    bool shownBefore_ = false;
    bool logEnabled_ = false;
    std::string logFolder_;
    // The colours entry and compression a showing brings back.
    int keptColorIndex_ = 0;
    int keptCompression_ = 0;
    // True while a showing brings back keptColorIndex_ and keptCompression_.
    bool restoringChoice_ = false;
    PageRun run_{this};
    FolderListing* folderListing_ = nullptr;

    ProgressList* fileList_ = nullptr;
    QAbstractButton* addButton_ = nullptr;
    QAbstractButton* addFolderButton_ = nullptr;
    QAbstractButton* removeButton_ = nullptr;
    QAbstractButton* upButton_ = nullptr;
    QAbstractButton* downButton_ = nullptr;
    QAbstractButton* convertButton_ = nullptr;
    // Output.
    QAbstractButton* sourceFolderRadio_ = nullptr;
    QAbstractButton* destinationFolderRadio_ = nullptr;
    QLineEdit* destinationEdit_ = nullptr;
    QAbstractButton* browseDestinationButton_ = nullptr;
    QAbstractButton* openDestinationButton_ = nullptr;
    QButtonGroup* outputGroup_ = nullptr;  // ids: OutputPlace
    // Image.
    QWidget* imageGroup_ = nullptr;
    QComboBox* typeCombo_ = nullptr;  // the "type" setting: a Type list index (TypeIndexOf)
    QLabel* colorsLabel_ = nullptr;
    QComboBox* colorsCombo_ = nullptr;
    QCheckBox* multiPageCheck_ = nullptr;
    QLabel* compressionLabel_ = nullptr;
    // None, LZW, Packbits, RLE, CCITT G3, CCITT G4, JPEG: the TIFF compression codes 0..6.
    QAbstractButton* compressionRadios_[7] = {};
    QButtonGroup* compressionGroup_ = nullptr;  // ids: the compression codes
    QLabel* qualityLabel_ = nullptr;
    QSlider* jpegQualitySlider_ = nullptr;
    QLabel* jpegQualityLabel_ = nullptr;
    QSlider* tiffQualitySlider_ = nullptr;
    QLabel* tiffQualityLabel_ = nullptr;
    // Resolution and size.
    QComboBox* xDpiCombo_ = nullptr;
    QComboBox* yDpiCombo_ = nullptr;
    QCheckBox* customSizeCheck_ = nullptr;
    QComboBox* paperSizeCombo_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
};

}  // namespace desktop
