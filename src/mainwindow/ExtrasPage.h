#pragma once
// Page "Extras" of the main window: the unidentified description and name,
// the description detail lines of the data tables, the files "IN TXT DATEN
// EINFÜGEN" writes, the job field in hex, and the hidden SQL statement field.
#include "app/Workspace.h"
#include "common/qt/FieldSync.h"
#include "lists/DataFiles.h"
#include "model/ItemDefinition.h"

#include <QColor>
#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;

namespace veltrik::ui {

class ExtrasPage : public QWidget {
    Q_OBJECT
public:
    // Shows workspace.Item, its client texts in the client's code page in
    // force; a detail box runs the workspace's SetDetailEnabled.
    explicit ExtrasPage(Workspace& workspace, QWidget* parent = nullptr);

    // The item's fields of this page; the boxes' handlers do not run.
    void ShowItem();
    // The statement of the last generation in the hidden statement field.
    void ShowSqlStatement(const TItemTexts& texts);
    // Carries what was typed since into the item (FieldSync::Sync): every
    // field is carried, the first refused one is thrown.
    void SyncFields();
    // The rows of DataFileTable whose boxes are checked.
    DataFileChoice ChosenDataFiles() const;

private:
    void Build();
    void Bind();
    void ShowDetail(std::size_t row);

    Workspace& workspace_;
    TItemDefinition& item_;
    FieldSync fieldSync_;

    QLineEdit* unidentifiedDescription_ = nullptr;
    QLineEdit* unidentifiedName_ = nullptr;
    std::array<QCheckBox*, kDetailCount> detailBoxes_{}; // rows of DetailTable
    std::array<QLineEdit*, kDetailCount> detailEdits_{};
    QCheckBox* jobsAsHex_ = nullptr;
    std::array<QCheckBox*, DataFileTable.size()> dataFileBoxes_{}; // rows of DataFileTable
    QLineEdit* sqlStatement_ = nullptr;                            // hidden; holds the last statement
};

} // namespace veltrik::ui
