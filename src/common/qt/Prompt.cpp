#include "common/qt/Prompt.h"

#include "common/qt/QtText.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace veltrik::ui {
namespace {

// Keeps the innermost open modal window in front while any is open. It
// watches the whole application: a window manager may minimise the modal
// window or activate a window that the modal one blocks.
class ModalKeeper final : public QObject {
public:
    using QObject::QObject;

    void Push(QWidget* window) {
        if (open_.empty()) qApp->installEventFilter(this);
        open_.emplace_back(window);
    }

    void Pop(QWidget* window) {
        const auto it = std::find(open_.rbegin(), open_.rend(), window);
        if (it != open_.rend()) open_.erase(std::next(it).base());
        // Windows destroyed while open leave their entry empty.
        open_.erase(std::remove_if(open_.begin(), open_.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
                    open_.end());
        if (open_.empty()) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowStateChange && type != QEvent::WindowActivate) return false;
        if (!watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        QWidget* modal = Innermost();
        if (!modal || !window->isWindow()) return false;
        if (type == QEvent::WindowStateChange) {
            if (window == modal && modal->isMinimized()) BringToFrontSoon();
        } else if (window != modal && !BelongsTo(window, modal)) {
            BringToFrontSoon();
        }
        return false;
    }

private:
    QWidget* Innermost() const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it)
            if (*it && (*it)->isVisible()) return *it;
        return nullptr;
    }

    // Popups, tool tips and windows owned by the modal one (a message box
    // over it) may take the activation.
    static bool BelongsTo(const QWidget* window, const QWidget* modal) {
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return true;
        for (const QWidget* up = window->parentWidget(); up; up = up->parentWidget())
            if (up == modal) return true;
        return false;
    }

    // After the event that asked for it: the window manager's own handling
    // of a click or a minimise has to be over first.
    void BringToFrontSoon() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            QWidget* modal = Innermost();
            if (!modal) return;
            if (modal->isMinimized()) modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
            modal->raise();
            modal->activateWindow();
        });
    }

    std::vector<QPointer<QWidget>> open_;
    bool pending_ = false;
};

ModalKeeper& Keeper() {
    static QPointer<ModalKeeper> keeper;
    if (!keeper) keeper = new ModalKeeper(qApp);
    return *keeper;
}

class InteractivePrompt final : public IPrompt {
public:
    PromptAnswer Message(QWidget* parent, PromptKind kind, const QString& text, PromptButtons buttons) override {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, kind, text, buttons);
        ModalScope scope(*box);
        box->exec();
        return AnswerOf(*box);
    }

    int Exec(QDialog& dialog) override {
        ModalScope scope(dialog);
        return dialog.exec();
    }
};

InteractivePrompt& Interactive() {
    static InteractivePrompt prompt;
    return prompt;
}

IPrompt* g_prompt = nullptr;

} // namespace

IPrompt& Prompt() { return g_prompt ? *g_prompt : Interactive(); }
void SetPrompt(IPrompt* prompt) { g_prompt = prompt; }

QString CaptionOf(PromptKind kind) {
    switch (kind) {
    case PromptKind::Warning: return QStringLiteral("Warnung");
    case PromptKind::Information: return QStringLiteral("Informationen");
    case PromptKind::Error: break;
    }
    return QStringLiteral("Fehler");
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, PromptKind kind, const QString& text,
                                            PromptButtons buttons) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(CaptionOf(kind));
    box->setIcon(kind == PromptKind::Warning       ? QMessageBox::Warning
                 : kind == PromptKind::Information ? QMessageBox::Information
                                                   : QMessageBox::Critical);
    // Messages quote names, lines and answers from files and servers: never
    // read as markup (a table nested ten thousand deep, an image of
    // /dev/zero), never longer than a box can show.
    box->setTextFormat(Qt::PlainText);
    const TShownText shown = CutShown(text);
    box->setText(shown.Text);
    if (shown.Cut) {
        box->setDetailedText(Shown(text, kDetailLimits));
        // Lines wrap anywhere: breaking a long run without blanks at a word
        // boundary takes the text layout seconds per run.
        for (auto* details : box->findChildren<QTextEdit*>()) details->setWordWrapMode(QTextOption::WrapAnywhere);
        // The box's own button, in the program's language.
        for (auto* button : box->findChildren<QPushButton*>()) {
            if (box->buttonRole(button) != QMessageBox::ActionRole) continue;
            button->setObjectName(QStringLiteral("DetailsButton"));
            button->setText(QStringLiteral("Details\u2026"));
            // The box names it anew on each click, after its slots ran.
            QObject::connect(
                button, &QPushButton::clicked, button, [button] { button->setText(QStringLiteral("Details\u2026")); },
                Qt::QueuedConnection);
        }
    }
    if (buttons == PromptButtons::Ok) {
        box->setDefaultButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    } else {
        const bool keep = buttons == PromptButtons::KeepMineFileCancel;
        QPushButton* yes =
            box->addButton(keep ? QStringLiteral("Meine behalten") : QStringLiteral("Ja"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(keep ? QStringLiteral("Die der Datei behalten") : QStringLiteral("Nein"),
                                         QMessageBox::NoRole);
        box->setDefaultButton(yes);
        if (buttons == PromptButtons::YesNoCancel || keep) {
            QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
            box->setEscapeButton(cancel);
            // Enter drops neither side's change.
            if (keep) box->setDefaultButton(cancel);
        } else {
            box->setEscapeButton(no);
        }
    }
    return box;
}

PromptAnswer AnswerOf(const QMessageBox& box) {
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked || !box.buttons().contains(clicked)) return PromptAnswer::Closed;
    switch (box.buttonRole(clicked)) {
    case QMessageBox::AcceptRole: return PromptAnswer::Ok;
    case QMessageBox::YesRole: return PromptAnswer::Yes;
    case QMessageBox::NoRole: return PromptAnswer::No;
    case QMessageBox::RejectRole: return PromptAnswer::Cancel;
    default: break;
    }
    return PromptAnswer::Closed;
}

PromptAnswer AskYesNoCancel(QWidget* parent, const QString& text) {
    const PromptAnswer answer = Prompt().Message(parent, PromptKind::Warning, text, PromptButtons::YesNoCancel);
    return answer == PromptAnswer::Closed ? PromptAnswer::Cancel : answer;
}

PromptAnswer AskKeepMineOrFile(QWidget* parent, const QString& text) {
    const PromptAnswer answer =
        Prompt().Message(parent, PromptKind::Warning, text, PromptButtons::KeepMineFileCancel);
    return answer == PromptAnswer::Closed ? PromptAnswer::Cancel : answer;
}

bool AskYesNo(QWidget* parent, const QString& text) {
    return Prompt().Message(parent, PromptKind::Warning, text, PromptButtons::YesNo) == PromptAnswer::Yes;
}

void ShowInformation(QWidget* parent, const QString& text) {
    Prompt().Message(parent, PromptKind::Information, text, PromptButtons::Ok);
}

void ShowError(QWidget* parent, const QString& text) {
    Prompt().Message(parent, PromptKind::Error, text, PromptButtons::Ok);
}

int ExecDialog(QDialog& dialog) { return Prompt().Exec(dialog); }

Qt::WindowFlags ModalDialogFlags(bool closable) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closable) flags |= Qt::WindowCloseButtonHint;
    return flags;
}

Qt::WindowFlags ModalWindowFlags(Qt::WindowFlags flags) {
    flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint | Qt::WindowFullscreenButtonHint);
    return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

ModalScope::ModalScope(QWidget& window) : window_(&window) {
    const Qt::WindowFlags flags = ModalWindowFlags(window.windowFlags());
    // Changing the flags of a shown window would hide it.
    if (flags != window.windowFlags() && !window.isVisible()) window.setWindowFlags(flags);
    Keeper().Push(window_);
}

ModalScope::~ModalScope() { Keeper().Pop(window_); }

} // namespace veltrik::ui
