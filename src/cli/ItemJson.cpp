#include "cli/ItemJson.h"

#include "cli/InputText.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "generate/ClientTables.h"

#include <array>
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

using TReader = std::function<void(TItemDefinition&, const json&, const std::string&, CodePage)>;
using TWriter = std::function<json(const TItemDefinition&, CodePage)>;
// Appends what the writer's value prints, without building it; when it is
// left empty the value is built and printed.
using TAppender = std::function<void(std::string&, const TItemDefinition&, CodePage)>;

struct TField {
    TReader Read;
    TWriter Write;
    TAppender Append = {};
};

void AppendBytes(std::string& out, std::string_view bytes, CodePage page) {
    AppendJsonString(out, DecodeText(page, bytes));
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
            }};
}

TField Choice(int TItemDefinition::*member, CodeTable table) {
    return {[member, table](TItemDefinition& item, const json& v, const std::string& w, CodePage) {
                item.*member = ChoiceFrom(v, table, w);
            },
            [member](const TItemDefinition& item, CodePage) { return json(item.*member); },
            [member](std::string& out, const TItemDefinition& item, CodePage) { out += std::to_string(item.*member); }};
}

TField Flag(bool TItemDefinition::*member) {
    return {[member](TItemDefinition& item, const json& v, const std::string& w, CodePage) {
                item.*member = BoolFrom(v, w);
            },
            [member](const TItemDefinition& item, CodePage) { return json(item.*member); },
            [member](std::string& out, const TItemDefinition& item, CodePage) {
                out += item.*member ? "true" : "false";
            }};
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
                                      [](const D& item, CodePage) { return CaptionsTo(item.Jobs, JobMaskTable); }});
        f.emplace_back("UseJobMaskFromFile", Flag(&D::UseJobMaskFromFile));
        f.emplace_back("JobMaskFromFile", Text(&D::JobMaskFromFile));
        f.emplace_back("Locations",
                       TField{[](D& item, const json& v, const std::string& w, CodePage) {
                                  item.Locations = CaptionsFrom<decltype(EquipLocationTable), LocationSet().size()>(
                                      v, EquipLocationTable, w);
                              },
                              [](const D& item, CodePage) { return CaptionsTo(item.Locations, EquipLocationTable); }});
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
                   }});
        f.emplace_back("FromFile", TField{[](D& item, const json& v, const std::string& w, CodePage) {
                                              item.FromFile = OriginFrom(v, w);
                                          },
                                          [](const D& item, CodePage) { return OriginTo(item.FromFile); }});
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
