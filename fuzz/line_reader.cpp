// An item database line read back and generated again without an edit gives
// the line back byte for byte, whatever it holds and whatever item it is
// read into.
#include "FuzzSupport.h"

#include "generate/ItemLine.h"
#include "lists/LineReader.h"

#include <string>

namespace {

using namespace veltrik;

// A form that already shows another item, every choice and box moved away
// from its start.
TItemDefinition BusyForm() {
    TItemDefinition item;
    item.Id = "501";
    item.ItemName = "Red_Potion";
    item.Slots = -1;
    item.Gender = 0;
    item.Refineable = 1;
    item.WeaponLevel = 4;
    item.ItemType = 9;
    item.Jobs.set();
    item.JobsAsHex = true;
    item.Locations.set();
    item.Description = "kept";
    for (auto& detail : item.Details) detail = TDetailLine{true, "x"};
    return item;
}

// Reads `line` into `item` and checks that the generation writes it back;
// returns what the read left in the buffer.
std::string ReadAndGenerate(const std::string& line, TItemDefinition& item, TGeneratorState& state) {
    std::string buffer = line;
    std::string scratch;
    ReadItemLine(item, buffer, scratch);
    VELTRIK_FUZZ_CHECK(item.FromFile && item.FromFile->Line == line);
    TItemTexts texts;
    GenerateItemLine(item, state, texts); // an unedited read never fails
    VELTRIK_FUZZ_CHECK(texts.ItemLine == line);
    VELTRIK_FUZZ_CHECK(BuildItemLine(item, state) == line);
    // With the client's tables too, unless a text they share with the line
    // holds a "#", which would end their entries.
    bool hashForTables = false;
    try {
        CheckClientTableValues(item);
    } catch (const veltrik::VeltrikError&) {
        hashForTables = true;
    }
    try {
        TItemTexts all;
        GenerateItemTexts(item, state, all);
        VELTRIK_FUZZ_CHECK(!hashForTables && all.ItemLine == line);
    } catch (const veltrik::VeltrikError&) {
        VELTRIK_FUZZ_CHECK(hashForTables);
    }
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(veltrik::fuzz::AsText(data, size));
    // One state for all generations, as on the form.
    TGeneratorState state;

    TItemDefinition fresh;
    const std::string rest = ReadAndGenerate(line, fresh, state);

    // The rest of the buffer read into the item just read, as a second
    // "Einfügen" does.
    ReadAndGenerate(rest, fresh, state);

    TItemDefinition busy = BusyForm();
    ReadAndGenerate(line, busy, state);
    return 0;
}
