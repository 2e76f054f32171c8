#include "scripts/qt/ScriptPage.h"

#include "common/Error.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/FieldColours.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "generate/ItemColumns.h"
#include "scripts/qt/AmountDialog.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace veltrik::ui {

namespace {

constexpr int kRowHeight = 21;

// The script fields and the buttons that make each the target, in the
// order of ScriptTarget; each is captioned as messages name its column.
struct TScriptFieldBinding {
    ScriptTarget Target;
    std::string TItemDefinition::*Text;
    const char* Radio;
    const char* Field;
};
constexpr std::array<TScriptFieldBinding, 3> kScriptFields{{
    {ScriptTarget::Script, &TItemDefinition::Script, "RadioButton7", "Edit10"},
    {ScriptTarget::EquipScript, &TItemDefinition::EquipScript, "RadioButton8", "Edit36"},
    {ScriptTarget::UnequipScript, &TItemDefinition::UnequipScript, "RadioButton9", "Edit37"},
}};

// The buttons of page "bonus" that open a menu of the commands of a group.
struct TMenuButton {
    std::string_view ObjectName;
    const char* Caption;
    int Group; // TBonusRow::Group
};
constexpr std::array<TMenuButton, 3> kMenuButtons{{
    {"Button20", "general ATK", 2},
    {"Button21", "general DEF", 3},
    {"Button23", "other Stats", 4},
}};

const TMenuButton* MenuButtonOf(std::string_view objectName) {
    for (const TMenuButton& button : kMenuButtons)
        if (button.ObjectName == objectName) return &button;
    return nullptr;
}

// The widgets of one side of page "Heal": its group, the mode buttons
// (Between, Exact, Percent), the amount fields (Min, Max, Exact, Percent)
// and its "Einfügen" button.
struct THealSideBinding {
    HealSide Side;
    const char* Group;
    const char* Caption; // the group's, which also names its fields in messages
    int Left;            // the group's left edge on the page
    std::array<const char*, 3> Modes;
    std::array<const char*, 4> Amounts;
    const char* Insert;
};
constexpr std::array<THealSideBinding, 2> kHealSides{{
    {HealSide::Hp,
     "GroupBox17",
     "Einstellung HP",
     6,
     {"RadioButton1", "RadioButton2", "RadioButton3"},
     {"Edit14", "Edit29", "Edit30", "Edit31"},
     "Button17"},
    {HealSide::Sp,
     "GroupBox18",
     "Einstellung SP",
     270,
     {"RadioButton4", "RadioButton5", "RadioButton6"},
     {"Edit32", "Edit33", "Edit34", "Edit35"},
     "Button18"},
}};

static_assert(kHealSides[0].Side == HealSide::Hp && kHealSides[1].Side == HealSide::Sp, "rows by HealSide");

const THealSideBinding& HealSideBinding(HealSide side) { return kHealSides[static_cast<std::size_t>(side)]; }

// A side's amounts in the order of its fields.
std::array<std::string*, 4> AmountsOf(THealSide& side) { return {&side.Min, &side.Max, &side.Exact, &side.Percent}; }

// Min, Max, Exact, Percent: which of a side's amounts its mode uses.
std::array<bool, 4> UsedAmounts(HealMode mode) {
    const THealEditable editable = EditableAmounts(mode);
    return {editable.Min, editable.Max, editable.Exact, editable.Percent};
}

void PaintField(QLineEdit* field, bool editable, const QColor& lockedColour) {
    field->setReadOnly(!editable);
    SetFieldColour(field, editable ? WindowColour() : lockedColour);
}

// Left edge of a radio button's caption text, in its parent's coordinates.
int CaptionLeft(const QRadioButton* radio) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    option.rect = QRect(QPoint(0, 0), radio->size());
    const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    return radio->x() + contents.left();
}

// A click anywhere on the button chooses it, not only on its circle and text.
class RadioButton final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* radio = new RadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(geometry);
    return radio;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, std::string_view name, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(FromBytes(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// The room a push button leaves its caption: its contents inside the frame.
int CaptionRoom(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(0, 0), button->size());
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

// The buttons of the bonus page keep their fixed size and share one font:
// the page's, or the largest smaller one in which every caption fits.
void ShareFittingFont(const std::vector<QPushButton*>& buttons, QFont font) {
    const auto fits = [&buttons](const QFont& f) {
        const QFontMetricsF metrics(f);
        return std::all_of(buttons.begin(), buttons.end(), [&](const QPushButton* b) {
            return metrics.horizontalAdvance(b->text()) <= CaptionRoom(b);
        });
    };
    while (font.pointSizeF() > 6.0 && !fits(font)) font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QPushButton* button : buttons) button->setFont(font);
}

} // namespace

ScriptPage::ScriptPage(TItemDefinition& item, TScriptState& script, HealSettings& heal, QWidget* parent)
    : QWidget(parent), item_(item), script_(script), heal_(heal) {
    setObjectName(QStringLiteral("Itemscript"));
    resize(569, 469);
    BuildScriptGroup();

    auto* buttonsGroup = new QGroupBox(QStringLiteral("Script Buttons (f\u00FCr Anf\u00E4nger):"), this);
    buttonsGroup->setObjectName(QStringLiteral("GroupBox15"));
    buttonsGroup->setGeometry(8, 128, 553, 330);
    scriptButtons_ = new QTabWidget(buttonsGroup);
    scriptButtons_->setObjectName(QStringLiteral("TabbedNotebook2"));
    scriptButtons_->setGeometry(8, 20, 537, 300);
    scriptButtons_->addTab(BuildBonusPage(), QStringLiteral("bonus"));
    scriptButtons_->addTab(BuildHealPage(), QStringLiteral("Heal"));

    ShowScripts();
    ShowHealSettings();
}

void ScriptPage::BuildScriptGroup() {
    auto* scriptGroup = new QGroupBox(QStringLiteral("Item Script (die {} weglassen) :"), this);
    scriptGroup->setObjectName(QStringLiteral("GroupBox14"));
    scriptGroup->setGeometry(8, 8, 553, 113);

    // Each field starts right of the widest caption.
    int radioWidth = 0;
    for (std::size_t row = 0; row < kScriptFields.size(); ++row) {
        const int y = 24 + static_cast<int>(row) * 29;
        targetRadios_[row] = MakeRadio(scriptGroup, kScriptFields[row].Radio,
                                       FromBytes(CaptionOf(kScriptFields[row].Text)), QRect(10, y, 128, kRowHeight));
        radioWidth = std::max(radioWidth, targetRadios_[row]->sizeHint().width());
    }
    const int fieldLeft = 10 + radioWidth + 6;
    for (std::size_t row = 0; row < kScriptFields.size(); ++row) {
        const TScriptFieldBinding& binding = kScriptFields[row];
        const int y = 24 + static_cast<int>(row) * 29;
        targetRadios_[row]->resize(radioWidth, kRowHeight);
        scriptFields_[row] = MakeEdit(scriptGroup, binding.Field, QRect(fieldLeft, y, 543 - fieldLeft, kRowHeight));
        const ScriptTarget target = binding.Target;
        // The target starts as the state holds it, before the handlers listen.
        if (target == script_.Target) targetRadios_[row]->setChecked(true);
        connect(targetRadios_[row], &QRadioButton::toggled, this, [this, target](bool checked) {
            if (!checked) return;
            Guard(this, [&] {
                SelectScriptTarget(script_, target);
                ApplyScriptLocks();
            });
        });
        fieldSync_.Bind(scriptFields_[row], &(item_.*binding.Text), std::string(CaptionOf(binding.Text)),
                        binding.Field);
    }
    // A click into the script field sets the locks only.
    scriptFields_[0]->installEventFilter(this);
}

QWidget* ScriptPage::BuildBonusPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("bonus"));

    // Three rows of up to five buttons, 81 by 25 each.
    static constexpr std::string_view kRows[3][5] = {
        {"Button1", "Button3", "Button4", "Button5", "Button6"},
        {"Button7", "Button12", "Button8", "Button9", "Button10"},
        {"Button11", "Button20", "Button21", "Button23", {}},
    };
    std::array<QMenu*, 3> menus{};
    for (int group = 2; group <= 4; ++group) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu%1").arg(group - 1));
        menus[group - 2] = menu;
    }
    for (const auto& row : BonusCommandTable) {
        if (row.Group < 2 || row.Group > 4) continue;
        QAction* action = menus[row.Group - 2]->addAction(FromBytes(row.Caption));
        action->setObjectName(FromBytes(row.Control));
        const TBonusRow* chosen = &row;
        connect(action, &QAction::triggered, this, [this, chosen] { RunBonus(*chosen); });
    }

    std::vector<QPushButton*> buttons;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) {
            const std::string_view control = kRows[r][c];
            if (control.empty()) continue;
            const QRect geometry(10 + c * 91, 10 + r * 33, 81, 25);
            if (const TMenuButton* opens = MenuButtonOf(control)) {
                QMenu* menu = menus[static_cast<std::size_t>(opens->Group - 2)];
                auto* button = MakeButton(page, control, QString::fromLatin1(opens->Caption), geometry);
                buttons.push_back(button);
                // The menu opens at the mouse pointer, also for a key press.
                connect(button, &QPushButton::clicked, this,
                        [this, menu] { Guard(this, [&] { menu->popup(QCursor::pos()); }); });
                continue;
            }
            const TBonusRow* row = FindBonusRow(control);
            auto* button = MakeButton(page, control, row ? FromBytes(row->Caption) : QString(), geometry);
            buttons.push_back(button);
            if (row) connect(button, &QPushButton::clicked, this, [this, row] { RunBonus(*row); });
        }
    }
    ShareFittingFont(buttons, page->font());

    pendingBonus_ = MakeEdit(page, "Edit13", QRect(10, 112, 121, kRowHeight));
    pendingBonus_->setReadOnly(true);
    pendingBonus_->hide();
    return page;
}

QWidget* ScriptPage::BuildHealPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Heal"));

    for (const THealSideBinding& side : kHealSides) {
        auto* group = new QGroupBox(QString::fromLatin1(side.Caption), page);
        group->setObjectName(QString::fromLatin1(side.Group));
        group->setGeometry(side.Left, 6, 258, 148);
        BuildHealSide(group, side.Side);
    }

    auto* both =
        MakeButton(page, "Button19", QStringLiteral("HP und SP Healing einf\u00FCgen"), QRect(6, 162, 522, 25));
    connect(both, &QPushButton::clicked, this, [this] {
        Guard(this, [&] {
            // The pair first: an incompatible one reads no amount.
            if (IncompatibleHealPair(heal_)) {
                ShowError(this, FromBytes(kIncompatibleHealMessage));
                return;
            }
            TakeHealAmounts(HealSide::Hp);
            TakeHealAmounts(HealSide::Sp);
            if (const std::optional<std::string> command = ComposeHpSpHealCommand(heal_)) AppendHeal(*command);
        });
    });
    return page;
}

void ScriptPage::BuildHealSide(QWidget* group, HealSide side) {
    const THealSideBinding& binding = HealSideBinding(side);
    const QString between = QStringLiteral("Zwischen               und ");
    const QString exact = QStringLiteral("Genau");
    const QString percent = QStringLiteral("Genau                     %");

    auto& [radios, amounts] = healFields_[static_cast<std::size_t>(side)];
    radios[0] = MakeRadio(group, binding.Modes[0], between, QRect(10, 22, 240, kRowHeight));
    radios[1] = MakeRadio(group, binding.Modes[1], exact, QRect(10, 52, 240, kRowHeight));
    radios[2] = MakeRadio(group, binding.Modes[2], percent, QRect(10, 82, 240, kRowHeight));
    // Each button is as wide as its caption, so a click beside "Genau" does
    // not choose it.
    for (QRadioButton* radio : radios) radio->resize(radio->sizeHint().width(), kRowHeight);

    // The amount fields sit over the gaps of the captions.
    const QFontMetrics metrics(radios[0]->font());
    const int textLeft = CaptionLeft(radios[0]);
    // "Zwischen" and "und" have 15 blanks between them, "Genau" and "%" 21;
    // a field keeps 4 pixels from the words on each side.
    auto blanks = [&](int count) { return metrics.horizontalAdvance(QString(count, QLatin1Char(' '))); };
    const int fieldWidth = std::max(blanks(15) - 8, 28);
    const int minLeft = textLeft + metrics.horizontalAdvance(QStringLiteral("Zwischen")) + 4;
    const int maxLeft = textLeft + metrics.horizontalAdvance(between) + 2;
    const int exactLeft = textLeft + metrics.horizontalAdvance(exact) + 8;
    const int percentLeft = textLeft + metrics.horizontalAdvance(exact) + 4;
    const int percentWidth = std::max(blanks(21) - 8, 28);

    amounts[0] = MakeEdit(group, binding.Amounts[0], QRect(minLeft, 22, fieldWidth, kRowHeight));
    amounts[1] = MakeEdit(group, binding.Amounts[1], QRect(maxLeft, 22, fieldWidth, kRowHeight));
    amounts[2] = MakeEdit(group, binding.Amounts[2], QRect(exactLeft, 52, fieldWidth, kRowHeight));
    amounts[3] = MakeEdit(group, binding.Amounts[3], QRect(percentLeft, 82, percentWidth, kRowHeight));

    const std::array<std::string*, 4> values = AmountsOf(heal_.Side(side));
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        FieldSync::AllowAnyLength(amounts[i]);
        std::string* value = values[i];
        connect(amounts[i], &QLineEdit::textEdited, this,
                [this, value](const QString& text) { Guard(this, [&] { *value = ToBytes(text); }); });
    }

    static constexpr HealMode kModes[3] = {HealMode::Between, HealMode::Exact, HealMode::Percent};
    radios[static_cast<std::size_t>(heal_.Side(side).Mode)]->setChecked(true);
    for (std::size_t i = 0; i < radios.size(); ++i) {
        const HealMode mode = kModes[i];
        connect(radios[i], &QRadioButton::toggled, this, [this, mode, side](bool checked) {
            if (!checked) return;
            Guard(this, [&] {
                SelectHealMode(heal_, side, mode);
                ShowHealSettings();
            });
        });
    }

    auto* insert = MakeButton(group, binding.Insert, QStringLiteral("Einf\u00FCgen"), QRect(10, 114, 238, 25));
    connect(insert, &QPushButton::clicked, this, [this, side] {
        Guard(this, [&] {
            TakeHealAmounts(side);
            AppendHeal(ComposeHealCommand(heal_, side));
        });
    });
}

void ScriptPage::SetAmountDialog(AmountDialog* dialog) { amountDialog_ = dialog; }

void ScriptPage::ShowScripts() {
    for (std::size_t i = 0; i < kScriptFields.size(); ++i) {
        const QString text = FromBytes(item_.*kScriptFields[i].Text);
        if (scriptFields_[i]->text() != text) scriptFields_[i]->setText(text);
    }
    pendingBonus_->setText(FromBytes(script_.PendingBonusPrefix));
    ApplyScriptLocks();
}

void ScriptPage::TakeHealAmounts(HealSide side) {
    // The edits keep what is typed as it is typed; a character Windows-1252
    // lacks is refused here, before a command is made of it. Only the amounts
    // of the side's mode are read: the others may hold anything.
    const std::array<QLineEdit*, 4>& fields = healFields_[static_cast<std::size_t>(side)].Amounts;
    const std::array<std::string*, 4> values = AmountsOf(heal_.Side(side));
    const std::array<bool, 4> used = UsedAmounts(heal_.Side(side).Mode);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!used[i]) continue;
        try {
            *values[i] = ToBytesStrict(fields[i]->text());
        } catch (const VeltrikError& error) {
            throw VeltrikError(FieldMessage(HealSideBinding(side).Caption, ToBytes(fields[i]->objectName()),
                                            std::string(error.what()) + "."));
        }
    }
}

void ScriptPage::ShowHealSettings() {
    for (const THealSideBinding& binding : kHealSides) {
        const std::array<QLineEdit*, 4>& fields = healFields_[static_cast<std::size_t>(binding.Side)].Amounts;
        const std::array<std::string*, 4> values = AmountsOf(heal_.Side(binding.Side));
        const std::array<bool, 4> used = UsedAmounts(heal_.Side(binding.Side).Mode);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // A field whose text stands for the amount keeps it as typed:
            // the amount holds '?' for a character Windows-1252 lacks, which
            // the field keeps, so that a command refuses it.
            if (ToBytes(fields[i]->text()) != *values[i]) fields[i]->setText(FromBytes(*values[i]));
            PaintField(fields[i], used[i], Light3DColour());
        }
    }
}

bool ScriptPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scriptFields_[0] && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guard(this, [&] {
            SetScriptFieldLocks(script_, ScriptTarget::Script);
            ApplyScriptLocks();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptPage::ApplyScriptLocks() {
    for (int i = 0; i < 3; ++i) PaintField(scriptFields_[i], script_.Editable[i], MenuColour());
}

void ScriptPage::SyncScripts() { fieldSync_.Sync(); }

void ScriptPage::RunBonus(const TBonusRow& row) {
    Guard(this, [&] {
        SyncScripts();
        BeginBonus(script_, row.Prefix);
        pendingBonus_->setText(FromBytes(script_.PendingBonusPrefix));
        if (beforeAmount_) beforeAmount_();
        if (amountDialog_) amountDialog_->Ask();
        ShowScripts();
    });
}

void ScriptPage::AppendHeal(const std::string& command) {
    SyncScripts();
    AppendScriptCommand(item_, script_.Target, command);
    ShowScripts();
}

} // namespace veltrik::ui
