#include "cli/InputText.h"

#include "cli/ItemJson.h"

#include "common/LineFile.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <unistd.h>

namespace veltrik::cli {
namespace {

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

void OpenInputFile(std::fstream& stream, const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw InputError(file + ": is a folder, not a file");
    stream.open(file, std::ios::in | std::ios::binary);
    if (!stream) throw InputError(file + ": cannot open the file");
}

std::string ReadInput(const std::string& file, std::istream& standardInput) {
    if (file == "-") {
        std::ostringstream buffer;
        buffer << standardInput.rdbuf();
        if (standardInput.bad()) throw InputError("standard input: cannot be read");
        return buffer.str();
    }
    std::fstream in;
    OpenInputFile(in, file);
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

void ForEachInputLine(std::istream& in, const std::string& source,
                      const std::function<void(std::string_view line)>& each) {
    LineSplitter splitter;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(in.gcount())), each);
    if (in.bad()) throw InputError(source + ": cannot be read");
    splitter.Finish(each);
}

InputStream::InputStream(const std::string& file, std::istream& standardInput) {
    if (file != "-") {
        source_ = file;
        OpenInputFile(stream_, file);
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
    // The first element is items[first]; the first `skip` elements are
    // parsed but not handed on (they were, or they only put the parser
    // where the input goes on).
    ElementSax(const std::string& source, const Each& each, std::size_t first = 0, std::size_t skip = 0)
        : source_(source), each_(each), index_(first), skip_(skip) {}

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
        if (skip_ > 0)
            --skip_;
        else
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
    std::size_t skip_ = 0;
    int depth_ = 0;
    bool topIsArray_ = false;
    const char* topType_ = "null";
};

// The bytes of a stream, read in large blocks, as an input iterator for the
// parser (which reads a stream a character at a time otherwise); `first`
// comes before them.
class BlockReader {
public:
    explicit BlockReader(std::istream& in, std::string first = {}) : in_(in) {
        if (first.empty()) {
            Fill();
            return;
        }
        buffer_.assign(first.begin(), first.end());
        at_ = buffer_.data();
        end_ = at_ + buffer_.size();
    }
    bool AtEnd() const { return at_ == end_; }
    char Current() const { return *at_; }
    void Next() {
        if (++at_ == end_) Fill();
    }

private:
    void Fill() {
        buffer_.resize(1 << 16);
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        at_ = buffer_.data();
        end_ = at_ + in_.gcount();
    }
    std::istream& in_;
    std::vector<char> buffer_;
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

// The elements of the top array that the reader holds, through the sax;
// refuses a top value that is no array.
void ParseArray(BlockReader& reader, ElementSax& sax, const std::string& source) {
    json::sax_parse(BlockIterator(reader), BlockIterator(), &sax);
    if (std::string_view(sax.TopType()) != "array")
        throw InputError(source + ": expected a JSON array of item objects, got " + sax.TopType());
}

} // namespace

void ForEachJsonElement(std::istream& in, const std::string& source,
                        const std::function<void(const json&, const std::string&)>& each) {
    ElementSax sax(source, each);
    BlockReader reader(in);
    ParseArray(reader, sax, source);
}

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The first byte from `at` on that a JSON string cannot hold as it is (a
// quote, a backslash, a control character); `end` when there is none.
// Eight bytes are looked at at once: a word has a byte below n when
// (w - n * ones) & ~w has a high bit set (not telling which one).
const char* FirstSpecial(const char* at, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        const std::uint64_t quote = word ^ (kOnes * '"');
        const std::uint64_t backslash = word ^ (kOnes * '\\');
        const std::uint64_t below = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                    ((word - kOnes * 0x20) & ~word);
        if (below & kHigh) break;
        at += 8;
    }
    for (; at < end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c < 0x20 || c == '"' || c == '\\') break;
    }
    return at;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The input in a buffer that holds what is not yet passed over, read in
// blocks, with the padding simdjson reads past a document. Places are
// offsets from the start of the input; the lines and columns of the bytes
// dropped are counted, as the nlohmann parser counts them in its messages.
class InputWindow {
public:
    explicit InputWindow(std::istream& in) : in_(in), buffer_(kStartSize + simdjson::SIMDJSON_PADDING) {}

    // The byte at `at`, which More has read.
    char operator[](std::size_t at) const { return buffer_[at - base_]; }
    const char* Data(std::size_t at) const { return buffer_.data() + (at - base_); }
    std::size_t End() const { return base_ + size_; }

    // Reads on; false at the end of the input.
    bool More() {
        while (!ended_) {
            Room();
            in_.read(buffer_.data() + size_, static_cast<std::streamsize>(kReadSize));
            const auto got = static_cast<std::size_t>(in_.gcount());
            size_ += got;
            if (got < kReadSize) ended_ = true;
            if (got > 0) return true;
        }
        return false;
    }

    // The bytes before `at` are not needed any more.
    void Pass(std::size_t at) { passed_ = at; }

    // The first byte from `at` on that is no JSON white space; kNone at the
    // end of the input.
    std::size_t SkipSpace(std::size_t at) {
        for (;;) {
            for (; at < End(); ++at)
                if (!IsJsonSpace((*this)[at])) return at;
            if (!More()) return kNone;
        }
    }

    // The end of the object or array that starts at `at`: the place after
    // its closing bracket; kNone when the input ends before, when it nests
    // deeper than the limit, or when a string holds a control character
    // (no JSON then, which the parser names).
    std::size_t ContainerEnd(std::size_t at) {
        int depth = 0;
        bool inString = false;
        std::size_t i = at - base_; // at, in the buffer (which More may move)
        for (;;) {
            const char* const data = buffer_.data();
            for (; i < size_; ++i) {
                if (inString) {
                    // The text of the string is passed over in one go.
                    i = static_cast<std::size_t>(FirstSpecial(data + i, data + size_) - data);
                    if (i == size_) break;
                }
                const auto c = static_cast<unsigned char>(data[i]);
                if (inString) {
                    if (c == '"') {
                        inString = false;
                    } else if (c == '\\') {
                        if (i + 1 == size_) break; // the escaped byte is not read yet
                        ++i;
                    } else if (c < 0x20) {
                        return kNone;
                    }
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{' || c == '[') {
                    if (++depth > kMaxJsonDepth) return kNone;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0) return base_ + i + 1;
                }
            }
            const std::size_t place = base_ + i;
            if (!More()) return kNone;
            i = place - base_;
        }
    }

    // The place after the object that starts at `at` where it ends the line
    // it is on (as "read --each-line" prints one element a line): before the
    // comma and white space that end the line; kNone when the line end is
    // not read yet or the line does not end in a closing brace.
    std::size_t LineEnd(std::size_t at) {
        if (newline_ == kNone || newline_ < at) {
            // The bytes searched already hold no line end.
            const std::size_t from = std::max(at, searched_);
            const void* found = std::memchr(Data(from), '\n', End() - from);
            if (!found) {
                searched_ = End();
                return kNone;
            }
            newline_ = base_ + static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
            searched_ = newline_ + 1;
        }
        if (newline_ == refused_) return kNone;
        std::size_t end = newline_;
        while (end > at && IsJsonSpace((*this)[end - 1])) --end;
        if (end > at && (*this)[end - 1] == ',') --end;
        while (end > at && IsJsonSpace((*this)[end - 1])) --end;
        return end > at + 1 && (*this)[end - 1] == '}' ? end : kNone;
    }

    // The line LineEnd gave last holds more than one element (or none): the
    // other elements on it are not tried as the whole line again.
    void RefuseLine() { refused_ = newline_; }

    // The input from `at` on that is still in the buffer; the lines and the
    // column before it.
    std::string_view From(std::size_t at) const { return {Data(at), End() - at}; }
    std::pair<std::size_t, std::size_t> LineAndColumn(std::size_t at) const {
        std::size_t lines = lines_;
        std::size_t column = column_;
        Count(std::string_view(buffer_.data(), at - base_), lines, column);
        return {lines, column};
    }

private:
    static constexpr std::size_t kStartSize = 1 << 20;
    static constexpr std::size_t kReadSize = 1 << 18;

    static void Count(std::string_view bytes, std::size_t& lines, std::size_t& column) {
        const std::size_t last = bytes.rfind('\n');
        if (last == std::string_view::npos) {
            column += bytes.size();
            return;
        }
        lines += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        column = bytes.size() - last - 1;
    }

    // Space for one more read: the bytes passed over go, and the buffer
    // grows when what is left fills it.
    void Room() {
        const std::size_t capacity = buffer_.size() - simdjson::SIMDJSON_PADDING;
        if (capacity - size_ >= kReadSize) return;
        const std::size_t drop = passed_ - base_;
        if (drop > 0) {
            Count(std::string_view(buffer_.data(), drop), lines_, column_);
            std::memmove(buffer_.data(), buffer_.data() + drop, size_ - drop);
            base_ += drop;
            size_ -= drop;
        }
        if (capacity - size_ < kReadSize) buffer_.resize(2 * capacity + simdjson::SIMDJSON_PADDING);
    }

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t base_ = 0;   // the place of buffer_[0]
    std::size_t size_ = 0;   // the bytes read into buffer_
    std::size_t passed_ = 0; // before this place, nothing is needed
    std::size_t lines_ = 0;  // line ends before base_
    std::size_t column_ = 0; // bytes after the last of them
    std::size_t newline_ = kNone; // the last line end LineEnd found
    std::size_t searched_ = 0;    // LineEnd looked for one before this place
    std::size_t refused_ = kNone; // the line end of a line RefuseLine refused
    bool ended_ = false;
};

// Where the nlohmann parser takes the input over: what it has seen before,
// as far as its state goes.
enum class Seen {
    Nothing,    // the input from its start
    ArrayStart, // "[": the first element or "]" comes
    Comma,      // "[...,": an element comes
};

// The nlohmann parser reads the rest of the input from `at` on, the start of
// items[first] (or of the input), after text that puts it into the state
// `seen` at the line and column the bytes before `at` end on, so that its
// messages read as if it had parsed the input from its start. The elements
// before items[next] were handed on already: they are parsed again, which
// gives its messages the text they quote ("last read: ..." goes back to the
// last string or number), and not handed on.
void TakeOver(InputWindow& window, std::size_t at, Seen seen, std::size_t first, std::size_t next, std::istream& in,
              const std::string& source, const std::function<void(const json&, const std::string&)>& each) {
    std::string text;
    if (seen != Seen::Nothing) {
        // After a comma, a dummy element comes first, passed over as well.
        const std::string_view state = seen == Seen::ArrayStart ? "[" : "[[],";
        const auto [lines, column] = window.LineAndColumn(at);
        if (lines == 0) {
            // The bytes before hold as many at least ("[" or "[{...},").
            text.assign(column - std::min(column, state.size()), ' ');
            text += state;
        } else {
            text = state;
            text.append(lines, '\n');
            text.append(column, ' ');
        }
    }
    text += window.From(at);
    const bool comma = seen == Seen::Comma;
    ElementSax sax(source, each, comma ? first - 1 : first, next - first + (comma ? 1 : 0));
    BlockReader reader(in, std::move(text));
    ParseArray(reader, sax, source);
}

// One element, which simdjson took as JSON, through the nlohmann parser.
void OneElement(std::string_view element, std::size_t index, const std::string& source,
                const std::function<void(const json&, const std::string&)>& each) {
    std::string text;
    text.reserve(element.size() + 2);
    text += '[';
    text += element;
    text += ']';
    ElementSax sax(source, each, index);
    json::sax_parse(text.begin(), text.end(), &sax);
}

} // namespace

void ForEachJsonElement(std::istream& in, const std::string& source, const FastJsonElement& fast,
                        const std::function<void(const json&, const std::string&)>& each) {
    InputWindow window(in);
    // Where the nlohmann parser takes over: the start of the last element
    // handed on that holds a string or a number (no "{}"), or of the input.
    std::size_t replay = 0;
    Seen replaySeen = Seen::Nothing;
    std::size_t replayIndex = 0;
    std::size_t index = 0; // of the element read next
    const auto takeOver = [&] { TakeOver(window, replay, replaySeen, replayIndex, index, in, source, each); };

    std::size_t at = window.SkipSpace(0);
    if (at == kNone || window[at] != '[') return takeOver();
    Seen seen = Seen::ArrayStart;
    at = window.SkipSpace(at + 1);
    bool closed = at != kNone && window[at] == ']';
    simdjson::dom::parser parser;
    while (!closed) {
        // An object element, then a comma or the end of the array; any
        // other element is no item, which the parser names.
        if (at == kNone || window[at] != '{') return takeOver();
        // An element on a line of its own is tried first as the whole line:
        // when it parses, it is the element, and no byte is looked at twice.
        simdjson::dom::element element;
        std::size_t end = window.LineEnd(at);
        if (end == kNone || parser.parse(window.Data(at), end - at, false).get(element) != simdjson::SUCCESS) {
            if (end != kNone) window.RefuseLine();
            end = window.ContainerEnd(at);
            if (end == kNone || parser.parse(window.Data(at), end - at, false).get(element) != simdjson::SUCCESS)
                return takeOver();
        }
        // (The parsed element holds copies of its strings: reading on, which
        // may move the buffer, leaves it whole.)
        const std::size_t after = window.SkipSpace(end);
        if (after == kNone || (window[after] != ',' && window[after] != ']')) return takeOver();
        if (!fast(element)) OneElement(std::string_view(window.Data(at), end - at), index, source, each);
        if (window.SkipSpace(at + 1) != end - 1) {
            replay = at;
            replaySeen = seen;
            replayIndex = index;
            window.Pass(at);
        }
        ++index;
        seen = Seen::Comma;
        closed = window[after] == ']';
        if (!closed) at = window.SkipSpace(after + 1);
        else if (window.SkipSpace(after + 1) != kNone) return takeOver();
    }
    if (seen == Seen::ArrayStart && window.SkipSpace(at + 1) != kNone) return takeOver();
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    const char* const end = utf8.data() + utf8.size();
    for (const char* at = utf8.data();;) {
        const char* const special = FirstSpecial(at, end);
        out.append(at, static_cast<std::size_t>(special - at));
        if (special == end) break;
        at = special + 1;
        const auto c = static_cast<unsigned char>(*special);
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
    out += '"';
}

} // namespace veltrik::cli
