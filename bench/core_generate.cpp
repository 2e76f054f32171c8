/*
 * Times GenerateItemTexts on one fixed item that is built once, before the timed loop.
 */
#include "generate/ItemLine.h"

#include <benchmark/benchmark.h>

namespace {

veltrik::TItemDefinition BenchItem() {
    veltrik::TItemDefinition item;
    item.Id = "30001";
    item.ItemName = "Red_Ribbon";
    item.DisplayName = "Red Ribbon";
    item.ItemType = 4;
    item.Price = "20";
    item.Sell = "10";
    item.Weight = "100";
    item.Defence = "3";
    item.Slots = 1;
    item.Jobs.set();
    item.Locations.set(0);
    item.EquipLevel = "10";
    // The script mixes commas, single quotes and a braced block, not just plain words.
    item.Script = "bonus bStr,2; bonus bAgi,'3'; if(a){b;}";
    item.Description = "A red ribbon.";
    for (auto& detail : item.Details) detail = {true, "text"};
    return item;
}

void BM_GenerateItemTexts(benchmark::State& bench) {
    const veltrik::TItemDefinition item = BenchItem();
    // State and texts outlive the rounds, so only the first one meets fresh objects.
    veltrik::TGeneratorState state;
    veltrik::TItemTexts texts;
    for (auto _ : bench) {
        veltrik::GenerateItemTexts(item, state, texts);
        // Keeps the compiler from treating the result as unused.
        benchmark::DoNotOptimize(texts.SqlStatement.data());
    }
}
BENCHMARK(BM_GenerateItemTexts);

} // namespace
