#include "lists/qt/ProblemsWindow.h"

#include "common/qt/QtText.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(640, 300);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item) emit LineActivated(static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong()));
    });
}

void ProblemsWindow::ShowInFront() {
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
        item->setText(2, FromBytes(report.Message(p)));
    }
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    tree_->resizeColumnToContents(0);
    tree_->resizeColumnToContents(1);
}

} // namespace veltrik::ui
