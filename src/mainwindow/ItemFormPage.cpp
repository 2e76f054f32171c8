#include "mainwindow/ItemFormPage.h"

#include "common/Error.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/QtText.h"
#include "generate/ClientTables.h"
#include "generate/DetailLines.h"
#include "generate/ItemColumns.h"
#include "mainwindow/ItemFormBindings.h"
#include "mainwindow/PageLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <algorithm>

namespace veltrik::ui {
namespace {

// Form order of group "Item Konstruktion:": text field index, or ~choice.
const std::array<int, 18> kFormOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, ~0, 9, ~1, ~2, ~3, 10, 11, 12, ~4};

// A choice box as wide as its minimum contents length and an icon, whatever
// its entries, as QComboBox::AdjustToMinimumContentsLengthWithIcon sizes it:
// setting that policy would make the box's popup list at once, which
// otherwise waits for the first click on the box. Editable, it completes
// typed text inline from its entries, ignoring case, as an editable box
// does; the completer is made when the box first takes the focus, before
// anything can be typed into it.
class ChoiceBox final : public QComboBox {
public:
    using QComboBox::QComboBox;
    QSize sizeHint() const override { return Hint(); }
    QSize minimumSizeHint() const override { return Hint(); }

    // Editable through `edit`, without the completer QComboBox::setLineEdit
    // would make now: it is kept from that by the stand-in `placeholder`,
    // which the line edit lets go of again.
    void SetLineEdit(QLineEdit* edit, QCompleter& placeholder) {
        edit->setCompleter(&placeholder);
        setLineEdit(edit);
        edit->setCompleter(nullptr);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        if (lineEdit() && !completer()) {
            // As QComboBox::setLineEdit makes it.
            auto* completion = new QCompleter(model(), lineEdit());
            completion->setCaseSensitivity(Qt::CaseInsensitive);
            completion->setCompletionMode(QCompleter::InlineCompletion);
            completion->setCompletionColumn(modelColumn());
            setCompleter(completion);
        }
        QComboBox::focusInEvent(event);
    }

private:
    QSize Hint() const {
        const QFontMetrics& metrics = fontMetrics();
        const QSize icon = iconSize();
        const QSize content(minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
                            std::max(std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2, icon.height() + 2));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this);
    }
};

// The choice of the text in a choice box; a character Windows-1252 lacks is
// in no entry either.
int TypedChoice(CodeTable table, const QString& text) {
    try {
        return ChoiceIndexOfText(table, ToBytesStrict(text));
    } catch (const VeltrikError&) {
        return -1;
    }
}

} // namespace

ItemFormPage::ItemFormPage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), item_(workspace.Item), state_(workspace.State) {
    fieldSync_.SetClientCodePage(&workspace.Config.ClientCodePage);
    Build();
    Bind();
}

void ItemFormPage::Build() {
    auto* layout = PageGrid(this, 4);

    // Item Konstruktion: three label/field pairs a row.
    auto* construction = new QGroupBox(QStringLiteral("Item Konstruktion:"), this);
    auto* grid = new QGridLayout(construction);
    Compact(grid);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    QCompleter placeholder;
    for (std::size_t i = 0; i < kFormOrder.size(); ++i) {
        // Rows of three pairs; the last row holds the type alone.
        const bool typeRow = i + 1 == kFormOrder.size();
        const int r = typeRow ? 6 : static_cast<int>(i / 3);
        const int c = typeRow ? 0 : static_cast<int>(i % 3) * 2;
        QWidget* field = nullptr;
        QString label;
        if (kFormOrder[i] >= 0) {
            const auto& f = kFormTextFields[static_cast<std::size_t>(kFormOrder[i])];
            auto* edit = new QLineEdit(construction);
            edit->setObjectName(QString::fromLatin1(f.ObjectName));
            textEdits_[static_cast<std::size_t>(kFormOrder[i])] = edit;
            field = edit;
            label = FromBytes(CaptionOf(f.Field));
        } else {
            const auto index = static_cast<std::size_t>(~kFormOrder[i]);
            const auto& f = kFormChoiceFields[index];
            auto* combo = new ChoiceBox(construction);
            combo->setObjectName(QString::fromLatin1(f.ObjectName));
            // The entries first, in one insertion, before the line edit's
            // completer watches the list.
            QStringList entries;
            for (std::size_t e = 0; e < TableSize(f.Table); ++e)
                entries << FromBytes(*TableEntry(f.Table, static_cast<int>(e)));
            combo->addItems(entries);
            // Editable through its own line edit: setEditable would also make
            // the list's popup now, which the first click on the box makes.
            combo->SetLineEdit(new QLineEdit(combo), placeholder);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMinimumContentsLength(4);
            combos_[index] = combo;
            field = combo;
            label = FromBytes(ColumnOf(f.Field).Caption);
        }
        field->setFixedHeight(21);
        auto* caption = new QLabel(label, construction);
        caption->setBuddy(field);
        grid->addWidget(caption, r, c);
        // The type, last, takes the rest of its row for its long entries.
        const bool last = i + 1 == kFormOrder.size();
        grid->addWidget(field, r, c + 1, 1, last ? 5 - c : 1);
    }
    for (int c = 1; c < 6; c += 2) grid->setColumnStretch(c, 1);
    layout->addWidget(construction, 0, 0, 1, 2);

    // Job: 29 jobs, "All Jobs" and "Aus Datei gelesen".
    auto* jobGroup = new QGroupBox(FromBytes(CaptionOf(&TItemDefinition::JobMaskFromFile)), this);
    auto* jobGrid = new QGridLayout(jobGroup);
    Compact(jobGrid);
    jobGrid->setVerticalSpacing(0);
    constexpr int kJobColumns = 3;
    for (std::size_t i = 0; i < JobMaskTable.size(); ++i) {
        auto* box = new QCheckBox(FromBytes(JobMaskTable[i].Name), jobGroup);
        box->setObjectName(QString::fromLatin1(kJobBoxes[i]));
        jobs_[i] = box;
        jobGrid->addWidget(box, static_cast<int>(i) / kJobColumns, static_cast<int>(i) % kJobColumns);
    }
    const int nextJobRow = static_cast<int>(JobMaskTable.size() + kJobColumns - 1) / kJobColumns;
    allJobs_ = new QCheckBox(QStringLiteral("All Jobs"), jobGroup);
    allJobs_->setObjectName(QStringLiteral("CheckBox71"));
    allJobs_->setFont(Bold(allJobs_->font()));
    jobGrid->addWidget(allJobs_, nextJobRow - 1, 2);
    jobsFromFile_ = new QCheckBox(QStringLiteral("Aus Datei gelesen"), jobGroup);
    jobsFromFile_->setObjectName(QStringLiteral("CheckBox19"));
    jobGrid->addWidget(jobsFromFile_, nextJobRow, 0, 1, 2);
    layout->addWidget(jobGroup, 1, 0);

    // Position des Equipment: 11 positions and "Aus Datei gelesen".
    auto* positionGroup = new QGroupBox(FromBytes(CaptionOf(&TItemDefinition::LocationMaskFromFile)), this);
    auto* positionGrid = new QGridLayout(positionGroup);
    Compact(positionGrid);
    positionGrid->setVerticalSpacing(1);
    for (std::size_t i = 0; i < EquipLocationTable.size(); ++i) {
        auto* box = new QCheckBox(FromBytes(EquipLocationTable[i].Name), positionGroup);
        box->setObjectName(QString::fromLatin1(kLocationBoxes[i]));
        locations_[i] = box;
        positionGrid->addWidget(box, static_cast<int>(i), 0);
    }
    locationsFromFile_ = new QCheckBox(QStringLiteral("Aus Datei gelesen"), positionGroup);
    locationsFromFile_->setObjectName(QStringLiteral("CheckBox20"));
    positionGrid->addWidget(locationsFromFile_, static_cast<int>(EquipLocationTable.size()), 0);
    layout->addWidget(positionGroup, 1, 1, 2, 1);

    // Item Description.
    const TEditGroup description =
        EditGroup(FromBytes(CaptionOf(&TItemDefinition::Description)), QStringLiteral("Edit1"), this);
    description_ = description.Edit;
    layout->addWidget(description.Group, 2, 0);

    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    layout->setRowStretch(1, 1);
}

void ItemFormPage::Bind() {
    for (std::size_t i = 0; i < kFormTextFields.size(); ++i) {
        const TTextFieldBinding& f = kFormTextFields[i];
        std::string caption(CaptionOf(f.Field));
        if (f.Field == &TItemDefinition::DisplayName)
            fieldSync_.BindSetter(
                textEdits_[i], [this](std::string_view utf8) { SetDisplayName(item_, utf8, fieldSync_.ClientPage()); },
                std::move(caption), f.ObjectName);
        else
            fieldSync_.Bind(textEdits_[i], &(item_.*f.Field), std::move(caption), f.ObjectName,
                            f.Field == &TItemDefinition::ResourceName ? FieldFor::ResourceName : FieldFor::Server);
    }
    for (std::size_t i = 0; i < kFormChoiceFields.size(); ++i) {
        const TChoiceFieldBinding& f = kFormChoiceFields[i];
        QComboBox* combo = combos_[i];
        // Typed text that is no entry leaves no entry selected: index -1.
        auto take = [this, combo, &f] {
            Guard(this, [&] { item_.*f.Field = TypedChoice(f.Table, combo->currentText()); });
        };
        connect(combo, &QComboBox::editTextChanged, this, take);
        connect(combo, &QComboBox::currentIndexChanged, this, take);
    }
    for (std::size_t i = 0; i < jobs_.size(); ++i)
        connect(jobs_[i], &QCheckBox::toggled, this, [this, i](bool on) { Guard(this, [&] { item_.Jobs[i] = on; }); });
    connect(allJobs_, &QCheckBox::toggled, this, [this](bool on) {
        Guard(this, [&] {
            SetAllJobs(item_, on);
            for (std::size_t i = 0; i < jobs_.size(); ++i) {
                const QSignalBlocker block(jobs_[i]);
                jobs_[i]->setChecked(item_.Jobs[i]);
            }
        });
    });
    for (std::size_t i = 0; i < locations_.size(); ++i)
        connect(locations_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            Guard(this, [&] {
                item_.Locations[i] = on;
                AppendPositionWord(state_, i, on);
            });
        });
    connect(jobsFromFile_, &QCheckBox::toggled, this,
            [this](bool on) { Guard(this, [&] { item_.UseJobMaskFromFile = on; }); });
    connect(locationsFromFile_, &QCheckBox::toggled, this,
            [this](bool on) { Guard(this, [&] { item_.UseLocationMaskFromFile = on; }); });
    fieldSync_.Bind(description_, &item_.Description, std::string(CaptionOf(&TItemDefinition::Description)),
                    ToBytes(description_->objectName()), FieldFor::Client);
}

void ItemFormPage::ShowItem() {
    for (std::size_t i = 0; i < kFormTextFields.size(); ++i) {
        const QSignalBlocker block(textEdits_[i]);
        const auto field = kFormTextFields[i].Field;
        if (field == &TItemDefinition::DisplayName) {
            const TDisplayNameBytes name = DisplayNameFor(item_, fieldSync_.ClientPage());
            textEdits_[i]->setText(FromBytes(name.Bytes, name.Page));
        } else if (field == &TItemDefinition::ResourceName)
            textEdits_[i]->setText(FromBytes(item_.ResourceName, kResourceNameCodePage));
        else
            textEdits_[i]->setText(FromBytes(item_.*field));
    }
    for (std::size_t i = 0; i < kFormChoiceFields.size(); ++i) {
        const QSignalBlocker block(combos_[i]);
        const int index = item_.*(kFormChoiceFields[i].Field);
        combos_[i]->setCurrentIndex(index >= 0 && index < combos_[i]->count() ? index : -1);
    }
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        const QSignalBlocker block(jobs_[i]);
        jobs_[i]->setChecked(item_.Jobs[i]);
    }
    for (std::size_t i = 0; i < locations_.size(); ++i) {
        const QSignalBlocker block(locations_[i]);
        locations_[i]->setChecked(item_.Locations[i]);
    }
    for (const auto& [box, on] : {std::pair{jobsFromFile_, item_.UseJobMaskFromFile},
                                  std::pair{locationsFromFile_, item_.UseLocationMaskFromFile}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    const QSignalBlocker block(description_);
    description_->setText(FromBytes(item_.Description, fieldSync_.ClientPage()));
}

void ItemFormPage::ResetCommands() {
    const QSignalBlocker block(allJobs_);
    allJobs_->setChecked(false);
}

void ItemFormPage::SyncFields() { fieldSync_.Sync(); }

} // namespace veltrik::ui
