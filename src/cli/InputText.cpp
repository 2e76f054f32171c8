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

} // namespace veltrik::cli

namespace veltrik::cli {
namespace {

using nlohmann::json;

// Builds each element of the top array as the parser reads it, and hands
// it on when it is complete. A key given twice is found in the object being
// built.
class ElementSax {
public:
    using Each = std::function<void(const json&, const std::string&)>;
    ElementSax(const std::string& source, const Each& each) : source_(source), each_(each) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(json::number_integer_t v) { return Value(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Value(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Value(v); }
    bool string(json::string_t& v) { return Value(std::move(v)); }
    bool binary(json::binary_t&) { return Value(nullptr); }

    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(json::string_t& key) {
        key_ = key;
        auto [at, inserted] = open_.back()->get_ref<json::object_t&>().try_emplace(std::move(key));
        if (!inserted) throw InputError(Where() + ": key \"" + at->first + "\" given twice");
        slot_ = &at->second;
        return true;
    }

    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        const std::string what = WithoutExceptionTag(e.what());
        if (e.id == 406) { // number overflow
            std::string where = Where();
            if (!key_.empty()) where += "." + key_;
            throw InputError(where + ": " + what);
        }
        throw InputError(source_ + ": not valid JSON: " + what);
    }

    // "array", or the type of the top value when it is none.
    const char* TopType() const { return topType_; }

private:
    std::string Where() const { return source_ + ": items[" + std::to_string(index_) + "]"; }

    template <typename V>
    bool Value(V&& v) {
        if (depth_ == 0) {
            topType_ = json(std::forward<V>(v)).type_name();
        } else if (depth_ == 1 && topIsArray_) {
            Hand(json(std::forward<V>(v)));
        } else if (!open_.empty()) {
            Place(json(std::forward<V>(v)));
            if (depth_ == 1) Passed();
        }
        return true;
    }

    bool Open(json&& container) {
        if (depth_ >= kMaxJsonDepth)
            throw InputError(source_ + ": nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels (items[" +
                             std::to_string(index_) + "])");
        if (depth_ == 0) {
            topType_ = container.type_name();
            topIsArray_ = container.is_array();
            // A top value that is no array is parsed whole, and then refused.
            if (!topIsArray_) open_.push_back(&(top_ = std::move(container)));
        } else if (depth_ == 1 && topIsArray_) {
            element_ = std::move(container);
            open_.push_back(&element_);
        } else if (!open_.empty()) {
            open_.push_back(Place(std::move(container)));
        }
        ++depth_;
        return true;
    }

    bool Close() {
        --depth_;
        if (!open_.empty()) open_.pop_back();
        if (depth_ == 1 && topIsArray_) {
            Hand(std::move(element_));
            element_ = nullptr;
        } else if (depth_ == 1) {
            Passed();
        } else if (depth_ == 0) {
            top_ = nullptr;
        }
        return true;
    }

    // Puts v where the parser is in the open container; the place it took.
    json* Place(json&& v) {
        json& container = *open_.back();
        if (container.is_array()) {
            auto& array = container.get_ref<json::array_t&>();
            array.push_back(std::move(v));
            return &array.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    void Hand(json&& element) {
        each_(element, Where());
        Passed();
    }

    // The messages count the values of a top object as its elements too.
    void Passed() {
        ++index_;
        key_.clear();
    }

    const std::string& source_;
    const Each& each_;
    std::vector<json*> open_; // the containers of the element being built, innermost last
    json element_;
    json top_;
    json* slot_ = nullptr; // the value of the last key
    std::string key_;
    std::size_t index_ = 0;
    int depth_ = 0;
    bool topIsArray_ = false;
    const char* topType_ = "null";
};

// The bytes of a stream, read in large blocks, as an input iterator for the
// parser (which reads a stream a character at a time otherwise).
class BlockReader {
public:
    explicit BlockReader(std::istream& in) : in_(in) { Fill(); }
    bool AtEnd() const { return at_ == end_; }
    char Current() const { return *at_; }
    void Next() {
        if (++at_ == end_) Fill();
    }

private:
    void Fill() {
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        at_ = buffer_.data();
        end_ = at_ + in_.gcount();
    }
    std::istream& in_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    const char* at_ = nullptr;
    const char* end_ = nullptr;
};

class BlockIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    BlockIterator() = default; // the end
    explicit BlockIterator(BlockReader& reader) : reader_(&reader) {}
    char operator*() const { return reader_->Current(); }
    BlockIterator& operator++() {
        reader_->Next();
        return *this;
    }
    bool operator==(const BlockIterator& other) const { return AtEnd() == other.AtEnd(); }
    bool operator!=(const BlockIterator& other) const { return !(*this == other); }

private:
    bool AtEnd() const { return !reader_ || reader_->AtEnd(); }
    BlockReader* reader_ = nullptr;
};

} // namespace

void ForEachJsonElement(std::istream& in, const std::string& source,
                        const std::function<void(const json&, const std::string&)>& each) {
    ElementSax sax(source, each);
    BlockReader reader(in);
    json::sax_parse(BlockIterator(reader), BlockIterator(), &sax);
    if (std::string_view(sax.TopType()) != "array")
        throw InputError(source + ": expected a JSON array of item objects, got " + sax.TopType());
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(utf8.data() + plain, utf8.size() - plain);
    out += '"';
}

} // namespace veltrik::cli
