#pragma once
// Page "Haupteigenschaften" of the main window: the item's texts and choices
// (group "Item Konstruktion:"), its jobs, its equipment positions and its
// description.
#include "app/Workspace.h"
#include "common/qt/FieldSync.h"
#include "model/ItemDefinition.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace veltrik::ui {

class ItemFormPage : public QWidget {
    Q_OBJECT
public:
    // Shows workspace.Item, its client texts in the client's code page in
    // force.
    explicit ItemFormPage(Workspace& workspace, QWidget* parent = nullptr);

    // The item's fields of this page; the boxes' handlers do not run.
    // "All Jobs" is no field and stays as it is.
    void ShowItem();
    // A new item: "All Jobs" unchecked as at start; its handler does not run.
    void ResetCommands();
    // Carries what was typed since into the item (FieldSync::Sync): every
    // field is carried, the first refused one is thrown.
    void SyncFields();

private:
    void Build();
    void Bind();

    TItemDefinition& item_;
    TGeneratorState& state_;
    FieldSync fieldSync_;

    std::array<QLineEdit*, 13> textEdits_{}; // rows of kFormTextFields
    std::array<QComboBox*, 5> combos_{};     // rows of kFormChoiceFields
    std::array<QCheckBox*, JobMaskTable.size()> jobs_{};
    std::array<QCheckBox*, EquipLocationTable.size()> locations_{};
    QCheckBox* allJobs_ = nullptr;
    QCheckBox* jobsFromFile_ = nullptr;
    QCheckBox* locationsFromFile_ = nullptr;
    QLineEdit* description_ = nullptr;
};

} // namespace veltrik::ui
