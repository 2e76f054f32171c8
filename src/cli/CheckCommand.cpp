// veltrik-cli check [--data FOLDER] [--json] [--strict] FILE...: checks item
// database files the way the server reads them.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "lists/ItemCheck.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik::cli {

// Checks all the files into one report before any problem is printed, so a file that cannot be
// read gives status 2 with nothing on out. The input stream has no name because the files come
// from the arguments alone.
int RunCheck(const Arguments& args, std::istream&, std::ostream& out, std::ostream& err) {
    std::string data;
    bool asJson = false;
    bool strict = false; // notes count in the exit status too
    std::vector<std::string> files;
    CommandLine line("check", "Checks item database files as the server reads them, in the order given; one line "
                              "per problem, FILE:LINE: error|warning: message [code].");
    CLI::Option* dataOption = line.AddOption(line.App(), "--data", data, "FOLDER",
                                             "also looks the IDs up in the folder's display-name tables");
    line.AddFlag(line.App(), "--json", asJson, "the problems as a JSON array");
    line.AddFlag(line.App(), "--strict", strict, "notes count as errors in the exit status");
    line.AddOption(line.App(), "FILE", files, "FILE", "the item database files")->required();
    if (const std::optional<int> status = line.Parse(args, out, err)) return *status;
    // Whether --data was given is told by its count, not by its text: without it the check gets no
    // folder at all instead of an empty name.
    std::optional<std::string> dataFolder;
    if (dataOption->count() > 0) dataFolder = data;

    TCheckReport report;
    try {
        report = CheckItemFiles(files, dataFolder);
    } catch (const VeltrikError& e) {
        // The message may name any of the files or the folder, so MessageText gets them all and
        // leaves them unconverted.
        std::vector<std::string> names = files;
        if (dataFolder) names.push_back(*dataFolder);
        err << "veltrik-cli check: " << MessageText(e.what(), names) << '\n';
        return 2;
    }
    // The files named as given, the rest of the messages in UTF-8. JSON
    // strings are UTF-8: there a name that is none is read as Windows-1252.
    const auto text = [](std::string_view piece) { return Cp1252ToUtf8(piece); };
    // p.File is an index into report.Paths. The JSON branch needs the conversion because dump()
    // throws on a string that is not valid UTF-8, and no handler stands around it.
    const auto file = [&](std::uint32_t f) { return asJson ? NameAsUtf8(report.Paths[f]) : report.Paths[f]; };
    if (asJson) {
        // The ordered type keeps the keys as inserted, file first; the plain one would sort them.
        // With no problems the output is [].
        nlohmann::ordered_json json = nlohmann::ordered_json::array();
        for (const TCheckProblem& p : report.Problems) {
            json.push_back({{"file", file(p.File)},
                            {"line", p.Line},
                            {"severity", std::string(SeverityName(p.Severity))},
                            {"code", std::string(CodeName(p.Code))},
                            {"message", report.Message(p, text, file)}});
        }
        out << json.dump(2) << '\n';
    } else {
        for (const TCheckProblem& p : report.Problems) out << report.Format(p, text, file) << '\n';
    }
    // A buffered write may fail only when flushed, so the stream is tested afterwards. Lost output
    // gives 2 even where errors were found.
    out.flush();
    if (!out) {
        err << "veltrik-cli check: cannot write standard output\n";
        return 2;
    }
    // A report with notes alone gives 0, or 1 with --strict; errors give 1 either way.
    return report.HasErrors() || (strict && report.HasNotes()) ? 1 : 0;
}

} // namespace veltrik::cli
