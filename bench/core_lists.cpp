// List files and the line reader on a large item database: a 200,000-line
// file made by repeating the real item_db.txt of the corpus.
#include "common/Error.h"
#include "common/LineFile.h"
#include "generate/ItemLine.h"
#include "lists/DuplicateLookup.h"
#include "lists/ItemCheck.h"
#include "lists/ItemList.h"
#include "lists/ListFilter.h"
#include "lists/LineReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <span>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kLines = 200000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A temporary db folder holding item_db.txt (the big file, as the corpus
// writes it: LF line ends) and a second folder for the yardsticks' writes.
struct BigListFixture {
    std::string Root, Db, SaveDb;
    std::string Bytes;              // the file as it lies on disk
    std::vector<std::string> Lines; // its lines
    std::string Error;

    BigListFixture() {
        const std::string corpus = std::string(VELTRIK_CORPUS_DIR) + "/item_db.txt";
        if (!veltrik::FileExists(corpus)) {
            Error = "corpus not present: " + corpus;
            return;
        }
        const std::vector<std::string> source = veltrik::ReadLineFile(corpus);
        if (source.empty()) {
            Error = "corpus file is empty";
            return;
        }
        Lines.reserve(kLines);
        while (Lines.size() < kLines) Lines.push_back(source[Lines.size() % source.size()]);
        for (const auto& line : Lines) {
            Bytes += line;
            Bytes += '\n';
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrik-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            Error = "mkdtemp failed";
            return;
        }
        Root = pattern;
        Db = Root + "/db";
        SaveDb = Root + "/save";
        std::filesystem::create_directory(Db);
        std::filesystem::create_directory(SaveDb);
        veltrik::WriteFileAtomically(Db + "/item_db.txt", Bytes);
        // The working folder, where the saves keep their backups.
        OldCwd = std::filesystem::current_path();
        std::filesystem::current_path(Root);
    }
    ~BigListFixture() {
        std::error_code ec;
        if (!OldCwd.empty()) std::filesystem::current_path(OldCwd, ec);
        if (!Root.empty()) std::filesystem::remove_all(Root, ec);
    }
    std::filesystem::path OldCwd;
};

BigListFixture& Fixture() {
    static BigListFixture fixture;
    return fixture;
}

bool Ready(benchmark::State& state) {
    if (!Fixture().Error.empty()) {
        state.SkipWithError(Fixture().Error.c_str());
        return false;
    }
    return true;
}

// The same bytes written whole with plain stdio, the yardstick of a save.
void PlainWrite(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// LoadList, with ReadWholeFile of the same file in the same run (untimed)
// as the yardstick: the counter LoadVsWholeRead is their ratio.
void BM_LoadList(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    veltrik::ItemList list(veltrik::ListKind::ItemDb);
    Clock::duration load{}, whole{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        list.LoadList(fx.Db);
        load += Clock::now() - t0;
        benchmark::DoNotOptimize(list.Lines().Views().data());

        state.PauseTiming();
        const auto t1 = Clock::now();
        std::string bytes = veltrik::ReadWholeFile(fx.Db + "/item_db.txt");
        whole += Clock::now() - t1;
        benchmark::DoNotOptimize(bytes.data());
        state.ResumeTiming();
    }
    if (list.Lines().size() != kLines) state.SkipWithError("wrong line count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.Bytes.size()));
    state.counters["Lines"] = static_cast<double>(list.Lines().size());
    state.counters["MB"] = static_cast<double>(fx.Bytes.size()) / 1e6;
    state.counters["WholeReadMs"] = 1e3 * Seconds(whole) / static_cast<double>(state.iterations());
    state.counters["LoadVsWholeRead"] = Seconds(load) / Seconds(whole);
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first load of a window: LoadList into an empty list, so every line's
// storage is new (the reload above reuses it). Yardstick as above.
void BM_LoadListFresh(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    Clock::duration load{}, whole{};
    std::size_t lines = 0;
    for (auto _ : state) {
        auto list = std::make_unique<veltrik::ItemList>(veltrik::ListKind::ItemDb);
        const auto t0 = Clock::now();
        list->LoadList(fx.Db);
        load += Clock::now() - t0;
        lines = list->Lines().size();

        state.PauseTiming();
        list.reset();
        const auto t1 = Clock::now();
        std::string bytes = veltrik::ReadWholeFile(fx.Db + "/item_db.txt");
        whole += Clock::now() - t1;
        benchmark::DoNotOptimize(bytes.data());
        state.ResumeTiming();
    }
    if (lines != kLines) state.SkipWithError("wrong line count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.Bytes.size()));
    state.counters["WholeReadMs"] = 1e3 * Seconds(whole) / static_cast<double>(state.iterations());
    state.counters["LoadVsWholeRead"] = Seconds(load) / Seconds(whole);
}
BENCHMARK(BM_LoadListFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// SaveList of a list with a line added (the save reads the file again under
// its lock, finds it unchanged, keeps the old one as a backup and writes the
// lines whole), with the same bytes (CR LF after every line) written whole
// in the same run: by plain fwrite and by the atomic whole-file write.
void BM_SaveList(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    // The list holds the file it saves (a list loaded from another folder
    // would write only its added lines after this one's).
    const std::string target = fx.SaveDb + "/item_db.txt";
    veltrik::WriteFileAtomically(target, fx.Bytes);
    veltrik::ItemList list(veltrik::ListKind::ItemDb);
    list.LoadList(fx.SaveDb);
    const std::string plain = fx.SaveDb + "/plain.txt";
    Clock::duration save{}, fwriteTime{}, atomicTime{};
    for (auto _ : state) {
        state.PauseTiming();
        // A list without changes of its own writes nothing.
        list.AddLine("30001,Red_Ribbon,Red Ribbon,4,20,,10,,1,,0,0xFFFFFFFF,7,2,256,,0,1,0,{},{},{}");
        state.ResumeTiming();
        const auto t0 = Clock::now();
        list.SaveList(fx.SaveDb);
        save += Clock::now() - t0;

        state.PauseTiming();
        const auto t1 = Clock::now();
        PlainWrite(plain, fx.Bytes);
        fwriteTime += Clock::now() - t1;
        const auto t2 = Clock::now();
        veltrik::WriteFileAtomically(plain, fx.Bytes);
        atomicTime += Clock::now() - t2;
        state.ResumeTiming();
    }
    // The save wrote the file it loaded, with the lines added.
    veltrik::ItemList reread(veltrik::ListKind::ItemDb);
    reread.LoadList(fx.SaveDb);
    if (veltrik::ReadWholeFile(target).compare(0, fx.Bytes.size(), fx.Bytes) != 0 || reread.Lines() != list.Lines())
        state.SkipWithError("the save lost or changed a line");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.Bytes.size()));
    const double n = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(fx.Bytes.size()) / 1e6;
    state.counters["SaveMs"] = 1e3 * Seconds(save) / n;
    state.counters["FwriteMs"] = 1e3 * Seconds(fwriteTime) / n;
    state.counters["SaveVsFwrite"] = Seconds(save) / Seconds(fwriteTime);
    state.counters["SaveVsAtomicWrite"] = Seconds(save) / Seconds(atomicTime);
}
// A fixed count: each round writes the 21 MB file three times.
BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A save of the big file that another program changed (one line in the
// middle) since the list read it, while the list added a line: read again
// under the lock, merged, backed up and written. The yardstick, timed in
// the same run, is the save without a merge as it was before (the lines
// joined and written whole); MergedVsPlainSave is their ratio (meant to
// stay within 2).
void BM_SaveMergedWithAnOutsideChange(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    const std::string folder = fx.Root + "/merge";
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/item_db.txt";
    std::string outside = fx.Bytes;
    const std::size_t middle = outside.find('\n', outside.size() / 2) + 1;
    outside.insert(middle, "// changed in an editor\n");
    Clock::duration merged{}, plain{};
    for (auto _ : state) {
        state.PauseTiming();
        veltrik::WriteFileAtomically(path, fx.Bytes);
        veltrik::ItemList list(veltrik::ListKind::ItemDb);
        list.LoadList(folder);
        list.AddLine("30001,Red_Ribbon,Red Ribbon,4,20,,10,,1,,0,0xFFFFFFFF,7,2,256,,0,1,0,{},{},{}");
        veltrik::WriteFileAtomically(path, outside);
        state.ResumeTiming();

        const auto t0 = Clock::now();
        list.SaveList(folder);
        merged += Clock::now() - t0;

        state.PauseTiming();
        if (list.Lines().size() != kLines + 2) state.SkipWithError("the merge lost a line");
        const auto t1 = Clock::now();
        // Every line with CR LF, as JoinLines writes them.
        veltrik::WriteFileAtomically(fx.SaveDb + "/plain.txt",
                                     veltrik::JoinLinesKeepingEnds(list.Lines().Views(), {}, veltrik::LineEnd::CrLf));
        plain += Clock::now() - t1;
        std::error_code ec;
        std::filesystem::remove_all(fx.Root + "/backup", ec);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["MergedMs"] = 1e3 * Seconds(merged) / n;
    state.counters["PlainSaveMs"] = 1e3 * Seconds(plain) / n;
    state.counters["MergedVsPlainSave"] = Seconds(merged) / Seconds(plain);
}
BENCHMARK(BM_SaveMergedWithAnOutsideChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The yardsticks on their own.
void BM_ReadWholeFile(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    for (auto _ : state) {
        std::string bytes = veltrik::ReadWholeFile(fx.Db + "/item_db.txt");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.Bytes.size()));
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FwriteWholeFile(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    const std::string saved = veltrik::JoinLines(fx.Lines);
    for (auto _ : state) PlainWrite(fx.SaveDb + "/plain.txt", saved);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.size()));
}
BENCHMARK(BM_FwriteWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// ReadItemLine over every line of the file, each into the same item as a
// user pressing "Einfügen" line after line.
void BM_ReadItemLineAll(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    veltrik::TItemDefinition item;
    std::string buffer, scratch;
    for (auto _ : state) {
        for (const std::string& line : fx.Lines) {
            buffer = line;
            veltrik::ReadItemLine(item, buffer, scratch);
        }
        benchmark::DoNotOptimize(item.Script.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fx.Lines.size()));
    state.counters["Lines"] = static_cast<double>(fx.Lines.size());
}
BENCHMARK(BM_ReadItemLineAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cut-based reader this program had before blocks were found by counting
// braces: every cut copies the rest of the buffer, at most 999 characters.
// Kept here only as the yardstick of the lossless reader.
namespace earlier {

std::string TakeUpTo(const std::string& buffer, char c) {
    const auto p = buffer.find(c);
    return p == std::string::npos ? std::string() : buffer.substr(0, p);
}
void DropThrough(std::string& buffer, char c, std::size_t k) {
    const auto p = buffer.find(c);
    const std::size_t start = (p == std::string::npos) ? k - 1 : p + k;
    if (start >= buffer.size()) {
        buffer.clear();
        return;
    }
    const std::size_t count = std::min<std::size_t>(999, buffer.size() - start);
    if (start == 0)
        buffer.resize(count);
    else
        buffer = buffer.substr(start, count);
}
void Decode(std::span<const veltrik::TReadCodeRow> table, const std::string& value, int& choice) {
    for (const auto& row : table)
        if (row.Value == value) {
            choice = row.Choice;
            return;
        }
}
void ReadItemLine(veltrik::TItemDefinition& item, std::string& pick, std::string& scratch) {
    auto text = [&](std::string& target) {
        target = TakeUpTo(pick, ',');
        DropThrough(pick, ',', 1);
    };
    auto code = [&](std::span<const veltrik::TReadCodeRow> table, int& choice) {
        scratch = TakeUpTo(pick, ',');
        Decode(table, scratch, choice);
        DropThrough(pick, ',', 1);
    };
    auto mask = [&](std::string& target, bool& fromFile) {
        scratch = TakeUpTo(pick, ',');
        target = scratch;
        fromFile = true;
        DropThrough(pick, ',', 1);
    };
    text(item.Id);
    text(item.ItemName);
    text(item.DisplayName);
    code(veltrik::ReadItemTypeTable, item.ItemType);
    text(item.Price);
    text(item.Sell);
    text(item.Weight);
    text(item.Attack);
    text(item.Defence);
    text(item.Range);
    code(veltrik::ReadSlotsTable, item.Slots);
    mask(item.JobMaskFromFile, item.UseJobMaskFromFile);
    text(item.Upper);
    code(veltrik::ReadGenderTable, item.Gender);
    mask(item.LocationMaskFromFile, item.UseLocationMaskFromFile);
    code(veltrik::ReadWeaponLevelTable, item.WeaponLevel);
    text(item.EquipLevel);
    code(veltrik::ReadRefineTable, item.Refineable);
    item.ViewId = TakeUpTo(pick, ',');
    DropThrough(pick, ',', 2);
    item.Script = TakeUpTo(pick, '}');
    DropThrough(pick, '{', 1);
    item.EquipScript = TakeUpTo(pick, '}');
    DropThrough(pick, '{', 1);
    item.UnequipScript = TakeUpTo(pick, '}');
}

} // namespace earlier

// Every line read back and generated again, with the lossless reader and,
// in the same run, with the earlier one. "Ratio" is lossless / earlier
// (asked: at most 1.5).
template <typename Read>
double ReadAndGenerateSeconds(const std::vector<std::string>& lines, Read read, std::size_t& generated) {
    const auto start = std::chrono::steady_clock::now();
    veltrik::TGeneratorState gen;
    veltrik::TItemTexts texts;
    std::string buffer, scratch;
    for (const std::string& line : lines) {
        veltrik::TItemDefinition item;
        buffer = line;
        read(item, buffer, scratch);
        try {
            veltrik::GenerateItemTexts(item, gen, texts);
            ++generated;
        } catch (const veltrik::VeltrikError&) {}
        benchmark::DoNotOptimize(texts.ItemLine.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadBackAndGenerate(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    double lossless = 0, cut = 0;
    std::size_t generated = 0;
    for (auto _ : state) {
        lossless += ReadAndGenerateSeconds(fx.Lines, veltrik::ReadItemLine, generated);
        cut += ReadAndGenerateSeconds(fx.Lines, earlier::ReadItemLine, generated);
    }
    state.counters["Ratio"] = lossless / cut;
    state.counters["LosslessMs"] = 1000 * lossless / static_cast<double>(state.iterations());
    state.counters["EarlierMs"] = 1000 * cut / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadBackAndGenerate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Finding, checking and the duplicate lookup on the same file, each next to
// LoadList in the same run (asked: filter at most 1x, check at most 5x), and
// the lookup of one item on the unchanged 200,000-line file next to the same
// lookup on a 2,000-line file (asked: at most 2x).
void BM_FindCheckAndLookUp(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    const std::string small = fx.Root + "/small";
    std::filesystem::create_directories(small);
    {
        std::string bytes;
        for (std::size_t i = 0; i < 2000; ++i) bytes += fx.Lines[i] + "\n";
        std::ofstream(small + "/item_db.txt", std::ios::binary) << bytes;
    }
    // The same lines with an ID and a name of their own each: the tables of
    // the check grow to 200,000 keys instead of finding repeats.
    const std::string unique = fx.Root + "/unique.txt";
    {
        std::string bytes;
        for (std::size_t i = 0; i < fx.Lines.size(); ++i) {
            const std::string& line = fx.Lines[i];
            const std::size_t first = line.find(','), second = line.find(',', first + 1);
            if (line.starts_with("//") || second == std::string::npos) continue;
            bytes += std::to_string(100000 + i) + "," + line.substr(first + 1, second - first - 1) + "_" +
                     std::to_string(i) + line.substr(second) + "\n";
        }
        std::ofstream(unique, std::ios::binary) << bytes;
    }
    veltrik::ItemList list(veltrik::ListKind::ItemDb);
    veltrik::ItemFileIndex index;
    // An item that is in neither file: what the lookup itself costs. (The
    // big file repeats the corpus, so an item found there brings thirty
    // clashes to the small file's one.)
    const std::string probe = "99999,No_Such_Item,No Such Item,4,,,,,,,,,,,,,,,,{},{},{}";
    veltrik::FindClashes(probe, index, fx.Db, nullptr); // both indexes built once
    veltrik::FindClashes(probe, index, small, nullptr);
    // LoadList as BM_LoadList times it: into a list that has been loaded
    // before (the first load into a fresh list also allocates every line,
    // and is not counted). Every phase's time is its sum over the rounds.
    list.LoadList(fx.Db);
    double load = 0, filter = 0, check = 0, checkUnique = 0, lookBig = 0, lookSmall = 0;
    const auto time = [](double& sum, auto&& fn) {
        const auto t0 = Clock::now();
        fn();
        sum += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        time(load, [&] { list.LoadList(fx.Db); });
        time(filter, [&] { benchmark::DoNotOptimize(veltrik::FilterLines(list.Lines().Views(), "knife").size()); });
        time(check, [&] {
            benchmark::DoNotOptimize(veltrik::CheckItemFiles({fx.Db + "/item_db.txt"}, std::nullopt).Problems.size());
        });
        time(checkUnique,
             [&] { benchmark::DoNotOptimize(veltrik::CheckItemFiles({unique}, std::nullopt).Problems.size()); });
        time(lookBig, [&] {
            for (int k = 0; k < 1000; ++k)
                benchmark::DoNotOptimize(veltrik::FindClashes(probe, index, fx.Db, nullptr).size());
        });
        time(lookSmall, [&] {
            for (int k = 0; k < 1000; ++k)
                benchmark::DoNotOptimize(veltrik::FindClashes(probe, index, small, nullptr).size());
        });
    }
    state.counters["FilterToLoad"] = filter / load;
    state.counters["CheckToLoad"] = check / load;
    state.counters["CheckUniqueToLoad"] = checkUnique / load;
    state.counters["LookupBigToSmall"] = lookBig / lookSmall;
    state.counters["LoadMs"] = load * 1e3 / static_cast<double>(state.iterations());
    state.counters["CheckMs"] = check * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindCheckAndLookUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The check on 200,000 distinct items (an ID and a name of their own each)
// next to LoadList of the same file (asked: at most 5x) and next to
// `mawk -F, '{n+=NF} END{print n}'` on it (asked: no slower). The mawk run
// is timed as a whole process; both ratios are printed.
void BM_CheckDistinctItems(benchmark::State& state) {
    if (!Ready(state)) return;
    const BigListFixture& fx = Fixture();
    const std::string folder = fx.Root + "/distinct";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/item_db.txt";
    {
        std::string bytes;
        std::size_t items = 0;
        for (std::size_t i = 0; items < kLines; ++i) {
            const std::string& line = fx.Lines[i % fx.Lines.size()];
            const std::size_t first = line.find(','), second = line.find(',', first + 1);
            if (line.starts_with("//") || second == std::string::npos) continue;
            bytes += std::to_string(100000 + items) + "," + line.substr(first + 1, second - first - 1) + "_" +
                     std::to_string(items) + line.substr(second) + "\n";
            ++items;
        }
        std::ofstream(file, std::ios::binary) << bytes;
    }
    const std::string mawk = "mawk -F, '{n+=NF} END{print n}' '" + file + "' > /dev/null";
    if (std::system("command -v mawk > /dev/null") != 0) {
        state.SkipWithError("mawk is not installed");
        return;
    }
    veltrik::ItemList list(veltrik::ListKind::ItemDb);
    list.LoadList(folder);
    double load = 0, check = 0, awk = 0;
    const auto time = [](double& sum, auto&& fn) {
        const auto t0 = Clock::now();
        fn();
        sum += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        time(load, [&] { list.LoadList(folder); });
        time(check, [&] { benchmark::DoNotOptimize(veltrik::CheckItemFiles({file}, std::nullopt).Problems.size()); });
        time(awk, [&] {
            // posix_spawn rather than fork: the check's pages stay the
            // parent's own, with no copy-on-write faults after it.
            pid_t pid = 0;
            const char* argv[] = {"sh", "-c", mawk.c_str(), nullptr};
            if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
                std::abort();
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        });
    }
    state.counters["CheckToLoad"] = check / load;
    state.counters["CheckToMawk"] = check / awk;
    state.counters["CheckMs"] = check * 1e3 / static_cast<double>(state.iterations());
    std::printf("check / LoadList: %.2f (at most 5), check / mawk: %.2f (at most 1)\n", check / load, check / awk);
}
BENCHMARK(BM_CheckDistinctItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
