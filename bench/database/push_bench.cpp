// veltrik-cli db push of 6,000 and 60,000 item lines into a private MariaDB
// server's standard item_db2 table, MyISAM and InnoDB, next to the mariadb
// client's LOAD DATA LOCAL INFILE of the same rows in the same run, one
// after the other (A/B interleaved), each a program of its own started into
// an emptied table. The lines are the real item database's, repeated with
// IDs 1..N of their own.
// Counters: Ratio (push time over LOAD DATA time, the medians of the
// rounds), PushMs and LoadDataMs, PushPeakKiB and LoadDataPeakKiB (the
// largest resident memory of each program), and Same (1 when the table's
// CHECKSUM after the push is the one after LOAD DATA).
#include "database/ItemDatabase.h"

#include "common/LineFile.h"
#include "database/ItemTables.h"
#include "support/Corpus.h"
#include "support/Files.h"
#include "support/MariaDbServer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace veltrik {
namespace {

namespace fs = std::filesystem;

struct TRun {
    double Seconds = 0;
    long PeakKiB = 0;
    int Status = -1;
};

// Runs the program (found on PATH) with its output into `log`, and times it
// from its start to its end. Its peak memory is GNU time's report: the
// resident memory a child of this process reports for itself counts this
// process's too (the memory it was started from), GNU time's child only
// its own.
TRun RunProgram(const std::vector<std::string>& args, const fs::path& log) {
    const fs::path peak = log.parent_path() / "peak.txt";
    std::vector<std::string> copy = {"/usr/bin/time", "-f", "%M", "-o", peak.string()};
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return run;
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.PeakKiB = std::atol(test::GetFile(peak.string()).c_str());
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A value as LOAD DATA reads it with its default FIELDS and LINES.
void AppendTsv(std::string& out, const TSqlValue& v) {
    if (v.Is == TSqlValue::Kind::Null) {
        out += "\\N";
        return;
    }
    if (v.Is == TSqlValue::Kind::Integer) {
        out += std::to_string(v.Integer);
        return;
    }
    for (const char c : v.Text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
}

// One server for every case, with the table on both engines and the input
// files of both sizes.
struct PushFixture {
    test::MariaDbServer Server;
    std::string Error;
    std::string Cli = VELTRIK_CLI;

    PushFixture() {
        const std::string corpus = test::CorpusItemDb();
        if (!fs::exists(corpus)) {
            Error = "no corpus";
            return;
        }
        if (Error = Server.Start(); !Error.empty()) return;
        const fs::path schema = Server.Folder() / "schema.sql";
        test::PutFile(schema.string(), "CREATE DATABASE veltrik CHARACTER SET latin1;\nUSE veltrik;\n" +
                                           test::ItemTableSql("item_myisam", "MyISAM", false) +
                                           test::ItemTableSql("item_innodb", "InnoDB", false));
        if (Server.Client("", schema).Status != 0) {
            Error = "cannot create the tables";
            return;
        }
        for (const char* engine : {"myisam", "innodb"})
            test::PutOptionFile(Server.Folder() / (std::string(engine) + ".cnf"), Server.Socket(),
                                "user=root\npassword=\ndatabase=veltrik", "table=item_" + std::string(engine));
        for (const std::string& line : ReadLineFile(corpus))
            if (IsItemLine(line) && line.find(',') != std::string::npos) source.push_back(line);
        if (source.empty()) Error = "no item line in the corpus";
    }

    fs::path OptionFile(const std::string& engine) const { return Server.Folder() / (engine + ".cnf"); }
    fs::path Lines(std::size_t rows) const { return Server.Folder() / ("rows" + std::to_string(rows) + ".txt"); }
    fs::path Tsv(std::size_t rows) const { return Server.Folder() / ("rows" + std::to_string(rows) + ".tsv"); }

    // The item lines (CR LF) and the same rows for LOAD DATA, once per size.
    std::string MakeInput(std::size_t rows) {
        if (fs::exists(Tsv(rows))) return "";
        ItemDatabase db(ReadDatabaseSettings(OptionFile("myisam").string()), std::nullopt);
        std::string lines, tsv;
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string& line = source[i % source.size()];
            const std::string text = std::to_string(i + 1) + line.substr(line.find(','));
            TItemRow row;
            try {
                row = ItemLineToRow(text, db.Shape());
            } catch (const VeltrikError& e) {
                return "corpus line " + std::to_string(i % source.size() + 1) + ": " + e.what();
            }
            lines += text + "\r\n";
            for (std::size_t c = 0; c < row.Values.size(); ++c) {
                if (c) tsv += '\t';
                AppendTsv(tsv, row.Values[c]);
            }
            tsv += '\n';
        }
        test::PutFile(Lines(rows).string(), lines);
        test::PutFile(Tsv(rows).string(), tsv);
        return "";
    }

    std::string Checksum(const std::string& table) { return Server.Sql("CHECKSUM TABLE " + table, "veltrik").Out; }

private:
    std::vector<std::string> source;
};

PushFixture& Fixture() {
    static PushFixture fixture;
    return fixture;
}

// The client, where the server's programs are.
const std::string kMariadb = [] {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"})
        for (const char* name : {"mariadb", "mysql"})
            if (fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
    return std::string("/usr/bin/mariadb");
}();

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_PushNextToLoadData(benchmark::State& state) {
    PushFixture& fx = Fixture();
    if (!fx.Error.empty()) {
        state.SkipWithError(fx.Error.c_str());
        return;
    }
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string engine = state.range(1) ? "innodb" : "myisam";
    const std::string table = "item_" + engine;
    if (const std::string error = fx.MakeInput(rows); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path log = fx.Server.Folder() / "bench.log";
    const std::vector<std::string> push = {
        fx.Cli, "db", "push", "--defaults-file", fx.OptionFile(engine).string(), fx.Lines(rows).string()};
    const std::vector<std::string> load = {kMariadb,
                                           "--no-defaults",
                                           "--socket=" + fx.Server.Socket().string(),
                                           "-u",
                                           "root",
                                           "--default-character-set=latin1",
                                           "--local-infile=1",
                                           "veltrik",
                                           "-e",
                                           "LOAD DATA LOCAL INFILE '" + fx.Tsv(rows).string() + "' INTO TABLE " +
                                               table + " CHARACTER SET latin1"};
    std::vector<double> pushSeconds, loadSeconds;
    long pushPeak = 0, loadPeak = 0;
    bool same = true;
    for (auto _ : state) {
        fx.Server.Sql("TRUNCATE " + table, "veltrik");
        const TRun pushed = RunProgram(push, log);
        state.PauseTiming();
        const std::string afterPush = fx.Checksum(table);
        fx.Server.Sql("TRUNCATE " + table, "veltrik");
        const TRun loaded = RunProgram(load, log);
        same = same && afterPush == fx.Checksum(table);
        state.ResumeTiming();
        if (pushed.Status != 0 || loaded.Status != 0) {
            state.SkipWithError(("a run failed, see " + log.string()).c_str());
            break;
        }
        pushSeconds.push_back(pushed.Seconds);
        loadSeconds.push_back(loaded.Seconds);
        pushPeak = std::max(pushPeak, pushed.PeakKiB);
        loadPeak = std::max(loadPeak, loaded.PeakKiB);
    }
    const double p = Median(pushSeconds), l = Median(loadSeconds);
    state.counters["Rows"] = static_cast<double>(rows);
    state.counters["PushMs"] = 1e3 * p;
    state.counters["LoadDataMs"] = 1e3 * l;
    state.counters["Ratio"] = l > 0 ? p / l : 0;
    state.counters["PushPeakKiB"] = static_cast<double>(pushPeak);
    state.counters["LoadDataPeakKiB"] = static_cast<double>(loadPeak);
    state.counters["Same"] = same ? 1 : 0;
}
BENCHMARK(BM_PushNextToLoadData)
    ->ArgNames({"rows", "innodb"})
    ->ArgsProduct({{6000, 60000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(7);

} // namespace
} // namespace veltrik
