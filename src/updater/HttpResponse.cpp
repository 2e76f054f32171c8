/*
 * Decides by version and status whether an answer may be taken as the file, and words the status
 * line a refusal carries.
 */
#include "updater/HttpResponse.h"

namespace veltrik {
namespace {

bool KnownVersion(const THttpHead& head) {
    if (head.Major == 1) return head.Minor == 0 || head.Minor == 1;
    return (head.Major == 2 || head.Major == 3) && head.Minor == 0;
}

} // namespace

std::string StatusLineText(const THttpHead& head) {
    std::string text = "HTTP/" + std::to_string(head.Major);
    // HTTP/2 and HTTP/3 have no minor version.
    if (!((head.Major == 2 || head.Major == 3) && head.Minor == 0)) text += "." + std::to_string(head.Minor);
    text += " " + std::to_string(head.Status);
    if (!head.Reason.empty()) text += " " + head.Reason;
    return text;
}

void RequireFileAnswer(const THttpHead& head) {
    // The version is judged first, so even a 200 is refused under HTTP/1.2, as "HTTP/1.2 200:
    // unknown HTTP version".
    if (!KnownVersion(head)) throw HttpProtocolError(StatusLineText(head) + ": unknown HTTP version");
    if (head.Status != 200) throw HttpProtocolError(StatusLineText(head));
}

} // namespace veltrik
