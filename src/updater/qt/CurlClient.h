#pragma once
// The updater's HTTP client on libcurl: http and https only (certificates and
// host names verified against the system's store), fixed request headers,
// cookies kept by libcurl's cookie engine, at most kMaxRedirects redirects,
// never from https down to http. The bytes are stored as the server sends
// them: no content decoding, so lengths and bytes agree.
//
// One worker thread per client runs the transfers on one libcurl handle, so
// one connection serves the requests of a run where the server keeps it
// open. A request made on another thread is handed to the worker, and the
// calling (window) thread waits on a local event loop meanwhile, so the
// windows keep painting and taking input; a whole series of requests can be
// run on the worker at once (RunOnWorker), which saves the hand-over per
// request. Abort ends a transfer at once, also a stalled one.
//
// Any answer but a 200 (RequireFileAnswer) ends a request at its headers, and
// so does framing that could be read two ways (lengths that disagree, a
// transfer coding other than chunked) or a head beyond the bounds below; a
// body is complete only when libcurl says its framing ended; a request fails
// when the server sends too slowly or more than the caller allows.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace veltrik::ui {

// A limit of 0 or less is off.
struct THttpLimits {
    // Connecting (TCP and TLS) fails after this long.
    int ConnectTimeoutMs = 30000;
    // A request fails when fewer than LowSpeedBytes a second arrive, on
    // average, for LowSpeedSeconds (a stalled server too).
    long LowSpeedBytes = 1024;
    long LowSpeedSeconds = 30;
    // Get, the whole body in memory (the update server's small texts),
    // fails when it has not ended after this long.
    int TextDeadlineMs = 60000;
};

class CurlClient {
public:
    CurlClient();
    ~CurlClient();
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    // Every function below throws VeltrikError with the failure's text and
    // the URL (a connection failure, an answer other than 200, too many
    // redirects, a body cut short or malformed, a body longer than allowed,
    // a server too slow, an abort).

    // The length the server gives in its answer to HEAD; -1 without one.
    std::int64_t Head(const std::string& url);
    // Sends the HEAD of `url` and returns without waiting for its answer,
    // which the next call of Head for the same URL reads; any other request
    // drops it first (its connection is closed if the answer was under way).
    // So the caller's work meanwhile (storing the file before) overlaps the
    // server's. Only on the worker (within RunOnWorker); elsewhere it does
    // nothing.
    void HeadAhead(const std::string& url);
    // The whole body of a GET, at most maxBytes (-1: any length), within
    // the limits' TextDeadlineMs.
    std::string Get(const std::string& url, std::int64_t maxBytes);
    // A GET whose body goes to `sink` as it arrives, on the worker thread;
    // the sink may throw, which ends the transfer and is thrown on
    // unchanged. A body longer than maxBytes (-1: any length) fails as soon
    // as that shows, at the headers when they give the length.
    // OnWorkBegin and OnWork report only when it is called from outside the
    // worker (the worker runs no event loop to report on).
    void GetStreamed(const std::string& url, const std::function<void(std::string_view)>& sink,
                     std::int64_t maxBytes = -1);

    // Runs `work` on the worker thread, where the requests it makes run
    // without a hand-over, and waits for its end as a request does (on a
    // local event loop); what it throws is thrown on unchanged. Called from
    // within such work, it runs `work` in place.
    void RunOnWorker(const std::function<void()>& work);

    // Ends the running request at once ("request aborted"); every later
    // request fails the same way. For a window that is closing; may be
    // called from any thread.
    void Abort();
    bool Aborted() const { return aborted_; }

    // Progress reports of GetStreamed on the calling thread: the transfer's
    // begin, and the bytes received so far at most every kWorkIntervalMs.
    std::function<void()> OnWorkBegin;
    std::function<void(std::int64_t)> OnWork;
    static constexpr int kWorkIntervalMs = 20;

    static constexpr long kMaxRedirects = 5;
    // Bounds of an answer's head, beyond libcurl's own: no real server
    // comes near them.
    static constexpr std::size_t kMaxHeaderLines = 128;
    static constexpr std::size_t kMaxHeaderBytes = 65536;
    static constexpr int kMaxInterimAnswers = 8;

    // The certificates (PEM file) that https answers are checked against
    // instead of the system's store; for tests with a private server.
    void SetCertificateFile(std::string file) { certificateFile_ = std::move(file); }

    void SetLimits(const THttpLimits& limits) { limits_ = limits; }
    const THttpLimits& Limits() const { return limits_; }

    struct Request;

private:
    // Runs the request and turns its failure into VeltrikError.
    void Run(Request& request);
    // Run for the request HeadAhead sent.
    void RunSent(Request& request);
    // The handle's options for the request.
    void Prepare(Request& request, const std::string& scheme);
    // After the transfer: once more on a new connection where a kept one
    // failed at the send, and the failure thrown as VeltrikError.
    void Finish(Request& request);
    void DropAhead();
    // Runs the request on the worker thread, from outside it by a
    // hand-over that waits for its end.
    void Perform(Request& request);
    // The transfer itself, on the worker thread; `sent`: the handle is on
    // the multi handle already.
    void Transfer(Request& request, bool sent = false);
    // Hands `task` to the worker and waits on a local event loop until it
    // has run.
    void HandOver(const std::function<void()>& task);
    bool OnWorker() const { return std::this_thread::get_id() == workerId_; }
    void WorkerLoop();

    void* easy_ = nullptr;    // CURL*
    void* multi_ = nullptr;   // CURLM*
    void* headers_ = nullptr; // curl_slist*
    // The HEAD that HeadAhead sent, on the worker only.
    std::unique_ptr<Request> ahead_;
    THttpLimits limits_;
    std::string certificateFile_;
    std::atomic<bool> aborted_{false};
    // Body bytes GetStreamed received so far, for OnWork.
    std::atomic<std::int64_t> received_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* task_ = nullptr;
    // Set when the task has run, and tells the waiting thread so; under
    // mutex_.
    bool* taskDone_ = nullptr;
    std::function<void()> onDone_;
    bool quit_ = false;
    std::thread worker_;
    std::thread::id workerId_;
};

} // namespace veltrik::ui
