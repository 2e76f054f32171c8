// veltrik-cli read [--item FILE] [--each-line] [--client-codepage NAME]: reads item database lines
// from standard input back into an item, as "Einfügen" of a list window does.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/Encoding.h"
#include "lists/LineReader.h"
#include "lists/ServerReading.h"

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace veltrik::cli {
namespace {

struct ReadOptions {
    std::optional<std::string> ItemFile;
    bool EachLine = false;
    CodePage Client = CodePage::Cp1252;
};

// [--item FILE] [--each-line] [--client-codepage NAME]; none when the
// command is not to run, `status` then its exit status.
std::optional<ReadOptions> ParseReadArguments(const Arguments& args, std::ostream& out, std::ostream& err,
                                              int& status) {
    ReadOptions options;
    std::string itemFile;
    CommandLine line("read", "Reads an item database line (with --each-line: every line) from standard input back "
                             "into an item and writes it as JSON.");
    CLI::Option* item = line.AddOption(line.App(), "--item", itemFile, "FILE",
                                       "the JSON item object the lines are read into (default: the form as it starts)");
    line.AddFlag(line.App(), "--each-line", options.EachLine, "every line of standard input, as a JSON array");
    line.AddClientCodePage(line.App(), options.Client);
    if (const std::optional<int> parsed = line.Parse(args, out, err)) {
        status = *parsed;
        return std::nullopt;
    }
    if (item->count() > 0) options.ItemFile = itemFile;
    return options;
}

// The item every line is read into: the form as it starts, or the item
// object of FILE.
TItemDefinition BaseItem(const ReadOptions& options, std::istream& in) {
    if (!options.ItemFile) return TItemDefinition{};
    const std::string& file = *options.ItemFile;
    if (file == "-") throw InputError("--item cannot read standard input, which holds the lines");
    const std::string& source = file;
    const nlohmann::json j = ParseJsonInput(file, source, in);
    if (!j.is_object()) throw InputError(source + ": expected a JSON item object, got " + j.type_name());
    return ItemFromJson(j, TItemDefinition{}, source, options.Client);
}

// The size of the blocks --each-line writes.
constexpr std::size_t kWriteBlock = 1 << 20;

// One line end at the very end of the input is not part of the buffer.
void DropTrailingLineEnd(std::string& text) {
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n') || text.ends_with('\r'))
        text.pop_back();
}

// {"Item": ..., "PickBuffer": ..., "CodeScratch": ...} on one line.
void AppendReadObject(std::string& out, const TItemDefinition& item, const std::string& pickBuffer,
                      const std::string& codeScratch, CodePage client) {
    out += "{\"Item\":";
    AppendItemJson(out, item, client);
    out += ",\"PickBuffer\":";
    AppendJsonString(out, Cp1252ToUtf8(pickBuffer));
    out += ",\"CodeScratch\":";
    AppendJsonString(out, Cp1252ToUtf8(codeScratch));
    out += '}';
}

// {"Item": ..., "PickBuffer": ..., "CodeScratch": ...} in that order, pretty.
std::string ReadOne(const TItemDefinition& base, std::string pickBuffer, CodePage client) {
    TItemDefinition item = base;
    std::string codeScratch;
    ReadItemLine(item, pickBuffer, codeScratch);
    const nlohmann::json itemJson = ItemToJson(item, client);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["Item"] = nlohmann::ordered_json::parse(itemJson.dump());
    out["PickBuffer"] = TextToJson(pickBuffer).get<std::string>();
    out["CodeScratch"] = TextToJson(codeScratch).get<std::string>();
    return out.dump(2);
}

} // namespace

int RunRead(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err) {
    TItemDefinition base;
    int status = 0;
    const std::optional<ReadOptions> parsed = ParseReadArguments(args, out, err, status);
    if (!parsed) return status;
    const ReadOptions& options = *parsed;
    // What --each-line prints, written in large blocks.
    std::string pending;
    const auto write = [&out, &pending] {
        out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
        pending.clear();
    };
    try {
        base = BaseItem(options, in);
        if (!options.EachLine) {
            std::string input = ReadInput("-", in);
            DropTrailingLineEnd(input);
            out << ReadOne(base, std::move(input), options.Client) << '\n';
        } else {
            // Each line is printed as soon as it is read, so memory does not
            // grow with the number of lines.
            std::size_t count = 0;
            pending += '[';
            TItemDefinition item;
            std::string codeScratch;
            ForEachInputLine(in, "standard input", [&](std::string_view text) {
                std::string line(text);
                pending += count++ ? ",\n" : "\n";
                // A comment or blank line is no item: it stays the line it
                // is, so that no edit of the items can change it.
                const ServerVerdict verdict = ReadAsServer(line).Verdict;
                if (verdict == ServerVerdict::Comment || verdict == ServerVerdict::Blank) {
                    pending += "{\"Line\":";
                    AppendJsonString(pending, Cp1252ToUtf8(line));
                    pending += '}';
                } else {
                    item = base;
                    codeScratch.clear();
                    ReadItemLine(item, line, codeScratch);
                    AppendReadObject(pending, item, line, codeScratch, options.Client);
                }
                if (pending.size() >= kWriteBlock) write();
            });
            pending += count == 0 ? "]\n" : "\n]\n";
            write();
        }
    } catch (const InputError& e) {
        write();
        out.flush();
        err << "veltrik-cli read: " << e.what() << '\n';
        return 2;
    }
    out.flush();
    if (!out) {
        err << "veltrik-cli read: cannot write standard output\n";
        return 1;
    }
    return 0;
}

} // namespace veltrik::cli
