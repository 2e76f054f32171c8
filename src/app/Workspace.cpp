/*
 * Runs the user's operations on one shared item, its generated texts and three lists, and tells
 * the windows through callbacks what changed. Operations that read the item first pull the form's
 * pending input into it, then call the generator, reader or list code, then fire the matching
 * watch. Questions go through the Asker passed in, and a refusal returns early. Adding or writing
 * the generated line works on the texts of the last generation, so a generation has to come first
 * for there to be a line. Errors pass through to the caller, with the windows told beforehand
 * where a list may already have changed.
 */
#include "app/Workspace.h"

#include "common/Error.h"
#include "common/Path.h"
#include "generate/ClientTables.h"
#include "generate/DetailLines.h"
#include "generate/ItemLine.h"
#include "lists/LineReader.h"

#include <utility>

namespace veltrik {
namespace {

// The slot of a kind in both lists_ and listWatches_. The constructor fills lists_ in this same
// order, so the two must change together: ItemDb2 gives 1, and Created leaves the switch and gives
// 2.
std::size_t IndexOf(ListKind kind) {
    switch (kind) {
    case ListKind::ItemDb: return 0;
    case ListKind::ItemDb2: return 1;
    case ListKind::Created: break;
    }
    return 2;
}

// Cancel counts as a refusal here, the same as No. A caller that must tell the two apart has to
// call the Asker itself, as ConfirmEnd does.
bool Yes(const Asker& ask, std::string_view text) { return ask(TQuestion{std::string(text)}) == TAnswer::Yes; }

} // namespace

Workspace::Workspace(std::string settingsPath)
    : Config(std::move(settingsPath)), lists_{ItemList(ListKind::ItemDb), ItemList(ListKind::ItemDb2),
                                              ItemList(ListKind::Created)} {}

ItemList& Workspace::List(ListKind kind) { return lists_[IndexOf(kind)]; }
const ItemList& Workspace::List(ListKind kind) const { return lists_[IndexOf(kind)]; }

std::array<ItemList*, 3> Workspace::Lists() { return {&lists_[0], &lists_[1], &lists_[2]}; }

// Replaces the whole set of callbacks of that list. Each one may be left empty, since the callers
// test it before the call.
void Workspace::SetListWatch(ListKind kind, TListWatch watch) { listWatches_[IndexOf(kind)] = std::move(watch); }

void Workspace::SyncForm() {
    if (formSync_) formSync_();
}

void Workspace::ItemChanged() const {
    if (watch_.ItemChanged) watch_.ItemChanged();
}

void Workspace::TextsChanged() const {
    if (watch_.TextsChanged) watch_.TextsChanged();
}

void Workspace::ListChanged(ListKind kind) const {
    if (const TListWatch& watch = listWatches_[IndexOf(kind)]; watch.Changed) watch.Changed();
}

template <typename Change>
void Workspace::ChangeList(ListKind kind, Change&& change) {
    try {
        change();
    } catch (...) {
        // The window shows the list as the failure left it; the error goes on.
        ListChanged(kind);
        throw;
    }
    ListChanged(kind);
}

void Workspace::AddLine(ListKind kind, std::string line) {
    const TListWatch& watch = listWatches_[IndexOf(kind)];
    if (watch.BeforeAppend) watch.BeforeAppend();
    List(kind).AddLine(std::move(line));
    if (watch.AfterAppend) watch.AfterAppend();
}

// An empty question text means no clash was found: the result is then true and the user is not
// asked.
bool Workspace::ConfirmNoClash(const std::string& line, const ItemList* target, const Asker& ask) {
    const std::string question = ClashQuestion(line, FindClashes(line, Files, Config.DbFolder, target));
    return question.empty() || Yes(ask, question);
}

void Workspace::Generate() {
    SyncForm();
    GenerateItemTexts(Item, State, Texts, Config.ClientCodePage);
    TextsChanged();
}

void Workspace::GenerateAndAdd(const Asker& ask) {
    SyncForm();
    // The lambda receives the finished line. Returning early from it on Nein keeps the new texts,
    // which were already announced, and leaves the list untouched.
    GenerateThenAddLine(
        Item, State, Texts,
        [&](std::string line) {
            // The new texts show before the line joins the list.
            TextsChanged();
            if (!ConfirmNoClash(line, &List(ListKind::Created), ask)) return;
            AddLine(ListKind::Created, std::move(line));
        },
        Config.ClientCodePage);
}

// The form is not synced here: input typed since the last generation is not part of the line that
// is checked and added.
void Workspace::AddToItemDb2(const Asker& ask) {
    if (!ConfirmNoClash(Texts.ItemLine, &List(ListKind::ItemDb2), ask)) return;
    AddLine(ListKind::ItemDb2, Texts.ItemLine);
}

std::optional<TNotice> Workspace::WriteChosenDataFiles(const DataFileChoice& chosen, const Asker& ask) {
    if (!Yes(ask, kDataFilesQuestion)) return std::nullopt;
    // Row 0 is item_db2.txt, where the line lands; lines waiting in the
    // item_db2 list reach that file too.
    if (chosen[0] && !ConfirmNoClash(Texts.ItemLine, &List(ListKind::ItemDb2), ask)) return std::nullopt;
    const TDataFilesResult result = WriteDataFiles(Texts, chosen, Config.DbFolder, Config.DataFolder);
    // Runs before result.Ok is looked at, so the list and its window are brought up to date after
    // a failed write as well.
    ChangeList(ListKind::ItemDb2, [&] { TakeWrittenLine(result, Texts, Config.DbFolder, List(ListKind::ItemDb2)); });
    if (result.Ok) return TNotice{TNotice::Kind::Information, std::string(kDataFilesWrittenMessage)};
    return TNotice{TNotice::Kind::Error, DataFilesFailureText(result, Config.DbFolder, Config.DataFolder)};
}

// fresh stays false when the sync or the comparison throws a VeltrikError, so a form with a
// refused field leads to the question instead of an error. Other exceptions pass through.
bool Workspace::ResetItem(const Asker& ask) {
    bool fresh = false;
    try {
        SyncForm();
        fresh = AtStartValues(Item);
    } catch (const VeltrikError&) {
        // A field the item cannot take differs from the start anyway.
    }
    if (!fresh && !Yes(ask, kResetFormQuestion)) return false;
    Item = TItemDefinition{};
    ItemChanged();
    return true;
}

void Workspace::ChangeClientCodePage(CodePage page) {
    // The fields are carried over in the old page, then the item's client
    // texts and the generated tables become the new page's bytes.
    SyncForm();
    // The qualifier is needed: inside the class the plain name finds the member function, which
    // hides the free one. Config still holds the old page here and takes the new one only after
    // the conversion returned, so a throw leaves the setting unchanged and no watch told.
    veltrik::ChangeClientCodePage(Item, Texts, Config.ClientCodePage, page);
    Config.ClientCodePage = page;
    ItemChanged();
    TextsChanged();
}

void Workspace::SetDetailEnabled(DetailKind kind, bool on) {
    SyncForm();
    veltrik::SetDetailEnabled(Item, State, kind, on, Config.ClientCodePage);
}

void Workspace::PickLine(ListKind kind, std::size_t position) {
    ItemList& list = List(kind);
    list.Select(position);
    list.PickLine(PickBuffer);
}

// The sync comes first because ItemChanged makes the pages show the item anew, and typed input
// that had not reached the item would be lost.
void Workspace::ReadPickedLine() {
    SyncForm();
    ReadItemLine(Item, PickBuffer, CodeScratch);
    ItemChanged();
}

bool Workspace::Overwrite(ListKind kind, bool selectionHidden, const Asker& ask) {
    ItemList& list = List(kind);
    // Asked before anything is touched, so Nein returns with the selection, the item and the texts
    // as they were and no watch fired.
    if (const auto question = list.ReplaceQuestion(); question && !Yes(ask, *question)) return false;
    try {
        ChangeList(kind, [&] {
            // A selected line the window does not show is none the user
            // sees: the line is added then, and the hidden line stays.
            if (list.Selected() && selectionHidden) list.Select(std::nullopt);
            // Runs inside ChangeList because a refused field can throw here after the selection
            // was already cleared; the window then still learns of the cleared selection.
            SyncForm();
            list.OverwriteSelected(Item, State, Texts, Config.DbFolder, Config.ClientCodePage);
        });
    } catch (...) {
        // The texts may be new even when the save failed.
        TextsChanged();
        throw;
    }
    TextsChanged();
    return true;
}

bool Workspace::CloseList(ListKind kind, const Asker& ask) {
    ItemList& list = List(kind);
    const bool save = Yes(ask, kSaveListQuestion);
    // Nein to writing the table's rows over the file keeps the list unsaved
    // and its window open.
    if (save) {
        // Asked only when saving. With Nein to the first question, CloseList below runs with save
        // false.
        if (const auto question = list.ReplaceQuestion(); question && !Yes(ask, *question)) return false;
    }
    return list.CloseList(save, Config.DbFolder);
}

bool Workspace::ConfirmEnd(const Asker& ask) {
    const std::array<ItemList*, 3> lists = Lists();
    if (!AnyUnsaved(lists)) return true;
    switch (ask(TQuestion{std::string(kUnsavedListsQuestion), true})) {
    case TAnswer::Yes: break;
    case TAnswer::No: return true;
    case TAnswer::Cancel: return false;
    }
    // A save merged with another program's changes shows the merged lines,
    // also when a later save failed.
    const auto showShown = [this] {
        // Only lists that are shown are told. With item_db and "Erstellte Items" shown, for
        // example, two Changed callbacks fire and item_db2 is passed over.
        for (const ListKind kind : {ListKind::ItemDb, ListKind::ItemDb2, ListKind::Created})
            if (List(kind).Shown()) ListChanged(kind);
    };
    bool saved = false;
    try {
        // Each question of a single save goes through Yes, so Cancel there refuses that save like
        // Nein. The result decides whether the program may end.
        saved = SaveUnsavedLists(lists, Config.DbFolder,
                                 [&ask](const std::string& question) { return Yes(ask, question); });
    } catch (...) {
        showShown();
        throw;
    }
    showShown();
    return saved;
}

std::vector<std::string> Workspace::GeneratedLineToPush() const {
    if (Texts.ItemLine.empty()) throw VeltrikError(std::string(kNothingGeneratedMessage));
    return {Texts.ItemLine};
}

std::vector<std::string> Workspace::LinesToPush(ListKind kind) const {
    const ItemList& list = List(kind);
    // The selection is a position in Lines(). One selected line gives a vector of one entry;
    // without a selection the whole list is copied, which is an empty vector for an empty list.
    if (const auto selected = list.Selected()) return {std::string(list.Lines()[*selected])};
    return list.Lines().Copy();
}

std::optional<TQuestion> Workspace::PullQuestion(ListKind kind) const {
    if (auto question = List(kind).LoadRowsQuestion()) return TQuestion{std::move(*question)};
    return std::nullopt;
}

TQuestion Workspace::RestoreQuestion(ListKind kind, const TBackup& backup) const {
    const ItemList& list = List(kind);
    std::string text = "Die Datei \"" + PathText(list.FilePath(Config.DbFolder)) + "\" durch die Sicherung vom " +
                       BackupTimeText(backup) + " ersetzen?";
    // The hex escape ends at the n, which is no hex digit, so this literal needs no split like the
    // one in kResetFormQuestion, where the following c would be read into the escape.
    if (list.Unsaved()) text += "\nDie ungespeicherten \xC4nderungen der Liste gehen verloren.";
    return TQuestion{std::move(text)};
}

void Workspace::TakeTableRows(ListKind kind, std::vector<std::string> rows) {
    ChangeList(kind, [&] { List(kind).ReplaceLines(std::move(rows)); });
}

} // namespace veltrik
