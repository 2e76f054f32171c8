/*
 * Lets the user edit the folders, the two boxes and the client's code page, working directly on
 * the Settings object it was given. Typing in a folder field changes the settings at once, so
 * Opening() keeps copies that reject() puts back. ShowSettings() carries data the other way, from
 * the settings into the fields, with filling_ stopping the fields from answering. OK stores the
 * folders and boxes first and then handles the code page. A start-up run differs only in how
 * reject() behaves, switched by atStart_.
 */
#include "settings/qt/SettingsDialog.h"

#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "settings/qt/FolderPicker.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <optional>

namespace veltrik::ui {
namespace {

// The hidden list: the lines of conf.ini as the settings hold them, each
// turned into text only when asked for. An item per line cost some 200
// bytes for a line of one or two.
class SettingsLinesModel : public QAbstractListModel {
public:
    // Keeps a reference, not a copy, so the line list must outlive the model, and a change to it
    // must be followed by Reset().
    SettingsLinesModel(const LineList& lines, QObject* parent) : QAbstractListModel(parent), lines_(lines) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list has rows only under the invalid root index; the count is capped because Qt
        // counts rows in int.
        return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(lines_.Count(), INT_MAX));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || static_cast<std::size_t>(index.row()) >= lines_.Count())
            return {};
        return Shown(FromBytes(lines_.At(static_cast<std::size_t>(index.row()))), kCellLimits);
    }
    // The lines have changed.
    void Reset() {
        // An empty reset is enough: the rows hold no text of their own, so views simply ask again
        // for the count and the lines.
        beginResetModel();
        endResetModel();
    }

private:
    const LineList& lines_;
};

} // namespace

// The settings are held by reference and must outlive the dialog. Either picker may be null, in
// which case its "..." button does nothing.
SettingsDialog::SettingsDialog(veltrik::Settings& settings, FolderPicker* dbPicker, FolderPicker* dataPicker,
                               QWidget* parent)
    : OkOnlyDialog(parent), settings_(settings), dbPicker_(dbPicker), dataPicker_(dataPicker) {
    setObjectName(QStringLiteral("TAboutBox3"));
    setWindowTitle(QStringLiteral("Ordner Einstellungen"));
    // The height is 213 + 23 = 236; OK ends at 203 + 25 = 228, which leaves the 8 pixels below it.
    setFixedSize(302, 213 + kClientRowHeight);

    auto* label = new QLabel(QStringLiteral("Bitte den Pfad zum data Ordner und zum db Ordner angeben."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    label->setGeometry(8, 8, 286, 34);

    // A folder's row: caption, folder field and its "..." button, at height y.
    const auto folderRow = [this](const char* caption, const char* edit, const char* button, int y,
                                  QLineEdit*& field) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setGeometry(8, y, 40, 21);
        field = new QLineEdit(this);
        field->setObjectName(QString::fromUtf8(edit));
        field->setGeometry(48, y, 206, 23);
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        browse->setObjectName(QString::fromUtf8(button));
        // Push buttons in a dialog are auto-default otherwise, and Enter could then open a folder
        // picker instead of pressing OK.
        browse->setAutoDefault(false);
        browse->setGeometry(260, y - 1, 34, 25);
        return browse;
    };
    QPushButton* dbBrowse = folderRow("db:", "Edit1", "Button1", 52, dbFolder_);
    QPushButton* dataBrowse = folderRow("data:", "Edit2", "Button2", 86, dataFolder_);

    border_ = new QCheckBox(QStringLiteral("Border"), this);
    border_->setObjectName(QStringLiteral("CheckBox2"));
    border_->setGeometry(8, 120, 286, 21);
    keep_ = new QCheckBox(QStringLiteral("Einstellungen dauerhaft behalten."), this);
    keep_->setObjectName(QStringLiteral("CheckBox1"));
    keep_->setGeometry(8, 144, 286, 21);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("ListBox1"));
    // The model is a child of the view and goes with it; ShowSettings() casts the view's model
    // back to this type, so no other model may be set here.
    list_->setModel(new SettingsLinesModel(settings_.SettingsList, list_));
    list_->setVisible(false);

    // The client's code page, a row of its own below the boxes, in line with
    // the folder fields.
    auto* clientCaption = new QLabel(QStringLiteral("Client:"), this);
    clientCaption->setObjectName(QStringLiteral("Label2"));
    clientCaption->setGeometry(8, 173, 40, 21);
    client_ = new QComboBox(this);
    client_->setObjectName(QStringLiteral("ComboBox1"));
    // The row order must match the CodePage values: ShowSettings() uses the page as an index and
    // OnOkClicked() casts the index back to a page.
    for (const TCodePageRow& row : CodePageTable) client_->addItem(FromBytes(row.Caption));
    client_->setGeometry(48, 172, 206, kClientRowHeight);
    clientCaption->setBuddy(client_);

    // OK below it all, the dialog's 8 pixels from its lower edge.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setGeometry(113, 203, 75, 25);

    // Each edit goes straight into the settings, but not the text ShowSettings() fills in, which
    // came from there.
    connect(dbFolder_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!filling_) Guard(this, [&] { settings_.DbFolder = ToFolderText(text); });
    });
    connect(dataFolder_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!filling_) Guard(this, [&] { settings_.DataFolder = ToFolderText(text); });
    });
    // The handlers known as "Button1Click", "Button2Click" and "OKButtonClick".
    connect(dbBrowse, &QPushButton::clicked, this, [this] { OnDbBrowseClicked(); });
    connect(dataBrowse, &QPushButton::clicked, this, [this] { OnDataBrowseClicked(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOkClicked(); });
}

// The fields are filled on both paths, since a failed reading may already have changed part of the
// settings; the failure then goes on to the caller.
bool SettingsDialog::LoadAtStart() {
    try {
        const bool ask = LoadSettingsAtStart(settings_, this);
        ShowSettings();
        return ask;
    } catch (...) {
        ShowSettings();
        throw;
    }
}

bool SettingsDialog::LoadSettingsAtStart(veltrik::Settings& settings, QWidget* parent) {
    // client.ini is reported on its own; conf.ini is read whatever it holds.
    std::optional<VeltrikError> clientFailure;
    // Only a VeltrikError is put aside here; another kind of exception leaves at once, before
    // conf.ini is read.
    try {
        settings.LoadClientSettings();
    } catch (const VeltrikError& e) {
        clientFailure = e;
    }
    // Called after conf.ini was tried, on success and on failure alike, so the message about
    // client.ini comes before the caller can report the one about conf.ini.
    const auto reportClient = [&] {
        if (clientFailure) ShowError(parent, FromBytes(clientFailure->what()));
    };
    try {
        const bool ask = settings.LoadSettings();
        reportClient();
        return ask;
    } catch (...) {
        reportClient();
        throw;
    }
}

// Leaves the two check boxes alone, which is why reject() has to restore them itself.
void SettingsDialog::ShowSettings() {
    // setText() emits textChanged; without this flag, showing a folder would write it back through
    // ToFolderText().
    filling_ = true;
    dbFolder_->setText(FromFolderText(settings_.DbFolder));
    dataFolder_->setText(FromFolderText(settings_.DataFolder));
    static_cast<SettingsLinesModel*>(list_->model())->Reset();
    client_->setCurrentIndex(static_cast<int>(settings_.ClientCodePage));
    filling_ = false;
}

// Runs before the dialog is centred at each opening, but not on a restore from a minimise, so
// edits made before minimising can still be cancelled.
void SettingsDialog::Opening() {
    openedDb_ = settings_.DbFolder;
    openedData_ = settings_.DataFolder;
    openedKeep_ = keep_->isChecked();
    openedBorder_ = border_->isChecked();
}

void SettingsDialog::ExecAtStart() {
    // The flag has to span the whole run, because reject() reads it while the dialog is open.
    atStart_ = true;
    ExecDialog(*this);
    atStart_ = false;
}

// Returning from the lambda before the base call keeps the dialog open, as when the question at
// start-up is answered with no. At start-up the typed folders are not put back; on a later cancel
// they are, and ShowSettings() then brings the fields in line.
void SettingsDialog::reject() {
    Guard(this, [&] {
        if (atStart_) {
            // Without folders nothing can be written or read: ending is the
            // other way out.
            if (!AskYesNo(this, QString::fromUtf8(kEndWithoutFoldersQuestion))) return;
            endChosen_ = true;
        } else {
            settings_.DbFolder = openedDb_;
            settings_.DataFolder = openedData_;
            keep_->setChecked(openedKeep_);
            border_->setChecked(openedBorder_);
            ShowSettings();
        }
        OkOnlyDialog::reject();
    });
}

void SettingsDialog::OnDbBrowseClicked() {
    Guard(this, [&] {
        if (!dbPicker_) return;
        // An accepted picker is expected to have changed the settings, so the fields are read
        // anew; a cancelled one leaves them as they are.
        if (ExecDialog(*dbPicker_) == QDialog::Accepted) ShowSettings();
    });
}

void SettingsDialog::OnDataBrowseClicked() {
    Guard(this, [&] {
        if (!dataPicker_) return;
        if (ExecDialog(*dataPicker_) == QDialog::Accepted) ShowSettings();
    });
}

void SettingsDialog::OnOkClicked() {
    // Storing the folders and switching the code page run under separate guards, each step with
    // its own failure.
    Guard(this, [&] {
        settings_.StoreSettings(ToFolderText(dbFolder_->text()), ToFolderText(dataFolder_->text()), keep_->isChecked(),
                                border_->isChecked());
    });
    // The client's code page: in force once the form's texts have gone
    // over to it, stored in client.ini when the settings are kept.
    Guard(this, [&] {
        // An empty selection has index -1, which becomes 0, the first page.
        const auto page = static_cast<CodePage>(std::max(0, client_->currentIndex()));
        if (page != settings_.ClientCodePage) {
            // The hook runs before the assignment: if it throws, the old page stays in force and
            // nothing goes to client.ini, and ShowSettings() below selects the old page again.
            if (clientHook_) clientHook_(page);
            settings_.ClientCodePage = page;
        }
        if (keep_->isChecked()) settings_.StoreClientCodePage(page);
    });
    ShowSettings();
    accept();
}

} // namespace veltrik::ui
