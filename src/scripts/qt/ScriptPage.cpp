#include "scripts/qt/ScriptPage.h"

#include "common/Error.h"
#include "common/qt/FieldColours.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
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

    auto* group15 = new QGroupBox(QStringLiteral("Script Buttons (f\u00FCr Anf\u00E4nger):"), this);
    group15->setObjectName(QStringLiteral("GroupBox15"));
    group15->setGeometry(8, 128, 553, 330);
    notebook2_ = new QTabWidget(group15);
    notebook2_->setObjectName(QStringLiteral("TabbedNotebook2"));
    notebook2_->setGeometry(8, 20, 537, 300);
    notebook2_->addTab(BuildBonusPage(), QStringLiteral("bonus"));
    notebook2_->addTab(BuildHealPage(), QStringLiteral("Heal"));

    ShowScripts();
    ShowHealSettings();
}

void ScriptPage::BuildScriptGroup() {
    auto* group14 = new QGroupBox(QStringLiteral("Item Script (die {} weglassen) :"), this);
    group14->setObjectName(QStringLiteral("GroupBox14"));
    group14->setGeometry(8, 8, 553, 113);

    static constexpr const char* kRadios[3] = {"RadioButton7", "RadioButton8", "RadioButton9"};
    static constexpr const char* kCaptions[3] = {"{script}", "{OnEquip script}", "{OnUnequip script}"};
    static constexpr const char* kFields[3] = {"Edit10", "Edit36", "Edit37"};
    static constexpr ScriptTarget kTargets[3] = {ScriptTarget::Script, ScriptTarget::EquipScript,
                                                 ScriptTarget::UnequipScript};
    // Each field starts right of the widest caption.
    int radioWidth = 0;
    for (int row = 0; row < 3; ++row) {
        const int y = 24 + row * 29;
        targetRadios_[row] =
            MakeRadio(group14, kRadios[row], QString::fromLatin1(kCaptions[row]), QRect(10, y, 128, kRowHeight));
        radioWidth = std::max(radioWidth, targetRadios_[row]->sizeHint().width());
    }
    const int fieldLeft = 10 + radioWidth + 6;
    for (int row = 0; row < 3; ++row) {
        const int y = 24 + row * 29;
        targetRadios_[row]->resize(radioWidth, kRowHeight);
        scriptFields_[row] = MakeEdit(group14, kFields[row], QRect(fieldLeft, y, 543 - fieldLeft, kRowHeight));
        const ScriptTarget target = kTargets[row];
        // The target starts as the state holds it, before the handlers listen.
        if (target == script_.Target) targetRadios_[row]->setChecked(true);
        connect(targetRadios_[row], &QRadioButton::toggled, this, [this, target](bool checked) {
            if (!checked) return;
            Guard(this, [&] {
                SelectScriptTarget(script_, target);
                ApplyScriptLocks();
            });
        });
        fieldSync_.Bind(scriptFields_[row], &ScriptField(item_, target), kCaptions[row], kFields[row]);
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
            QMenu* menu = control == "Button20"   ? menus[0]
                          : control == "Button21" ? menus[1]
                          : control == "Button23" ? menus[2]
                                                  : nullptr;
            if (menu) {
                static constexpr const char* kMenuCaptions[3] = {"general ATK", "general DEF", "other Stats"};
                const int index = menu == menus[0] ? 0 : menu == menus[1] ? 1 : 2;
                auto* button = MakeButton(page, control, QString::fromLatin1(kMenuCaptions[index]), geometry);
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

    edit13_ = MakeEdit(page, "Edit13", QRect(10, 112, 121, kRowHeight));
    edit13_->setReadOnly(true);
    edit13_->hide();
    return page;
}

QWidget* ScriptPage::BuildHealPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Heal"));

    auto* hp = new QGroupBox(QStringLiteral("Einstellung HP"), page);
    hp->setObjectName(QStringLiteral("GroupBox17"));
    hp->setGeometry(6, 6, 258, 148);
    BuildHealSide(hp, true);

    auto* sp = new QGroupBox(QStringLiteral("Einstellung SP"), page);
    sp->setObjectName(QStringLiteral("GroupBox18"));
    sp->setGeometry(270, 6, 258, 148);
    BuildHealSide(sp, false);

    auto* both =
        MakeButton(page, "Button19", QStringLiteral("HP und SP Healing einf\u00FCgen"), QRect(6, 162, 522, 25));
    connect(both, &QPushButton::clicked, this, [this] {
        Guard(this, [&] {
            // The pair first: an incompatible one reads no amount.
            if (IncompatibleHealPair(heal_)) {
                ShowError(this, FromBytes(kIncompatibleHealMessage));
                return;
            }
            TakeHealAmounts(true, true);
            if (const std::optional<std::string> command = ComposeHpSpHealCommand(heal_)) AppendHeal(*command);
        });
    });
    return page;
}

void ScriptPage::BuildHealSide(QWidget* group, bool hp) {
    static constexpr const char* kHpRadios[3] = {"RadioButton1", "RadioButton2", "RadioButton3"};
    static constexpr const char* kSpRadios[3] = {"RadioButton4", "RadioButton5", "RadioButton6"};
    static constexpr const char* kHpEdits[4] = {"Edit14", "Edit29", "Edit30", "Edit31"};
    static constexpr const char* kSpEdits[4] = {"Edit32", "Edit33", "Edit34", "Edit35"};
    const QString between = QStringLiteral("Zwischen               und ");
    const QString exact = QStringLiteral("Genau");
    const QString percent = QStringLiteral("Genau                     %");

    auto& radios = hp ? hpRadios_ : spRadios_;
    auto& amounts = hp ? hpAmounts_ : spAmounts_;
    const char* const* radioNames = hp ? kHpRadios : kSpRadios;
    const char* const* editNames = hp ? kHpEdits : kSpEdits;

    radios[0] = MakeRadio(group, radioNames[0], between, QRect(10, 22, 240, kRowHeight));
    radios[1] = MakeRadio(group, radioNames[1], exact, QRect(10, 52, 240, kRowHeight));
    radios[2] = MakeRadio(group, radioNames[2], percent, QRect(10, 82, 240, kRowHeight));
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

    amounts[0] = MakeEdit(group, editNames[0], QRect(minLeft, 22, fieldWidth, kRowHeight));
    amounts[1] = MakeEdit(group, editNames[1], QRect(maxLeft, 22, fieldWidth, kRowHeight));
    amounts[2] = MakeEdit(group, editNames[2], QRect(exactLeft, 52, fieldWidth, kRowHeight));
    amounts[3] = MakeEdit(group, editNames[3], QRect(percentLeft, 82, percentWidth, kRowHeight));

    std::array<std::string*, 4> values =
        hp ? std::array<std::string*, 4>{&heal_.HpMin, &heal_.HpMax, &heal_.HpExact, &heal_.HpPercent}
           : std::array<std::string*, 4>{&heal_.SpMin, &heal_.SpMax, &heal_.SpExact, &heal_.SpPercent};
    for (int i = 0; i < 4; ++i) {
        FieldSync::AllowAnyLength(amounts[i]);
        std::string* value = values[i];
        connect(amounts[i], &QLineEdit::textEdited, this,
                [this, value](const QString& text) { Guard(this, [&] { *value = ToBytes(text); }); });
    }

    static constexpr HealMode kModes[3] = {HealMode::Between, HealMode::Exact, HealMode::Percent};
    const HealMode current = hp ? heal_.HpMode : heal_.SpMode;
    radios[static_cast<int>(current)]->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        const HealMode mode = kModes[i];
        connect(radios[i], &QRadioButton::toggled, this, [this, mode, hp](bool checked) {
            if (!checked) return;
            Guard(this, [&] {
                if (hp)
                    SelectHpMode(heal_, mode);
                else
                    SelectSpMode(heal_, mode);
                ShowHealSettings();
            });
        });
    }

    auto* insert =
        MakeButton(group, hp ? "Button17" : "Button18", QStringLiteral("Einf\u00FCgen"), QRect(10, 114, 238, 25));
    connect(insert, &QPushButton::clicked, this, [this, hp] {
        Guard(this, [&] {
            TakeHealAmounts(hp, !hp);
            AppendHeal(hp ? ComposeHpHealCommand(heal_) : ComposeSpHealCommand(heal_));
        });
    });
}

void ScriptPage::SetAmountDialog(AmountDialog* dialog) { amountDialog_ = dialog; }

void ScriptPage::ShowScripts() {
    const std::array<const std::string*, 3> texts{&item_.Script, &item_.EquipScript, &item_.UnequipScript};
    for (int i = 0; i < 3; ++i) {
        const QString text = FromBytes(*texts[i]);
        if (scriptFields_[i]->text() != text) scriptFields_[i]->setText(text);
    }
    edit13_->setText(FromBytes(script_.PendingBonusPrefix));
    ApplyScriptLocks();
}

void ScriptPage::TakeHealAmounts(bool hp, bool sp) {
    // The edits keep what is typed as it is typed; a character Windows-1252
    // lacks is refused here, before a command is made of it. Only the amounts
    // of the side's mode are read: the others may hold anything.
    auto takeSide = [](const std::array<QLineEdit*, 4>& fields, const std::array<std::string*, 4>& values,
                       HealMode mode, std::string_view caption) {
        const std::array<bool, 4> used = UsedAmounts(mode);
        for (std::size_t i = 0; i < 4; ++i) {
            if (!used[i]) continue;
            try {
                *values[i] = ToBytesStrict(fields[i]->text());
            } catch (const VeltrikError& error) {
                throw VeltrikError(
                    FieldMessage(caption, ToBytes(fields[i]->objectName()), std::string(error.what()) + "."));
            }
        }
    };
    if (hp)
        takeSide(hpAmounts_, {&heal_.HpMin, &heal_.HpMax, &heal_.HpExact, &heal_.HpPercent}, heal_.HpMode,
                 "Einstellung HP");
    if (sp)
        takeSide(spAmounts_, {&heal_.SpMin, &heal_.SpMax, &heal_.SpExact, &heal_.SpPercent}, heal_.SpMode,
                 "Einstellung SP");
}

void ScriptPage::ShowHealSettings() {
    auto showSide = [](const std::array<QLineEdit*, 4>& fields, const std::array<const std::string*, 4>& values,
                       HealMode mode) {
        const std::array<bool, 4> flags = UsedAmounts(mode);
        for (int i = 0; i < 4; ++i) {
            // A field whose text stands for the amount keeps it as typed:
            // the amount holds '?' for a character Windows-1252 lacks, which
            // the field keeps, so that a command refuses it.
            if (ToBytes(fields[i]->text()) != *values[i]) fields[i]->setText(FromBytes(*values[i]));
            PaintField(fields[i], flags[i], Light3DColour());
        }
    };
    showSide(hpAmounts_, {&heal_.HpMin, &heal_.HpMax, &heal_.HpExact, &heal_.HpPercent}, heal_.HpMode);
    showSide(spAmounts_, {&heal_.SpMin, &heal_.SpMax, &heal_.SpExact, &heal_.SpPercent}, heal_.SpMode);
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
        BeginBonus(script_, row);
        edit13_->setText(FromBytes(script_.PendingBonusPrefix));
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
