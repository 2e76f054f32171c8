#pragma once
// Lines of the real item database as the reader's and the command-line
// tool's tests take them apart.
#include "generate/ItemLine.h"
#include "support/Corpus.h"

#include <string>
#include <vector>

namespace veltrik::test {

// The 22 fields of a line whose three script blocks hold no braces of
// their own; empty when the line is not of that form.
inline std::vector<std::string> SimpleFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    for (int i = 0; i < 19; ++i) {
        const auto comma = line.find(',', pos);
        if (comma == std::string::npos) return {};
        fields.push_back(line.substr(pos, comma - pos));
        pos = comma + 1;
    }
    for (int i = 0; i < 3; ++i) {
        if (pos >= line.size() || line[pos] != '{') return {};
        const auto close = line.find('}', pos);
        if (close == std::string::npos) return {};
        const std::string body = line.substr(pos + 1, close - pos - 1);
        if (body.find('{') != std::string::npos) return {};
        fields.push_back(body);
        pos = close + 1;
        if (i < 2) {
            if (pos >= line.size() || line[pos] != ',') return {};
            ++pos;
        }
    }
    if (pos != line.size()) return {};
    return fields;
}

} // namespace veltrik::test
