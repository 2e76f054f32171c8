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

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

[[noreturn]] void Bad(const std::string& where, const std::string& what) { throw InputError(where + ": " + what); }

std::string TypeName(const json& value) { return value.type_name(); }

std::string StringFrom(const json& value, const std::string& where, CodePage page = CodePage::Cp1252) {
    if (!value.is_string()) Bad(where, "expected a string, got " + TypeName(value));
    return TextFromJson(value.get_ref<const std::string&>(), where, page);
}

bool BoolFrom(const json& value, const std::string& where) {
    if (!value.is_boolean()) Bad(where, "expected true or false, got " + TypeName(value));
    return value.get<bool>();
}

int ChoiceFrom(const json& value, CodeTable table, const std::string& where) {
    if (!value.is_number_integer())
        Bad(where, "expected a list index (an integer from -1 to " + std::to_string(TableSize(table) - 1) + "), got " +
                       (value.is_number() ? value.dump() : TypeName(value)));
    const auto last = static_cast<std::int64_t>(TableSize(table)) - 1;
    if (value.is_number_unsigned()) {
        const auto index = value.get<std::uint64_t>();
        if (index > static_cast<std::uint64_t>(last))
            Bad(where, "index " + value.dump() + " is past the list (last index " + std::to_string(last) + ")");
        return static_cast<int>(index);
    }
    const auto index = value.get<std::int64_t>();
    if (index < -1) Bad(where, "index " + value.dump() + " is below -1");
    if (index > last)
        Bad(where, "index " + value.dump() + " is past the list (last index " + std::to_string(last) + ")");
    return static_cast<int>(index);
}

template <typename Rows, std::size_t N>
std::bitset<N> CaptionsFrom(const json& value, const Rows& rows, const std::string& where) {
    if (!value.is_array()) Bad(where, "expected an array of captions, got " + TypeName(value));
    std::bitset<N> set;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const std::string caption = StringFrom(value[i], at);
        std::size_t row = 0;
        while (row < rows.size() && rows[row].Name != caption) ++row;
        if (row == rows.size()) Bad(at, "unknown caption " + Quote(value[i].get<std::string>()));
        set.set(row);
    }
    return set;
}

template <typename Rows, std::size_t N>
json CaptionsTo(const std::bitset<N>& set, const Rows& rows) {
    json out = json::array();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (set.test(row)) out.push_back(TextToJson(std::string(rows[row].Name)));
    return out;
}

// ---- the same reading from simdjson's values: any value ItemFromJson
// would refuse throws Decline (or the VeltrikError of a text the page cannot
// hold), and ItemFromDom gives up.
namespace dom = simdjson::dom;
struct Decline {};

std::string_view DomString(const dom::element& value) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) throw Decline{};
    return text;
}

bool DomBool(const dom::element& value) {
    bool flag = false;
    if (value.get_bool().get(flag) != simdjson::SUCCESS) throw Decline{};
    return flag;
}

dom::object DomObject(const dom::element& value) {
    dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) throw Decline{};
    return object;
}

// A list index in the list, as the parser gives 0 for "-0" too.
int DomChoice(const dom::element& value, CodeTable table) {
    std::int64_t index = 0;
    if (value.type() != dom::element_type::INT64 || value.get_int64().get(index) != simdjson::SUCCESS)
        throw Decline{};
    if (index < -1 || index > static_cast<std::int64_t>(TableSize(table)) - 1) throw Decline{};
    return static_cast<int>(index);
}

// Marks key number `which` of an object as read; a key given twice declines.
template <std::size_t N>
void Seen(std::bitset<N>& seen, std::size_t which) {
    if (seen.test(which)) throw Decline{};
    seen.set(which);
}

template <typename Rows, std::size_t N>
std::bitset<N> DomCaptions(const dom::element& value, const Rows& rows) {
    dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS) throw Decline{};
    std::bitset<N> set;
    for (const dom::element caption : array) {
        const std::string bytes = EncodeText(CodePage::Cp1252, DomString(caption));
        std::size_t row = 0;
        while (row < rows.size() && rows[row].Name != bytes) ++row;
        if (row == rows.size()) throw Decline{};
        set.set(row);
    }
    return set;
}

TDetailLine DomDetail(const dom::element& value, TDetailLine base, CodePage client) {
    std::bitset<2> seen;
    for (const dom::key_value_pair field : DomObject(value)) {
        if (field.key == "Enabled") {
            Seen(seen, 0);
            base.Enabled = DomBool(field.value);
        } else if (field.key == "Text") {
            Seen(seen, 1);
            base.Text = EncodeText(client, DomString(field.value));
        } else {
            throw Decline{};
        }
    }
    return base;
}

void DomDetails(TItemDefinition& item, const dom::element& value, CodePage client) {
    std::bitset<kDetailCount> seen;
    for (const dom::key_value_pair field : DomObject(value)) {
        std::size_t k = 0;
        while (k < DetailTable.size() && DetailTable[k].Name != field.key) ++k;
        if (k == DetailTable.size()) throw Decline{};
        Seen(seen, k);
        item.Details[k] = DomDetail(field.value, item.Details[k], client);
    }
}

std::optional<TLineOrigin> DomOrigin(const dom::element& value);

TDetailLine DetailFrom(const json& value, TDetailLine base, const std::string& where, CodePage client) {
    if (!value.is_object())
        Bad(where, "expected an object {\"Enabled\": bool, \"Text\": string}, got " + TypeName(value));
    for (const auto& [key, field] : value.items()) {
        if (key == "Enabled")
            base.Enabled = BoolFrom(field, where + ".Enabled");
        else if (key == "Text")
            base.Text = StringFrom(field, where + ".Text", client);
        else
            Bad(where, "unknown key " + Quote(key) + " (expected \"Enabled\" or \"Text\")");
    }
    return base;
}

// The choices of a line read back, under the names of the item's fields.
struct TOriginChoice {
    const char* Key;
    int TLineOrigin::*Member;
    CodeTable Table;
};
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

std::optional<TLineOrigin> OriginFrom(const json& value, const std::string& where) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_object())
        Bad(where, "expected null or an object {\"Line\": string, \"Choices\": {...}}, got " + TypeName(value));
    TLineOrigin origin;
    bool line = false;
    for (const auto& entry : value.items()) {
        const std::string& key = entry.key();
        if (key == "Line") {
            origin.Line = StringFrom(entry.value(), where + ".Line");
            line = true;
        } else if (key == "Choices") {
            const json& choices = entry.value();
            const std::string at = where + ".Choices";
            if (!choices.is_object()) Bad(at, "expected an object of list indexes, got " + TypeName(choices));
            for (const TOriginChoice& c : kOriginChoices)
                if (!choices.contains(c.Key)) Bad(at, std::string("the key \"") + c.Key + "\" is missing");
            for (const auto& choice : choices.items()) {
                const auto found = std::find_if(kOriginChoices.begin(), kOriginChoices.end(),
                                                [&choice](const TOriginChoice& c) { return c.Key == choice.key(); });
                if (found == kOriginChoices.end()) Bad(at, "unknown key " + Quote(choice.key()));
                origin.*found->Member = ChoiceFrom(choice.value(), found->Table, at + "." + choice.key());
            }
        } else {
            Bad(where, "unknown key " + Quote(key) + " (expected \"Line\" or \"Choices\")");
        }
    }
    if (!line) Bad(where, "the key \"Line\" is missing");
    if (!value.contains("Choices")) Bad(where, "the key \"Choices\" is missing");
    return origin;
}

std::optional<TLineOrigin> DomOrigin(const dom::element& value) {
    if (value.is_null()) return std::nullopt;
    TLineOrigin origin;
    std::bitset<2> seen;
    for (const dom::key_value_pair field : DomObject(value)) {
        if (field.key == "Line") {
            Seen(seen, 0);
            origin.Line = EncodeText(CodePage::Cp1252, DomString(field.value));
        } else if (field.key == "Choices") {
            Seen(seen, 1);
            std::bitset<kOriginChoices.size()> choices;
            for (const dom::key_value_pair choice : DomObject(field.value)) {
                std::size_t c = 0;
                while (c < kOriginChoices.size() && kOriginChoices[c].Key != choice.key) ++c;
                if (c == kOriginChoices.size()) throw Decline{};
                Seen(choices, c);
                origin.*kOriginChoices[c].Member = DomChoice(choice.value, kOriginChoices[c].Table);
            }
            if (!choices.all()) throw Decline{};
        } else {
            throw Decline{};
        }
    }
    if (!seen.all()) throw Decline{};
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

struct TField {
    TReader Read;
    TWriter Write;
    TAppender Append = {};
    TDomReader ReadDom = {};
};

void AppendBytes(std::string& out, std::string_view bytes, CodePage page) {
    AppendJsonString(out, DecodeText(page, bytes));
}

// What the dump of CaptionsTo prints.
template <typename Rows, std::size_t N>
void AppendCaptions(std::string& out, const std::bitset<N>& set, const Rows& rows) {
    out += '[';
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!set.test(row)) continue;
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
    number("{\"Choices\":{\"Gender\":", origin->Gender);
    number(",\"ItemType\":", origin->ItemType);
    number(",\"Refineable\":", origin->Refineable);
    number(",\"Slots\":", origin->Slots);
    number(",\"WeaponLevel\":", origin->WeaponLevel);
    out += "},\"Line\":";
    AppendBytes(out, origin->Line, CodePage::Cp1252);
    out += '}';
}

TField Text(std::string TItemDefinition::*member, TextTarget of = TextTarget::Server) {
    return {[member, of](TItemDefinition& item, const json& v, const std::string& w, CodePage client) {
                item.*member = StringFrom(v, w, PageOf(of, client));
            },
            [member, of](const TItemDefinition& item, CodePage client) {
                return TextToJson(item.*member, PageOf(of, client));
            },
            [member, of](std::string& out, const TItemDefinition& item, CodePage client) {
                AppendBytes(out, item.*member, PageOf(of, client));
            },
            [member, of](TItemDefinition& item, const dom::element& v, CodePage client) {
                item.*member = EncodeText(PageOf(of, client), DomString(v));
            }};
}

// The one display name: the server's bytes, and the client's when its code
// page is another.
TField DisplayNameField() {
    return {[](TItemDefinition& item, const json& v, const std::string& w, CodePage client) {
                if (!v.is_string()) Bad(w, "expected a string, got " + TypeName(v));
                try {
                    SetDisplayName(item, v.get_ref<const std::string&>(), client);
                } catch (const UnwritableCharacter& e) {
                    if (e.Page() != kServerCodePage) throw UnwritableText(w + ": " + e.what());
                    Bad(w, e.what());
                } catch (const VeltrikError& e) {
                    Bad(w, e.what());
                }
            },
            [](const TItemDefinition& item, CodePage client) {
                const TDisplayNameBytes name = DisplayNameFor(item, client);
                return TextToJson(name.Bytes, name.Page);
            },
            [](std::string& out, const TItemDefinition& item, CodePage client) {
                const TDisplayNameBytes name = DisplayNameFor(item, client);
                AppendBytes(out, name.Bytes, name.Page);
            },
            [](TItemDefinition& item, const dom::element& v, CodePage client) {
                SetDisplayName(item, DomString(v), client);
            }};
}

TField Choice(int TItemDefinition::*member, CodeTable table) {
    return {[member, table](TItemDefinition& item, const json& v, const std::string& w, CodePage) {
                item.*member = ChoiceFrom(v, table, w);
            },
            [member](const TItemDefinition& item, CodePage) { return json(item.*member); },
            [member](std::string& out, const TItemDefinition& item, CodePage) { out += std::to_string(item.*member); },
            [member, table](TItemDefinition& item, const dom::element& v, CodePage) {
                item.*member = DomChoice(v, table);
            }};
}

TField Flag(bool TItemDefinition::*member) {
    return {[member](TItemDefinition& item, const json& v, const std::string& w, CodePage) {
                item.*member = BoolFrom(v, w);
            },
            [member](const TItemDefinition& item, CodePage) { return json(item.*member); },
            [member](std::string& out, const TItemDefinition& item, CodePage) {
                out += item.*member ? "true" : "false";
            },
            [member](TItemDefinition& item, const dom::element& v, CodePage) { item.*member = DomBool(v); }};
}

// Every field in the order of the record; the keys are the field names.
const std::vector<std::pair<std::string, TField>>& Fields() {
    static const std::vector<std::pair<std::string, TField>> fields = [] {
        using D = TItemDefinition;
        std::vector<std::pair<std::string, TField>> f;
        f.emplace_back("Id", Text(&D::Id));
        f.emplace_back("ItemName", Text(&D::ItemName));
        f.emplace_back("DisplayName", DisplayNameField());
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
        f.emplace_back("Jobs", TField{[](D& item, const json& v, const std::string& w, CodePage) {
                                          item.Jobs =
                                              CaptionsFrom<decltype(JobMaskTable), JobSet().size()>(v, JobMaskTable, w);
                                      },
                                      [](const D& item, CodePage) { return CaptionsTo(item.Jobs, JobMaskTable); },
                                      [](std::string& out, const D& item, CodePage) {
                                          AppendCaptions(out, item.Jobs, JobMaskTable);
                                      },
                                      [](D& item, const dom::element& v, CodePage) {
                                          item.Jobs = DomCaptions<decltype(JobMaskTable), JobSet().size()>(
                                              v, JobMaskTable);
                                      }});
        f.emplace_back("UseJobMaskFromFile", Flag(&D::UseJobMaskFromFile));
        f.emplace_back("JobMaskFromFile", Text(&D::JobMaskFromFile));
        f.emplace_back("Locations",
                       TField{[](D& item, const json& v, const std::string& w, CodePage) {
                                  item.Locations = CaptionsFrom<decltype(EquipLocationTable), LocationSet().size()>(
                                      v, EquipLocationTable, w);
                              },
                              [](const D& item, CodePage) { return CaptionsTo(item.Locations, EquipLocationTable); },
                              [](std::string& out, const D& item, CodePage) {
                                  AppendCaptions(out, item.Locations, EquipLocationTable);
                              },
                              [](D& item, const dom::element& v, CodePage) {
                                  item.Locations = DomCaptions<decltype(EquipLocationTable), LocationSet().size()>(
                                      v, EquipLocationTable);
                              }});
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
            TField{[](D& item, const json& v, const std::string& w, CodePage client) {
                       if (!v.is_object()) Bad(w, "expected an object keyed by detail names, got " + TypeName(v));
                       for (const auto& [key, value] : v.items()) {
                           std::size_t k = 0;
                           while (k < DetailTable.size() && DetailTable[k].Name != key) ++k;
                           if (k == DetailTable.size())
                               Bad(w, "unknown detail " + Quote(key) + " (expected DetailClass ... DetailProperty)");
                           item.Details[k] = DetailFrom(value, item.Details[k], w + "." + key, client);
                       }
                   },
                   [](const D& item, CodePage client) {
                       json out = json::object();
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
                           std::sort(rows.begin(), rows.end(), [](const TDetailRow* a, const TDetailRow* b) {
                               return std::string_view(a->Name) < std::string_view(b->Name);
                           });
                           return rows;
                       }();
                       out += '{';
                       for (const TDetailRow* row : byName) {
                           if (out.back() != '{') out += ',';
                           const TDetailLine& d = item.Detail(row->Kind);
                           AppendJsonString(out, row->Name);
                           out += d.Enabled ? ":{\"Enabled\":true,\"Text\":" : ":{\"Enabled\":false,\"Text\":";
                           AppendBytes(out, d.Text, client);
                           out += '}';
                       }
                       out += '}';
                   },
                   [](D& item, const dom::element& v, CodePage client) { DomDetails(item, v, client); }});
        f.emplace_back("FromFile", TField{[](D& item, const json& v, const std::string& w, CodePage) {
                                              item.FromFile = OriginFrom(v, w);
                                          },
                                          [](const D& item, CodePage) { return OriginTo(item.FromFile); },
                                          [](std::string& out, const D& item, CodePage) {
                                              AppendOrigin(out, item.FromFile);
                                          },
                                          [](D& item, const dom::element& v, CodePage) {
                                              item.FromFile = DomOrigin(v);
                                          }});
        return f;
    }();
    return fields;
}

} // namespace

json TextToJson(const std::string& bytes, CodePage page) { return json(DecodeText(page, bytes)); }

std::string TextFromJson(const std::string& utf8, const std::string& where, CodePage page) {
    try {
        return EncodeText(page, utf8);
    } catch (const UnwritableCharacter& e) {
        if (e.Page() != kServerCodePage) throw UnwritableText(where + ": " + e.what());
        Bad(where, e.what());
    } catch (const VeltrikError& e) {
        Bad(where, e.what());
    }
}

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

TItemDefinition ItemFromJson(const json& j, TItemDefinition base, const std::string& where, CodePage client) {
    if (!j.is_object()) Bad(where, "expected an item object, got " + TypeName(j));
    static const std::unordered_map<std::string_view, const TField*> byKey = [] {
        std::unordered_map<std::string_view, const TField*> fields;
        for (const auto& [name, field] : Fields()) fields.emplace(name, &field);
        return fields;
    }();
    std::string at = where + "."; // "<where>.<key>", one string for every key
    const std::size_t stem = at.size();
    for (const auto& [key, value] : j.get_ref<const json::object_t&>()) {
        const auto found = byKey.find(key);
        if (found == byKey.end()) Bad(where, "unknown key " + Quote(key));
        at.resize(stem);
        at += key;
        found->second->Read(base, value, at, client);
    }
    return base;
}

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
        std::bitset<64> seen;
        std::size_t next = 0;
        for (const dom::key_value_pair field : DomObject(j)) {
            if (next >= byName.size() || byName[next].first != field.key) {
                const auto found = std::lower_bound(byName.begin(), byName.end(),
                                                    std::pair<std::string_view, std::size_t>(field.key, 0));
                if (found == byName.end() || found->first != field.key) return false;
                next = static_cast<std::size_t>(found - byName.begin());
            }
            const std::size_t which = byName[next++].second;
            Seen(seen, which);
            Fields()[which].second.ReadDom(item, field.value, client);
        }
    } catch (const Decline&) {
        return false;
    } catch (const VeltrikError&) {
        return false; // a text the page cannot hold: ItemFromJson names it
    }
    return true;
}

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

void AppendText(std::string& out, std::string_view bytes, CodePage page) {
    AppendJsonString(out, DecodeText(page, bytes));
}

} // namespace

void AppendResultJson(std::string& out, const TItemTexts& texts, const TGeneratorState& state,
                      const std::optional<std::string>& error, CodePage client) {
    // The keys in the order a JSON object (a std::map) prints them: the
    // texts by their index in kTexts, then the error and the state.
    static constexpr int kError = -1;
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
    for (const auto& [name, which] : keys) {
        if (out.back() != '{') out += ',';
        AppendJsonString(out, name);
        out += ':';
        if (which == kError) {
            if (error)
                AppendJsonString(out, *error);
            else
                out += "null";
        } else if (which == kState) {
            // StateToJson's keys, in their order.
            const auto text = [&out](const char* key, const std::string& bytes) {
                out += key;
                AppendText(out, bytes, CodePage::Cp1252);
            };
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
            AppendText(out, texts.*member, PageOfText(member, client));
        }
    }
    out += '}';
}

json TextsToJson(const TItemTexts& texts, CodePage client) {
    json out = json::object();
    for (const auto& [name, text] : kTexts) out[name] = TextToJson(texts.*text, PageOfText(text, client));
    return out;
}

} // namespace veltrik::cli
