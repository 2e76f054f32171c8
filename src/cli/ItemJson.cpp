/*
 * Converts item definitions, generator states and generated texts between their structs and JSON.
 * One table, built on first use by Fields(), pairs a key with the functions that read, write and
 * append that field, and the item conversions walk it. The field readers are templates over two
 * input wrappers, so one body serves both parsers: JsonIn names a fault and its place, DomIn just
 * gives up. ItemFromDom reports such a refusal as false, and ItemFromJson is the reading that can
 * say what was wrong. Writing also has two paths, one building a json value and one appending
 * straight to a string, and both must give the same text.
 */
#include "cli/ItemJson.h"

#include "cli/InputText.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "generate/ClientTables.h"

#include <simdjson.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <functional>
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrik::cli {
namespace {

using nlohmann::json;
namespace dom = simdjson::dom;

// For messages only: the text is put between the quotes without escaping, whereas JSON output goes
// through AppendJsonString.
std::string Quote(const std::string& text) { return "\"" + text + "\""; }

[[noreturn]] void Bad(const std::string& where, const std::string& what) { throw InputError(where + ": " + what); }

std::string TypeName(const json& value) { return value.type_name(); }

// Runs `encode`, which turns UTF-8 into bytes of a code page, with its
// fault named at `where`: UnwritableText for a client's code page, else
// InputError.
template <typename Encode>
auto EncodedAt(const std::string& where, Encode encode) {
    try {
        // The return also holds for a callable that gives nothing back, such as the one
        // DisplayNameField passes.
        return encode();
    } catch (const UnwritableCharacter& e) {
        // Handlers are tried in order, so this one has to stay ahead of the VeltrikError handler.
        // A throw from inside a handler is not caught by its siblings, so UnwritableText leaves as
        // it is instead of becoming an InputError below.
        if (e.Page() != kServerCodePage) throw UnwritableText(where + ": " + e.what());
        Bad(where, e.what());
    } catch (const VeltrikError& e) {
        Bad(where, e.what());
    }
}

// The fields are read by one walk over either parser's values: an input
// value gives the leaves (texts, flags, list indexes) and the members of an
// object or array, and Refuse ends the reading at that value. JsonIn reads
// nlohmann's values and names every fault; DomIn reads simdjson's, which
// are only tried (a key given twice there is one the nlohmann parser of the
// commands refuses), and declines at the first fault, leaving the naming to
// ItemFromJson.

// The value at `Where` (e.g. "item 1.Details.DetailClass").
struct JsonIn {
    // Both members are references. Members and Elements build the place as a local string for one
    // call of `each`, so a JsonIn must not be kept after that call returns.
    const json& Value;
    const std::string& Where;

    [[noreturn]] void Refuse(const std::string& what) const { Bad(Where, what); }

    bool IsNull() const { return Value.is_null(); }

    // Gives a reference to the string inside the json value, without a copy; it is good for as
    // long as that value is.
    const std::string& Utf8() const {
        if (!Value.is_string()) Refuse("expected a string, got " + TypeName(Value));
        return Value.get_ref<const std::string&>();
    }

    template <typename Encode>
    auto Encoded(Encode encode) const {
        return EncodedAt(Where, encode);
    }

    std::string Text(CodePage page) const { return TextFromJson(Utf8(), Where, page); }

    bool Flag() const {
        if (!Value.is_boolean()) Refuse("expected true or false, got " + TypeName(Value));
        return Value.get<bool>();
    }

    int Choice(CodeTable table) const {
        // Signed and unsigned integers pass here; 2.0 is a floating-point number to nlohmann and
        // is refused, with the number itself quoted in the message.
        if (!Value.is_number_integer())
            Refuse("expected a list index (an integer from -1 to " + std::to_string(TableSize(table) - 1) + "), got " +
                   (Value.is_number() ? Value.dump() : TypeName(Value)));
        // For a table of 5 rows last is 4, so -1 to 4 are accepted.
        const auto last = static_cast<std::int64_t>(TableSize(table)) - 1;
        // nlohmann's parser stores a non-negative integer as unsigned. Comparing it as unsigned
        // matters for huge values: 18446744073709551615 read as a signed number would turn into -1
        // and pass as a valid index.
        if (Value.is_number_unsigned()) {
            const auto index = Value.get<std::uint64_t>();
            if (index > static_cast<std::uint64_t>(last))
                Refuse("index " + Value.dump() + " is past the list (last index " + std::to_string(last) + ")");
            return static_cast<int>(index);
        }
        // Parsed negative numbers come here, and so do json values built from a signed int in
        // code. Those can be positive, which is why the upper bound is checked again.
        const auto index = Value.get<std::int64_t>();
        if (index < -1) Refuse("index " + Value.dump() + " is below -1");
        if (index > last)
            Refuse("index " + Value.dump() + " is past the list (last index " + std::to_string(last) + ")");
        return static_cast<int>(index);
    }

    // Whether the object has the key (it is one: Members came first).
    bool Has(const char* key) const { return Value.contains(key); }

    // each(key, value) for the members of an object; `expected` describes
    // the object for the fault of another value.
    template <typename Each>
    void Members(const char* expected, Each each) const {
        if (!Value.is_object()) Refuse(std::string("expected ") + expected + ", got " + TypeName(Value));
        // object_t is a std::map, so members come in the order of their names and not of the
        // input. With several faults in one object, the one under the lowest key is the one
        // reported.
        for (const auto& [key, value] : Value.get_ref<const json::object_t&>()) {
            const std::string at = Where + "." + key;
            each(std::string_view(key), JsonIn{value, at});
        }
    }

    template <typename Each>
    void Elements(const char* expected, Each each) const {
        if (!Value.is_array()) Refuse(std::string("expected ") + expected + ", got " + TypeName(Value));
        for (std::size_t i = 0; i < Value.size(); ++i) {
            // Elements are counted from 0: the third entry of "item 1.Jobs" is named "item
            // 1.Jobs[2]".
            const std::string at = Where + "[" + std::to_string(i) + "]";
            each(JsonIn{Value[i], at});
        }
    }
};

// Carries no message because the refused element is to be read again by ItemFromJson. It is not
// derived from VeltrikError, so ItemFromDom needs a handler of its own for it.
struct Decline {};

struct DomIn {
    // A small handle into the document held by the simdjson parser, copied by value. It, and the
    // string views taken from it, hold only until that parser parses again or is destroyed.
    dom::element Value;

    // Drops the text, but keeps the signature of JsonIn::Refuse so that the shared readers compile
    // for both wrappers.
    [[noreturn]] void Refuse(const std::string&) const { throw Decline{}; }

    bool IsNull() const { return Value.is_null(); }

    std::string_view Utf8() const {
        std::string_view text;
        if (Value.get_string().get(text) != simdjson::SUCCESS) throw Decline{};
        return text;
    }

    // A text the page cannot hold throws its VeltrikError, which
    // ItemFromDom takes as a decline.
    template <typename Encode>
    auto Encoded(Encode encode) const {
        return encode();
    }

    std::string Text(CodePage page) const { return EncodeText(page, Utf8()); }

    bool Flag() const {
        bool flag = false;
        if (Value.get_bool().get(flag) != simdjson::SUCCESS) throw Decline{};
        return flag;
    }

    // The parser gives 0 for "-0" too, as nlohmann's does.
    int Choice(CodeTable table) const {
        std::int64_t index = 0;
        // simdjson types an integer as INT64 whenever it fits one. The type test therefore
        // declines 2.0 as well as unsigned values beyond the signed range.
        if (Value.type() != dom::element_type::INT64 || Value.get_int64().get(index) != simdjson::SUCCESS)
            throw Decline{};
        if (index < -1 || index > static_cast<std::int64_t>(TableSize(table)) - 1) throw Decline{};
        return static_cast<int>(index);
    }

    // A lookup by at_key searches the members one after another, which is acceptable for the few
    // keys it is used on.
    bool Has(const char* key) const { return Value.at_key(key).error() == simdjson::SUCCESS; }

    template <typename Each>
    void Members(const char*, Each each) const {
        dom::object object;
        if (Value.get_object().get(object) != simdjson::SUCCESS) throw Decline{};
        // Unlike nlohmann's map, a simdjson object gives its members in input order and repeats a
        // key that was written twice. This is why the readers keep a bitset and call Seen.
        for (const dom::key_value_pair field : object) each(field.key, DomIn{field.value});
    }

    template <typename Each>
    void Elements(const char*, Each each) const {
        dom::array array;
        if (Value.get_array().get(array) != simdjson::SUCCESS) throw Decline{};
        for (const dom::element element : array) each(DomIn{element});
    }
};

// Marks key number `which` of the object `in` as read; a key given twice
// is refused (only simdjson's objects can give one).
template <typename In, std::size_t N>
void Seen(const In& in, std::bitset<N>& seen, std::size_t which, std::string_view key) {
    // The callers come here before they store the value, so a second occurrence never overwrites
    // the first. The place named is that of the object, not of the key.
    if (seen.test(which)) in.Refuse("the key " + Quote(std::string(key)) + " is given twice");
    seen.set(which);
}

// Turns captions into a set whose bit numbers are row indexes of `rows`, so N must cover the rows
// of the table. The comparison is exact and made on Cp1252 bytes. An empty array gives an empty
// set, and a caption given twice just sets its bit again.
template <typename Rows, std::size_t N, typename In>
std::bitset<N> CaptionsFrom(const In& in, const Rows& rows) {
    std::bitset<N> set;
    in.Elements("an array of captions", [&](const auto& element) {
        const std::string caption = element.Text(CodePage::Cp1252);
        std::size_t row = 0;
        while (row < rows.size() && rows[row].Name != caption) ++row;
        // The message quotes the caption as the input gave it, in UTF-8, rather than the encoded
        // bytes used for the search.
        if (row == rows.size()) element.Refuse("unknown caption " + Quote(std::string(element.Utf8())));
        set.set(row);
    });
    return set;
}

// Lists the captions in table order, whatever order they were read in: with rows A, B, C, the
// input ["C","A"] is written back as ["A","C"].
template <typename Rows, std::size_t N>
json CaptionsTo(const std::bitset<N>& set, const Rows& rows) {
    json out = json::array();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (set.test(row)) out.push_back(TextToJson(std::string(rows[row].Name)));
    return out;
}

// Works on a copy of the present line and returns it, so a key that is left out keeps its value:
// {"Enabled": true} switches a line on without touching its Text.
template <typename In>
TDetailLine DetailFrom(const In& in, TDetailLine base, CodePage client) {
    std::bitset<2> seen;
    in.Members("an object {\"Enabled\": bool, \"Text\": string}", [&](std::string_view key, const auto& value) {
        if (key == "Enabled") {
            Seen(in, seen, 0, key);
            base.Enabled = value.Flag();
        } else if (key == "Text") {
            Seen(in, seen, 1, key);
            base.Text = value.Text(client);
        } else {
            in.Refuse("unknown key " + Quote(std::string(key)) + " (expected \"Enabled\" or \"Text\")");
        }
    });
    return base;
}

// Details that are not named stay as they are in the item, and a named one is merged into its
// present line by DetailFrom.
template <typename In>
void DetailsFrom(TItemDefinition& item, const In& in, CodePage client) {
    std::bitset<kDetailCount> seen;
    in.Members("an object keyed by detail names", [&](std::string_view key, const auto& value) {
        // The row found in DetailTable is used directly as the index into item.Details, while the
        // writers go by item.Detail(row.Kind). The order of the table has to agree with both.
        std::size_t k = 0;
        while (k < DetailTable.size() && DetailTable[k].Name != key) ++k;
        if (k == DetailTable.size())
            in.Refuse("unknown detail " + Quote(std::string(key)) + " (expected DetailClass ... DetailProperty)");
        Seen(in, seen, k, key);
        item.Details[k] = DetailFrom(value, item.Details[k], client);
    });
}

// The choices of a line read back, under the names of the item's fields.
struct TOriginChoice {
    const char* Key;
    int TLineOrigin::*Member;
    CodeTable Table;
};
// Drives OriginTo and OriginChoicesFrom. AppendOrigin spells the same keys out by hand, so a
// change here has to be made there too.
constexpr std::array<TOriginChoice, 5> kOriginChoices{{
    {"ItemType", &TLineOrigin::ItemType, CodeTable::ItemType},
    {"Slots", &TLineOrigin::Slots, CodeTable::Slots},
    {"Gender", &TLineOrigin::Gender, CodeTable::Gender},
    {"Refineable", &TLineOrigin::Refineable, CodeTable::Refine},
    {"WeaponLevel", &TLineOrigin::WeaponLevel, CodeTable::WeaponLevel},
}};

json OriginTo(const std::optional<TLineOrigin>& origin) {
    if (!origin) return nullptr;
    json choices = json::object();
    for (const TOriginChoice& c : kOriginChoices) choices[c.Key] = (*origin).*c.Member;
    return json{{"Line", TextToJson(origin->Line)}, {"Choices", choices}};
}

// All the keys of kOriginChoices are required, unlike those of an item or a detail, because there
// is no earlier value to fall back on.
template <typename In>
void OriginChoicesFrom(TLineOrigin& origin, const In& in) {
    std::bitset<kOriginChoices.size()> seen;
    bool checked = false; // the keys are checked for being there before any is read
    in.Members("an object of list indexes", [&](std::string_view key, const auto& value) {
        // Runs on the first member only. Checking the presence of all keys up front means a
        // missing key is reported ahead of a bad index or an unknown key.
        if (!checked) {
            for (const TOriginChoice& c : kOriginChoices)
                if (!in.Has(c.Key)) in.Refuse(std::string("the key \"") + c.Key + "\" is missing");
            checked = true;
        }
        std::size_t c = 0;
        while (c < kOriginChoices.size() && kOriginChoices[c].Key != key) ++c;
        if (c == kOriginChoices.size()) in.Refuse("unknown key " + Quote(std::string(key)));
        Seen(in, seen, c, key);
        origin.*kOriginChoices[c].Member = value.Choice(kOriginChoices[c].Table);
    });
    // An empty object never calls the lambda, so its missing keys are caught here: {} is refused
    // for lacking "ItemType", the first entry of the table.
    if (!checked) in.Refuse(std::string("the key \"") + kOriginChoices[0].Key + "\" is missing");
}

// Builds a new origin instead of merging into the present one: null clears it, and an object must
// give both keys.
template <typename In>
std::optional<TLineOrigin> OriginFrom(const In& in) {
    if (in.IsNull()) return std::nullopt;
    TLineOrigin origin;
    std::bitset<2> seen;
    in.Members("null or an object {\"Line\": string, \"Choices\": {...}}",
               [&](std::string_view key, const auto& value) {
                   if (key == "Line") {
                       Seen(in, seen, 0, key);
                       origin.Line = value.Text(CodePage::Cp1252);
                   } else if (key == "Choices") {
                       Seen(in, seen, 1, key);
                       OriginChoicesFrom(origin, value);
                   } else {
                       in.Refuse("unknown key " + Quote(std::string(key)) + " (expected \"Line\" or \"Choices\")");
                   }
               });
    // These checks come after the walk, so a fault inside a key that is present is reported before
    // the absence of the other.
    if (!seen.test(0)) in.Refuse("the key \"Line\" is missing");
    if (!seen.test(1)) in.Refuse("the key \"Choices\" is missing");
    return origin;
}

using TReader = std::function<void(TItemDefinition&, const json&, const std::string&, CodePage)>;
using TWriter = std::function<json(const TItemDefinition&, CodePage)>;
// Appends what the writer's value prints, without building it; when it is
// left empty the value is built and printed.
using TAppender = std::function<void(std::string&, const TItemDefinition&, CodePage)>;

// Reads a value as simdjson parsed it as Read reads it, throwing Decline
// (or VeltrikError) where Read would throw.
using TDomReader = std::function<void(TItemDefinition&, const dom::element&, CodePage)>;

// Append may be left empty, since AppendItemJson then prints what Write returns. ReadDom has no
// such fallback: ItemFromDom calls it without a test, so it must be set in every entry of
// Fields().
struct TField {
    TReader Read;
    TWriter Write;
    TAppender Append = {};
    TDomReader ReadDom = {};
};

// A field whose reading `read(item, in, client)` takes either parser's
// input value.
template <typename Read>
TField Field(Read read, TWriter write, TAppender append) {
    // The same callable is copied into both readers and instantiated once per wrapper. A field's
    // `read` must therefore use only what JsonIn and DomIn have in common, and take its input as
    // const auto&.
    return {[read](TItemDefinition& item, const json& v, const std::string& w, CodePage client) {
                read(item, JsonIn{v, w}, client);
            },
            std::move(write), std::move(append),
            [read](TItemDefinition& item, const dom::element& v, CodePage client) { read(item, DomIn{v}, client); }};
}

// The stored bytes are in `page` and JSON needs UTF-8, so they are decoded before being escaped.
void AppendBytes(std::string& out, std::string_view bytes, CodePage page) {
    AppendJsonString(out, DecodeText(page, bytes));
}

// What the dump of CaptionsTo prints.
template <typename Rows, std::size_t N>
void AppendCaptions(std::string& out, const std::bitset<N>& set, const Rows& rows) {
    out += '[';
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!set.test(row)) continue;
        // The last character of `out` tells whether a comma is due. An appended caption ends in a
        // quote, even one that contains a bracket, so '[' is last only right after the opening.
        if (out.back() != '[') out += ',';
        AppendBytes(out, rows[row].Name, CodePage::Cp1252);
    }
    out += ']';
}

// What the dump of OriginTo prints: the keys in the order of their names.
void AppendOrigin(std::string& out, const std::optional<TLineOrigin>& origin) {
    if (!origin) {
        out += "null";
        return;
    }
    const auto number = [&out](const char* key, int value) {
        out += key;
        out += std::to_string(value);
    };
    // The punctuation is part of these literals, so the calls cannot be reordered on their own.
    // "Choices" precedes "Line" and "Gender" precedes "ItemType" because a json object prints its
    // keys sorted.
    number("{\"Choices\":{\"Gender\":", origin->Gender);
    number(",\"ItemType\":", origin->ItemType);
    number(",\"Refineable\":", origin->Refineable);
    number(",\"Slots\":", origin->Slots);
    number(",\"WeaponLevel\":", origin->WeaponLevel);
    out += "},\"Line\":";
    AppendBytes(out, origin->Line, CodePage::Cp1252);
    out += '}';
}

// A text field that belongs to a code page. The target is fixed when the table is built, but the
// page is worked out on each call because it can depend on the client. Reading and writing use the
// same target, so that bytes are decoded with the page they were encoded in.
TField Text(std::string TItemDefinition::*member, TextTarget of = TextTarget::Server) {
    return Field([member, of](TItemDefinition& item, const auto& in,
                              CodePage client) { item.*member = in.Text(PageOf(of, client)); },
                 [member, of](const TItemDefinition& item, CodePage client) {
                     return TextToJson(item.*member, PageOf(of, client));
                 },
                 [member, of](std::string& out, const TItemDefinition& item, CodePage client) {
                     AppendBytes(out, item.*member, PageOf(of, client));
                 });
}

// The one display name: the server's bytes, and the client's when its code
// page is another.
TField DisplayNameField() {
    return Field(
        [](TItemDefinition& item, const auto& in, CodePage client) {
            // The reference binds to the string inside a JsonIn value, or keeps alive the view
            // that DomIn returns by value.
            const auto& utf8 = in.Utf8();
            // SetDisplayName does the encoding itself, so it is run inside Encoded, which puts the
            // place in front of a fault when the input is a JsonIn.
            in.Encoded([&] { SetDisplayName(item, utf8, client); });
        },
        [](const TItemDefinition& item, CodePage client) {
            // The bytes come with the page they are in, and have to be decoded with that one
            // rather than with `client`.
            const TDisplayNameBytes name = DisplayNameFor(item, client);
            return TextToJson(name.Bytes, name.Page);
        },
        [](std::string& out, const TItemDefinition& item, CodePage client) {
            const TDisplayNameBytes name = DisplayNameFor(item, client);
            AppendBytes(out, name.Bytes, name.Page);
        });
}

// The table is needed for reading only, to check the range. Writing prints the stored number as it
// is, including -1.
TField Choice(int TItemDefinition::*member, CodeTable table) {
    return Field(
        [member, table](TItemDefinition& item, const auto& in, CodePage) { item.*member = in.Choice(table); },
        [member](const TItemDefinition& item, CodePage) { return json(item.*member); },
        [member](std::string& out, const TItemDefinition& item, CodePage) { out += std::to_string(item.*member); });
}

TField Flag(bool TItemDefinition::*member) {
    return Field(
        [member](TItemDefinition& item, const auto& in, CodePage) { item.*member = in.Flag(); },
        [member](const TItemDefinition& item, CodePage) { return json(item.*member); },
        [member](std::string& out, const TItemDefinition& item, CodePage) { out += item.*member ? "true" : "false"; });
}

// A set of table rows, as the array of their captions.
template <typename Rows, std::size_t N>
TField Captions(std::bitset<N> TItemDefinition::*member, const Rows& rows) {
    // The lambdas hold `rows` by reference and live as long as the static table in Fields(), so
    // the table passed in must too.
    return Field([member, &rows](TItemDefinition& item, const auto& in,
                                 CodePage) { item.*member = CaptionsFrom<Rows, N>(in, rows); },
                 [member, &rows](const TItemDefinition& item, CodePage) { return CaptionsTo(item.*member, rows); },
                 [member, &rows](std::string& out, const TItemDefinition& item, CodePage) {
                     AppendCaptions(out, item.*member, rows);
                 });
}

// Every field in the order of the record; the keys are the field names.
const std::vector<std::pair<std::string, TField>>& Fields() {
    // Built on the first call and not changed afterwards. The sorted lists and the key map
    // elsewhere keep pointers and string views into this vector, so adding to it later would leave
    // them dangling.
    static const std::vector<std::pair<std::string, TField>> fields = [] {
        using D = TItemDefinition;
        std::vector<std::pair<std::string, TField>> f;
        f.emplace_back("Id", Text(&D::Id));
        f.emplace_back("ItemName", Text(&D::ItemName));
        f.emplace_back("DisplayName", DisplayNameField());
        // The numeric-looking fields are texts as well, so the input has to give "Price": "100"; a
        // bare 100 is refused as not being a string.
        f.emplace_back("Price", Text(&D::Price));
        f.emplace_back("Sell", Text(&D::Sell));
        f.emplace_back("Weight", Text(&D::Weight));
        f.emplace_back("Attack", Text(&D::Attack));
        f.emplace_back("Defence", Text(&D::Defence));
        f.emplace_back("Range", Text(&D::Range));
        f.emplace_back("Slots", Choice(&D::Slots, CodeTable::Slots));
        f.emplace_back("Upper", Text(&D::Upper));
        f.emplace_back("Gender", Choice(&D::Gender, CodeTable::Gender));
        f.emplace_back("Refineable", Choice(&D::Refineable, CodeTable::Refine));
        f.emplace_back("WeaponLevel", Choice(&D::WeaponLevel, CodeTable::WeaponLevel));
        f.emplace_back("ViewId", Text(&D::ViewId));
        f.emplace_back("EquipLevel", Text(&D::EquipLevel));
        f.emplace_back("ResourceName", Text(&D::ResourceName, TextTarget::ResourceName));
        f.emplace_back("ItemType", Choice(&D::ItemType, CodeTable::ItemType));
        f.emplace_back("Jobs", Captions(&D::Jobs, JobMaskTable));
        f.emplace_back("UseJobMaskFromFile", Flag(&D::UseJobMaskFromFile));
        f.emplace_back("JobMaskFromFile", Text(&D::JobMaskFromFile));
        f.emplace_back("Locations", Captions(&D::Locations, EquipLocationTable));
        f.emplace_back("UseLocationMaskFromFile", Flag(&D::UseLocationMaskFromFile));
        f.emplace_back("LocationMaskFromFile", Text(&D::LocationMaskFromFile));
        f.emplace_back("JobsAsHex", Flag(&D::JobsAsHex));
        f.emplace_back("Description", Text(&D::Description, TextTarget::Client));
        f.emplace_back("Script", Text(&D::Script));
        f.emplace_back("EquipScript", Text(&D::EquipScript));
        f.emplace_back("UnequipScript", Text(&D::UnequipScript));
        f.emplace_back("UnidentifiedDescription", Text(&D::UnidentifiedDescription, TextTarget::Client));
        f.emplace_back("UnidentifiedName", Text(&D::UnidentifiedName, TextTarget::Client));
        f.emplace_back(
            "Details",
            Field([](D& item, const auto& in, CodePage client) { DetailsFrom(item, in, client); },
                  [](const D& item, CodePage client) {
                      json out = json::object();
                      // Every row is written, disabled ones too, so that the Text of a line that
                      // is switched off survives a round trip.
                      for (const TDetailRow& row : DetailTable) {
                          const TDetailLine& d = item.Detail(row.Kind);
                          out[std::string(row.Name)] = {{"Enabled", d.Enabled}, {"Text", TextToJson(d.Text, client)}};
                      }
                      return out;
                  },
                  [](std::string& out, const D& item, CodePage client) {
                      // The rows in the order of their names, as an object prints them.
                      static const std::vector<const TDetailRow*> byName = [] {
                          std::vector<const TDetailRow*> rows;
                          for (const TDetailRow& row : DetailTable) rows.push_back(&row);
                          // Views compare byte by byte, just as the std::string keys of a json
                          // object do, which keeps this order equal to that of the dump.
                          std::sort(rows.begin(), rows.end(), [](const TDetailRow* a, const TDetailRow* b) {
                              return std::string_view(a->Name) < std::string_view(b->Name);
                          });
                          return rows;
                      }();
                      out += '{';
                      for (const TDetailRow* row : byName) {
                          // A finished row ends in '}', so '{' is the last character only before
                          // the first row.
                          if (out.back() != '{') out += ',';
                          const TDetailLine& d = item.Detail(row->Kind);
                          AppendJsonString(out, row->Name);
                          out += d.Enabled ? ":{\"Enabled\":true,\"Text\":" : ":{\"Enabled\":false,\"Text\":";
                          AppendBytes(out, d.Text, client);
                          out += '}';
                      }
                      out += '}';
                  }));
        // The origin is replaced as a whole, whereas "Details" above is merged into what the item
        // holds.
        f.emplace_back("FromFile",
                       Field([](D& item, const auto& in, CodePage) { item.FromFile = OriginFrom(in); },
                             [](const D& item, CodePage) { return OriginTo(item.FromFile); },
                             [](std::string& out, const D& item, CodePage) { AppendOrigin(out, item.FromFile); }));
        return f;
    }();
    return fields;
}

} // namespace

json TextToJson(const std::string& bytes, CodePage page) { return json(DecodeText(page, bytes)); }

// The inverse of TextToJson, and the way JsonIn reads text. A character the page lacks throws
// UnwritableText for a client's page and InputError for the server's, both beginning with `where`.
std::string TextFromJson(const std::string& utf8, const std::string& where, CodePage page) {
    return EncodedAt(where, [&] { return EncodeText(page, utf8); });
}

// Appends the text that the dump of ItemToJson would give for the same item and client, without
// building the whole value first.
void AppendItemJson(std::string& out, const TItemDefinition& item, CodePage client) {
    // The fields in the order of their names, as an object prints them.
    static const std::vector<const std::pair<std::string, TField>*> byName = [] {
        std::vector<const std::pair<std::string, TField>*> fields;
        for (const auto& field : Fields()) fields.push_back(&field);
        std::sort(fields.begin(), fields.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        return fields;
    }();
    out += '{';
    for (const auto* field : byName) {
        // A field's value ends in a quote, a digit, a letter or a closing bracket, so '{' is last
        // only before the first field.
        if (out.back() != '{') out += ',';
        AppendJsonString(out, field->first);
        out += ':';
        if (field->second.Append)
            field->second.Append(out, item, client);
        else
            out += field->second.Write(item, client).dump();
    }
    out += '}';
}

json ItemToJson(const TItemDefinition& item, CodePage client) {
    json out = json::object();
    for (const auto& [name, field] : Fields()) out[name] = field.Write(item, client);
    return out;
}

// Lays the keys of `j` over `base`: a field that is not given keeps its value there. As `base` is
// a copy, a fault leaves the caller's item untouched.
TItemDefinition ItemFromJson(const json& j, TItemDefinition base, const std::string& where, CodePage client) {
    if (!j.is_object()) Bad(where, "expected an item object, got " + TypeName(j));
    static const std::unordered_map<std::string_view, const TField*> byKey = [] {
        std::unordered_map<std::string_view, const TField*> fields;
        // The keys are views of the names held in Fields(), which is safe to rely on because that
        // table lives to the end of the program.
        for (const auto& [name, field] : Fields()) fields.emplace(name, &field);
        return fields;
    }();
    std::string at = where + "."; // "<where>.<key>", one string for every key
    const std::size_t stem = at.size();
    for (const auto& [key, value] : j.get_ref<const json::object_t&>()) {
        const auto found = byKey.find(key);
        if (found == byKey.end()) Bad(where, "unknown key " + Quote(key));
        // Cuts the previous key off again. With `where` as "item 1" the stem is 7 characters, so
        // "item 1.Id" goes back to "item 1." and becomes "item 1.Jobs". A reader gets this string
        // by reference and must not keep it.
        at.resize(stem);
        at += key;
        found->second->Read(base, value, at, client);
    }
    return base;
}

// Stores each field as its key comes up, so after a false return the item may be partly changed. A
// caller has to read into a copy and throw that away before turning to ItemFromJson.
bool ItemFromDom(const dom::element& j, TItemDefinition& item, CodePage client) {
    // The keys by name, with their place in Fields(); an item as "read"
    // prints it gives them in this order, so the next one is tried first.
    static const std::vector<std::pair<std::string_view, std::size_t>> byName = [] {
        std::vector<std::pair<std::string_view, std::size_t>> names;
        for (std::size_t i = 0; i < Fields().size(); ++i) names.emplace_back(Fields()[i].first, i);
        std::sort(names.begin(), names.end());
        return names;
    }();
    try {
        const DomIn in{j};
        // One bit for each place in Fields(), which has 33 entries. Beyond 64 the bitset would
        // throw std::out_of_range, which the handlers below do not catch.
        std::bitset<64> seen;
        std::size_t next = 0;
        in.Members("", [&](std::string_view key, const DomIn& value) {
            // The search is needed only when a key is not the expected one. The names begin
            // Attack, Defence, Description, Details, DisplayName: if Details follows Defence, the
            // search finds place 3, and DisplayName is tried next without another search.
            if (next >= byName.size() || byName[next].first != key) {
                const auto found =
                    std::lower_bound(byName.begin(), byName.end(), std::pair<std::string_view, std::size_t>(key, 0));
                // lower_bound gives the first name not below the key, which may be a different
                // name or the end, so an unknown key is recognised here. Pairing the key with 0
                // makes it sort no later than its own entry.
                if (found == byName.end() || found->first != key) in.Refuse("");
                next = static_cast<std::size_t>(found - byName.begin());
            }
            const std::size_t which = byName[next++].second;
            // The mark goes by the field and not by the position in the walk, so a repeated key is
            // caught even after the search has jumped back to it.
            Seen(in, seen, which, key);
            Fields()[which].second.ReadDom(item, value.Value, client);
        });
    } catch (const Decline&) {
        return false;
    } catch (const VeltrikError&) {
        return false; // a text the page cannot hold: ItemFromJson names it
    }
    return true;
}

// AppendResultJson prints the same keys by hand in sorted order, so a key added here has to be
// added there as well.
json StateToJson(const TGeneratorState& state) {
    return json{
        {"SlotsCode", TextToJson(state.SlotsCode)},   {"GenderCode", TextToJson(state.GenderCode)},
        {"RefineCode", TextToJson(state.RefineCode)}, {"WeaponLevelCode", TextToJson(state.WeaponLevelCode)},
        {"TypeCode", TextToJson(state.TypeCode)},     {"JobMask", state.JobMask},
        {"LocationMask", state.LocationMask},         {"JobMaskHex", TextToJson(state.JobMaskHex)},
        {"ClassText", TextToJson(state.ClassText)},   {"PositionText", TextToJson(state.PositionText)},
    };
}

namespace {

// The order of the rows does not show in the output, because both users sort by name.
// AppendResultJson uses the row's index to find the member again.
constexpr std::pair<const char*, std::string TItemTexts::*> kTexts[] = {
        {"ItemLine", &TItemTexts::ItemLine},
        {"SqlStatement", &TItemTexts::SqlStatement},
        {"IdNum2ItemDescTable", &TItemTexts::IdNum2ItemDescTable},
        {"IdNum2ItemDisplayNameTable", &TItemTexts::IdNum2ItemDisplayNameTable},
        {"IdNum2ItemResNameTable", &TItemTexts::IdNum2ItemResNameTable},
        {"Num2ItemDescTable", &TItemTexts::Num2ItemDescTable},
        {"Num2ItemDisplayNameTable", &TItemTexts::Num2ItemDisplayNameTable},
        {"Num2ItemResNameTable", &TItemTexts::Num2ItemResNameTable},
        {"ItemSlotCountTable", &TItemTexts::ItemSlotCountTable},
};

} // namespace

void AppendResultJson(std::string& out, const TItemTexts& texts, const TGeneratorState& state,
                      const std::optional<std::string>& error, CodePage client) {
    // The keys in the order a JSON object (a std::map) prints them: the
    // texts by their index in kTexts, then the error and the state.
    static constexpr int kError = -1;
    // The two marks are negative so that they cannot be mistaken for an index into kTexts.
    static constexpr int kState = -2;
    static const std::vector<std::pair<std::string_view, int>> keys = [] {
        std::vector<std::pair<std::string_view, int>> k;
        for (std::size_t i = 0; i < std::size(kTexts); ++i) k.emplace_back(kTexts[i].first, static_cast<int>(i));
        k.emplace_back("Error", kError);
        k.emplace_back("State", kState);
        std::sort(k.begin(), k.end());
        return k;
    }();
    out += '{';
    // The sorted keys put "Error" first and "State" last, after "SqlStatement".
    for (const auto& [name, which] : keys) {
        if (out.back() != '{') out += ',';
        AppendJsonString(out, name);
        out += ':';
        if (which == kError) {
            // The message is appended as UTF-8 without decoding, unlike the texts. No error prints
            // null, while an empty message prints an empty string.
            if (error)
                AppendJsonString(out, *error);
            else
                out += "null";
        } else if (which == kState) {
            // StateToJson's keys, in their order.
            const auto text = [&out](const char* key, const std::string& bytes) {
                out += key;
                AppendBytes(out, bytes, CodePage::Cp1252);
            };
            // The literals carry the braces and commas of the nested object, so a new key has to
            // be put in at its sorted place with its own comma. The masks are printed as plain
            // numbers, without quotes.
            text("{\"ClassText\":", state.ClassText);
            text(",\"GenderCode\":", state.GenderCode);
            out += ",\"JobMask\":" + std::to_string(state.JobMask);
            text(",\"JobMaskHex\":", state.JobMaskHex);
            out += ",\"LocationMask\":" + std::to_string(state.LocationMask);
            text(",\"PositionText\":", state.PositionText);
            text(",\"RefineCode\":", state.RefineCode);
            text(",\"SlotsCode\":", state.SlotsCode);
            text(",\"TypeCode\":", state.TypeCode);
            text(",\"WeaponLevelCode\":", state.WeaponLevelCode);
            out += '}';
        } else {
            const auto member = kTexts[which].second;
            // PageOfText picks the page by the member itself, so the texts in one result can be in
            // different pages.
            AppendBytes(out, texts.*member, PageOfText(member, client));
        }
    }
    out += '}';
}

// Gives the texts alone, under the same keys and decoded with the same pages as in
// AppendResultJson, but without the error and the state.
json TextsToJson(const TItemTexts& texts, CodePage client) {
    json out = json::object();
    for (const auto& [name, text] : kTexts) out[name] = TextToJson(texts.*text, PageOfText(text, client));
    return out;
}

} // namespace veltrik::cli
