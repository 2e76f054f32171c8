/*
 * Carries out HTTP requests one at a time on a single libcurl easy handle driven through a multi
 * handle by a worker thread. A request passes from Run to Prepare, which binds the handle to a
 * Request, then to Perform and Transfer, and ends in Finish, which turns the outcome into a return
 * or an exception. While libcurl runs, its callbacks judge headers and body and leave a failure in
 * the Request, since nothing may be thrown through C code. A caller on another thread waits in
 * HandOver on a Qt event loop; the mutex guards the task slot and the done flag, while the abort
 * flag and byte count are atomics.
 */
#include "updater/qt/CurlClient.h"

#include "common/Error.h"
#include "updater/HttpResponse.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace veltrik::ui {

// One request as the worker runs it and the callbacks see it.
struct CurlClient::Request {
    // Not owned: points to the caller's string or to OwnUrl, and has to stay valid until Finish
    // has built its messages.
    const std::string* Url = nullptr;
    // The URL of a HEAD sent ahead (HeadAhead), which outlives the call.
    std::string OwnUrl;
    bool HeadOnly = false;
    // Negative means no cap; 0 is a real cap that allows no body at all.
    std::int64_t MaxBytes = -1;
    // 0 means no limit on the whole transfer; Get is the caller that sets one.
    long DeadlineMs = 0;
    const std::function<void(std::string_view)>* Sink = nullptr;
    CurlClient* Client = nullptr;
    void* Easy = nullptr; // CURL*
    std::atomic<std::int64_t>* Received = nullptr;

    // The status line of the answer being read, for messages, and what its
    // head has taken so far.
    std::string StatusLine;
    // Both counters restart at each status line, so the bounds hold per answer and not for a chain
    // of redirects together.
    std::size_t HeaderLines = 0;
    std::size_t HeaderBytes = 0;
    // Not restarted by a new status line: the bound covers the interim answers of a whole chain.
    int Interim = 0;
    std::int64_t BodyBytes = 0;
    // A failure of a callback: the status rule, the size cap, the sink.
    std::exception_ptr Failure;
    CURLcode Result = CURLE_OK;
    // libcurl writes here during the transfer, so the handle must let go of this buffer before the
    // Request is destroyed.
    char ErrorText[CURL_ERROR_SIZE] = {};
};

namespace {

CURL* Easy(void* p) { return static_cast<CURL*>(p); }
CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

void GlobalInit() {
    static std::once_flag once;
    // If the start throws, call_once leaves the flag unset, and the next client tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw VeltrikError("libcurl could not be started");
    });
}

std::string WithUrl(const std::string& text, const std::string& url) {
    return text.find(url) != std::string::npos ? text : text + " (" + url + ")";
}

// Whole seconds show no fraction, and trailing zeros are dropped: 30000 gives "30", 1500 gives
// "1.5".
std::string Seconds(long milliseconds) {
    std::string text = std::to_string(milliseconds / 1000);
    if (milliseconds % 1000) {
        std::string fraction = std::to_string(milliseconds % 1000);
        // Leading zeros of the fraction count: 1050 leaves "50", padded to "050" and trimmed to
        // "05", which makes "1.05" and not "1.5".
        fraction.insert(0, 3 - fraction.size(), '0');
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

// Empty when libcurl cannot parse the URL, which the callers' comparisons then treat as neither
// http nor https.
std::string Scheme(const std::string& url) {
    std::string scheme;
    CURLU* parsed = curl_url();
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) scheme = part;
        curl_free(part);
    }
    curl_url_cleanup(parsed);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme;
}

// The value of the answer's header `name`, when it has one.
std::optional<std::string> HeaderValue(CURL* easy, const char* name) {
    curl_header* header = nullptr;
    // Request -1 is the last one of a redirect chain, so headers of earlier answers do not show up
    // here. The value is copied because libcurl owns the header and may overwrite it at a later
    // call.
    if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header) return std::nullopt;
    return std::string(header->value);
}

// The status of the answer whose headers just ended, as RequireFileAnswer
// takes it: the numbers from libcurl, the reason from the status line.
THttpHead StatusOf(CURL* easy, const std::string& statusLine) {
    THttpHead head;
    long code = 0;
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    head.Status = static_cast<int>(code);
    switch (version) {
    case CURL_HTTP_VERSION_1_0: head.Major = 1, head.Minor = 0; break;
    case CURL_HTTP_VERSION_1_1: head.Major = 1, head.Minor = 1; break;
    case CURL_HTTP_VERSION_2_0: head.Major = 2, head.Minor = 0; break;
    case CURL_HTTP_VERSION_3: head.Major = 3, head.Minor = 0; break;
    // Any version not listed is passed on as 0.0.
    default: head.Major = 0, head.Minor = 0; break;
    }
    // "HTTP/1.1 404 Not Found": the reason follows the second blank.
    const std::size_t first = statusLine.find(' ');
    // In the example the blanks are at 8 and 12, so the reason starts at 13. The npos case is
    // carried over by hand, because npos + 1 wraps to 0 and would search from the start again.
    const std::size_t second = first == std::string::npos ? first : statusLine.find(' ', first + 1);
    if (second != std::string::npos) head.Reason = ShownText(std::string_view(statusLine).substr(second + 1), 40);
    return head;
}

// The framing libcurl would choose among for the answer, refused where
// servers and proxies could read it differently: lengths that disagree or
// are no number, a transfer coding other than chunked.
void CheckFraming(CURL* easy) {
    curl_header* header = nullptr;
    // Kept across all Content-Length headers, so a value is compared with those of earlier headers
    // as well as with its neighbours in a list.
    std::optional<std::string> length;
    for (std::size_t i = 0;
         curl_easy_header(easy, "Content-Length", i, CURLH_HEADER, -1, &header) == CURLHE_OK && header; ++i) {
        // "3, 3": a list of the same length, as a proxy may join them.
        const std::string_view all = header->value;
        // The test is <= so that an empty last item is seen too: for "3," the second round starts
        // at 2, the size, finds an empty value and refuses it. After the last item, start is size
        // + 1 and the loop ends.
        for (std::size_t start = 0; start <= all.size();) {
            std::size_t end = all.find(',', start);
            if (end == std::string_view::npos) end = all.size();
            std::string_view value = all.substr(start, end - start);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            // Digits alone, so signs and inner blanks fail; at most 18 of them always fit a signed
            // 64-bit number.
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
                throw HttpProtocolError("invalid Content-Length \"" + ShownText(all, 40) + "\"");
            // Compared as text, not as numbers: "3" and "03" count as a conflict.
            if (length && *length != value) throw HttpProtocolError("conflicting Content-Length headers");
            length = std::string(value);
            start = end + 1;
        }
        if (i + 1 >= header->amount) break;
    }
    for (std::size_t i = 0;
         curl_easy_header(easy, "Transfer-Encoding", i, CURLH_HEADER, -1, &header) == CURLHE_OK && header; ++i) {
        std::string value = header->value;
        for (char& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // The whole value has to match, so a list such as "gzip, chunked" is refused although it
        // ends in chunked.
        if (value != "chunked")
            throw HttpProtocolError("unsupported transfer coding \"" + ShownText(header->value, 40) + "\"");
        if (i + 1 >= header->amount) break;
    }
}

// libcurl calls this once per header line, the status line and the closing blank line included.
// Returning less than the size given makes libcurl fail the transfer; the real reason waits in
// Failure for Finish.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& r = *static_cast<CurlClient::Request*>(user);
    const std::string_view line(data, size * count);
    try {
        if (line.starts_with("HTTP/")) {
            std::string_view status = line;
            while (!status.empty() && (status.back() == '\n' || status.back() == '\r')) status.remove_suffix(1);
            r.StatusLine = std::string(status.substr(0, 80));
            r.HeaderLines = 0;
            r.HeaderBytes = 0;
        } else if (line == "\r\n" || line == "\n") {
            // The end of an answer's headers.
            CURL* easy = static_cast<CURL*>(r.Easy);
            char* current = nullptr;
            long code = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            // Interim answers such as 100 or 103 are followed by another head, so they must not
            // reach the status rule below. 101 is no such answer and is judged like a final one.
            if (code >= 100 && code <= 199 && code != 101) {
                // The first eight pass; the ninth throws.
                if (++r.Interim > CurlClient::kMaxInterimAnswers) throw HttpProtocolError("too many interim answers");
                return size * count;
            }
            // A 3xx without Location, such as 304, leads nowhere and falls through to the status
            // rule.
            const auto location = code >= 300 && code <= 399 ? HeaderValue(easy, "Location") : std::nullopt;
            if (location) {
                // libcurl follows it; never from https down to http.
                char* target = nullptr;
                curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current);
                curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
                if (current && target && Scheme(current) == "https" && Scheme(target) != "https")
                    throw HttpProtocolError("redirect from https to \"" + ShownText(target, 80) + "\" refused");
                return size * count;
            }
            // Reached for a final answer alone, before any of its body is passed on, so a refused
            // answer gives the sink nothing.
            RequireFileAnswer(StatusOf(easy, r.StatusLine));
            CheckFraming(easy);
        } else {
            if (++r.HeaderLines > CurlClient::kMaxHeaderLines)
                throw HttpProtocolError("more than " + std::to_string(CurlClient::kMaxHeaderLines) + " header lines");
            // Line ends are counted; the status line and the closing blank line are not.
            r.HeaderBytes += line.size();
            if (r.HeaderBytes > CurlClient::kMaxHeaderBytes)
                throw HttpProtocolError("header block longer than " + std::to_string(CurlClient::kMaxHeaderBytes) +
                                        " bytes");
        }
    } catch (...) {
        r.Failure = std::current_exception();
        return 0;
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& r = *static_cast<CurlClient::Request*>(user);
    const std::size_t n = size * count;
    try {
        // Counted before the sink sees the piece, so the sink never gets bytes past the cap. With
        // a cap of 10 and two pieces of 6, the second makes 12 and is refused whole; the sink has
        // had 6.
        r.BodyBytes += static_cast<std::int64_t>(n);
        if (r.MaxBytes >= 0 && r.BodyBytes > r.MaxBytes)
            throw HttpProtocolError("the answer is longer than the " + std::to_string(r.MaxBytes) + " bytes allowed");
        if (r.Sink) (*r.Sink)(std::string_view(data, n));
        // Stored after the sink has taken the piece. Relaxed order is enough, as the number stands
        // alone and no other data is read on the strength of it.
        if (r.Received) r.Received->store(r.BodyBytes, std::memory_order_relaxed);
    } catch (...) {
        r.Failure = std::current_exception();
        return 0;
    }
    return n;
}

// A result other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. This
// catches an abort while curl_multi_perform is still busy; Transfer checks between its calls.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& r = *static_cast<CurlClient::Request*>(user);
    return r.Client->Aborted() ? 1 : 0;
}

} // namespace

CurlClient::CurlClient() {
    GlobalInit();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    CURL* easy = Easy(easy_);
    // A constructor that throws gets no destructor call, so the handles are freed here; both
    // cleanup functions accept null.
    const auto fail = [&](const std::string& text) {
        curl_multi_cleanup(Multi(multi_));
        curl_easy_cleanup(easy);
        throw VeltrikError(text);
    };
    if (!easy_ || !multi_) fail("libcurl could not make a transfer handle");
    // Without these (libcurl before 7.85) any protocol would do.
    if (curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
        fail("libcurl 7.85 or newer is needed (this is " + std::string(curl_version()) + ")");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The bytes as the server holds them: no content coding asked for or
    // decoded; the chunked transfer coding is decoded.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: text/html, */*");
    headers = curl_slist_append(headers, "Accept-Encoding: identity");
    // libcurl keeps the pointer and does not copy the list, so it must live as long as the handle
    // uses it.
    headers_ = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // cookies kept in memory
    // Transfers run off the main thread, where libcurl's use of signals for timeouts would be
    // unsafe.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    // Without this libcurl does not call OnProgress at all.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Started last, when no later step can throw: a joinable std::thread destroyed during
    // unwinding would end the program.
    worker_ = std::thread([this] { WorkerLoop(); });
    // The worker reads this id within tasks, and those come through the mutex after construction,
    // so the late assignment is no race.
    workerId_ = worker_.get_id();
}

CurlClient::~CurlClient() {
    {
        // Set under the lock so that the worker cannot check its condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // A running task is waited for, not cut short. The handles are freed after this because the
    // worker uses them until it ends.
    if (worker_.joinable()) worker_.join();
    DropAhead();
    curl_multi_cleanup(Multi(multi_));
    curl_easy_cleanup(Easy(easy_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

void CurlClient::Abort() {
    // Never cleared. It is set before the wake-up, so a worker roused from its poll finds it set.
    aborted_ = true;
    curl_multi_wakeup(Multi(multi_));
}

void CurlClient::HeadAhead(const std::string& url) {
    if (!OnWorker() || aborted_) return;
    DropAhead();
    const std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https") return; // Head reports it
    auto r = std::make_unique<Request>();
    r->OwnUrl = url;
    // Points into the heap object itself; passing the unique_ptr on later does not move the
    // string.
    r->Url = &r->OwnUrl;
    r->HeadOnly = true;
    Prepare(*r, scheme);
    // Sent now; the answer is read when Head asks for it.
    CURLM* multi = Multi(multi_);
    curl_multi_add_handle(multi, Easy(easy_));
    int running = 0;
    // A single step that does not wait. Whatever it leaves unfinished, such as connecting, goes on
    // when Transfer drives the handle.
    curl_multi_perform(multi, &running);
    ahead_ = std::move(r);
}

// The handle holds raw pointers into the Request, so it leaves the multi handle and gives up the
// error buffer before the Request is freed.
void CurlClient::DropAhead() {
    if (!ahead_) return;
    // Mid-answer, libcurl closes the connection; the next request opens one.
    curl_multi_remove_handle(Multi(multi_), Easy(easy_));
    curl_easy_setopt(Easy(easy_), CURLOPT_ERRORBUFFER, nullptr);
    ahead_.reset();
}

std::int64_t CurlClient::Head(const std::string& url) {
    Request local;
    Request* r = &local;
    // The HEAD sent ahead for this URL, when it was.
    std::unique_ptr<Request> ahead;
    // Taking the request over empties ahead_, so nothing drops it while its answer is read. After
    // an abort it is not taken, and Run reports the abort.
    if (ahead_ && ahead_->OwnUrl == url && OnWorker() && !aborted_)
        ahead = std::move(ahead_);
    else
        DropAhead();
    if (ahead) {
        r = ahead.get();
        RunSent(*r);
    } else {
        local.Url = &url;
        local.HeadOnly = true;
        Run(local);
    }
    curl_off_t length = -1;
    curl_easy_getinfo(Easy(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

std::string CurlClient::Get(const std::string& url, std::int64_t maxBytes) {
    std::string body;
    // Runs on the worker while the caller waits, so body is not touched from two threads at once.
    // If the request fails, the part read so far goes with the exception.
    const std::function<void(std::string_view)> sink = [&body](std::string_view piece) { body.append(piece); };
    Request r;
    r.Url = &url;
    r.MaxBytes = maxBytes;
    r.DeadlineMs = limits_.TextDeadlineMs;
    r.Sink = &sink;
    Run(r);
    return body;
}

void CurlClient::GetStreamed(const std::string& url, const std::function<void(std::string_view)>& sink,
                             std::int64_t maxBytes) {
    received_ = 0;
    Request r;
    r.Url = &url;
    r.MaxBytes = maxBytes;
    r.Sink = &sink;
    if (OnWorker()) {
        Run(r);
        return;
    }
    if (OnWorkBegin) OnWorkBegin();
    // The caller hears of the bytes received while it waits.
    QTimer work;
    // No real count is -1, so the first tick reports even when 0 bytes have arrived.
    std::int64_t reported = -1;
    if (OnWork) {
        work.setInterval(kWorkIntervalMs);
        // Fires on the calling thread, within the event loop HandOver runs; ticks without new
        // bytes stay silent.
        QObject::connect(&work, &QTimer::timeout, [&] {
            const std::int64_t now = received_;
            if (now != reported) OnWork(reported = now);
        });
        work.start();
    }
    Run(r);
    work.stop();
    // Bytes that came after the last tick are reported here. A failed request leaves by exception
    // and skips this.
    if (OnWork && received_ != reported) OnWork(received_);
}

void CurlClient::Run(Request& r) {
    const std::string& url = *r.Url;
    // The handle can carry one request at a time, so a HEAD still pending must be off it before
    // Prepare changes its options.
    if (OnWorker()) DropAhead();
    if (aborted_) throw VeltrikError(WithUrl("request aborted", url));
    const std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https") throw VeltrikError(WithUrl("not an http or https address", url));
    Prepare(r, scheme);
    Perform(r);
    Finish(r);
}

void CurlClient::RunSent(Request& r) {
    // On the worker: the request is on the multi handle already.
    Transfer(r, true);
    Finish(r);
}

// Options stay on the handle from one request to the next, so those that vary are written each
// time, also to switch a limit off. The handle keeps the address of the Request, which therefore
// must not move until the transfer is over.
void CurlClient::Prepare(Request& r, const std::string& scheme) {
    const std::string& url = *r.Url;
    CURL* easy = Easy(easy_);
    r.Client = this;
    r.Easy = easy_;
    r.Received = &received_;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Never from https down to http, also in the middle of a chain (checked
    // at each redirect as well).
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    // HTTPGET also takes back a NOBODY left by an earlier HEAD.
    if (r.HeadOnly)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // For libcurl 0 means no limit, so a cap of 0 is enforced by OnBody alone.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.MaxBytes >= 0 ? r.MaxBytes : 0));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(limits_.ConnectTimeoutMs, 0)));
    // The rule needs both a rate and a time; either one at 0 or less turns it off.
    const bool lowSpeed = limits_.LowSpeedBytes > 0 && limits_.LowSpeedSeconds > 0;
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeed ? limits_.LowSpeedBytes : 0L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, lowSpeed ? limits_.LowSpeedSeconds : 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, r.DeadlineMs > 0 ? r.DeadlineMs : 0L);
    if (!certificateFile_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, certificateFile_.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &r);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.ErrorText);
}

void CurlClient::Finish(Request& r) {
    const std::string& url = *r.Url;
    CURL* easy = Easy(easy_);
    // A connection kept from the request before may turn out closed by the
    // server only once this one is sent; libcurl then asks again on a new
    // one, but gives up when that happened too often on the handle, also in
    // the middle of a chain of redirects. Nothing of the file's body arrived
    // then, so asking once more is safe; this time every request of the
    // chain goes out on a new connection.
    if (r.Result == CURLE_SEND_ERROR && !r.Failure && r.BodyBytes == 0 && !aborted_) {
        // The second attempt starts with fresh counters and no old error text, or its limits and
        // messages would include the first.
        r.ErrorText[0] = '\0';
        r.StatusLine.clear();
        r.HeaderLines = 0;
        r.HeaderBytes = 0;
        r.Interim = 0;
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        Perform(r);
        // Put back at once, or later requests would each open a connection of their own.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 0L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 0L);
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    // Checked before Result, which for a callback's failure holds just libcurl's general code. A
    // protocol error gets the URL added; other exceptions, such as the sink's own, leave with
    // their type unchanged.
    if (r.Failure) {
        try {
            std::rethrow_exception(r.Failure);
        } catch (const HttpProtocolError& e) {
            throw VeltrikError(WithUrl(e.what(), url));
        }
    }
    if (r.Result == CURLE_OK) return;

    // libcurl does not fill the buffer for every failure; the general text of the code stands in
    // then.
    const std::string curlText = r.ErrorText[0] ? r.ErrorText : curl_easy_strerror(r.Result);
    std::string text;
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    long osError = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
    const bool chunked = HeaderValue(easy, "Transfer-Encoding").has_value();
    switch (r.Result) {
    case CURLE_ABORTED_BY_CALLBACK: text = "request aborted"; break;
    case CURLE_FILESIZE_EXCEEDED:
        // With a length in the headers the message names it; without one, the excess showed while
        // the body was arriving.
        if (const auto announced = HeaderValue(easy, "Content-Length"))
            text = "the answer of " + ShownText(*announced, 20) + " bytes is longer than the " +
                   std::to_string(r.MaxBytes) + " bytes allowed";
        else
            text = "the answer is longer than the " + std::to_string(r.MaxBytes) + " bytes allowed";
        break;
    case CURLE_PARTIAL_FILE:
        // A length means something only for a body that is not chunked; with chunks the expected
        // total is unknown.
        if (length >= 0 && !chunked)
            text =
                "connection closed after " + std::to_string(r.BodyBytes) + " of " + std::to_string(length) + " bytes";
        else
            text =
                "connection closed before the end of the chunked body, after " + std::to_string(r.BodyBytes) + " bytes";
        break;
    case CURLE_RECV_ERROR:
        if (osError == ECONNRESET)
            text = "connection reset by the server after " + std::to_string(r.BodyBytes) + " bytes";
        else if (chunked)
            text = "malformed chunked body: " + curlText;
        else
            text = curlText;
        break;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        // One result code covers three limits. The rate limit is told by libcurl's wording, the
        // connect limit by a connect time still at 0, and what remains is the deadline.
        if (std::strncmp(curlText.c_str(), "Operation too slow", 18) == 0)
            text = "fewer than " + std::to_string(limits_.LowSpeedBytes) + " bytes a second from the server for " +
                   std::to_string(limits_.LowSpeedSeconds) + " seconds";
        else if (connected == 0)
            text = "no connection within " + Seconds(limits_.ConnectTimeoutMs) + " seconds";
        else
            text = "not complete within " + Seconds(r.DeadlineMs) + " seconds";
        break;
    }
    case CURLE_TOO_MANY_REDIRECTS: text = "more than " + std::to_string(kMaxRedirects) + " redirects"; break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Again one code for several causes, told apart by libcurl's text; an unfamiliar wording
        // falls through to that text as it is.
        if (curlText.find("HTTP/0.9") != std::string::npos)
            text = "not an HTTP answer";
        else if (curlText.find("HTTP version") != std::string::npos)
            text = "unknown HTTP version";
        else if (curlText.starts_with("Protocol")) // the first URL is checked above: a redirect's
            text = "redirect refused: only to http or https, never from https to http (" + curlText + ")";
        else
            text = curlText;
        break;
    case CURLE_WEIRD_SERVER_REPLY: text = "not an HTTP answer: " + curlText; break;
    default: text = curlText; break;
    }
    throw VeltrikError(WithUrl(text, url));
}

void CurlClient::RunOnWorker(const std::function<void()>& work) {
    if (OnWorker()) {
        // Handing over from the worker would block for good, as it would wait for itself. A HEAD
        // sent ahead survives this path and is dropped when the outermost work ends.
        work();
        return;
    }
    // Carries an exception between the threads. The task may refer to this frame because HandOver
    // does not return before the task has ended.
    std::exception_ptr failure;
    const std::function<void()> task = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Nothing sent ahead outlives the work: the requests from outside it
        // take the handle as they find it.
        DropAhead();
    };
    HandOver(task);
    if (failure) std::rethrow_exception(failure);
}

void CurlClient::Perform(Request& r) {
    RunOnWorker([&] { Transfer(r); });
}

void CurlClient::HandOver(const std::function<void()>& task) {
    QEventLoop loop;
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        taskDone_ = &done;
        // Queued, so the quit is delivered inside the loop even if the task ends before exec is
        // entered; a direct quit at that moment would be lost.
        onDone_ = [&loop] {
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        };
    }
    wake_.notify_all();
    // The worker posts the end to the loop; the loop may also be left by a
    // nested one of the window's, so the flag decides.
    const auto finished = [&] {
        // The worker sets the flag and calls onDone_ under this same lock, so true is seen only
        // once it has finished with both, and loop and done may then go out of scope.
        std::lock_guard lock(mutex_);
        return done;
    };
    while (!finished()) loop.exec();
    std::lock_guard lock(mutex_);
    onDone_ = nullptr;
}

void CurlClient::Transfer(Request& r, bool sent) {
    CURL* easy = Easy(easy_);
    CURLM* multi = Multi(multi_);
    CURLcode result = CURLE_OK;
    if (!sent) curl_multi_add_handle(multi, easy);
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        // Messages are read before the handle is removed, since removal makes them invalid.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        // Tested before the abort flag: a transfer that has already ended keeps its own result.
        if (done || running == 0) break;
        if (aborted_) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early on socket activity or on the wake-up from Abort; otherwise it waits at
        // most a second.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        if (aborted_) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    // Cancels a transfer that is not finished. Idle connections stay with the multi handle for the
    // next request, and the easy handle still answers Finish's queries.
    curl_multi_remove_handle(multi, easy);
    r.Result = result;
}

void CurlClient::WorkerLoop() {
    for (;;) {
        const std::function<void()>* task = nullptr;
        bool* done = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || task_; });
            // Quitting wins over a task that is waiting.
            if (quit_) return;
            task = task_;
            done = taskDone_;
            // Emptied under the lock, so the task is not picked up twice. It then runs without the
            // lock, which leaves the waiting thread free to check its flag.
            task_ = nullptr;
            taskDone_ = nullptr;
        }
        (*task)();
        std::lock_guard lock(mutex_);
        *done = true;
        // Called with the lock held, so the waiting thread cannot destroy the loop that this posts
        // to.
        if (onDone_) onDone_();
    }
}

} // namespace veltrik::ui
