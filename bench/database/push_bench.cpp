// Pushing the real item database into a private MariaDB server's standard
// item_db2 table (MyISAM), next to the mariadb client importing the same
// rows as REPLACE statements in the same run. Counter Ratio: the push's
// time over the client's.
#include "database/ItemDatabase.h"

#include "generate/SqlStatement.h"
#include "common/LineFile.h"
#include "database/ItemTables.h"
#include "support/Corpus.h"
#include "support/Files.h"
#include "support/MariaDbServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace veltrik {
namespace {

// The rows as one REPLACE statement each, the way an administrator imports
// a dump with the client.
std::string ReplaceStatements(const PushPlan& plan) {
    std::string sql;
    for (const TItemRow& row : plan.Rows()) {
        sql += "REPLACE INTO `item_db2` VALUES (";
        for (std::size_t i = 0; i < row.Values.size(); ++i) {
            if (i) sql += ',';
            const TSqlValue& v = row.Values[i];
            if (v.Is == TSqlValue::Kind::Null)
                sql += "NULL";
            else if (v.Is == TSqlValue::Kind::Integer)
                sql += std::to_string(v.Integer);
            else
                sql += SqlQuoted(v.Text);
        }
        sql += ");\n";
    }
    return sql;
}

void BM_PushCorpusNextToClient(benchmark::State& state) {
    const std::string corpus = test::CorpusItemDb();
    if (!std::filesystem::exists(corpus)) {
        state.SkipWithError("no corpus");
        return;
    }
    test::MariaDbServer server;
    if (const std::string error = server.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path schema = server.Folder() / "schema.sql";
    test::PutFile(schema.string(), "CREATE DATABASE veltrik CHARACTER SET latin1;\nUSE veltrik;\n" +
                                       test::ItemTableSql("item_db2", "MyISAM", false));
    if (server.Client("", schema).Status != 0) {
        state.SkipWithError("cannot create the table");
        return;
    }
    const std::filesystem::path conf = server.Folder() / "bench.cnf";
    test::PutOptionFile(conf, server.Socket(), "user=root\npassword=\ndatabase=veltrik");
    const TDatabaseSettings settings = ReadDatabaseSettings(conf.string());
    const std::vector<std::string> lines = ReadLineFile(corpus);

    std::string statements;
    {
        ItemDatabase db(settings, std::nullopt);
        PushPlan plan(db.Shape());
        for (std::size_t i = 0; i < lines.size(); ++i) plan.AddLine(i + 1, lines[i]);
        statements = ReplaceStatements(plan);
        state.counters["Rows"] = static_cast<double>(plan.Rows().size());
    }
    const std::filesystem::path dump = server.Folder() / "replace.sql";
    test::PutFile(dump.string(), statements);

    double pushSeconds = 0, clientSeconds = 0;
    for (auto _ : state) {
        server.Sql("TRUNCATE item_db2", "veltrik");
        const auto start = std::chrono::steady_clock::now();
        {
            ItemDatabase db(settings, std::nullopt);
            const TPushOutcome outcome = PushLines(db, lines, true);
            benchmark::DoNotOptimize(outcome.Written);
        }
        const auto pushed = std::chrono::steady_clock::now();
        state.PauseTiming();
        server.Sql("TRUNCATE item_db2", "veltrik");
        const auto clientStart = std::chrono::steady_clock::now();
        if (server.Client("veltrik", dump).Status != 0) state.SkipWithError("the client's import failed");
        const auto clientEnd = std::chrono::steady_clock::now();
        state.ResumeTiming();
        pushSeconds += std::chrono::duration<double>(pushed - start).count();
        clientSeconds += std::chrono::duration<double>(clientEnd - clientStart).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["PushSeconds"] = pushSeconds / n;
    state.counters["ClientSeconds"] = clientSeconds / n;
    state.counters["Ratio"] = clientSeconds > 0 ? pushSeconds / clientSeconds : 0;
}
BENCHMARK(BM_PushCorpusNextToClient)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace veltrik
