#include "updater/HttpResponse.h"

#include "common/Error.h"

#include <algorithm>
#include <cctype>

namespace veltrik {
namespace {

[[noreturn]] void Bad(const std::string& text) { throw HttpProtocolError(text); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && Lower(a) == Lower(b); }

// The comma-separated elements of every value, trimmed, empty ones dropped.
std::vector<std::string> Elements(const std::vector<std::string>& values) {
    std::vector<std::string> out;
    for (const auto& v : values) {
        std::size_t start = 0;
        while (start <= v.size()) {
            std::size_t end = v.find(',', start);
            if (end == std::string::npos) end = v.size();
            const std::string_view e = Trim(std::string_view(v).substr(start, end - start));
            if (!e.empty()) out.emplace_back(e);
            start = end + 1;
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Shown in messages: cut to 40 bytes.
std::string Shown(std::string_view s) { return ShownText(s, 40); }

} // namespace

std::string StatusLineText(const THttpHead& head) {
    std::string text =
        "HTTP/" + std::to_string(head.Major) + "." + std::to_string(head.Minor) + " " + std::to_string(head.Status);
    if (!head.Reason.empty()) text += " " + head.Reason;
    return text;
}

void RequireFileAnswer(const THttpHead& head) {
    if (head.Major != 1 || (head.Minor != 0 && head.Minor != 1)) Bad(StatusLineText(head) + ": unknown HTTP version");
    if (head.Status != 200) Bad(StatusLineText(head));
}

std::vector<std::string> THttpHead::Values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [n, v] : Headers)
        if (SameName(n, name)) out.push_back(v);
    return out;
}

HttpResponseParser::HttpResponseParser(bool headRequest) : headRequest_(headRequest) {}

bool HttpResponseParser::TakeLine(std::string_view& bytes, std::size_t limit, const char* what) {
    const std::size_t nl = bytes.find('\n');
    const std::size_t take = nl == std::string_view::npos ? bytes.size() : nl + 1;
    if (line_.size() + take > limit + 2) Bad(std::string(what) + " longer than " + std::to_string(limit) + " bytes");
    line_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (nl == std::string_view::npos) return false;
    line_.pop_back(); // LF
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
}

void HttpResponseParser::Feed(std::string_view bytes) {
    while (!bytes.empty() && state_ != State::Done) {
        switch (state_) {
        case State::StatusLine:
            if (TakeLine(bytes, kMaxLine, "status line")) {
                std::string line = std::move(line_);
                line_.clear();
                StatusLine(line);
            }
            break;
        case State::Header:
        case State::Trailer:
            if (TakeLine(bytes, kMaxLine, "header line")) {
                std::string line = std::move(line_);
                line_.clear();
                HeaderLine(line);
            }
            break;
        case State::ChunkSize:
            if (TakeLine(bytes, kMaxLine, "chunk size line")) {
                std::string line = std::move(line_);
                line_.clear();
                ChunkSizeLine(line);
            }
            break;
        case State::ChunkEnd:
            if (TakeLine(bytes, kMaxLine, "chunk end")) {
                if (!line_.empty()) Bad("malformed chunked body: chunk data not followed by CR LF");
                state_ = State::ChunkSize;
            }
            break;
        case State::Length:
        case State::ChunkData: {
            const auto n =
                static_cast<std::size_t>(std::min<std::int64_t>(remaining_, static_cast<std::int64_t>(bytes.size())));
            const std::string_view piece = bytes.substr(0, n);
            bytes.remove_prefix(n);
            remaining_ -= static_cast<std::int64_t>(n);
            if (remaining_ == 0) state_ = state_ == State::Length ? State::Done : State::ChunkEnd;
            Deliver(piece);
            break;
        }
        case State::UntilClose:
            Deliver(bytes);
            bytes = {};
            break;
        case State::Done: break;
        }
    }
}

void HttpResponseParser::StatusLine(const std::string& line) {
    // A stray empty line before the status line is tolerated, a few times.
    if (line.empty()) {
        if (++interim_ > kMaxInterimAnswers) Bad("no status line");
        return;
    }
    const bool shape = line.size() >= 12 && line.compare(0, 5, "HTTP/") == 0 && IsDigit(line[5]) && line[6] == '.' &&
                       IsDigit(line[7]) && line[8] == ' ' && IsDigit(line[9]) && IsDigit(line[10]) &&
                       IsDigit(line[11]) && (line.size() == 12 || line[12] == ' ');
    if (!shape) Bad("not an HTTP answer: \"" + Shown(line) + "\"");
    head_ = THttpHead{};
    head_.Major = line[5] - '0';
    head_.Minor = line[7] - '0';
    head_.Status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    head_.Reason = line.size() > 13 ? Shown(std::string_view(line).substr(13)) : std::string();
    headerBytes_ = 0;
    state_ = State::Header;
}

void HttpResponseParser::HeaderLine(const std::string& line) {
    const bool trailer = state_ == State::Trailer;
    if (line.empty()) {
        if (trailer)
            state_ = State::Done;
        else
            HeadEnded();
        return;
    }
    headerBytes_ += line.size() + 2;
    if (headerBytes_ > kMaxHeaderBytes)
        Bad(std::string(trailer ? "trailer" : "header") + " block longer than " + std::to_string(kMaxHeaderBytes) +
            " bytes");
    if (trailer) return; // trailer fields are read past, not used
    if (IsBlank(line.front())) {
        // An old-style continuation line belongs to the header before it.
        if (head_.Headers.empty()) Bad("header continuation without a header");
        head_.Headers.back().second += ' ';
        head_.Headers.back().second += Trim(line);
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) Bad("malformed header line \"" + Shown(line) + "\"");
    const std::string_view name = std::string_view(line).substr(0, colon);
    if (std::any_of(name.begin(), name.end(), [](char c) { return IsBlank(c); }))
        Bad("malformed header line \"" + Shown(line) + "\"");
    if (head_.Headers.size() >= kMaxHeaders) Bad("more than " + std::to_string(kMaxHeaders) + " header lines");
    head_.Headers.emplace_back(std::string(name), std::string(Trim(std::string_view(line).substr(colon + 1))));
}

void HttpResponseParser::HeadEnded() {
    if (head_.Status >= 100 && head_.Status <= 199) {
        if (head_.Status == 101) Bad("unexpected answer 101 (switching protocols)");
        if (++interim_ > kMaxInterimAnswers) Bad("too many interim answers");
        state_ = State::StatusLine;
        return;
    }
    const auto lengths = Elements(head_.Values("Content-Length"));
    for (const auto& l : lengths) {
        if (l.size() > 18 || !std::all_of(l.begin(), l.end(), IsDigit))
            Bad("invalid Content-Length \"" + Shown(l) + "\"");
        const std::int64_t n = std::stoll(l);
        if (head_.ContentLength && *head_.ContentLength != n) Bad("conflicting Content-Length headers");
        head_.ContentLength = n;
    }
    const bool body = !headRequest_ && head_.Status != 204 && head_.Status != 304;
    const auto codings = Elements(head_.Values("Transfer-Encoding"));
    if (body && !codings.empty()) {
        if (codings.size() != 1 || Lower(codings.front()) != "chunked")
            Bad("unsupported transfer coding \"" + Shown(head_.Values("Transfer-Encoding").front()) + "\"");
        head_.Chunked = true;
        head_.ContentLength.reset(); // the chunks frame the body
    }
    headDone_ = true;
    if (OnHead) OnHead(head_);
    if (!body) {
        state_ = State::Done;
    } else if (head_.Chunked) {
        state_ = State::ChunkSize;
    } else if (head_.ContentLength) {
        remaining_ = *head_.ContentLength;
        state_ = remaining_ == 0 ? State::Done : State::Length;
    } else {
        state_ = State::UntilClose;
    }
}

void HttpResponseParser::ChunkSizeLine(const std::string& line) {
    std::string_view size = line;
    const std::size_t ext = size.find(';');
    if (ext != std::string_view::npos) size = size.substr(0, ext);
    while (!size.empty() && IsBlank(size.back())) size.remove_suffix(1);
    if (size.empty()) Bad("malformed chunked body: empty chunk size");
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (char c : size) {
        const int v = HexValue(c);
        if (v < 0) Bad("malformed chunked body: chunk size \"" + Shown(line) + "\"");
        if (value == 0 && v == 0) continue; // leading zeros
        if (++digits > kMaxChunkSizeDigits) Bad("malformed chunked body: chunk size \"" + Shown(line) + "\" too large");
        value = value * 16 + v;
    }
    if (value == 0) {
        headerBytes_ = 0;
        state_ = State::Trailer;
    } else {
        remaining_ = value;
        state_ = State::ChunkData;
    }
}

void HttpResponseParser::Deliver(std::string_view piece) {
    if (piece.empty()) return;
    bodyBytes_ += static_cast<std::int64_t>(piece.size());
    if (OnBody) OnBody(piece);
}

void HttpResponseParser::End() {
    switch (state_) {
    case State::Done: return;
    case State::UntilClose: state_ = State::Done; return;
    case State::StatusLine:
        if (line_.empty() && interim_ == 0) Bad("no HTTP answer");
        [[fallthrough]];
    case State::Header: Bad("connection closed before the end of the answer's headers");
    case State::Length:
        Bad("connection closed after " + std::to_string(bodyBytes_) + " of " + std::to_string(bodyBytes_ + remaining_) +
            " bytes");
    default:
        Bad("connection closed before the end of the chunked body, after " + std::to_string(bodyBytes_) + " bytes");
    }
}

} // namespace veltrik
