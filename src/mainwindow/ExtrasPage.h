#pragma once
// Page "Extras" of the main window: the unidentified description and name,
// the description detail lines of the data tables, the files "IN TXT DATEN
// EINFÜGEN" writes, the job field in hex, and the hidden SQL statement field.
#include "common/qt/FieldSync.h"
#include "lists/DataFiles.h"
#include "model/ItemDefinition.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;

namespace veltrik::ui {

class ExtrasPage : public QWidget {
    Q_OBJECT
public:
    // `formToItem` carries the whole form into the item before a detail box
    // proposes its line from it; it may throw VeltrikError.
    ExtrasPage(TItemDefinition& item, TGeneratorState& state, std::function<void()> formToItem,
               QWidget* parent = nullptr);

    // The item's fields of this page; the boxes' handlers do not run.
    void ShowItem();
    // The statement of the last generation in the hidden statement field.
    void ShowSqlStatement(const TItemTexts& texts);
    // Carries what was typed since into the item (FieldSync::Sync): every
    // field is carried, the first refused one is thrown.
    void SyncFields();
    // The client's code page in force, for the fields of the client's texts.
    void SetClientCodePage(const CodePage* page) { fieldSync_.SetClientCodePage(page); }
    // The rows of DataFileTable whose boxes are checked.
    DataFileChoice ChosenDataFiles() const;

private:
    void Build();
    void Bind();
    void ShowDetail(std::size_t row);

    TItemDefinition& item_;
    TGeneratorState& state_;
    std::function<void()> formToItem_;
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
