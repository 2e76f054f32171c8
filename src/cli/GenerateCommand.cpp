#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "generate/ItemLine.h"
#include "lists/ServerReading.h"

#include <simdjson.h>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace veltrik::cli {
namespace {

// An element of the input array: an item object, or an object as printed by
// "read" ({"Item": {...}, "PickBuffer": "...", "CodeScratch": "..."}), whose
// "Item" is the item. No item object has a key "Item", so the two cannot be
// confused.
TItemDefinition ElementItem(const nlohmann::json& element, const std::string& where, CodePage client) {
    if (element.is_object() && element.contains("Item")) {
        for (const auto& entry : element.items()) {
            const std::string& key = entry.key();
            const nlohmann::json& value = entry.value();
            if (key == "Item") continue;
            if (key != "PickBuffer" && key != "CodeScratch") throw InputError(where + ": unknown key \"" + key + "\"");
            if (!value.is_string())
                throw InputError(where + "." + key + ": expected a string, got " + value.type_name());
        }
        return ItemFromJson(element["Item"], TItemDefinition{}, where + ".Item", client);
    }
    return ItemFromJson(element, TItemDefinition{}, where, client);
}

// The line of an element {"Line": "..."} as "read --each-line" gives a
// comment or blank line: written back as it is. An "Item" beside it (a bulk
// edit of every element's item adds one) is ignored; another key, or a line
// the server would read as more than a comment or blank line, is refused.
std::optional<std::string> ElementLine(const nlohmann::json& element, const std::string& where) {
    if (!element.is_object() || !element.contains("Line")) return std::nullopt;
    for (const auto& entry : element.items())
        if (entry.key() != "Line" && entry.key() != "Item")
            throw InputError(where + ": unknown key \"" + entry.key() + "\" beside \"Line\"");
    const nlohmann::json& value = element["Line"];
    if (!value.is_string()) throw InputError(where + ".Line: expected a string, got " + value.type_name());
    std::string line = TextFromJson(value.get<std::string>(), where + ".Line");
    const ServerVerdict verdict = ReadAsServer(line).Verdict;
    if (verdict != ServerVerdict::Comment && verdict != ServerVerdict::Blank)
        throw InputError(where + ".Line: no comment or blank line; an item goes in \"Item\"");
    return line;
}

namespace dom = simdjson::dom;

// What ElementLine and ElementItem read from an element as simdjson parsed
// it; false where they would throw or the nlohmann parser would refuse the
// element, which then goes to them.
class FastElement {
public:
    explicit FastElement(CodePage client) : client_(client) {}

    // A comment or blank line ({"Line": ...}) into `line`, or an item into
    // `item`; `isLine` tells which.
    bool Read(const dom::element& element, bool& isLine, std::string& line, TItemDefinition& item) const {
        dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS) return false;
        std::optional<dom::element> lineValue, itemValue;
        for (const dom::key_value_pair field : object) {
            if (field.key == "Line") {
                if (lineValue) return false;
                lineValue = field.value;
            } else if (field.key == "Item") {
                if (itemValue) return false;
                itemValue = field.value;
            }
        }
        if (lineValue) {
            isLine = true;
            return ReadLine(object, *lineValue, itemValue, line);
        }
        isLine = false;
        if (!itemValue) return ItemFromDom(element, item, client_);
        // {"Item": {...}, "PickBuffer": "...", "CodeScratch": "..."}
        bool pick = false, scratch = false;
        for (const dom::key_value_pair field : object) {
            bool& seen = field.key == "PickBuffer" ? pick : scratch;
            if (field.key == "Item") continue;
            if ((field.key != "PickBuffer" && field.key != "CodeScratch") || seen || !field.value.is_string())
                return false;
            seen = true;
        }
        return ItemFromDom(*itemValue, item, client_);
    }

private:
    static bool ReadLine(const dom::object& object, const dom::element& value, const std::optional<dom::element>& item,
                         std::string& line) {
        if (object.size() != (item ? 2u : 1u)) return false;
        if (item && !PlainValue(*item, 1)) return false;
        std::string_view utf8;
        if (value.get_string().get(utf8) != simdjson::SUCCESS) return false;
        try {
            line = EncodeText(CodePage::Cp1252, utf8);
        } catch (const VeltrikError&) {
            return false;
        }
        const ServerVerdict verdict = ReadAsServer(line).Verdict;
        return verdict == ServerVerdict::Comment || verdict == ServerVerdict::Blank;
    }

    // A value that is passed over: the nlohmann parser takes it when no
    // object in it gives a key twice and it nests no deeper than it allows
    // (`depth`: the levels around it inside the element).
    static bool PlainValue(const dom::element& value, int depth) {
        if (depth + 1 >= kMaxJsonDepth) return false;
        dom::array array;
        if (value.get_array().get(array) == simdjson::SUCCESS) {
            for (const dom::element item : array)
                if (!PlainValue(item, depth + 1)) return false;
            return true;
        }
        dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS) return true;
        std::vector<std::string_view> keys;
        for (const dom::key_value_pair field : object) {
            if (std::find(keys.begin(), keys.end(), field.key) != keys.end()) return false;
            keys.push_back(field.key);
            if (!PlainValue(field.value, depth + 1)) return false;
        }
        return true;
    }

    CodePage client_;
};

// The results, held back until the whole input is read, so that bad input
// leaves standard output empty: in memory while they are small, then in a
// temporary file, removed from its folder at once, so that memory does not
// grow with the number of items. They go into the file in large blocks.
class Spool {
public:
    void Write(std::string_view text) {
        memory_ += text;
        if (memory_.size() >= kInMemory) Flush();
    }

    // Everything written, onto out.
    void CopyTo(std::ostream& out) {
        if (!file_) {
            out << memory_;
            return;
        }
        Flush();
        if (&out == &std::cout && SendToStandardOutput()) return;
        const int fd = ::fileno(file_);
        if (::lseek(fd, 0, SEEK_SET) != 0) throw VeltrikError("cannot read the results back from a temporary file");
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                throw VeltrikError("cannot read the results back from a temporary file");
            }
            out.write(buffer.data(), static_cast<std::streamsize>(got));
        }
    }

    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool() {
        if (file_) std::fclose(file_);
    }

private:
    // What is held in memory, onto the end of the temporary file.
    void Flush() {
        if (!file_) {
            file_ = std::tmpfile();
            if (!file_) throw VeltrikError("cannot create a temporary file for the results");
        }
        const int fd = ::fileno(file_);
        for (std::size_t at = 0; at < memory_.size();) {
            const ssize_t put = ::write(fd, memory_.data() + at, memory_.size() - at);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) throw VeltrikError("cannot write the results into a temporary file");
            at += static_cast<std::size_t>(put);
        }
        memory_.clear();
    }

    // The file onto the process's standard output by the kernel, without
    // passing through this process; false, with nothing written, when the
    // kernel cannot send it there.
    bool SendToStandardOutput() {
        std::cout.flush();
        const int from = ::fileno(file_);
        off_t at = 0;
        for (;;) {
            const ssize_t sent = ::sendfile(STDOUT_FILENO, from, &at, 1 << 30);
            if (sent == 0) return true;
            if (sent > 0) continue;
            if (errno == EINTR) continue;
            if (at == 0 && (errno == EINVAL || errno == ENOSYS)) return false;
            throw VeltrikError("cannot write standard output");
        }
    }

    static constexpr std::size_t kInMemory = 1 << 20;
    std::string memory_;
    std::FILE* file_ = nullptr;
};

constexpr int kPipeSize = 1 << 20;

struct TGenerateOptions {
    std::string File = "-";
    CodePage Client = CodePage::Cp1252;
};

} // namespace

int RunGenerate(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err) {
    TGenerateOptions options;
    CommandLine line("generate", "Reads a JSON array of item objects from FILE (none or \"-\": standard input), "
                                 "generates them in order and writes a JSON array of results.");
    line.AddClientCodePage(line.App(), options.Client);
    line.AddOption(line.App(), "FILE", options.File, "FILE", "the JSON array (none or \"-\": standard input)");
    if (const std::optional<int> status = line.Parse(args, out, err)) return *status;
    const std::string file = options.File;
    const CodePage client = options.Client;

    // One pass over the input: each item is checked and generated as soon
    // as it is parsed; its result waits in the spool.
    TGeneratorState state;
    TItemTexts texts;
    bool failed = false;
    std::size_t count = 0;
    Spool spool;
    std::string result;
    try {
        std::fstream opened;
        std::istream* input = &in;
        std::string source = "standard input";
        // A pipe into the process's standard input holds 64 KiB unless it
        // is asked for more: the writer and this process take turns less
        // often with a larger one (where the system allows it).
        if (file == "-" && &in == &std::cin) ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, kPipeSize);
        if (file != "-") {
            source = file;
            OpenInputFile(opened, file);
            input = &opened;
        }
        spool.Write("[");
        // The line as it came, also where item results hold theirs; the
        // generation's state and texts stay for the next item.
        const auto writeLine = [&](const std::string& line) {
            result = count++ ? ",\n" : "\n";
            const std::string utf8 = Cp1252ToUtf8(line);
            result += "{\"Error\":null,\"ItemLine\":";
            AppendJsonString(result, utf8);
            result += ",\"Line\":";
            AppendJsonString(result, utf8);
            result += '}';
            spool.Write(result);
        };
        // The item generated, or `error` when its text could not be read.
        const auto writeItem = [&](const TItemDefinition* item, std::optional<std::string> error) {
            result = count++ ? ",\n" : "\n";
            if (item) {
                try {
                    GenerateItemTexts(*item, state, texts, client);
                } catch (const VeltrikError& e) {
                    error = Cp1252ToUtf8(e.what());
                }
            }
            if (error) failed = true;
            AppendResultJson(result, texts, state, error, client);
            spool.Write(result);
        };
        const FastElement fast(client);
        bool isLine = false;
        std::string line;
        TItemDefinition item;
        ForEachJsonElement(
            *input, source,
            [&](const simdjson::dom::element& element) {
                item = TItemDefinition{};
                if (!fast.Read(element, isLine, line, item)) return false;
                if (isLine)
                    writeLine(line);
                else
                    writeItem(&item, std::nullopt);
                return true;
            },
            [&](const nlohmann::json& element, const std::string& where) {
                if (const std::optional<std::string> line = ElementLine(element, where)) return writeLine(*line);
                std::optional<TItemDefinition> read;
                try {
                    read = ElementItem(element, where, client);
                } catch (const UnwritableText& e) {
                    // A text the code page cannot hold fails this item alone.
                    return writeItem(nullptr, std::string(e.what()));
                }
                writeItem(&*read, std::nullopt);
            });
        if (input->bad()) throw InputError(source + ": cannot be read");
        spool.Write(count == 0 ? "]\n" : "\n]\n");
    } catch (const InputError& e) {
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 2;
    } catch (const VeltrikError& e) {
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 1;
    }
    try {
        spool.CopyTo(out);
    } catch (const VeltrikError& e) {
        out.flush();
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 1;
    }
    out.flush();
    if (!out) {
        err << "veltrik-cli generate: cannot write standard output\n";
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace veltrik::cli
