// veltrik-cli check [--data FOLDER] [--json] [--strict] FILE...: checks item
// database files the way the server reads them.
#include "cli/Commands.h"
#include "cli/ItemJson.h"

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

int RunCheck(const Arguments& args, std::istream&, std::ostream& out, std::ostream& err) {
    constexpr const char* kUsage = "usage: veltrik-cli check [--data FOLDER] [--json] [--strict] FILE...";
    std::optional<std::string> dataFolder;
    bool asJson = false;
    bool strict = false; // notes count in the exit status too
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--json") {
            asJson = true;
        } else if (arg == "--strict") {
            strict = true;
        } else if (arg == "--data") {
            if (i + 1 >= args.size()) {
                err << "veltrik-cli check: --data needs a FOLDER (" << kUsage << ")\n";
                return 2;
            }
            dataFolder = args[++i];
        } else if (arg.starts_with("--")) {
            err << "veltrik-cli check: unknown argument \"" << arg << "\" (" << kUsage << ")\n";
            return 2;
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.empty()) {
        err << "veltrik-cli check: no FILE given (" << kUsage << ")\n";
        return 2;
    }

    TCheckReport report;
    try {
        report = CheckItemFiles(files, dataFolder);
    } catch (const VeltrikError& e) {
        std::vector<std::string> names = files;
        if (dataFolder) names.push_back(*dataFolder);
        err << "veltrik-cli check: " << MessageText(e.what(), names) << '\n';
        return 2;
    }
    // The files named as given, the rest of the messages in UTF-8. JSON
    // strings are UTF-8: there a name that is none is read as Windows-1252.
    const auto text = [](std::string_view piece) { return Cp1252ToUtf8(piece); };
    const auto file = [&](std::uint32_t f) { return asJson ? NameAsUtf8(report.Paths[f]) : report.Paths[f]; };
    if (asJson) {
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
    out.flush();
    if (!out) {
        err << "veltrik-cli check: cannot write standard output\n";
        return 2;
    }
    return report.HasErrors() || (strict && report.HasNotes()) ? 1 : 0;
}

} // namespace veltrik::cli
