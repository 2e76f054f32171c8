#include "cli/InputText.h"

#include "cli/ItemJson.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace veltrik::cli {

std::string ReadInput(const std::string& file) {
    if (file == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        if (std::cin.bad()) throw InputError("standard input: cannot be read");
        return buffer.str();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputError(file + ": cannot open the file");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw InputError(file + ": cannot read the file");
    return text;
}

nlohmann::json ParseJsonInput(const std::string& file, const std::string& source) {
    return ParseJsonInput(file, source, nullptr);
}

nlohmann::json ParseJsonInput(const std::string& file, const std::string& source,
                              const nlohmann::json::parser_callback_t& callback) {
    const std::string text = ReadInput(file);
    try {
        return nlohmann::json::parse(text, callback);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        if (const auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
            what.erase(0, close + 2);
        throw InputError(source + ": not valid JSON: " + what);
    }
}

} // namespace veltrik::cli
