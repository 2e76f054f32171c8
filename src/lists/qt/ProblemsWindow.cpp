#include "lists/qt/ProblemsWindow.h"

#include "common/qt/QtText.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace veltrik::ui {
namespace {

// Sorts the line column as a number.
class ProblemItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0) return data(0, Qt::UserRole).toULongLong() < other.data(0, Qt::UserRole).toULongLong();
        return QTreeWidgetItem::operator<(other);
    }
};

constexpr int kMessageColumn = 2;

// Wraps a message at its column's width, so a row is as high as its
// message needs.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeWidget* tree) : QStyledItemDelegate(tree), tree_(tree) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() != kMessageColumn) return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem wrapped(option);
        // The style wraps only in a valid rectangle.
        wrapped.rect.setSize({tree_->header()->sectionSize(index.column()), option.fontMetrics.height()});
        return QStyledItemDelegate::sizeHint(wrapped, index);
    }

private:
    QTreeWidget* tree_;
};

// Where a window of `size` (its frame's) goes beside `anchor` (a frame) on
// a screen's available area: right of it, else left of it, else below,
// else above, with the top edges (left edges) level; pushed into the area
// when none of the four fits.
QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area) {
    constexpr int kGap = 8;
    const QPoint candidates[] = {
        {anchor.right() + 1 + kGap, anchor.top()},
        {anchor.left() - kGap - size.width(), anchor.top()},
        {anchor.left(), anchor.bottom() + 1 + kGap},
        {anchor.left(), anchor.top() - kGap - size.height()},
    };
    for (const QPoint& at : candidates)
        if (area.contains(QRect(at, size))) return at;
    const QPoint at = candidates[0];
    return {std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
            std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

} // namespace

ProblemsWindow::ProblemsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ProblemsWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("ProblemList"));
    tree_->setColumnCount(3);
    tree_->setHeaderLabels({QStringLiteral("Zeile"), QStringLiteral("Art"), QStringLiteral("Meldung")});
    tree_->setRootIsDecorated(false);
    tree_->setSortingEnabled(true);
    tree_->setAlternatingRowColors(true);
    tree_->header()->setStretchLastSection(true);
    // A long message wraps in its column (and shows whole in its tooltip).
    tree_->setWordWrap(true);
    tree_->setTextElideMode(Qt::ElideNone);
    tree_->setUniformRowHeights(false);
    tree_->setItemDelegate(new WrappingDelegate(tree_));
    // The rows' heights follow the message column's width.
    connect(tree_->header(), &QHeaderView::sectionResized, tree_, [this](int section) {
        if (section == kMessageColumn) tree_->doItemsLayout();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(640, 300);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item) emit LineActivated(static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong()));
    });
}

void ProblemsWindow::ShowInFront() {
    if (!isVisible() && parentWidget()) {
        // Beside its list window, frame to frame; the frame this window gets
        // is taken to be as wide as the list window's.
        const QWidget* list = parentWidget()->window();
        const QRect anchor = list->frameGeometry();
        const QSize frame = anchor.size() - list->geometry().size();
        const QScreen* screen = list->screen() ? list->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : anchor;
        resize(size().boundedTo(area.size() - frame));
        move(PlaceBeside(anchor, size() + frame, area));
    }
    show();
    raise();
    activateWindow();
}

void ProblemsWindow::SetReport(const QString& caption, const TCheckReport& report) {
    setWindowTitle(QStringLiteral("Pr\u00FCfen \u2013 %1 (%2)").arg(caption).arg(report.Problems.size()));
    tree_->setSortingEnabled(false);
    tree_->clear();
    for (const TCheckProblem& p : report.Problems) {
        auto* item = new ProblemItem(tree_);
        item->setText(0, QString::number(p.Line));
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(p.Line));
        const char* severity = p.Severity == CheckSeverity::Error     ? "Fehler "
                               : p.Severity == CheckSeverity::Warning ? "Warnung "
                                                                      : "Hinweis ";
        item->setText(1, FromBytes(severity + std::string("(") + std::string(CodeName(p.Code)) + ")"));
        const QString message = FromBytes(report.Message(p));
        item->setText(kMessageColumn, Shown(message));
        // As rich text only to keep the message's own characters as they
        // are: escaped, it shows as plain text, wrapped to the screen.
        item->setToolTip(kMessageColumn, QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                                             .arg(Shown(message, kCellLimits).toHtmlEscaped()));
    }
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    tree_->resizeColumnToContents(0);
    tree_->resizeColumnToContents(1);
}

} // namespace veltrik::ui
