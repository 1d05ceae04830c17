/*
 * Gives the file list a delegate that draws the progress column through DrawProgressBar and
 * answers tooltip requests through CellToolTip, leaving other columns to the standard delegate.
 * Each row's processed flag rides on its first item under a custom role, so it moves with the
 * item. RemoveRows rebuilds the list in one take-and-readd pass.
 */
#include "progress_list.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "platform/text.h"

namespace desktop {
namespace {

const QColor kBarColor(51, 153, 255);

class ProgressDelegate : public QStyledItemDelegate {
public:
    explicit ProgressDelegate(ProgressList* list) : QStyledItemDelegate(list), list_(list) {}

    // Only the column set by SetProgressColumn is drawn by the list; every other cell is painted
    // as usual.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() == list_->ProgressColumn())
            list_->DrawProgressBar(painter, index.row(), index.column(), option.rect);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString tip = list_->CellToolTip(index.row(), index.column());
        // An empty tip hides any tooltip still shown from another cell; returning true marks the
        // event handled so the view shows nothing of its own.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
        return true;
    }

private:
    ProgressList* list_;
};

}  // namespace

QRect ProgressBarRect(const QRect& cell, int v) {
    // With left 10, width 100 and v 50, barRight is 61, so the bar spans x 11 to 60, which is 50
    // pixels; at v 100 barRight is capped at 109.
    const int left = cell.left(), right = cell.left() + cell.width();
    // The plain formula reaches right + 1 at 100, over the frame's right line
    // and out of the cell; the bar stops inside the frame instead.
    const int barRight = std::min(left + 1 + v * (right - left) / 100, right - 1);
    return QRect(QPoint(left + 1, cell.top() + 1), QPoint(barRight - 1, cell.top() + cell.height() - 2));
}

ProgressList::ProgressList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new ProgressDelegate(this));
}

namespace {
constexpr int kProcessedRole = Qt::UserRole;
}

std::string ProgressList::SourcePath(int row) const { return topLevelItem(row)->text(0).toStdString(); }

bool ProgressList::Processed(int row) const { return topLevelItem(row)->data(0, kProcessedRole).toBool(); }

void ProgressList::SetProcessed(int row, bool processed) { topLevelItem(row)->setData(0, kProcessedRole, processed); }

// Taking the rows one by one costs the view a full update each; all rows come
// out at once and the kept ones go back at once instead.
void ProgressList::RemoveRows(const std::vector<int>& rows) {
    if (rows.empty()) return;
    QList<QTreeWidgetItem*> all = invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> kept;
    // Rows lists each removed index once, so the kept count is exact.
    kept.reserve(all.size() - static_cast<qsizetype>(rows.size()));
    auto removed = rows.begin();
    for (int i = 0; i < all.size(); ++i) {
        // One iterator walks the ascending rows alongside the items: rows {1, 3} over five items
        // delete 1 and 3 and keep 0, 2 and 4 in order.
        if (removed != rows.end() && *removed == i) {
            delete all[i];
            ++removed;
        } else {
            kept.append(all[i]);
        }
    }
    addTopLevelItems(kept);
}

QString ProgressList::CellToolTip(int row, int column) const {
    const QString own = model()->index(row, column).data(Qt::ToolTipRole).toString();
    return own.isEmpty() ? model()->index(row, 0).data(Qt::DisplayRole).toString() : own;
}

void ProgressList::DrawProgressBar(QPainter* dc, int row, int column, const QRect& cell) const {
    const QColor background = palette().color(QPalette::Base);
    // Saving the painter state keeps the pen, brush and font set here from reaching cells painted
    // after this one.
    dc->save();
    dc->fillRect(cell, background);
    QString text = model()->index(row, column).data(Qt::DisplayRole).toString();
    const int v = platform::LeadingInt(text.toStdString());
    // Outside 1..100 no frame or bar is drawn, and the cell's own text is centred instead.
    if (v >= 1 && v <= 100) {
        dc->setPen(Qt::black);
        dc->setBrush(Qt::NoBrush);
        dc->drawRect(cell.adjusted(0, 0, -1, -1));
        const QRect bar = ProgressBarRect(cell, v);
        if (bar.width() > 0) dc->fillRect(bar, kBarColor);
        text = QString("%1%").arg(v);
    }
    if (!text.isEmpty()) {
        dc->setFont(font());
        dc->setPen(Qt::black);
        dc->drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    dc->restore();
}

}  // namespace desktop
