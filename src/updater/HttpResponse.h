#pragma once
// The rule every answer of the update server goes through before its body is
// taken: only a 200 carries the file asked for. The HTTP client (libcurl)
// reads the answer; this is what Veltrik asks of it.
#include "common/Error.h"

#include <string>

namespace veltrik {

// An answer that is not the file asked for. The text names what was wrong;
// the caller adds the URL.
class HttpProtocolError : public VeltrikError {
public:
    using VeltrikError::VeltrikError;
};

// The status of an answer: "HTTP/<Major>.<Minor> <Status> <Reason>".
struct THttpHead {
    int Major = 1;
    int Minor = 1;
    int Status = 0;
    std::string Reason;
};

// The status line as messages show it: "HTTP/1.1 404 Not Found", "HTTP/2 200".
std::string StatusLineText(const THttpHead& head);

// Only a 200 of HTTP/1.0, 1.1, 2 or 3 carries the file asked for, to HEAD as
// to GET: a 204 has no body, a 206 only part of one, another 2xx is no file,
// a redirect that is not followed is none and any other version is not
// understood. Throws HttpProtocolError with the status line otherwise.
void RequireFileAnswer(const THttpHead& head);

} // namespace veltrik
