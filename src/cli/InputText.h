#pragma once
// Reading the input of a subcommand.
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string_view>
#include <istream>
#include <string>

namespace simdjson::dom {
class element;
} // namespace simdjson::dom

namespace veltrik::cli {

// The file opened for reading its bytes; throws InputError naming it when
// it is a folder or cannot be opened.
void OpenInputFile(std::fstream& stream, const std::string& file);

// The whole of file ("-": the command's standard input) as bytes; throws
// InputError naming the file when it cannot be read.
std::string ReadInput(const std::string& file, std::istream& standardInput);

// ReadInput parsed as JSON; throws InputError "<source>: not valid JSON: ..."
// with the line and column of the fault, or naming a key an object gives
// twice.
nlohmann::json ParseJsonInput(const std::string& file, const std::string& source, std::istream& standardInput);

// Hands every line of `in` to `each` as it is read, split as SplitLines
// splits a file: CR LF, LF and CR each end a line, and a break at the very
// end adds no empty line. Throws InputError "<source>: cannot be read".
void ForEachInputLine(std::istream& in, const std::string& source,
                      const std::function<void(std::string_view line)>& each);

// A command's input that can be read more than once without being held in
// memory: the file itself, or standard input ("-") copied into a temporary
// file that is gone as soon as the command ends. Throws InputError naming
// the source when it cannot be opened or read.
class InputStream {
public:
    InputStream(const std::string& file, std::istream& standardInput);
    // The input from its start.
    std::istream& FromStart();
    const std::string& Source() const { return source_; }

private:
    std::fstream stream_;
    std::string source_;
};

// The deepest nesting of arrays and objects a JSON input may hold.
inline constexpr int kMaxJsonDepth = 64;

// Parses `in` once, as a JSON array, and hands each element of the top
// array to `each` with its place ("<source>: items[N]") as soon as it is
// complete; the element is dropped afterwards, so memory does not grow with
// the number of elements. Refuses nesting deeper than kMaxJsonDepth before
// it is built, numbers too large for a double and a key an object gives
// twice, naming the source and the place; throws InputError "<source>: expected a JSON array of item
// objects, got object" when the top value is no array (once it is parsed).
void ForEachJsonElement(std::istream& in, const std::string& source,
                        const std::function<void(const nlohmann::json&, const std::string&)>& each);

// An element as simdjson parsed it, for a reader that takes it without
// building a nlohmann::json: true when it took the element, false when the
// element goes to `each` instead (it then must have changed nothing).
using FastJsonElement = std::function<bool(const simdjson::dom::element&)>;

// As the overload above, with the same elements, places and messages, but
// each object element is first offered to `fast`. The input is read in
// blocks into a buffer that holds the element being read and the one before
// (with the empty objects between them), so memory does not grow with the
// number of elements; an element simdjson refuses, and anything else the
// array holds that is no object, goes to the nlohmann parser from there on,
// started so that it names the fault and quotes the text as it would have
// from the start.
void ForEachJsonElement(std::istream& in, const std::string& source, const FastJsonElement& fast,
                        const std::function<void(const nlohmann::json&, const std::string&)>& each);

// A JSON string value of the UTF-8 text, escaped as nlohmann::json::dump
// escapes it, appended to out.
void AppendJsonString(std::string& out, std::string_view utf8);

} // namespace veltrik::cli
