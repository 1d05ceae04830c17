// The convert page's file list: a report list that draws one column, the
// progress column, itself. A cell reading as a whole number from 1 to 100 is a
// framed bar filled to that percentage with "N%" over it; any other text is
// drawn centred on the window colour. Long texts are cut in the middle, so a
// deep path still shows its file name; a row's tooltip is its full first cell
// unless the cell under the pointer has a tooltip of its own.
#pragma once

#include <QTreeWidget>
#include <string>
#include <vector>

class QPainter;

namespace desktop {

class ProgressList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ProgressList(QWidget* parent = nullptr);

    // The column drawn as a progress cell (0 until set).
    void SetProgressColumn(int column) { progressColumn_ = column; }
    int ProgressColumn() const { return progressColumn_; }

    // Draws the progress cell of (row, column) into cell.
    void DrawProgressBar(QPainter* dc, int row, int column, const QRect& cell) const;

    // The tooltip over cell (row, column): the cell's own, or else the row's
    // first cell in full.
    QString CellToolTip(int row, int column) const;

    // A row's file as its first cell shows it.
    std::string SourcePath(int row) const;
    // Whether a batch has started converting the row's file; it goes with the
    // row wherever the row moves.
    bool Processed(int row) const;
    void SetProcessed(int row, bool processed);

    // Removes the rows (ascending, each once) in one change of the list, so
    // that thousands go as fast as one.
    void RemoveRows(const std::vector<int>& rows);

private:
    int progressColumn_ = 0;
};

// The bar inside a progress cell [left, right) x [top, bottom) for percentage v
// in 1..100: from left + 1, v * (right - left) / 100 pixels wide, kept inside the
// cell's frame, one pixel from the top and bottom.
QRect ProgressBarRect(const QRect& cell, int v);

}  // namespace desktop
