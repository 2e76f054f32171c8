#include "mainwindow/MainWindow.h"

#include "common/Error.h"
#include "common/qt/AppCursor.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/FieldSync.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "generate/DetailLines.h"
#include "generate/ItemLine.h"
#include "lists/DataFiles.h"
#include "lists/ListWindow.h"
#include "mainwindow/Artwork.h"
#include "mainwindow/Startup.h"
#include "scripts/ScriptPage.h"
#include "settings/FolderPicker.h"
#include "settings/SettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace veltrik::ui {
namespace {

const std::string kCursorNormal = "cur\\cursor.anis";
const std::string kCursorClickable = "cur\\cursor2.anis";
const std::string kCursorMove = "cur\\move.anis";

const QString kCaption = QStringLiteral("Kaldo's Veltrik 4.0.0");

// The text fields of group "Item Konstruktion:".
struct TextField {
    const char* Control;
    const char* Label;
    std::string TItemDefinition::*Field;
};
const std::array<TextField, 13> kTextFields{{
    {"Edit16", "ID:", &TItemDefinition::Id},
    {"Edit17", "@item Name:", &TItemDefinition::ItemName},
    {"Edit18", "Name:", &TItemDefinition::DisplayName},
    {"Edit19", "Preis:", &TItemDefinition::Price},
    {"Edit20", "Verkauf:", &TItemDefinition::Sell},
    {"Edit21", "Gewicht:", &TItemDefinition::Weight},
    {"Edit22", "ATK:", &TItemDefinition::Attack},
    {"Edit23", "VER:", &TItemDefinition::Defence},
    {"Edit24", "Weite:", &TItemDefinition::Range},
    {"Edit25", "Upper:", &TItemDefinition::Upper},
    {"Edit26", "View ID:", &TItemDefinition::ViewId},
    {"Edit27", "Ben\xC3\xB6tigter Lv:", &TItemDefinition::EquipLevel},
    {"Edit28", "Resname:", &TItemDefinition::ResourceName},
}};

// The five choices.
struct ChoiceField {
    const char* Control;
    const char* Label;
    CodeTable Table;
    int TItemDefinition::*Field;
};
const std::array<ChoiceField, 5> kChoiceFields{{
    {"ComboBox6", "Slot:", CodeTable::Slots, &TItemDefinition::Slots},
    {"ComboBox7", "Geschlecht:", CodeTable::Gender, &TItemDefinition::Gender},
    {"ComboBox8", "Refine:", CodeTable::Refine, &TItemDefinition::Refineable},
    {"ComboBox9", "Waffen Lv:", CodeTable::WeaponLevel, &TItemDefinition::WeaponLevel},
    {"ComboBox10", "Typ:", CodeTable::ItemType, &TItemDefinition::ItemType},
}};

// Form order of group "Item Konstruktion:": text field index, or ~choice.
const std::array<int, 18> kFormOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, ~0, 9, ~1, ~2, ~3, 10, 11, 12, ~4};

QString Q(std::string_view bytes) { return FromBytes(bytes); }

// The cursor swaps of the mouse handlers, inside the error guard like every
// handler.
void SwapCursor(QWidget* widget, const std::string& file) {
    Guard(widget, [&] { SetAppCursor(file); });
}

// Display of a generated text: CR LF as the widget's line break.
QString Display(const std::string& text) {
    QString shown = FromBytes(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QGroupBox* Group(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    return group;
}

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

QPlainTextEdit* Memo(const QString& name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return memo;
}

void Compact(QLayout* layout) {
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
}

} // namespace

// ---------------------------------------------------------------- labels

HoverLabel::HoverLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { SetTextColour(Qt::black); }

void HoverLabel::SetTextColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void HoverLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    SetTextColour(Qt::red);
    SwapCursor(this, kCursorClickable);
}

void HoverLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    SetTextColour(Qt::black);
    SwapCursor(this, kCursorNormal);
}

void HoverLabel::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    SetTextColour(Qt::black);
}

void HoverLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

TitleBar::TitleBar(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Panel2"));
    setAlignment(Qt::AlignCenter);
    setFont(Bold(font()));
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE4, 0xE8, 0xF0));
    setPalette(p);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // Any button drags the window until it is released. The system's move
    // ends only on the left button's release (X11 is told that button), so
    // the other buttons, and systems without such a move, move it by hand.
    event->accept();
    if (dragging_) return;
    QWindow* handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    if (dragging_) window()->move(event->globalPosition().toPoint() - dragOffset_);
    SwapCursor(this, kCursorMove);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->buttons() == Qt::NoButton) dragging_ = false;
}

// ---------------------------------------------------------------- the window

QColor MainWindow::LockedFieldColour() { return QApplication::palette().color(QPalette::Window); }
QColor MainWindow::EditableFieldColour() { return QApplication::palette().color(QPalette::Base); }

MainWindow::MainWindow(Session& session, AppWindows& windows, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), session_(session), windows_(windows) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kCaption);
    setWindowIcon(ProgramIcon());
    setAutoFillBackground(true);
    setMouseTracking(true);
    setGeometry(447, 127, 601, 681);
    setFixedSize(601, 681);
    launcher_ = [](const QString& program) {
        QProcess::startDetached(program, {}, QDir::currentPath());
    };

    // Title bar with the Border switch, "_" and "X".
    panel2_ = new TitleBar(this);
    panel2_->setGeometry(0, 0, 601, 17);
    border_ = new QCheckBox(QStringLiteral("Border"), this);
    border_->setObjectName(QStringLiteral("CheckBox21"));
    border_->setGeometry(3, 0, 70, 17);
    border_->setMouseTracking(true);
    border_->installEventFilter(this);
    auto* label3 = new HoverLabel(QStringLiteral("_"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    QFont big = Bold(font());
    big.setPointSize(big.pointSize() + 5);
    label3->setFont(big);
    label3->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label3->setGeometry(562, -6, 16, 21);
    auto* label7 = new HoverLabel(QStringLiteral("X"), this);
    label7->setObjectName(QStringLiteral("Label7"));
    label7->setFont(Bold(font()));
    label7->setAlignment(Qt::AlignCenter);
    label7->setGeometry(582, 0, 16, 17);

    // The label row below the title bar.
    struct LabelRow {
        const char* Name;
        const char* Text;
        int X;
    };
    const std::array<LabelRow, 4> labels{{
        {"Label2", "Konfiguration", 8},
        {"Label4", "item_db", 110},
        {"Label6", "item_db2", 180},
        {"Label8", "Erstellte Items", 262},
    }};
    std::array<HoverLabel*, 4> row{};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        row[i] = new HoverLabel(QString::fromUtf8(labels[i].Text), this);
        row[i]->setObjectName(QString::fromUtf8(labels[i].Name));
        row[i]->setFont(Bold(font()));
        row[i]->move(labels[i].X, 18);
        row[i]->adjustSize();
    }

    // Banner and notebook.
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(0, 32, 600, 150);
    image1_->setPixmap(BannerPixmap());
    notebook_ = new QTabWidget(this);
    notebook_->setObjectName(QStringLiteral("TabbedNotebook1"));
    notebook_->setGeometry(12, 176, 577, 497);
    notebook_->addTab(BuildMainPage(), QStringLiteral("Haupteigenschaften"));
    scriptPage_ = new ScriptPage(session_.Item, session_.Script, session_.Heal);
    notebook_->addTab(scriptPage_, QStringLiteral("Itemscript"));
    notebook_->addTab(BuildExtrasPage(), QStringLiteral("Extras"));
    notebook_->addTab(BuildCreatePage(), QStringLiteral("Erstellen"));
    notebook_->raise();

    // Hidden fields of the line reader.
    for (const char* name : {"Edit41", "Edit42"}) {
        auto* hidden = new QLineEdit(this);
        hidden->setObjectName(QString::fromUtf8(name));
        hidden->setVisible(false);
    }

    BuildMenu();
    BindItemFields();
    ShowItem();
    ShowTexts();
    SetBackground(false);

    // Handlers of the chrome.
    connect(border_, &QCheckBox::toggled, this, [this](bool on) { Guard(this, [&] { ApplyBorderLook(on); }); });
    connect(label3, &HoverLabel::clicked, this, [this] { Guard(this, [&] { Label3Click(); }); });
    connect(label7, &HoverLabel::clicked, this, [this] { Guard(this, [&] { close(); }); });
    connect(row[0], &HoverLabel::clicked, this, [this] { Guard(this, [&] { Label2Click(); }); });
    connect(row[1], &HoverLabel::clicked, this, [this] { Guard(this, [&] { OpenList(windows_.ItemDb.get()); }); });
    connect(row[2], &HoverLabel::clicked, this, [this] { Guard(this, [&] { OpenList(windows_.ItemDb2.get()); }); });
    connect(row[3], &HoverLabel::clicked, this, [this] { Guard(this, [&] { OpenList(windows_.Created.get()); }); });

    // Creation: the application cursor, the caption into the title bar, the tray icon.
    SetAppCursor(kCursorNormal);
    panel2_->setText(windowTitle());
    BuildTray();
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::BuildMainPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // Item Konstruktion: three label/field pairs a row.
    auto* construction = Group(QStringLiteral("Item Konstruktion:"), page);
    auto* grid = new QGridLayout(construction);
    Compact(grid);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    for (std::size_t i = 0; i < kFormOrder.size(); ++i) {
        // Rows of three pairs; the last row holds the type alone.
        const bool typeRow = i + 1 == kFormOrder.size();
        const int r = typeRow ? 6 : static_cast<int>(i / 3);
        const int c = typeRow ? 0 : static_cast<int>(i % 3) * 2;
        QWidget* field = nullptr;
        QString label;
        if (kFormOrder[i] >= 0) {
            const auto& f = kTextFields[static_cast<std::size_t>(kFormOrder[i])];
            auto* edit = new QLineEdit(construction);
            edit->setObjectName(QString::fromUtf8(f.Control));
            textEdits_[static_cast<std::size_t>(kFormOrder[i])] = edit;
            field = edit;
            label = QString::fromUtf8(f.Label);
        } else {
            const auto index = static_cast<std::size_t>(~kFormOrder[i]);
            const auto& f = kChoiceFields[index];
            auto* combo = new QComboBox(construction);
            combo->setObjectName(QString::fromUtf8(f.Control));
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (std::size_t e = 0; e < TableSize(f.Table); ++e)
                combo->addItem(Q(*TableEntry(f.Table, static_cast<int>(e))));
            combo->setMinimumContentsLength(4);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combos_[index] = combo;
            field = combo;
            label = QString::fromUtf8(f.Label);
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
    auto* jobGroup = Group(QStringLiteral("Job:"), page);
    auto* jobGrid = new QGridLayout(jobGroup);
    Compact(jobGrid);
    jobGrid->setVerticalSpacing(0);
    constexpr int kJobColumns = 3;
    for (std::size_t i = 0; i < JobMaskTable.size(); ++i) {
        auto* box = new QCheckBox(Q(JobMaskTable[i].Caption), jobGroup);
        box->setObjectName(Q(JobMaskTable[i].Control));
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
    auto* positionGroup = Group(QStringLiteral("Position des Equipment:"), page);
    auto* positionGrid = new QGridLayout(positionGroup);
    Compact(positionGrid);
    positionGrid->setVerticalSpacing(1);
    for (std::size_t i = 0; i < EquipLocationTable.size(); ++i) {
        auto* box = new QCheckBox(Q(EquipLocationTable[i].Caption), positionGroup);
        box->setObjectName(Q(EquipLocationTable[i].Control));
        locations_[i] = box;
        positionGrid->addWidget(box, static_cast<int>(i), 0);
    }
    locationsFromFile_ = new QCheckBox(QStringLiteral("Aus Datei gelesen"), positionGroup);
    locationsFromFile_->setObjectName(QStringLiteral("CheckBox20"));
    positionGrid->addWidget(locationsFromFile_, static_cast<int>(EquipLocationTable.size()), 0);
    layout->addWidget(positionGroup, 1, 1, 2, 1);

    // Item Description.
    auto* descriptionGroup = Group(QStringLiteral("Item Description:"), page);
    auto* descriptionLayout = new QVBoxLayout(descriptionGroup);
    Compact(descriptionLayout);
    description_ = new QLineEdit(descriptionGroup);
    description_->setObjectName(QStringLiteral("Edit1"));
    descriptionLayout->addWidget(description_);
    layout->addWidget(descriptionGroup, 2, 0);

    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    layout->setRowStretch(1, 1);
    return page;
}

QWidget* MainWindow::BuildExtrasPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* unidentifiedDescription = Group(QStringLiteral("Unidentifizierte item description:"), page);
    auto* udLayout = new QVBoxLayout(unidentifiedDescription);
    Compact(udLayout);
    unidentifiedDescription_ = new QLineEdit(unidentifiedDescription);
    unidentifiedDescription_->setObjectName(QStringLiteral("Edit39"));
    udLayout->addWidget(unidentifiedDescription_);
    layout->addWidget(unidentifiedDescription, 0, 0);

    auto* unidentifiedName = Group(QStringLiteral("Unidentifizierter item name:"), page);
    auto* unLayout = new QVBoxLayout(unidentifiedName);
    Compact(unLayout);
    unidentifiedName_ = new QLineEdit(unidentifiedName);
    unidentifiedName_->setObjectName(QStringLiteral("Edit40"));
    unLayout->addWidget(unidentifiedName_);
    layout->addWidget(unidentifiedName, 0, 1);

    auto* details = Group(QString::fromUtf8("Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"), page);
    auto* detailGrid = new QGridLayout(details);
    Compact(detailGrid);
    for (std::size_t i = 0; i < kDetailCount; ++i) {
        auto* box = new QCheckBox(Q(DetailTable[i].Caption), details);
        box->setObjectName(Q(DetailTable[i].CheckBox));
        auto* edit = new QLineEdit(details);
        edit->setObjectName(Q(DetailTable[i].Edit));
        edit->setAutoFillBackground(true);
        detailBoxes_[i] = box;
        detailEdits_[i] = edit;
        detailGrid->addWidget(box, static_cast<int>(i), 0);
        detailGrid->addWidget(edit, static_cast<int>(i), 1);
    }
    detailGrid->setColumnStretch(1, 1);
    layout->addWidget(details, 1, 0, 1, 2);

    auto* files = Group(QStringLiteral("In welche files soll geschrieben werden?"), page);
    auto* filesGrid = new QGridLayout(files);
    Compact(filesGrid);
    filesGrid->setVerticalSpacing(0);
    int placed = 0;
    auto* additional = Group(QStringLiteral("Additional"), page);
    auto* additionalLayout = new QHBoxLayout(additional);
    Compact(additionalLayout);
    for (std::size_t r = 0; r < DataFileTable.size(); ++r) {
        const auto& row = DataFileTable[r];
        const bool inAdditional = row.CheckBox == "CheckBox18";
        auto* box = new QCheckBox(Q(row.Caption), inAdditional ? additional : files);
        box->setObjectName(Q(row.CheckBox));
        if (row.CheckBox == "CheckBox9") box->setToolTip(QStringLiteral("Schreibt die item_db2.txt"));
        dataFileBoxes_[r] = box;
        if (inAdditional) continue;
        filesGrid->addWidget(box, placed / 2, placed % 2);
        ++placed;
    }
    layout->addWidget(files, 2, 0, 1, 2);

    jobsAsHex_ = new QCheckBox(QStringLiteral("Job ins Hex format Convertieren"), additional);
    jobsAsHex_->setObjectName(QStringLiteral("CheckBox17"));
    additionalLayout->addWidget(jobsAsHex_);
    for (auto* box : dataFileBoxes_)
        if (box->parent() == additional) additionalLayout->addWidget(box);
    edit38_ = new QLineEdit(additional);
    edit38_->setObjectName(QStringLiteral("Edit38"));
    edit38_->setReadOnly(true);
    edit38_->setVisible(false);
    additionalLayout->addStretch(1);
    layout->addWidget(additional, 3, 0, 1, 2);

    layout->setRowStretch(4, 1);
    return page;
}

QWidget* MainWindow::BuildCreatePage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto* script = Group(QStringLiteral("item DB script:"), page);
    auto* scriptLayout = new QVBoxLayout(script);
    Compact(scriptLayout);
    edit15_ = new QLineEdit(script);
    edit15_->setObjectName(QStringLiteral("Edit15"));
    edit15_->setReadOnly(true);
    scriptLayout->addWidget(edit15_);
    layout->addWidget(script, 0, 0, 1, 2);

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
        auto* group = Group(QString::fromUtf8(places[i].Title), page);
        auto* groupLayout = new QVBoxLayout(group);
        Compact(groupLayout);
        memos_[i] = Memo(QString::fromUtf8(places[i].Name), group);
        if (places[i].Row != 1) memos_[i]->setFixedHeight(34);
        groupLayout->addWidget(memos_[i]);
        layout->addWidget(group, places[i].Row, places[i].Column);
    }
    memos_[0]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QWidget(page);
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
    connect(button16, &QPushButton::clicked, this, [this] { StartUpdater(); });
    return page;
}

void MainWindow::BuildMenu() {
    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("MainMenu1"));
    auto* program = menu_->addMenu(QStringLiteral("&Programm"));
    program->setObjectName(QStringLiteral("Programm1"));
    auto* view = menu_->addMenu(QStringLiteral("Ansicht"));
    view->setObjectName(QStringLiteral("Ansicht1"));
    auto add = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> run) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, [this, run] { Guard(this, run); });
    };
    add(program, "Configuration1", QStringLiteral("Configuration"), [this] { Label2Click(); });
    add(program, "Beenden1", QStringLiteral("Be&enden"), [this] { close(); });
    add(view, "itemdbFenster1", QStringLiteral("item_db Fenster"), [this] { OpenList(windows_.ItemDb.get()); });
    add(view, "itemdb2Fenster1", QStringLiteral("item_db2 Fenster"), [this] { OpenList(windows_.ItemDb2.get()); });
    add(view, "Erstellteitems1", QStringLiteral("Erstellte items"), [this] { OpenList(windows_.Created.get()); });
    // Both top entries are hidden, so the menu never shows.
    program->menuAction()->setVisible(false);
    view->menuAction()->setVisible(false);
    menu_->setVisible(false);
}

void MainWindow::BuildTray() {
    tray_ = new QSystemTrayIcon(ProgramIcon(), this);
    tray_->setObjectName(QStringLiteral("CoolTrayIcon1"));
    tray_->setToolTip(QStringLiteral("Veltrik"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Traymenu"));
    QAction* exit = menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, [this] { Guard(this, [&] { close(); }); });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
        Guard(this, [&] {
            showNormal();
            raise();
            activateWindow();
        });
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

void MainWindow::BindItemFields() {
    fieldSync_ = new FieldSync(this);
    for (std::size_t i = 0; i < kTextFields.size(); ++i)
        fieldSync_->Bind(textEdits_[i], &(session_.Item.*kTextFields[i].Field),
                         ToBytes(QString::fromUtf8(kTextFields[i].Label)), kTextFields[i].Control);
    for (std::size_t i = 0; i < kChoiceFields.size(); ++i) {
        auto field = kChoiceFields[i].Field;
        QComboBox* combo = combos_[i];
        // Typed text that is no entry leaves no entry selected: index -1.
        auto take = [this, combo, field] {
            Guard(this, [&] { session_.Item.*field = combo->findText(combo->currentText(), Qt::MatchExactly); });
        };
        connect(combo, &QComboBox::editTextChanged, this, take);
        connect(combo, &QComboBox::currentIndexChanged, this, take);
    }
    for (std::size_t i = 0; i < jobs_.size(); ++i)
        connect(jobs_[i], &QCheckBox::toggled, this,
                [this, i](bool on) { Guard(this, [&] { session_.Item.Jobs[i] = on; }); });
    connect(allJobs_, &QCheckBox::toggled, this, [this](bool on) {
        Guard(this, [&] {
            SetAllJobs(session_.Item, on);
            for (std::size_t i = 0; i < jobs_.size(); ++i) {
                const QSignalBlocker block(jobs_[i]);
                jobs_[i]->setChecked(session_.Item.Jobs[i]);
            }
        });
    });
    for (std::size_t i = 0; i < locations_.size(); ++i)
        connect(locations_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            Guard(this, [&] {
                session_.Item.Locations[i] = on;
                AppendPositionWord(session_.State, i, on);
            });
        });
    connect(jobsFromFile_, &QCheckBox::toggled, this,
            [this](bool on) { Guard(this, [&] { session_.Item.UseJobMaskFromFile = on; }); });
    connect(locationsFromFile_, &QCheckBox::toggled, this,
            [this](bool on) { Guard(this, [&] { session_.Item.UseLocationMaskFromFile = on; }); });
    connect(jobsAsHex_, &QCheckBox::toggled, this,
            [this](bool on) { Guard(this, [&] { session_.Item.JobsAsHex = on; }); });
    fieldSync_->Bind(description_, &session_.Item.Description, "Item Description:", "Edit1");
    fieldSync_->Bind(unidentifiedDescription_, &session_.Item.UnidentifiedDescription,
                     "Unidentifizierte item description:", "Edit39");
    fieldSync_->Bind(unidentifiedName_, &session_.Item.UnidentifiedName, "Unidentifizierter item name:", "Edit40");
    for (std::size_t i = 0; i < kDetailCount; ++i) {
        connect(detailBoxes_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            Guard(this, [&] {
                SyncForm();
                SetDetailEnabled(session_.Item, session_.State, DetailTable[i].Kind, on);
                ShowDetail(i);
            });
        });
        fieldSync_->Bind(detailEdits_[i], &session_.Item.Details[i].Text, std::string(DetailTable[i].Caption),
                         std::string(DetailTable[i].Edit));
    }
    // The read-only texts show lines of any length too.
    FieldSync::AllowAnyLength(edit15_);
    FieldSync::AllowAnyLength(edit38_);
}

void MainWindow::ShowDetail(std::size_t row) {
    const TDetailLine& line = session_.Item.Details[row];
    QLineEdit* edit = detailEdits_[row];
    {
        const QSignalBlocker block(edit);
        if (ToBytes(edit->text()) != line.Text) edit->setText(FromBytes(line.Text));
    }
    {
        const QSignalBlocker block(detailBoxes_[row]);
        detailBoxes_[row]->setChecked(line.Enabled);
    }
    const bool locked = DetailLocked(session_.Item, DetailTable[row].Kind);
    edit->setReadOnly(locked);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, locked ? LockedFieldColour() : EditableFieldColour());
    edit->setPalette(p);
}

void MainWindow::ShowItem() {
    const TItemDefinition& item = session_.Item;
    for (std::size_t i = 0; i < kTextFields.size(); ++i) {
        const QSignalBlocker block(textEdits_[i]);
        textEdits_[i]->setText(FromBytes(item.*(kTextFields[i].Field)));
    }
    for (std::size_t i = 0; i < kChoiceFields.size(); ++i) {
        const QSignalBlocker block(combos_[i]);
        const int index = item.*(kChoiceFields[i].Field);
        combos_[i]->setCurrentIndex(index >= 0 && index < combos_[i]->count() ? index : -1);
    }
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        const QSignalBlocker block(jobs_[i]);
        jobs_[i]->setChecked(item.Jobs[i]);
    }
    for (std::size_t i = 0; i < locations_.size(); ++i) {
        const QSignalBlocker block(locations_[i]);
        locations_[i]->setChecked(item.Locations[i]);
    }
    const std::array<std::pair<QCheckBox*, bool>, 3> flags{{
        {jobsFromFile_, item.UseJobMaskFromFile},
        {locationsFromFile_, item.UseLocationMaskFromFile},
        {jobsAsHex_, item.JobsAsHex},
    }};
    for (const auto& [box, on] : flags) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    const std::array<std::pair<QLineEdit*, const std::string*>, 3> texts{{
        {description_, &item.Description},
        {unidentifiedDescription_, &item.UnidentifiedDescription},
        {unidentifiedName_, &item.UnidentifiedName},
    }};
    for (const auto& [edit, text] : texts) {
        const QSignalBlocker block(edit);
        edit->setText(FromBytes(*text));
    }
    for (std::size_t i = 0; i < kDetailCount; ++i) ShowDetail(i);
    if (scriptPage_) scriptPage_->ShowScripts();
}

void MainWindow::ShowTexts() {
    const TItemTexts& t = session_.Texts;
    edit15_->setText(FromBytes(t.ItemLine));
    edit15_->setCursorPosition(0); // the line is shown from its start (ID, name)
    edit38_->setText(FromBytes(t.SqlStatement));
    const std::array<const std::string*, 7> memoTexts{
        &t.IdNum2ItemDescTable, &t.IdNum2ItemDisplayNameTable, &t.IdNum2ItemResNameTable, &t.Num2ItemDescTable,
        &t.Num2ItemDisplayNameTable, &t.Num2ItemResNameTable, &t.ItemSlotCountTable};
    for (std::size_t i = 0; i < memos_.size(); ++i) memos_[i]->setPlainText(Display(*memoTexts[i]));
}

void MainWindow::AttachAmountDialog(AmountDialog* dialog) {
    if (scriptPage_) scriptPage_->SetAmountDialog(dialog);
}

// ---------------------------------------------------------------- handlers

void MainWindow::Label2Click() {
    if (!windows_.SettingsBox) throw VeltrikError("Das Fenster \"Ordner Einstellungen\" fehlt.");
    windows_.SettingsBox->ShowSettings();
    ExecDialog(*windows_.SettingsBox);
}

void MainWindow::Label3Click() {
    // Without a notification area a hidden window could not come back.
    if (QSystemTrayIcon::isSystemTrayAvailable() && tray_ && tray_->isVisible())
        hide();
    else
        showMinimized();
}

void MainWindow::OpenList(ListWindow* window) {
    if (!window) throw VeltrikError("Das Listenfenster fehlt.");
    window->Open();
}

void MainWindow::SyncForm() {
    if (fieldSync_) fieldSync_->Sync();
    if (scriptPage_) scriptPage_->SyncScripts();
}

bool MainWindow::Generate() {
    return Guard(this, [&] {
        SyncForm();
        GenerateItemTexts(session_.Item, session_.State, session_.Texts);
        ShowTexts();
    });
}

void MainWindow::Button2Click() { Generate(); }

void MainWindow::Button22Click() {
    if (!Generate()) return;
    Guard(this, [&] {
        if (!windows_.Created) throw VeltrikError("Das Fenster \"Erstellte Items\" fehlt.");
        windows_.Created->AddLine(session_.Texts.ItemLine);
    });
}

void MainWindow::Button15Click() {
    Guard(this, [&] {
        if (!windows_.ItemDb2) throw VeltrikError("Das Fenster \"item_db2\" fehlt.");
        windows_.ItemDb2->AddLine(session_.Texts.ItemLine);
    });
}

void MainWindow::Button14Click() {
    Guard(this, [&] {
        if (!AskYesNo(this, FromBytes(kDataFilesQuestion))) return;
        DataFileChoice chosen;
        for (std::size_t r = 0; r < dataFileBoxes_.size(); ++r) chosen[r] = dataFileBoxes_[r]->isChecked();
        const TDataFilesResult result =
            WriteDataFiles(session_.Texts, chosen, session_.Config.DbFolder, session_.Config.DataFolder);
        if (result.Ok)
            ShowInformation(this, FromBytes(kDataFilesWrittenMessage));
        else
            ShowError(this, FromBytes(DataFilesFailureText(result, session_.Config.DbFolder,
                                                           session_.Config.DataFolder)));
    });
}

QString MainWindow::UpdaterProgram() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("/update.exe");
#else
    const QString name = QStringLiteral("/update");
#endif
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + name);
}

void MainWindow::StartUpdater() {
    // The close writes conf.ini (a failure is reported there) before the
    // updater can read it.
    // Abbrechen at the question about unsaved lists keeps the program.
    if (!close()) return;
    Guard(this, [&] {
        if (launcher_) launcher_(UpdaterProgram());
    });
    if (!closing_) emit Closed(); // the program ends in any case
}

bool MainWindow::ConfirmEnd() {
    const std::array<ItemList*, 3> lists{windows_.ItemDb ? &windows_.ItemDb->List() : nullptr,
                                         windows_.ItemDb2 ? &windows_.ItemDb2->List() : nullptr,
                                         windows_.Created ? &windows_.Created->List() : nullptr};
    if (!AnyUnsaved(lists)) return true;
    switch (AskYesNoCancel(this, FromBytes(kUnsavedListsQuestion))) {
    case PromptAnswer::Yes:
        // A save that fails is shown, and the program stays with its lines.
        return Guard(this, [&] { SaveUnsavedLists(lists, session_.Config.DbFolder); });
    case PromptAnswer::No: return true;
    default: return false;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_ && !ConfirmEnd()) {
        event->ignore();
        return;
    }
    if (!closing_) {
        closing_ = true;
        Guard(this, [&] { session_.Config.WriteVersionOnClose(); });
        if (tray_) tray_->hide();
        emit Closed();
    }
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // Only the window's own free area; moves over controls keep the cursor.
    if (!childAt(event->position().toPoint())) SwapCursor(this, kCursorNormal);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == border_ && event->type() == QEvent::MouseMove) SwapCursor(this, kCursorClickable);
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the look

void MainWindow::SetBorderBox(bool bordered) { border_->setChecked(bordered); }

void MainWindow::SetClientSize(int width, int height) { setFixedSize(std::max(width, 1), std::max(height, 1)); }

void MainWindow::SetWindowFrame(bool framed) {
    // As on the system the look's numbers were made for, the outer size stays
    // when the frame comes or goes: the client area gives or takes its room.
    const bool visible = isVisible();
    const QPoint at = pos();
    const QSize client = size();
    if (framed) {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        SetClientSize(client.width() - kFrameWidth, client.height() - kFrameHeight);
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        SetClientSize(client.width() + kFrameWidth, client.height() + kFrameHeight);
    }
    move(at);
    if (visible) show();
}

void MainWindow::SetBackground(bool bordered) {
    const QColor face = QApplication::palette().color(QPalette::Button);
    QPalette p = palette();
    p.setColor(QPalette::Window, bordered ? face : QColor(Qt::white));
    setPalette(p);
    if (windows_.DbPicker) windows_.DbPicker->SetBorderLook(bordered);
    if (windows_.DataPicker) windows_.DataPicker->SetBorderLook(bordered);
    if (windows_.SettingsBox) windows_.SettingsBox->SetBorderLook(bordered);
    for (ListWindow* list : {windows_.ItemDb.get(), windows_.ItemDb2.get(), windows_.Created.get()})
        if (list) list->SetBorderLook(bordered);
}

void MainWindow::ApplyBorderLook(bool bordered) {
    bordered_ = bordered;
    if (bordered) {
        notebook_->move(notebook_->x(), 32);
        SetClientSize(width(), 537);
        SetWindowFrame(true);
        SetClientSize(width() + 5, height() + 35);
        image1_->hide();
        SetBackground(true);
    } else {
        image1_->show();
        notebook_->move(notebook_->x(), 176);
        SetClientSize(width(), 681);
        SetWindowFrame(false);
        SetClientSize(width() - 5, height() - 32);
        SetBackground(false);
    }
}

} // namespace veltrik::ui
