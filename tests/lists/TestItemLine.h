#pragma once
// The item the list tests write into their lists, and the line it gives.
#include "generate/ItemLine.h"
#include "model/ItemDefinition.h"

#include <string>

namespace veltrik::test {

// "30001", "Red_Ribbon": the item "überschreiben" and the adds write.
inline void MakeRedRibbon(TItemDefinition& item) {
    item.Id = "30001";
    item.ItemName = "Red_Ribbon";
}

// The item line of `item` as a generation of its own gives it.
inline std::string ItemLineOf(const TItemDefinition& item) {
    TGeneratorState state;
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    return texts.ItemLine;
}

} // namespace veltrik::test
