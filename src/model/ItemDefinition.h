#pragma once
// The item as edited, the generator's remembered codes, the generated texts
// and all code tables. Texts are bytes, held exactly as typed, each in the
// code page of the files it goes to: the server's texts (the line's fields,
// the scripts) in Windows-1252, the client's texts (descriptions, the
// unidentified name, the detail lines) in the client's code page, and the
// resource name in CP949. The display name goes into both: DisplayName holds
// the server's bytes, ClientDisplayName the client's.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

// ---------------------------------------------------------------- code tables

struct TItemTypeRow {
    std::string_view Entry;      // list entry of the type choice
    std::string_view Code;       // type code of the line and the statement
    std::string_view ClassWords; // what the Class detail line proposes
};

struct TCodeRow {
    std::string_view Entry; // list entry of the choice box
    std::string_view Code;  // code written for it (may be empty)
};

// A job of the job mask. Its name stands for it in an item's JSON (and is
// what the form shows beside its box).
struct TJobRow {
    std::string_view Name;
    std::int32_t Bit;
};

// An equipment position of the location mask, named as a job is.
struct TLocationRow {
    std::string_view Name;
    std::int32_t Bit;
    std::string_view PositionWord; // ends with one blank
};

inline constexpr std::array<TItemTypeRow, 10> ItemTypeTable{{
    {"Usable Healing", "0", "Healing Item"},
    {"Usable Other", "2", "Usable Item"},
    {"Misc", "3", "Misc"},
    {"Weapon", "4", "Weapon"},
    {"Armor", "5", "Armor"},
    {"Card", "6", "Card"},
    {"Pet Egg", "7", "Pet Egg"},
    {"Pet Equipment", "8", "Pet Equipment"},
    {"Arrow", "10", "Arrow"},
    {"Scrolls or skillitems (like gemstones)", "11", "Scroll"},
}};

inline constexpr std::array<TCodeRow, 5> SlotsCodeTable{{
    {"Keine", ""},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
}};

// "M\xE4nnlich" is "Männlich" in Windows-1252.
inline constexpr std::array<TCodeRow, 3> GenderCodeTable{{
    {"M\xE4nnlich", "1"},
    {"Weiblich", "0"},
    {"Beide", "2"},
}};

inline constexpr std::array<TCodeRow, 2> RefineCodeTable{{
    {"Ja", "1"},
    {"Nein", "0"},
}};

inline constexpr std::array<TCodeRow, 5> WeaponLevelCodeTable{{
    {"Keins", ""},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
}};

inline constexpr std::array<TJobRow, 29> JobMaskTable{{
    {"Novice", 0x1},
    {"Super Novice", 0x800000},
    {"Swordman", 0x2},
    {"Knight", 0x80},
    {"K2", 0x2000},
    {"Crusader", 0x4000},
    {"C2", 0x200000},
    {"Mage", 0x4},
    {"Wizard", 0x200},
    {"Sage", 0x10000},
    {"Archer", 0x8},
    {"Gunslinger", 0x8000000},
    {"Hunter", 0x800},
    {"Bard", 0x80000},
    {"Dancer", 0x100000},
    {"Acolyte", 0x10},
    {"Priest", 0x100},
    {"Monk", 0x8000},
    {"Merchant", 0x20},
    {"Blacksmith", 0x400},
    {"Alchemist", 0x40000},
    {"Thief", 0x40},
    {"Assassin", 0x1000},
    {"Rouge", 0x20000},
    {"Ninja", 0x10000000},
    {"Teakwon", 0x1000000},
    {"Star Gladiator", 0x2000000},
    {"Soul Linker", 0x4000000},
    {"Wedding", 0x400000},
}};

inline constexpr std::array<TLocationRow, 11> EquipLocationTable{{
    {"Upper", 0x100, "Upper "},
    {"Mid", 0x200, "Mid "},
    {"Lower", 0x1, "Lower "},
    {"Rechte Hand (Waffe)", 0x2, "Right hand "},
    {"Linke Hand (Shild)", 0x20, "Left hand "},
    {"Armor", 0x10, "Body "},
    {"Garment", 0x4, "Garnment "},
    {"Foot Gear", 0x40, "Feed "},
    {"Accessior 1", 0x8, "Misc "},
    {"Accessior 2", 0x80, "Misc "},
    {"Arrow", 0x8000, "Arrow "},
}};

enum class CodeTable { ItemType, Slots, Gender, Refine, WeaponLevel };

// Number of list entries of a choice's table.
std::size_t TableSize(CodeTable table);
// The list entry of a row (nullopt outside the table).
std::optional<std::string_view> TableEntry(CodeTable table, int index);
// The choice of a text typed into a choice box: the index of the first row
// whose list entry is exactly that text (case and spaces count), -1 when no
// entry is (no entry selected).
int ChoiceIndexOfText(CodeTable table, std::string_view text);
// The code of the row with that index; nullopt for an index outside the table
// (the caller then keeps its stored code). An empty code is a code.
std::optional<std::string> LookupCode(CodeTable table, int index);
// The class words of an ItemType index; nullopt outside the table.
std::optional<std::string> ClassWordsOf(int itemTypeIndex);

// ---------------------------------------------------------------- the item

enum class DetailKind {
    DetailClass,
    DetailAttack,
    DetailDefense,
    DetailEquippedOn,
    DetailWeaponLevel,
    DetailRequiredLevel,
    DetailApplicableJob,
    DetailProperty,
};
inline constexpr std::size_t kDetailCount = 8;

// A detail line: its key in an item's JSON, and the name that messages
// about its text give it (also the caption of its box on the form).
struct TDetailRow {
    DetailKind Kind;
    std::string_view Name;    // "DetailClass" ...
    std::string_view Caption; // "Class:" ...
};

inline constexpr std::array<TDetailRow, kDetailCount> DetailTable{{
    {DetailKind::DetailClass, "DetailClass", "Class:"},
    {DetailKind::DetailAttack, "DetailAttack", "Attack:"},
    {DetailKind::DetailDefense, "DetailDefense", "Defense:"},
    {DetailKind::DetailEquippedOn, "DetailEquippedOn", "Equipped On:"},
    {DetailKind::DetailWeaponLevel, "DetailWeaponLevel", "Weapon Level:"},
    {DetailKind::DetailRequiredLevel, "DetailRequiredLevel", "Required Level:"},
    {DetailKind::DetailApplicableJob, "DetailApplicableJob", "Applicable Job:"},
    {DetailKind::DetailProperty, "DetailProperty", "Property:"},
}};

struct TDetailLine {
    bool Enabled = false; // the line's check box is checked; unchecked means its field is locked
    std::string Text;

    bool operator==(const TDetailLine&) const = default;
};

using JobSet = std::bitset<JobMaskTable.size()>;            // rows of JobMaskTable
using LocationSet = std::bitset<EquipLocationTable.size()>; // rows of EquipLocationTable

// The line an item was read back from. Generation writes each field as the
// line held it while the item still shows what the read put there, so codes
// outside the tables, empty fields, hex masks, blanks and any script survive;
// a field changed since is generated from the item. Choices are kept by the
// index the read left them at, since a code outside its table selects none.
struct TLineOrigin {
    std::string Line;
    int ItemType = 0;
    int Slots = 0;
    int Gender = 0;
    int Refineable = 0;
    int WeaponLevel = 0;

    bool operator==(const TLineOrigin&) const = default;
};

struct TItemDefinition {
    std::string Id;
    std::string ItemName;
    std::string DisplayName;
    // The display name in the client's code page when that is not
    // Windows-1252, set with DisplayName from the one typed text; empty: the
    // client's tables take DisplayName, converted.
    std::string ClientDisplayName;
    std::string Price;
    std::string Sell;
    std::string Weight;
    std::string Attack;
    std::string Defence;
    std::string Range;
    int Slots = 0; // SlotsCodeTable index, -1: no entry selected
    std::string Upper = "7";
    int Gender = 2;      // GenderCodeTable
    int Refineable = 0;  // RefineCodeTable
    int WeaponLevel = 0; // WeaponLevelCodeTable
    std::string ViewId = "0";
    std::string EquipLevel;
    std::string ResourceName;
    int ItemType = 0; // ItemTypeTable
    JobSet Jobs;
    bool UseJobMaskFromFile = false;
    std::string JobMaskFromFile;
    LocationSet Locations;
    bool UseLocationMaskFromFile = false;
    std::string LocationMaskFromFile;
    bool JobsAsHex = false;
    std::string Description;
    std::string Script;
    std::string EquipScript;
    std::string UnequipScript;
    std::string UnidentifiedDescription;
    std::string UnidentifiedName;
    std::array<TDetailLine, kDetailCount> Details{};
    std::optional<TLineOrigin> FromFile; // set by reading a line back

    TDetailLine& Detail(DetailKind kind) { return Details[static_cast<std::size_t>(kind)]; }
    const TDetailLine& Detail(DetailKind kind) const { return Details[static_cast<std::size_t>(kind)]; }

    bool operator==(const TItemDefinition&) const = default;
};

// ---------------------------------------------------------------- generator state and texts

struct TGeneratorState {
    std::string SlotsCode;
    std::string GenderCode;
    std::string RefineCode;
    std::string WeaponLevelCode;
    std::string TypeCode;
    std::int32_t JobMask = 0;
    std::int32_t LocationMask = 0;
    std::string JobMaskHex;
    std::string ClassText;
    std::string PositionText;

    bool operator==(const TGeneratorState&) const = default;
};

struct TItemTexts {
    std::string ItemLine;
    std::string SqlStatement;
    std::string IdNum2ItemDescTable;
    std::string IdNum2ItemDisplayNameTable;
    std::string IdNum2ItemResNameTable;
    std::string Num2ItemDescTable;
    std::string Num2ItemDisplayNameTable;
    std::string Num2ItemResNameTable;
    std::string ItemSlotCountTable;

    bool operator==(const TItemTexts&) const = default;
};

// The form as it starts ("NEU" asks before it throws a changed one away).
inline bool AtStartValues(const TItemDefinition& item) { return item == TItemDefinition{}; }

} // namespace veltrik
