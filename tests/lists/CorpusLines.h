#pragma once
// What the real item database's lines must give when read back and
// generated again; shared by the reader's and the command-line tool's tests.
#include "generate/ItemLine.h"

#include <set>
#include <string>
#include <vector>

namespace veltrik::testing_support {

inline std::string CorpusItemDb() { return std::string(VELTRIK_CORPUS_DIR) + "/item_db.txt"; }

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

// The line that reading into a fresh item and generating again must give:
// codes outside the reader's tables fall back to the fresh item's choices,
// empty rows give their codes, and the location mask is written in decimal.
inline std::string Regenerated(std::vector<std::string> f) {
    static const std::set<std::string> types{"0", "2", "3", "4", "5", "6", "7", "8", "10", "11"};
    static const std::set<std::string> oneToFour{"1", "2", "3", "4"};
    if (!types.count(f[3])) f[3] = "0";
    if (!oneToFour.count(f[10])) f[10] = "";
    if (f[13] != "0" && f[13] != "1" && f[13] != "2") f[13] = "2";
    f[14] = std::to_string(f[14].empty() ? 0 : ParseInteger(f[14]));
    if (!oneToFour.count(f[15])) f[15] = "";
    f[17] = (f[17] == "1" || (f[17] != "" && f[17] != "0")) ? "1" : "0";
    std::string line;
    for (std::size_t i = 0; i < 22; ++i) {
        if (i) line += ',';
        line += i >= 19 ? "{" + f[i] + "}" : f[i];
    }
    return line;
}

} // namespace veltrik::testing_support
