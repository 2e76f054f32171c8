/*
 * Builds the page for the unidentified texts, the detail lines and the choice of data files, and
 * keeps its fields in step with the workspace's item. Edits flow from the widgets to the item
 * through fieldSync_ and the toggled handlers; ShowItem and ShowDetail carry values the other way
 * with signals blocked, so that showing a value is not taken for an edit. The constructor has to
 * build the widgets before it binds them. Rows are matched by index across the detail tables and
 * widget arrays, while data file boxes are found by the text they stand for.
 */
#include "mainwindow/ExtrasPage.h"

#include "common/qt/ErrorGuard.h"
#include "common/qt/FieldColours.h"
#include "common/qt/QtText.h"
#include "generate/DetailLines.h"
#include "generate/ItemColumns.h"
#include "mainwindow/PageLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace veltrik::ui {
namespace {

// The box and the field of each row of DetailTable.
struct TDetailWidgets {
    const char* Box;
    const char* Edit;
};
// Row i belongs to DetailTable[i] and item_.Details[i], so the order has to match theirs. The
// field's number runs one ahead of the box's: row 0 is CheckBox1 with Edit2.
constexpr std::array<TDetailWidgets, kDetailCount> kDetailWidgets{{
    {"CheckBox1", "Edit2"},
    {"CheckBox2", "Edit3"},
    {"CheckBox3", "Edit4"},
    {"CheckBox4", "Edit5"},
    {"CheckBox5", "Edit6"},
    {"CheckBox6", "Edit7"},
    {"CheckBox7", "Edit8"},
    {"CheckBox8", "Edit9"},
}};

// The box of each data file, by the text the file takes; the box is
// captioned with the file's name.
struct TDataFileBox {
    std::string TItemTexts::*Text;
    const char* ObjectName;
};
// Looked up by member pointer, so the order here is free and need not follow DataFileTable.
constexpr std::array<TDataFileBox, 9> kDataFileBoxes{{
    {&TItemTexts::ItemLine, "CheckBox9"},
    {&TItemTexts::SqlStatement, "CheckBox18"},
    {&TItemTexts::IdNum2ItemDescTable, "CheckBox10"},
    {&TItemTexts::IdNum2ItemDisplayNameTable, "CheckBox11"},
    {&TItemTexts::IdNum2ItemResNameTable, "CheckBox12"},
    {&TItemTexts::Num2ItemDescTable, "CheckBox13"},
    {&TItemTexts::Num2ItemDisplayNameTable, "CheckBox14"},
    {&TItemTexts::Num2ItemResNameTable, "CheckBox15"},
    {&TItemTexts::ItemSlotCountTable, "CheckBox16"},
}};

const char* DataFileBoxName(const TDataFileRow& row) {
    for (const TDataFileBox& box : kDataFileBoxes)
        if (box.Text == row.Text) return box.ObjectName;
    return ""; // every row has its box (the form's tests find each by name)
}

// The file's name, without the separator that joins it to its folder.
QString DataFileCaption(const TDataFileRow& row) {
    std::string_view name = row.FileName;
    // Takes off one leading backslash at most; a name without one stays whole.
    if (name.starts_with('\\')) name.remove_prefix(1);
    return FromBytes(name);
}

} // namespace

ExtrasPage::ExtrasPage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), item_(workspace.Item) {
    // Hands over the address and not the value, so a later change of the configured code page is
    // seen through it. The workspace has to live as long as fieldSync_ uses it.
    fieldSync_.SetClientCodePage(&workspace_.Config.ClientCodePage);
    Build();
    Bind();
}

// Creates the widgets and places them, without values or connections; those come from ShowItem and
// Bind.
void ExtrasPage::Build() {
    auto* layout = PageGrid(this, 4);

    const TEditGroup unidentifiedDescription =
        EditGroup(FromBytes(CaptionOf(&TItemDefinition::UnidentifiedDescription)), QStringLiteral("Edit39"), this);
    unidentifiedDescription_ = unidentifiedDescription.Edit;
    layout->addWidget(unidentifiedDescription.Group, 0, 0);
    const TEditGroup unidentifiedName =
        EditGroup(FromBytes(CaptionOf(&TItemDefinition::UnidentifiedName)), QStringLiteral("Edit40"), this);
    unidentifiedName_ = unidentifiedName.Edit;
    layout->addWidget(unidentifiedName.Group, 0, 1);

    auto* details = new QGroupBox(QString::fromUtf8("Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"), this);
    auto* detailGrid = new QGridLayout(details);
    Compact(detailGrid);
    for (std::size_t i = 0; i < kDetailCount; ++i) {
        auto* box = new QCheckBox(FromBytes(DetailTable[i].Caption), details);
        box->setObjectName(QString::fromLatin1(kDetailWidgets[i].Box));
        auto* edit = new QLineEdit(details);
        edit->setObjectName(QString::fromLatin1(kDetailWidgets[i].Edit));
        edit->setAutoFillBackground(true);
        detailBoxes_[i] = box;
        detailEdits_[i] = edit;
        detailGrid->addWidget(box, static_cast<int>(i), 0);
        detailGrid->addWidget(edit, static_cast<int>(i), 1);
    }
    detailGrid->setColumnStretch(1, 1);
    layout->addWidget(details, 1, 0, 1, 2);

    auto* files = new QGroupBox(QStringLiteral("In welche files soll geschrieben werden?"), this);
    auto* filesGrid = new QGridLayout(files);
    Compact(filesGrid);
    filesGrid->setVerticalSpacing(0);
    // Counts the boxes placed in this grid. The table index would leave a gap at the statement's
    // row. Two boxes share a line: the fifth, with placed at 4, goes to row 2, column 0.
    int placed = 0;
    auto* additional = new QGroupBox(QStringLiteral("Additional"), this);
    auto* additionalLayout = new QHBoxLayout(additional);
    Compact(additionalLayout);
    for (std::size_t r = 0; r < DataFileTable.size(); ++r) {
        const auto& row = DataFileTable[r];
        // The statement's file stands with the options, apart from the
        // files of the line and the client's tables.
        const bool inAdditional = row.Text == &TItemTexts::SqlStatement;
        auto* box = new QCheckBox(DataFileCaption(row), inAdditional ? additional : files);
        box->setObjectName(QString::fromLatin1(DataFileBoxName(row)));
        if (row.Text == &TItemTexts::ItemLine) box->setToolTip(QStringLiteral("Schreibt die item_db2.txt"));
        // Stored before the statement's box is skipped, so the array has an entry for each table
        // row and ChosenDataFiles can read them all.
        dataFileBoxes_[r] = box;
        if (inAdditional) continue;
        filesGrid->addWidget(box, placed / 2, placed % 2);
        ++placed;
    }
    layout->addWidget(files, 2, 0, 1, 2);

    jobsAsHex_ = new QCheckBox(QStringLiteral("Job ins Hex format Convertieren"), additional);
    jobsAsHex_->setObjectName(QStringLiteral("CheckBox17"));
    additionalLayout->addWidget(jobsAsHex_);
    // Runs after jobsAsHex_ was added, which puts the statement's box to its right. The parent
    // tells which box was left out of the grid.
    for (auto* box : dataFileBoxes_)
        if (box->parent() == additional) additionalLayout->addWidget(box);
    sqlStatement_ = new QLineEdit(additional);
    sqlStatement_->setObjectName(QStringLiteral("Edit38"));
    sqlStatement_->setReadOnly(true);
    // The field stays hidden and gets no place in the layout, yet ShowSqlStatement still fills it.
    sqlStatement_->setVisible(false);
    additionalLayout->addStretch(1);
    layout->addWidget(additional, 3, 0, 1, 2);

    // Row 4 is empty and takes the spare height, which keeps the groups together at the top.
    layout->setRowStretch(4, 1);
}

void ExtrasPage::Bind() {
    connect(jobsAsHex_, &QCheckBox::toggled, this, [this](bool on) { Guard(this, [&] { item_.JobsAsHex = on; }); });
    // The same member pointer gives both the bound text and its caption, so the two cannot drift
    // apart.
    for (const auto& [edit, text] : {std::pair{unidentifiedDescription_, &TItemDefinition::UnidentifiedDescription},
                                     std::pair{unidentifiedName_, &TItemDefinition::UnidentifiedName}})
        fieldSync_.Bind(edit, &(item_.*text), std::string(CaptionOf(text)), ToBytes(edit->objectName()),
                        FieldFor::Client);
    for (std::size_t i = 0; i < kDetailCount; ++i) {
        // The row is captured by value, because the handler runs long after the loop variable is
        // gone.
        connect(detailBoxes_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            const bool done = Guard(this, [&] {
                workspace_.SetDetailEnabled(DetailTable[i].Kind, on);
                ShowDetail(i);
            });
            // A refused field of the form stopped the switch: the box shows
            // the line as the item still has it.
            if (!done) ShowDetail(i);
        });
        fieldSync_.Bind(detailEdits_[i], &item_.Details[i].Text, std::string(DetailTable[i].Caption),
                        kDetailWidgets[i].Edit, FieldFor::Client);
    }
    // The read-only statement shows one of any length too.
    FieldSync::AllowAnyLength(sqlStatement_);
}

// Brings one row's field, box and lock in line with the item. Both toggle outcomes end here, and
// it emits no toggled signal that would start the handler again.
void ExtrasPage::ShowDetail(std::size_t row) {
    const TDetailLine& line = item_.Details[row];
    QLineEdit* edit = detailEdits_[row];
    {
        const QSignalBlocker block(edit);
        const CodePage page = fieldSync_.ClientPage();
        // Sets the text only when its bytes differ in the client's code page. QLineEdit's setText
        // moves the cursor to the end and drops the undo history, which would disturb someone
        // typing.
        if (ToBytes(edit->text(), page) != line.Text) edit->setText(FromBytes(line.Text, page));
    }
    {
        const QSignalBlocker block(detailBoxes_[row]);
        detailBoxes_[row]->setChecked(line.Enabled);
    }
    // Asked after the switch has reached the item, as the answer depends on the item's present
    // state.
    const bool locked = DetailLocked(item_, DetailTable[row].Kind);
    edit->setReadOnly(locked);
    SetFieldColour(edit, locked ? MenuColour() : WindowColour());
}

// Shows the whole item, for use after it was changed from outside this page. The two unidentified
// texts are set without a comparison, unlike the detail fields.
void ExtrasPage::ShowItem() {
    {
        const QSignalBlocker block(jobsAsHex_);
        jobsAsHex_->setChecked(item_.JobsAsHex);
    }
    for (const auto& [edit, text] : {std::pair{unidentifiedDescription_, &item_.UnidentifiedDescription},
                                     std::pair{unidentifiedName_, &item_.UnidentifiedName}}) {
        const QSignalBlocker block(edit);
        edit->setText(FromBytes(*text, fieldSync_.ClientPage()));
    }
    for (std::size_t i = 0; i < kDetailCount; ++i) ShowDetail(i);
}

void ExtrasPage::ShowSqlStatement(const TItemTexts& texts) { sqlStatement_->setText(FromBytes(texts.SqlStatement)); }

void ExtrasPage::SyncFields() { fieldSync_.Sync(); }

DataFileChoice ExtrasPage::ChosenDataFiles() const {
    DataFileChoice chosen;
    // Index r means row r of DataFileTable, the order in which Build stored the boxes.
    for (std::size_t r = 0; r < dataFileBoxes_.size(); ++r) chosen[r] = dataFileBoxes_[r]->isChecked();
    return chosen;
}

} // namespace veltrik::ui
