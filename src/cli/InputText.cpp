#include "cli/InputText.h"

#include "cli/ItemJson.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <unistd.h>

namespace veltrik::cli {
namespace {

void CheckNotFolder(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw InputError(file + ": is a folder, not a file");
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
std::string WithoutExceptionTag(std::string what) {
    if (const auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
        what.erase(0, close + 2);
    return what;
}

// The keys of each object the parser is in, innermost last: nlohmann keeps
// the last value of a key given twice, so the parser's callback refuses the
// second one instead.
class KeysSeen {
public:
    // Follows the parser; throws InputError "<where()>: key "Id" given
    // twice" for a key its object holds already.
    template <typename Where>
    void Step(nlohmann::json::parse_event_t event, const nlohmann::json& parsed, const Where& where) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            open_.emplace_back();
        } else if (event == Event::object_end) {
            open_.pop_back();
        } else if (event == Event::key && !open_.empty()) {
            const std::string& key = parsed.get_ref<const std::string&>();
            if (!open_.back().insert(key).second) throw InputError(where() + ": key \"" + key + "\" given twice");
        }
    }

private:
    std::vector<std::unordered_set<std::string>> open_;
};

} // namespace

std::string ReadInput(const std::string& file, std::istream& standardInput) {
    if (file == "-") {
        std::ostringstream buffer;
        buffer << standardInput.rdbuf();
        if (standardInput.bad()) throw InputError("standard input: cannot be read");
        return buffer.str();
    }
    CheckNotFolder(file);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputError(file + ": cannot open the file");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw InputError(file + ": cannot read the file");
    return text;
}

nlohmann::json ParseJsonInput(const std::string& file, const std::string& source, std::istream& standardInput) {
    const std::string text = ReadInput(file, standardInput);
    KeysSeen keys;
    try {
        return nlohmann::json::parse(text, [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            keys.Step(event, parsed, [&] { return source; });
            return true;
        });
    } catch (const nlohmann::json::parse_error& e) {
        throw InputError(source + ": not valid JSON: " + WithoutExceptionTag(e.what()));
    } catch (const nlohmann::json::out_of_range& e) {
        throw InputError(source + ": " + WithoutExceptionTag(e.what()));
    }
}

InputStream::InputStream(const std::string& file, std::istream& standardInput) {
    if (file != "-") {
        source_ = file;
        CheckNotFolder(file);
        stream_.open(file, std::ios::in | std::ios::binary);
        if (!stream_) throw InputError(file + ": cannot open the file");
        return;
    }
    source_ = "standard input";
    // Standard input can be read only once: it goes into a temporary file,
    // removed from its folder at once, so nothing is left behind.
    std::string path = (std::filesystem::temp_directory_path() / "veltrik-cli-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw InputError("standard input: cannot create a temporary file");
    stream_.open(path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    ::close(fd);
    ::unlink(path.c_str());
    if (!stream_) throw InputError("standard input: cannot create a temporary file");
    char buffer[1 << 16];
    while (standardInput.read(buffer, sizeof buffer) || standardInput.gcount() > 0) {
        stream_.write(buffer, standardInput.gcount());
        if (!stream_) throw InputError("standard input: cannot be copied into a temporary file");
    }
    if (standardInput.bad()) throw InputError("standard input: cannot be read");
}

std::istream& InputStream::FromStart() {
    stream_.clear();
    stream_.seekg(0);
    if (!stream_) throw InputError(source_ + ": cannot be read again");
    return stream_;
}

nlohmann::json ParseJsonStream(InputStream& input, const nlohmann::json::parser_callback_t& callback) {
    using Event = nlohmann::json::parse_event_t;
    // Where the parser is, for a number it cannot hold: the element of the
    // top array and the last key.
    std::size_t element = 0;
    std::string key;
    KeysSeen keys;
    auto guarded = [&](int depth, Event event, nlohmann::json& parsed) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth)
            throw InputError(input.Source() + ": nesting deeper than " + std::to_string(kMaxJsonDepth) +
                             " levels (items[" + std::to_string(element) + "])");
        keys.Step(event, parsed, [&] { return input.Source() + ": items[" + std::to_string(element) + "]"; });
        if (event == Event::key) key = parsed.get<std::string>();
        const bool done = event == Event::object_end || event == Event::array_end || event == Event::value;
        const bool keep = callback ? callback(depth, event, parsed) : true;
        if (depth == 1 && done) {
            ++element;
            key.clear();
        }
        return keep;
    };
    try {
        return nlohmann::json::parse(input.FromStart(), guarded);
    } catch (const nlohmann::json::parse_error& e) {
        throw InputError(input.Source() + ": not valid JSON: " + WithoutExceptionTag(e.what()));
    } catch (const nlohmann::json::out_of_range& e) {
        std::string where = input.Source() + ": items[" + std::to_string(element) + "]";
        if (!key.empty()) where += "." + key;
        throw InputError(where + ": " + WithoutExceptionTag(e.what()));
    }
}

} // namespace veltrik::cli
