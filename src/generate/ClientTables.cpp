/*
 * Builds one item's entries for the client's tables and moves the item's client texts between code
 * pages. ClientFieldsOf first converts the texts shared with the server; BuildClientTables then
 * joins them with the client's own texts, which it copies as they stand. When the client's page
 * changes later, ChangeClientCodePage recodes the finished tables and, through RecodeClientTexts,
 * the item behind them. Conversions that can fail work on copies or locals, assigned at the end,
 * so an unwritable character leaves the caller's data as it was.
 */
#include "generate/ClientTables.h"

#include "common/Error.h"
#include "generate/ItemColumns.h"

namespace veltrik {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kWeightLabel = "Weight : ^777777";

struct TDetailLabel {
    DetailKind Kind;
    std::string_view Label;
};

// The weight is not one of the item's details and has no Enabled flag, so the labels are split
// into the rows before and after it. The order of the rows is the order of the lines in the
// description.
constexpr TDetailLabel kBeforeWeight[] = {
    {DetailKind::DetailClass, "Class : ^777777"},
    {DetailKind::DetailAttack, "Attack : ^777777"},
    {DetailKind::DetailDefense, "Defense : ^777777"},
    {DetailKind::DetailEquippedOn, "Equipped On : ^777777"},
};
constexpr TDetailLabel kAfterWeight[] = {
    {DetailKind::DetailWeaponLevel, "Weapon Level : ^777777"},
    {DetailKind::DetailRequiredLevel, "Required Level : ^777777"},
    {DetailKind::DetailApplicableJob, "Applicable Job : ^777777"},
    {DetailKind::DetailProperty, "Property : ^777777"},
};

void AddLine(std::string& text, std::string_view line) {
    text += line;
    text += kCrLf;
}

// A detail counts by its Enabled flag alone: an enabled one with empty text still gives a line
// with its label.
void AddDetails(std::string& text, const TItemDefinition& item, const auto& labels) {
    for (const TDetailLabel& row : labels) {
        const TDetailLine& detail = item.Detail(row.Kind);
        if (detail.Enabled) AddLine(text, DescriptionLine(row.Label, detail.Text));
    }
}

// For ID "501" and value "Apple" this gives "501#Apple#" and a line break.
std::string OneLineEntry(const std::string& id, const std::string& value) {
    return id + "#" + value + "#" + std::string(kCrLf);
}

// The text, bytes of `from`, as bytes of `to`; a character `to` lacks is
// refused naming the field.
std::string Recode(CodePage from, CodePage to, const std::string& text, std::string_view caption,
                   std::string_view key) {
    try {
        return RecodeText(from, to, text);
    } catch (const UnwritableCharacter& e) {
        // The caught exception knows only the character; the caption and key added here tell the
        // user which field to correct.
        throw VeltrikError(FieldMessage(caption, key, LacksCharacterText(e.Character(), to) + "."));
    }
}

// A server's text of the item in the client's code page.
std::string ForClient(const std::string& text, CodePage client, std::string_view caption, std::string_view key) {
    return Recode(kServerCodePage, client, text, caption, key);
}

} // namespace

// The result refers to a string inside `item`, so it must not outlive the item or be read after
// that name has changed. A client copy is ignored while the client uses the server's page.
TDisplayNameBytes DisplayNameFor(const TItemDefinition& item, CodePage client) {
    if (client != kServerCodePage && !item.ClientDisplayName.empty()) return {item.ClientDisplayName, client};
    return {item.DisplayName, kServerCodePage};
}

void SetDisplayName(TItemDefinition& item, std::string_view utf8, CodePage client) {
    if (client == kServerCodePage) {
        item.DisplayName = EncodeText(kServerCodePage, utf8);
        // A copy left here would win over the new name in DisplayNameFor as soon as the client
        // moved to another page.
        item.ClientDisplayName.clear();
        return;
    }
    // The strict encoding comes first because it can throw, and at this point neither name has
    // been touched.
    std::string forClient = EncodeText(client, utf8);
    item.DisplayName = EncodeTextLossy(kServerCodePage, utf8);
    item.ClientDisplayName = std::move(forClient);
}

CodePage PageOfText(std::string TItemTexts::*text, CodePage client) {
    if (text == &TItemTexts::ItemLine || text == &TItemTexts::SqlStatement) return PageOf(TextTarget::Server, client);
    if (text == &TItemTexts::IdNum2ItemResNameTable || text == &TItemTexts::Num2ItemResNameTable)
        return PageOf(TextTarget::ResourceName, client);
    // Whatever is not named above counts as text in the client's page, so a new member held in
    // another page needs its own case.
    return PageOf(TextTarget::Client, client);
}

TClientFields ClientFieldsOf(const TItemDefinition& item, CodePage client) {
    // `field` only finds the caption and key for the error message. The text is passed apart from
    // it, as the display name's bytes are chosen by DisplayNameFor.
    const auto forClient = [client](const std::string& text, std::string TItemDefinition::*field) {
        const TItemColumn& column = ColumnOf(field);
        return ForClient(text, client, column.Caption, column.Key);
    };
    TClientFields fields;
    fields.Id = forClient(item.Id, &TItemDefinition::Id);
    fields.Weight = forClient(item.Weight, &TItemDefinition::Weight);
    const TDisplayNameBytes name = DisplayNameFor(item, client);
    // Bytes already in the client's page must not go through forClient, which would read them as
    // the server's page.
    fields.DisplayName = name.Page == client ? name.Bytes : forClient(name.Bytes, &TItemDefinition::DisplayName);
    return fields;
}

void RecodeClientTexts(TItemDefinition& item, CodePage from, CodePage to) {
    if (from == to) return;
    TItemDefinition out = item;
    const auto recode = [&](std::string& text, std::string_view caption, std::string_view key) {
        text = Recode(from, to, text, caption, key);
    };
    // The resource name is CP949 whatever the client's page.
    for (const TOneLineField& field : kOtherOneLineFields)
        if (field.Text != &TItemDefinition::ResourceName) recode(out.*field.Text, field.Caption, field.Key);
    // Disabled details are recoded too, so that one enabled later does not hold bytes of the old
    // page. DetailTable has to keep the order of Details, since both are indexed by `k`.
    for (std::size_t k = 0; k < kDetailCount; ++k)
        recode(out.Details[k].Text, DetailTable[k].Caption, DetailTable[k].Name);
    // The display name: the client's copy when there is one, else the
    // server's bytes it stood for.
    const TDisplayNameBytes shown = DisplayNameFor(item, from);
    const TItemColumn& nameColumn = ColumnOf(&TItemDefinition::DisplayName);
    std::string name = Recode(shown.Page, to, shown.Bytes, nameColumn.Caption, nameColumn.Key);
    // For the server's page the recoded name becomes the only one, replacing a DisplayName that
    // may hold '?' for lost characters. For any other page DisplayName stays and only the client's
    // copy is renewed.
    if (to == kServerCodePage) {
        out.DisplayName = std::move(name);
        out.ClientDisplayName.clear();
    } else {
        out.ClientDisplayName = std::move(name);
    }
    item = std::move(out);
}

void ChangeClientCodePage(TItemDefinition& item, TItemTexts& texts, CodePage from, CodePage to) {
    struct Table {
        std::string TItemTexts::*Text;
        std::string_view FileName;
    };
    // The item line and the SQL statement are left out because their page does not depend on the
    // client. The file names serve the error message only.
    static constexpr Table kTables[] = {
        {&TItemTexts::IdNum2ItemDescTable, "idnum2itemdesctable.txt"},
        {&TItemTexts::IdNum2ItemDisplayNameTable, "idnum2itemdisplaynametable.txt"},
        {&TItemTexts::IdNum2ItemResNameTable, "idnum2itemresnametable.txt"},
        {&TItemTexts::Num2ItemDescTable, "num2itemdesctable.txt"},
        {&TItemTexts::Num2ItemDisplayNameTable, "num2itemdisplaynametable.txt"},
        {&TItemTexts::Num2ItemResNameTable, "num2itemresnametable.txt"},
        {&TItemTexts::ItemSlotCountTable, "itemslotcounttable.txt"},
    };
    if (from == to) return;
    TItemTexts recoded = texts;
    for (const Table& table : kTables) {
        const CodePage was = PageOfText(table.Text, from), now = PageOfText(table.Text, to);
        // Skips the resource-name tables, whose page is the same before and after.
        if (was == now) continue;
        try {
            recoded.*table.Text = RecodeText(was, now, recoded.*table.Text);
        } catch (const UnwritableCharacter& e) {
            throw VeltrikError("\"" + std::string(table.FileName) + "\": " + LacksCharacterText(e.Character(), now) +
                               ".");
        }
    }
    // This is the last step that can refuse a character, and it changes the item only on success.
    // The tables are assigned after it, so item and tables change together or not at all.
    RecodeClientTexts(item, from, to);
    texts = std::move(recoded);
}

// Label "Weight : ^777777" and value "10" give "Weight : ^77777710^000000": a colour code takes
// exactly six digits, so the value's own digits stay text, and the closing code turns what follows
// black again.
std::string DescriptionLine(std::string_view label, std::string_view value) {
    std::string line(label);
    line += value;
    line += "^000000";
    return line;
}

// `fields` must come from the same item and the client's current page, as nothing is converted
// here. The item line and the SQL statement in `texts` are not touched.
void BuildClientTables(const TItemDefinition& item, const TClientFields& fields, const TGeneratorState& state,
                       TItemTexts& texts) {
    const std::string& id = fields.Id;
    const std::string weightLine = DescriptionLine(kWeightLabel, fields.Weight);

    std::string desc;
    AddLine(desc, id + "#");
    AddLine(desc, item.Description);
    AddDetails(desc, item, kBeforeWeight);
    AddLine(desc, weightLine);
    AddDetails(desc, item, kAfterWeight);
    AddLine(desc, "#");
    texts.IdNum2ItemDescTable = std::move(desc);

    texts.IdNum2ItemDisplayNameTable = OneLineEntry(id, fields.DisplayName);
    texts.IdNum2ItemResNameTable = OneLineEntry(id, item.ResourceName);

    std::string unidentified;
    AddLine(unidentified, id + "#");
    AddLine(unidentified, item.UnidentifiedDescription);
    // The unidentified text shows the weight but none of the detail lines.
    AddLine(unidentified, weightLine);
    AddLine(unidentified, "#");
    texts.Num2ItemDescTable = std::move(unidentified);

    texts.Num2ItemDisplayNameTable = OneLineEntry(id, item.UnidentifiedName);
    texts.Num2ItemResNameTable = OneLineEntry(id, item.ResourceName);
    // Unlike the other six entries, this one ends without a line break, so OneLineEntry does not
    // fit.
    texts.ItemSlotCountTable = id + "#" + state.SlotsCode + "#";
}

} // namespace veltrik
