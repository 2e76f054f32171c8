#pragma once
// The bonus buttons of page "bonus" and the items of its three menus: the
// object name each is made with, its caption, where it stands and the
// command prefix a click begins.
#include <array>
#include <string_view>

namespace veltrik::ui {

struct TBonusRow {
    std::string_view Control; // object name of the button or menu item
    std::string_view Caption;
    int Group;               // 1: buttons of page "bonus"; 2..4: the first to third menu
    std::string_view Prefix; // " bonus bStr," ...
};

// All 56 rows: the eleven buttons, then the items of the three menus in menu order.
// Some prefixes differ from their captions ("bonus Hit rate" gives
// " bonus bHiRrate,"); they are kept as the server scripts know them.
inline constexpr std::array<TBonusRow, 56> BonusCommandTable{{
    // Buttons of page "bonus"
    {"Button1", "STR bonus", 1, " bonus bStr,"},
    {"Button3", "AGI bonus", 1, " bonus bAgi,"},
    {"Button4", "VIT bonus", 1, " bonus bVit,"},
    {"Button5", "INT bonus", 1, " bonus bInt,"},
    {"Button6", "DEX bonus", 1, " bonus bDex,"},
    {"Button7", "LUK bonus", 1, " bonus bLuk,"},
    {"Button12", "AllStats bonus", 1, " bonus bAllStats,"},
    {"Button8", "max HP", 1, " bonus bMaxHP,"},
    {"Button9", "max SP", 1, " bonus bMaxSP,"},
    {"Button10", "max HP rate", 1, " bonus bMaxHPrate,"},
    {"Button11", "max SP rate", 1, " bonus bMaxSPrate,"},
    // PopupMenu1, "general ATK"
    {"bonusATK1", "bonus ATK", 2, " bonus bAtk,"},
    {"bonusATK21", "bonus ATK2", 2, " bonus bAtk2,"},
    {"bonusATKrate1", "bonus ATK rate", 2, " bonus bAtkRate,"},
    {"bonusBaseATK1", "bonus Base ATK", 2, " bonus bBaseAtk,"},
    {"bonusMATK1", "bonus MATK", 2, " bonus bMAtk,"},
    {"bonusMATK11", "bonus MATK1", 2, " bonus bMAtk1,"},
    {"bonusMATK21", "bonus MATK2", 2, " bonus bMAtk2,"},
    {"bonusMATKrate1", "bonus MATK rate", 2, " bonus bMAtkRate,"},
    // PopupMenu2, "general DEF"
    {"bonusDEF1", "bonus Def", 3, " bonus bDef,"},
    {"bonusDEF21", "bonus Def2", 3, " bonus bDef2,"},
    {"bonusDEFrate1", "bonus Def rate", 3, " bonus bDefrate,"},
    {"bonusDEF2rate1", "bonus Def2 rate", 3, " bonus bDef2rate,"},
    {"bonusMDEF1", "bonus Mdef", 3, " bonus bMdef,"},
    {"bonusMDEF21", "bonus Mdef rate", 3, " bonus bMdefrate,"},
    {"bonusMDef2rate1", "bonus Mdef2 rate", 3, " bonus bMdef2rate,"},
    // PopupMenu3, "other Stats"
    {"bonusHit1", "bonus Hit", 4, " bonus bHit,"},
    {"bonusHitrate1", "bonus Hit rate", 4, " bonus bHiRrate,"},
    {"bonusCritical1", "bonus Critical", 4, " bonus bCritical,"},
    {"bonusCritcalrate1", "bonus Critcal rate", 4, " bonus bCriticalRate,"},
    {"bonusFlee1", "bonus Flee", 4, " bonus bFlee,"},
    {"bonusFleerate1", "bonus Flee rate", 4, " bonus bFleeRate,"},
    {"bonusFlee21", "bonus Flee2", 4, " bonus bFlee2,"},
    {"bonusFlee2rate1", "bonus Flee2 rate", 4, " bonus bFlee2Rate,"},
    {"bonusSpeed1", "bonus Speed", 4, " bonus bSpeed,"},
    {"bonusSpeedrate1", "bonus Speed rate", 4, " bonus bSpeedRate,"},
    {"bonusSpeedaddrate1", "bonus Speed add rate", 4, " bonus bSpeedAddRate,"},
    {"bonusAspd1", "bonus Aspd", 4, " bonus bAspd,"},
    {"bonusAspdrate1", "bonus Aspd rate", 4, " bonus bAspdRate,"},
    {"bonusAspdaddrate1", "bonus Aspd add rate", 4, " bonus bAspdAddRate,"},
    {"bonusAtkRange1", "bonus Atk Range", 4, " bonus bAtkRange,"},
    {"bonuscastrate1", "bonus castrate", 4, " bonus bCastrate,"},
    {"bonusUseSPrate1", "bonus Use SP rate", 4, " bonus bUseSPrate,"},
    {"bonusHPrecoveryrate1", "bonus HP recovery rate", 4, " bonus bHPrecovRate,"},
    {"bonusSPrecoveryrate1", "bonus SP recovery rate", 4, " bonus bSPrecovRate,"},
    {"bonusdoubblerate1", "bonus doubble rate", 4, " bonus bdoubleRate,"},
    {"bonusdoubleaddrate1", "bonus double add rate", 4, " bonus bdoubleAddRate,"},
    {"bonusPerfectHitrate1", "bonus Perfect Hit rate", 4, " bonus bPerfectHitRate,"},
    {"bonusPerfectHitaddrate1", "bonus Perfect Hit add rate", 4, " bonus bPerfectHitAddRate,"},
    {"bonusGetZenynum1", "bonus Get Zeny num", 4, " bonus bGetZenyNum,"},
    {"bonusaddGetZenynum1", "bonus add Get Zeny num", 4, " bonus bAddGetZenyNum,"},
    {"bonusCriticalDef1", "bonus Critical Def", 4, " bonus bCriticalDef,"},
    {"bonusNearAtkDef1", "bonus Near Atk Def", 4, " bonus bNearAtkDef,"},
    {"bonusLongAtkDef1", "bonus Long Atk Def", 4, " bonus bLongAtkDef,"},
    {"bonusMagicAtkDef1", "bonus Magic Atk Def", 4, " bonus bMagicAtkDef,"},
    {"bonusMiscAtkDef1", "bonus Misc Atk Def", 4, " bonus bMistAtkDef,"},
}};

// The row of a button or menu item by its object name; nullptr when none.
constexpr const TBonusRow* FindBonusRow(std::string_view control) {
    for (const auto& row : BonusCommandTable)
        if (row.Control == control) return &row;
    return nullptr;
}

} // namespace veltrik::ui
