// The item codec of veltrik-cli: any JSON value is either refused with an
// InputError or read into an item that ItemToJson writes out whole, so that
// reading it back gives the same item over any base. Any bytes survive the
// way through a JSON string. An item simdjson's reading takes is the one
// ItemFromJson reads; and the input as an array of elements, read with the
// fast reading giving every element up, gives the elements and the message
// of the nlohmann parser alone.
#include "FuzzSupport.h"

#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include <simdjson.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace veltrik;

TItemDefinition OtherBase() {
    TItemDefinition item;
    item.Id = "1";
    item.Slots = 3;
    item.Gender = 0;
    item.ItemType = 4;
    item.Jobs.set(3);
    item.Locations.set(5);
    item.UseJobMaskFromFile = true;
    item.JobMaskFromFile = "0xFFFFFFFF";
    item.Script = "{ bonus bStr,1; }";
    item.Detail(DetailKind::DetailClass) = TDetailLine{true, "Weapon"};
    item.FromFile = TLineOrigin{"1,a,b", 1, 2, 0, 1, 3};
    return item;
}

// Each element handed on and the message the reading stopped with.
std::vector<std::string> Elements(const std::string& text, bool fast) {
    std::istringstream in(text);
    std::vector<std::string> got;
    const auto each = [&got](const nlohmann::json& element, const std::string& where) {
        got.push_back(where + " " + element.dump());
    };
    try {
        if (fast)
            cli::ForEachJsonElement(in, "in", [](const simdjson::dom::element&) { return false; }, each);
        else
            cli::ForEachJsonElement(in, "in", each);
    } catch (const cli::InputError& e) {
        got.push_back(e.what());
    }
    return got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = veltrik::fuzz::AsText(data, size);

    // Bytes as a JSON string and back.
    const std::string bytes(text);
    const nlohmann::json asJson = cli::TextToJson(bytes);
    VELTRIK_FUZZ_CHECK(asJson.is_string());
    (void)asJson.dump(); // throws on invalid UTF-8
    VELTRIK_FUZZ_CHECK(cli::TextFromJson(asJson.get<std::string>(), "bytes") == bytes);

    VELTRIK_FUZZ_CHECK(Elements(bytes, true) == Elements(bytes, false));

    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return 0;
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    TItemDefinition fromDom = OtherBase();
    const bool domRead = parser.parse(bytes).get(element) == simdjson::SUCCESS &&
                         cli::ItemFromDom(element, fromDom, CodePage::Cp1252);
    TItemDefinition item;
    try {
        item = cli::ItemFromJson(j, TItemDefinition{}, "item 1");
    } catch (const cli::InputError&) {
        VELTRIK_FUZZ_CHECK(!domRead);
        return 0;
    }
    // (Where j gives a key twice, simdjson's reading gives up, and the
    // parser of the commands refuses it.)
    if (domRead) VELTRIK_FUZZ_CHECK(fromDom == cli::ItemFromJson(j, OtherBase(), "item 1"));
    const nlohmann::json written = cli::ItemToJson(item);
    const TItemDefinition again = cli::ItemFromJson(written, TItemDefinition{}, "again");
    VELTRIK_FUZZ_CHECK(again == item);
    VELTRIK_FUZZ_CHECK(cli::ItemToJson(again) == written);
    VELTRIK_FUZZ_CHECK(cli::ItemFromJson(written, OtherBase(), "over another item") == item);
    // Through the text of the JSON, as veltrik-cli prints and reads it.
    const nlohmann::json reparsed = nlohmann::json::parse(written.dump());
    VELTRIK_FUZZ_CHECK(cli::ItemFromJson(reparsed, OtherBase(), "printed") == item);
    return 0;
}
