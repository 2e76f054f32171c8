/*
 * Builds the page that shows the generated item texts and the buttons that act on them. The page
 * generates nothing itself: a click goes to the workspace, and ShowTexts copies the result from
 * workspace_.Texts into the widgets. Workspace calls that may need an answer from the user get a
 * PromptAsker with this page as its parent, and the calls started by a click run inside Guard. Two
 * optional hooks link the page to the rest of the window. Build has to run first, because the
 * other methods use the widgets it creates.
 */
#include "mainwindow/CreatePage.h"

#include "common/Error.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/FieldColours.h"
#include "common/qt/FieldSync.h"
#include "common/qt/Prompt.h"
#include "common/qt/PromptAsker.h"
#include "common/qt/QtText.h"
#include "database/qt/DatabaseActions.h"
#include "generate/ClientTables.h"
#include "generate/ColourCodes.h"
#include "generate/ItemLine.h"
#include "mainwindow/PageLayout.h"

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
    // Replaces the pair as a whole, so a line feed that stands alone stays as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// A field nobody types into is shown in the locked fields' menu colour.
void PaintLocked(QWidget* field) { SetFieldColour(field, MenuColour()); }

// A read-only text field; only the first description's has a scroll bar, the
// others wrap and scroll with the keys and the wheel alone.
QPlainTextEdit* TableText(const QString& name, QWidget* parent) {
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
    // One budget of characters for the whole entry, not for each run: what one coloured run uses
    // up is missing for the next.
    std::size_t left = kCellLimits.Characters;
    for (const TColouredRun& run : ColourRuns(entry)) {
        if (left == 0) break;
        const TShownText shown = CutShown(FromBytes(run.Text, page), {left, left, left});
        // A cut run ends the loop on its next pass. The minimum keeps the unsigned subtraction
        // from wrapping: with 10 left and a shown text of 12, the result is 0 and not a huge
        // number.
        left = shown.Cut ? 0 : left - std::min<std::size_t>(left, static_cast<std::size_t>(shown.Text.size()));
        // Escaping comes before the line breaks are put in; the other way round the <br> tags
        // would be escaped too and show as text.
        QString text = shown.Text.toHtmlEscaped();
        // The pair goes first. If single line feeds were replaced before it, each pair would leave
        // a stray carriage return in front of its <br>.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // The colour is padded to six hex digits, so 0xFF becomes 0000ff. The text is filled in
        // last, so a percent sign with a digit in it is not taken for a placeholder.
        html +=
            QStringLiteral("<span style=\"color:#%1\">%2</span>").arg(run.Colour, 6, 16, QLatin1Char('0')).arg(text);
    }
    // An entry without text gives an empty string, and Qt shows no tooltip for that, where an
    // empty coloured box would appear otherwise.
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
    // All three parts go into one arg call, which fills the placeholders in a single pass. With
    // chained calls, a typed "%3" inside the description would be replaced by the notes.
    return QStringLiteral(
               "<qt><table cellspacing=\"0\" cellpadding=\"6\" bgcolor=\"%1\"><tr><td>%2</td></tr></table>%3</qt>")
        .arg(background, html, notes);
}

} // namespace

// The workspace is held by reference and has to outlive the page; the hooks are moved in and
// belong to it.
CreatePage::CreatePage(Workspace& workspace, THooks hooks, QWidget* parent)
    : QWidget(parent), workspace_(workspace), hooks_(std::move(hooks)) {
    Build();
}

// Lays out the item line on top, the seven table texts below it in two columns, and the buttons in
// the cell beside the last text.
void CreatePage::Build() {
    auto* layout = PageGrid(this, 3);

    const TEditGroup script = EditGroup(QStringLiteral("item DB script:"), QStringLiteral("Edit15"), this);
    itemLineEdit_ = script.Edit;
    itemLineEdit_->setReadOnly(true);
    PaintLocked(itemLineEdit_);
    // The read-only line shows one of any length too.
    FieldSync::AllowAnyLength(itemLineEdit_);
    layout->addWidget(script.Group, 0, 0, 1, 2);

    struct TableTextPlace {
        const char* Name;
        const char* Title;
        int Row;
        int Column;
    };
    // The order here fixes the index into tableTexts_, and ShowTexts lists its members in the same
    // order. Moving a row in one list alone puts texts under the wrong title. Indexes 0 and 3 are
    // the descriptions, which ShowTexts also gives coloured tooltips.
    const std::array<TableTextPlace, 7> places{{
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
        tableTexts_[i] = TableText(QString::fromUtf8(places[i].Name), group);
        // Row 1 holds the two descriptions and keeps a free height; with the row stretch set
        // further down, it takes the space the window has to spare.
        if (places[i].Row != 1) tableTexts_[i]->setFixedHeight(34);
        groupLayout->addWidget(tableTexts_[i]);
        layout->addWidget(group, places[i].Row, places[i].Column);
    }
    // Has to follow the loop, since TableText switches the scroll bar off for each field it makes.
    tableTexts_[0]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QWidget(this);
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(0, 6, 0, 0);
    buttonGrid->setSpacing(4);
    // Captures the local widgets by reference, which is fine because it is called within Build
    // alone. Clicks are connected separately below.
    auto makeButton = [&](const char* name, const QString& caption, int r, int c) {
        auto* button = new QPushButton(caption, buttons);
        button->setObjectName(QString::fromUtf8(name));
        button->setFont(Bold(button->font()));
        buttonGrid->addWidget(button, r, c);
        return button;
    };
    auto* generateButton = makeButton("Button2", QStringLiteral("ERSTELLEN"), 0, 0);
    auto* generateAndAddButton = makeButton("Button22", QStringLiteral("ERSTELLEN2"), 0, 1);
    auto* addToItemDb2Button = makeButton("Button15", QStringLiteral("IN ITEM_DB2"), 1, 1);
    auto* writeDataFilesButton = makeButton("Button14", QString::fromUtf8("IN TXT DATEN EINF\xC3\x9CGEN"), 1, 0);
    auto* updateCheckButton = makeButton("Button16", QStringLiteral("UPDATE CHECK"), 2, 0);
    auto* newItemButton = makeButton("Button23", QStringLiteral("NEU"), 2, 1);
    databaseButton_ = makeButton("DatabaseButton", QStringLiteral("IN DATENBANK"), 3, 1);
    // Reads databaseButton_, so it can run only once that button exists.
    ShowDatabaseState();
    connect(databaseButton_, &QPushButton::clicked, this, [this] { OnDatabaseClicked(); });
    newItemButton->setToolTip(QStringLiteral("Neues Item (Strg+N)"));
    QPalette blue = updateCheckButton->palette();
    blue.setColor(QPalette::ButtonText, Qt::blue);
    updateCheckButton->setPalette(blue);
    buttonGrid->setRowStretch(3, 1);
    layout->addWidget(buttons, 4, 1);

    layout->setRowStretch(1, 1);
    // "Button2Click", "Button22Click", "Button15Click", "Button14Click",
    // "Button16Click", "Button23Click"
    connect(generateButton, &QPushButton::clicked, this, [this] { OnGenerateClicked(); });
    connect(generateAndAddButton, &QPushButton::clicked, this, [this] { OnGenerateAndAddClicked(); });
    connect(addToItemDb2Button, &QPushButton::clicked, this, [this] { OnAddToItemDb2Clicked(); });
    connect(writeDataFilesButton, &QPushButton::clicked, this, [this] { OnWriteDataFilesClicked(); });
    // Passed on as the page's own signal; the page does nothing else for this button.
    connect(updateCheckButton, &QPushButton::clicked, this, &CreatePage::UpdateCheckClicked);
    connect(newItemButton, &QPushButton::clicked, this, [this] { NewItem(); });
}

// Call this after the workspace has new texts; it overwrites what the widgets show and changes
// nothing in the workspace.
void CreatePage::ShowTexts() {
    const TItemTexts& t = workspace_.Texts;
    itemLineEdit_->setText(FromBytes(t.ItemLine));
    itemLineEdit_->setCursorPosition(0); // the line is shown from its start (ID, name)
    // Checked again with each showing, so the button follows a change in whether the database is
    // available.
    ShowDatabaseState();
    const std::array<std::string TItemTexts::*, 7> tableTexts{
        &TItemTexts::IdNum2ItemDescTable, &TItemTexts::IdNum2ItemDisplayNameTable, &TItemTexts::IdNum2ItemResNameTable,
        &TItemTexts::Num2ItemDescTable,   &TItemTexts::Num2ItemDisplayNameTable,   &TItemTexts::Num2ItemResNameTable,
        &TItemTexts::ItemSlotCountTable};
    // The client's tables in the code pages they were just generated in.
    const CodePage client = workspace_.Config.ClientCodePage;
    // PageOfText picks the code page for each member, so the seven texts need not share one.
    for (std::size_t i = 0; i < tableTexts_.size(); ++i)
        tableTexts_[i]->setPlainText(Display(t.*tableTexts[i], PageOfText(tableTexts[i], client)));
    // The two descriptions as the client draws them.
    tableTexts_[0]->setToolTip(ColouredHtml(t.IdNum2ItemDescTable, client));
    tableTexts_[3]->setToolTip(ColouredHtml(t.Num2ItemDescTable, client));
}

// The hook runs only when ResetItem returns true, so the command boxes keep their state otherwise.
// The test for an empty hook matters, as calling an empty std::function throws.
void CreatePage::NewItem() {
    Guard(this, [&] {
        if (workspace_.ResetItem(PromptAsker(this)) && hooks_.ItemReset) hooks_.ItemReset();
    });
}

void CreatePage::OnGenerateClicked() {
    Guard(this, [&] { workspace_.Generate(); });
}

void CreatePage::OnGenerateAndAddClicked() {
    Guard(this, [&] { workspace_.GenerateAndAdd(PromptAsker(this)); });
}

// A disabled button still shows its tooltip in Qt, which is how the hint reaches the user.
void CreatePage::ShowDatabaseState() {
    const bool available = DatabaseAvailable();
    databaseButton_->setEnabled(available);
    databaseButton_->setToolTip(available ? QStringLiteral("Das Item in die Tabelle der Datenbank schreiben")
                                          : PlainToolTip(DatabaseHint()));
}

void CreatePage::OnDatabaseClicked() {
    Guard(this, [&] {
        // The outcome arrives in a callback. With no row written the page stays silent; otherwise
        // the message also carries the text about replaced rows.
        PushToDatabase(this, workspace_.GeneratedLineToPush(), [this](const TPushOutcome& pushed) {
            if (pushed.Written == 0) return;
            ShowInformation(this, FromBytes("Das Item steht in der Datenbank." + ReplacedRowsKeptText(pushed)));
        });
    });
}

void CreatePage::OnAddToItemDb2Clicked() {
    Guard(this, [&] { workspace_.AddToItemDb2(PromptAsker(this)); });
}

void CreatePage::OnWriteDataFilesClicked() {
    Guard(this, [&] {
        // Without the hook a default choice is passed on, so the workspace call is made either
        // way.
        const DataFileChoice chosen = hooks_.ChosenDataFiles ? hooks_.ChosenDataFiles() : DataFileChoice{};
        const std::optional<TNotice> notice = workspace_.WriteChosenDataFiles(chosen, PromptAsker(this));
        // No notice means there is nothing to report, so no box opens. Otherwise its kind decides
        // between an information and an error box.
        if (!notice) return;
        if (notice->Box == TNotice::Kind::Information)
            ShowInformation(this, FromBytes(notice->Text));
        else
            ShowError(this, FromBytes(notice->Text));
    });
}

} // namespace veltrik::ui
