#pragma once
// Reads one HTTP/1.x response from the bytes of a connection: the status
// line, the headers and the body, framed by Content-Length, by the chunked
// transfer coding or by the end of the connection. The body counts as
// complete only when its framing says so; a malformed or cut-short body is
// an error, never a shorter file. Every part is bounded: lines, the header
// block, the number of headers, interim answers and chunk sizes.
#include "common/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrik {

// A response that breaks the protocol or ends too early. The text names what
// was wrong; the caller adds the URL.
class HttpProtocolError : public VeltrikError {
public:
    using VeltrikError::VeltrikError;
};

struct THttpHead {
    // The version of the status line, "HTTP/<Major>.<Minor>".
    int Major = 1;
    int Minor = 1;
    int Status = 0;
    std::string Reason;
    // Names as sent; values without surrounding blanks.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::optional<std::int64_t> ContentLength;
    bool Chunked = false;

    // Every value of the header `name` (compared without regard to case).
    std::vector<std::string> Values(std::string_view name) const;
};

// The status line as messages show it: "HTTP/1.1 404 Not Found".
std::string StatusLineText(const THttpHead& head);

// Only a 200 of HTTP/1.0 or HTTP/1.1 carries the file asked for, to HEAD as
// to GET: a 204 has no body, a 206 only part of one, another 2xx is no file,
// a redirect is not followed and any other version is not understood.
// Throws HttpProtocolError with the status line otherwise. Whatever client
// speaks to the server, this is the rule its heads go through.
void RequireFileAnswer(const THttpHead& head);

class HttpResponseParser {
public:
    static constexpr std::size_t kMaxLine = 8192;
    static constexpr std::size_t kMaxHeaderBytes = 65536;
    static constexpr std::size_t kMaxHeaders = 128;
    static constexpr int kMaxInterimAnswers = 8;
    // A chunk size has at most this many hex digits.
    static constexpr std::size_t kMaxChunkSizeDigits = 15;

    // `headRequest`: the answer to HEAD, which never has a body.
    explicit HttpResponseParser(bool headRequest);

    // Called once the final head is read (interim 1xx answers are skipped).
    // It may throw, which stops the reading there.
    std::function<void(const THttpHead&)> OnHead;
    // Called with every piece of the body, in order; may throw.
    std::function<void(std::string_view)> OnBody;

    // Takes the next bytes of the connection. Throws HttpProtocolError for a
    // malformed response; whatever OnHead or OnBody throw goes on unchanged.
    // Bytes after the end of the response are ignored.
    void Feed(std::string_view bytes);
    // The connection was closed: completes a body framed by the end of the
    // connection, else throws HttpProtocolError unless the response was
    // already complete.
    void End();

    bool HeadDone() const { return headDone_; }
    bool Complete() const { return state_ == State::Done; }
    const THttpHead& Head() const { return head_; }
    // Body bytes delivered so far.
    std::int64_t BodyBytes() const { return bodyBytes_; }

private:
    enum class State { StatusLine, Header, Length, UntilClose, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    bool TakeLine(std::string_view& bytes, std::size_t limit, const char* what);
    void StatusLine(const std::string& line);
    void HeaderLine(const std::string& line);
    void HeadEnded();
    void ChunkSizeLine(const std::string& line);
    void Deliver(std::string_view piece);

    bool headRequest_;
    State state_ = State::StatusLine;
    THttpHead head_;
    bool headDone_ = false;
    int interim_ = 0;
    std::string line_;
    std::size_t headerBytes_ = 0;
    std::int64_t remaining_ = 0;
    std::int64_t bodyBytes_ = 0;
};

} // namespace veltrik
