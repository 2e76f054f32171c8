#include "mainwindow/CreatePage.h"

#include "common/Error.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/FieldColours.h"
#include "common/qt/FieldSync.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "database/qt/DatabaseActions.h"
#include "generate/ClientTables.h"
#include "generate/ColourCodes.h"
#include "generate/ItemLine.h"
#include "lists/DuplicateLookup.h"
#include "lists/ItemList.h"
#include "lists/qt/ListWindow.h"
#include "mainwindow/PageLayout.h"
#include "mainwindow/Startup.h"

#include <QGridLayout>
#include <QLocale>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltrik::ui {
namespace {

// Display of a generated text: CR LF as the widget's line break.
QString Display(const std::string& text, CodePage page = CodePage::Cp1252) {
    QString shown = FromBytes(text, page);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// A field nobody types into is shown in the locked fields' menu colour.
void PaintLocked(QWidget* field) { SetFieldColour(field, MenuColour()); }

// A read-only text field; only Memo1 has a scroll bar, the others wrap and
// scroll with the keys and the wheel alone.
QPlainTextEdit* Memo(const QString& name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PaintLocked(memo);
    return memo;
}

} // namespace

namespace {

// A description entry as rich text, as the client shows it: on its window's
// background, each "^RRGGBB" colouring what follows it; below, a note for
// each colour that can hardly be read there. The typed texts in it are
// escaped, and a description longer than any real one is cut.
QString ColouredHtml(const std::string& entry, CodePage page) {
    QString html;
    std::size_t left = kCellLimits.Characters;
    for (const TColouredRun& run : ColourRuns(entry)) {
        if (left == 0) break;
        const TShownText shown = CutShown(FromBytes(run.Text, page), {left, left, left});
        left = shown.Cut ? 0 : left - std::min<std::size_t>(left, static_cast<std::size_t>(shown.Text.size()));
        QString text = shown.Text.toHtmlEscaped();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html +=
            QStringLiteral("<span style=\"color:#%1\">%2</span>").arg(run.Colour, 6, 16, QLatin1Char('0')).arg(text);
    }
    if (html.isEmpty()) return html;
    const QString background = QStringLiteral("#%1").arg(kClientBackground, 6, 16, QLatin1Char('0'));
    QString notes;
    for (const std::uint32_t colour : UnreadableColours(entry)) {
        const QString hex = QStringLiteral("%1").arg(colour, 6, 16, QLatin1Char('0'));
        notes += QStringLiteral("<br><span style=\"color:#%1; background-color:%2\">&#9632;</span> ^%3 kaum lesbar "
                                "(Kontrast %4:1)")
                     .arg(hex, background, hex.toUpper(),
                          QLocale(QLocale::German).toString(ContrastRatio(colour, kClientBackground), 'f', 1));
    }
    return QStringLiteral(
               "<qt><table cellspacing=\"0\" cellpadding=\"6\" bgcolor=\"%1\"><tr><td>%2</td></tr></table>%3</qt>")
        .arg(background, html, notes);
}

} // namespace

CreatePage::CreatePage(Session& session, AppWindows& windows, THooks hooks, QWidget* parent)
    : QWidget(parent), session_(session), windows_(windows), hooks_(std::move(hooks)) {
    Build();
}

void CreatePage::Build() {
    auto* layout = PageGrid(this, 3);

    const TEditGroup script = EditGroup(QStringLiteral("item DB script:"), QStringLiteral("Edit15"), this);
    edit15_ = script.Edit;
    edit15_->setReadOnly(true);
    PaintLocked(edit15_);
    // The read-only line shows one of any length too.
    FieldSync::AllowAnyLength(edit15_);
    layout->addWidget(script.Group, 0, 0, 1, 2);

    struct MemoPlace {
        const char* Name;
        const char* Title;
        int Row;
        int Column;
    };
    const std::array<MemoPlace, 7> places{{
        {"Memo1", "idnum2itemdesctable.txt:", 1, 0},
        {"Memo2", "idnum2itemdisplaynametable.txt", 2, 0},
        {"Memo3", "idnum2itemresnametable.txt:", 3, 0},
        {"Memo4", "num2itemdesctable.txt:", 1, 1},
        {"Memo5", "num2itemdisplaynametable.txt:", 2, 1},
        {"Memo6", "num2itemresnametable.txt:", 3, 1},
        {"Memo7", "itemslotcounttable.txt:", 4, 0},
    }};
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto* group = new QGroupBox(QString::fromUtf8(places[i].Title), this);
        auto* groupLayout = new QVBoxLayout(group);
        Compact(groupLayout);
        memos_[i] = Memo(QString::fromUtf8(places[i].Name), group);
        if (places[i].Row != 1) memos_[i]->setFixedHeight(34);
        groupLayout->addWidget(memos_[i]);
        layout->addWidget(group, places[i].Row, places[i].Column);
    }
    memos_[0]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QWidget(this);
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(0, 6, 0, 0);
    buttonGrid->setSpacing(4);
    auto makeButton = [&](const char* name, const QString& caption, int r, int c) {
        auto* button = new QPushButton(caption, buttons);
        button->setObjectName(QString::fromUtf8(name));
        button->setFont(Bold(button->font()));
        buttonGrid->addWidget(button, r, c);
        return button;
    };
    auto* button2 = makeButton("Button2", QStringLiteral("ERSTELLEN"), 0, 0);
    auto* button22 = makeButton("Button22", QStringLiteral("ERSTELLEN2"), 0, 1);
    auto* button15 = makeButton("Button15", QStringLiteral("IN ITEM_DB2"), 1, 1);
    auto* button14 = makeButton("Button14", QString::fromUtf8("IN TXT DATEN EINF\xC3\x9CGEN"), 1, 0);
    auto* button16 = makeButton("Button16", QStringLiteral("UPDATE CHECK"), 2, 0);
    auto* button23 = makeButton("Button23", QStringLiteral("NEU"), 2, 1);
    databaseButton_ = makeButton("DatabaseButton", QStringLiteral("IN DATENBANK"), 3, 1);
    ShowDatabaseState();
    connect(databaseButton_, &QPushButton::clicked, this, [this] { DatabaseButtonClick(); });
    button23->setToolTip(QStringLiteral("Neues Item (Strg+N)"));
    QPalette blue = button16->palette();
    blue.setColor(QPalette::ButtonText, Qt::blue);
    button16->setPalette(blue);
    buttonGrid->setRowStretch(3, 1);
    layout->addWidget(buttons, 4, 1);

    layout->setRowStretch(1, 1);
    connect(button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(button22, &QPushButton::clicked, this, [this] { Button22Click(); });
    connect(button15, &QPushButton::clicked, this, [this] { Button15Click(); });
    connect(button14, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(button16, &QPushButton::clicked, this, &CreatePage::UpdateCheckClicked);
    connect(button23, &QPushButton::clicked, this, [this] { NewItem(); });
}

void CreatePage::ShowTexts() {
    const TItemTexts& t = session_.Texts;
    edit15_->setText(FromBytes(t.ItemLine));
    edit15_->setCursorPosition(0); // the line is shown from its start (ID, name)
    ShowDatabaseState();
    const std::array<std::string TItemTexts::*, 7> memoTexts{
        &TItemTexts::IdNum2ItemDescTable, &TItemTexts::IdNum2ItemDisplayNameTable, &TItemTexts::IdNum2ItemResNameTable,
        &TItemTexts::Num2ItemDescTable,   &TItemTexts::Num2ItemDisplayNameTable,   &TItemTexts::Num2ItemResNameTable,
        &TItemTexts::ItemSlotCountTable};
    // The client's tables in the code pages they were just generated in.
    const CodePage client = session_.Config.ClientCodePage;
    for (std::size_t i = 0; i < memos_.size(); ++i)
        memos_[i]->setPlainText(Display(t.*memoTexts[i], PageOfText(memoTexts[i], client)));
    // The two descriptions as the client draws them.
    memos_[0]->setToolTip(ColouredHtml(t.IdNum2ItemDescTable, client));
    memos_[3]->setToolTip(ColouredHtml(t.Num2ItemDescTable, client));
}

void CreatePage::NewItem() {
    Guard(this, [&] {
        bool fresh = false;
        try {
            if (hooks_.FormToItem) hooks_.FormToItem();
            fresh = AtStartValues(session_.Item);
        } catch (const VeltrikError&) {
            // A field the item cannot take differs from the start anyway.
        }
        if (!fresh && !AskYesNo(this, FromBytes(kResetFormQuestion))) return;
        session_.Item = TItemDefinition{};
        if (hooks_.ItemChanged) hooks_.ItemChanged();
    });
}

bool CreatePage::ConfirmNoClash(const std::string& line, const ItemList* target) {
    const std::string question =
        ClashQuestion(line, FindClashes(line, session_.Files, session_.Config.DbFolder, target));
    return question.empty() || AskYesNo(this, FromBytes(question));
}

void CreatePage::Button2Click() {
    Guard(this, [&] {
        if (hooks_.FormToItem) hooks_.FormToItem();
        GenerateItemTexts(session_.Item, session_.State, session_.Texts, session_.Config.ClientCodePage);
        if (hooks_.TextsGenerated) hooks_.TextsGenerated();
    });
}

void CreatePage::Button22Click() {
    Guard(this, [&] {
        if (hooks_.FormToItem) hooks_.FormToItem();
        GenerateThenAddLine(
            session_.Item, session_.State, session_.Texts,
            [this](std::string line) {
                // The new texts show before the line joins the list.
                if (hooks_.TextsGenerated) hooks_.TextsGenerated();
                windows_.MakeDeferred();
                if (!windows_.Created) throw VeltrikError("Das Fenster \"Erstellte Items\" fehlt.");
                if (!ConfirmNoClash(line, &windows_.Created->List())) return;
                windows_.Created->AddLine(std::move(line));
            },
            session_.Config.ClientCodePage);
    });
}

void CreatePage::ShowDatabaseState() {
    const bool available = DatabaseAvailable();
    databaseButton_->setEnabled(available);
    databaseButton_->setToolTip(available ? QStringLiteral("Das Item in die Tabelle der Datenbank schreiben")
                                          : PlainToolTip(DatabaseHint()));
}

void CreatePage::DatabaseButtonClick() {
    Guard(this, [&] {
        if (session_.Texts.ItemLine.empty()) throw VeltrikError("Noch kein Item erstellt: erst ERSTELLEN.");
        PushToDatabase(this, {session_.Texts.ItemLine}, [this](const TPushOutcome& pushed) {
            if (pushed.Written == 0) return;
            ShowInformation(this, FromBytes("Das Item steht in der Datenbank." + ReplacedRowsKeptText(pushed)));
        });
    });
}

void CreatePage::Button15Click() {
    Guard(this, [&] {
        windows_.MakeDeferred();
        if (!windows_.ItemDb2) throw VeltrikError("Das Fenster \"item_db2\" fehlt.");
        if (!ConfirmNoClash(session_.Texts.ItemLine, &windows_.ItemDb2->List())) return;
        windows_.ItemDb2->AddLine(session_.Texts.ItemLine);
    });
}

void CreatePage::Button14Click() {
    Guard(this, [&] {
        if (!AskYesNo(this, FromBytes(kDataFilesQuestion))) return;
        windows_.MakeDeferred();
        const DataFileChoice chosen = hooks_.ChosenDataFiles ? hooks_.ChosenDataFiles() : DataFileChoice{};
        // Row 0 is item_db2.txt, where the line lands; lines waiting in the
        // item_db2 list reach that file too.
        if (chosen[0] &&
            !ConfirmNoClash(session_.Texts.ItemLine, windows_.ItemDb2 ? &windows_.ItemDb2->List() : nullptr))
            return;
        const veltrik::Settings& config = session_.Config;
        const TDataFilesResult result = WriteDataFiles(session_.Texts, chosen, config.DbFolder, config.DataFolder);
        if (windows_.ItemDb2) {
            TakeWrittenLine(result, session_.Texts, config.DbFolder, windows_.ItemDb2->List());
            windows_.ItemDb2->Refresh();
        }
        if (result.Ok)
            ShowInformation(this, FromBytes(kDataFilesWrittenMessage));
        else
            ShowError(this, FromBytes(DataFilesFailureText(result, config.DbFolder, config.DataFolder)));
    });
}

} // namespace veltrik::ui
