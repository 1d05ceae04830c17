// The convert page: the file list, the image and output options and the batch run.
#pragma once

#include <QRect>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "edition.h"
#include "engine/conversion/encoder_binding.h"
#include "engine/conversion/log.h"
#include "engine/files/naming.h"
#include "engine/conversion/records.h"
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
    explicit ConvertPage(Settings& settings);
    ~ConvertPage() override;

    // The encoder library to bind; empty: librendix.so from its usual places.
    // Set before the page is created.
    std::string encoderLibraryPath;
    // The edition the page works as (the built one unless the main window says otherwise).
    Edition edition = BuiltEdition();

    // Controls (made in BuildControls).
    ProgressList* fileList = nullptr;
    QAbstractButton* addButton = nullptr;
    QAbstractButton* addFolderButton = nullptr;
    QAbstractButton* removeButton = nullptr;
    QAbstractButton* upButton = nullptr;
    QAbstractButton* downButton = nullptr;
    QAbstractButton* convertButton = nullptr;
    // Output.
    QAbstractButton* sourceFolderRadio = nullptr;
    QAbstractButton* destinationFolderRadio = nullptr;
    QLineEdit* destinationEdit = nullptr;
    QAbstractButton* browseDestinationButton = nullptr;
    QAbstractButton* openDestinationButton = nullptr;
    // Image.
    QWidget* imageGroup = nullptr;
    QComboBox* typeCombo = nullptr;  // the "type" setting: ImageFormat code minus 1
    QLabel* colorsLabel = nullptr;
    QComboBox* colorsCombo = nullptr;
    QCheckBox* multiPageCheck = nullptr;
    QLabel* compressionLabel = nullptr;
    // None, LZW, Packbits, RLE, CCITT G3, CCITT G4, JPEG: the TIFF compression codes 0..6.
    QAbstractButton* compressionRadios[7] = {};
    QLabel* qualityLabel = nullptr;
    QSlider* jpegQualitySlider = nullptr;
    QLabel* jpegQualityLabel = nullptr;
    QSlider* tiffQualitySlider = nullptr;
    QLabel* tiffQualityLabel = nullptr;
    // Resolution and size.
    QComboBox* xDpiCombo = nullptr;
    QComboBox* yDpiCombo = nullptr;
    QCheckBox* customSizeCheck = nullptr;
    QComboBox* paperSizeCombo = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* heightEdit = nullptr;

    // 0 beside the source, 1 in the destination folder (the checked output radio).
    int OutputMode() const;

    std::optional<engine::EncoderLibrary> encoder;
    int loadedColorIndex = 0;
    int loadedCompression = 0;
    bool batchRunning = false;
    int pageShown = 0;
    int logEnabled = 0;
    std::string logFolder;
    engine::ConversionSettings settings;
    QRect jpegQualityLabelRect;
    QRect tiffQualityLabelRect;
    std::vector<engine::FileEntry> files;

    // The "Ask always" dialog (see SaveAsDialog). Empty: the save dialog.
    SaveAsDialog saveAsDialog;
    // Starts the batch's thread.
    WorkerStarter startWorker;

    // File list.
    void AddFileToList(const std::string& path);
    void AddFolderFiles(std::string& folder);
    void AddFolderTree(std::string& folder);
    void AddInputFolder(std::string& folder, bool subfolders);
    void SelectListItem(int index);
    void EnableListButtons(int count);
    // Files dropped on the page, as local paths.
    void OnDropFiles(const std::vector<std::string>& names);
    // The context menu with its enabled items; the caller owns and runs it.
    QMenu* BuildListMenu();

    // Options.
    void LoadConvertSettings();
    void CaptureConversionSettings();
    // True when the TIFF quality slider and its label are to be enabled.
    bool TiffQualityEnabled() const;

    // Batch run.
    void EnableConvertControls(bool enable);

public slots:
    void AddFiles();
    void AddFolder();
    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void ClearAll();
    void SelectAll();
    void FollowListSelection();
    void ShowListMenu();

    void UseSourceFolder();
    void UseDestinationFolder();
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
    void BuildControls();
    void FitOptionRows(QLabel* widthLabel, QLabel* heightLabel);
    void InitButtons();
    void AfterAddStep();
    void RefreshHeaderCount();
    void AppendEntry(const std::string& path);
    void DispatchPendingEvents();
    void OnQualityScrolled(QSlider* slider);
    bool ImageEdition() const { return edition == Edition::Image; }
    void EnableCompressionRadios(int colors);
    void ConnectRun();
    void ReturnToIdle();

    // True while a showing brings back loadedColorIndex and loadedCompression.
    bool restoringChoice_ = false;
    PageRun run_{this};

    QButtonGroup* compressionGroup_ = nullptr;
    QButtonGroup* outputGroup_ = nullptr;
};

// Size of a file in kilobytes, halves rounded up, at least 1; 0 when it is not found.
int FileSizeKB(const std::string& path);

// True for a path whose extension is ".pcl", ".pxl", ".px3" or ".prn" in any case.
bool IsSupportedPrintFile(const std::string& path);

}  // namespace desktop
