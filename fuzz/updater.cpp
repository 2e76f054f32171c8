// The update run against a server whose replies come from the input:
//
//   conf.ini
//   @@
//   the reply to "info.txt"
//   @@
//   the reply to "down.txt"
//   @@
//   the replies to HEAD and GET of each entry in turn, one part each
//
// A reply is a status line ("HTTP/1.1 200 OK"), header lines and an empty
// line, then the body: what the HTTP client (libcurl) would hand over. The
// status goes through the updater's rule (RequireFileAnswer), a
// "Content-Length:" line is the length the answer gives (the body cut to
// it, an answer shorter than it fails as cut short); or a reply is "!" and a
// text: the connection failed with that text. Replies that run out fail as
// a refused connection. What is fuzzed is the updater's own code: the run,
// the download list and its names, the URL of an entry and the atomic
// writer.
//
// The install folder holds "readme.txt", "sub/" with a temporary file a
// killed run left, "other/" and "lnkdir", a link to a folder outside.
// After a check and a run: nothing was written outside, no temporary file is
// left, a file is replaced only by a body the server completed (with the
// length HEAD gave) in a 200 of HTTP/1.x to HEAD and GET, "conf.ini"
// changed in line 4 only, only after a complete run and only to a version
// that may stand there, no settings file of the folder is written (also not
// through "self", a link to the folder itself), a download list with a bad
// entry fetches nothing, and no update ran after a failed check.
#include "FuzzSupport.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "updater/DownloadList.h"
#include "updater/HttpResponse.h"
#include "updater/Updater.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace veltrik;
using namespace veltrik;

// The window's download object reads "info.txt" and "down.txt" up to this.
constexpr std::int64_t kMaxSmallText = 1 << 20;
// Lowered from 4 GiB, so that the limit is within reach.
constexpr std::int64_t kMaxUnsizedBody = 64;
const char* const kStaleTemp = "sub/old.txt.update.part0123abcd";

bool VersionMayBeRecorded(const std::string& version) {
    if (version.size() > kMaxVersionBytes) return false;
    for (char c : version)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string Normal(const fs::path& path) { return fs::absolute(path).lexically_normal().string(); }

// A reply as the HTTP client hands it over; Failed: the request failed.
struct TAnswer {
    bool Failed = false;
    THttpHead Head;
    std::optional<std::int64_t> Length;
    std::string_view Body;
};

std::optional<int> Number(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

TAnswer ReadAnswer(std::string_view reply) {
    TAnswer answer;
    const std::size_t end = reply.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        answer.Failed = true;
        return answer;
    }
    std::string_view head = reply.substr(0, end + 2);
    answer.Body = reply.substr(end + 4);
    const std::string_view status = head.substr(0, head.find("\r\n"));
    // "HTTP/1.1 200 Reason"
    const auto major =
        status.size() >= 12 && status.starts_with("HTTP/") ? Number(status.substr(5, 1), 1) : std::nullopt;
    const auto minor = major && status[6] == '.' ? Number(status.substr(7, 1), 1) : std::nullopt;
    const auto code = minor && status[8] == ' ' ? Number(status.substr(9, 3), 3) : std::nullopt;
    if (!code) {
        answer.Failed = true;
        return answer;
    }
    answer.Head = THttpHead{*major, *minor, *code, status.size() > 13 ? std::string(status.substr(13)) : std::string()};
    for (std::size_t at = status.size() + 2; at < head.size();) {
        const std::size_t next = head.find("\r\n", at);
        const std::string_view line = head.substr(at, next - at);
        at = next + 2;
        if (!line.starts_with("Content-Length: ")) continue;
        const std::string_view value = line.substr(16);
        if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string_view::npos) {
            answer.Failed = true;
            return answer;
        }
        answer.Length = std::stoll(std::string(value));
    }
    if (answer.Length) {
        if (static_cast<std::int64_t>(answer.Body.size()) < *answer.Length)
            answer.Failed = true; // cut short
        else
            answer.Body = answer.Body.substr(0, static_cast<std::size_t>(*answer.Length));
    }
    return answer;
}

class ServerPort : public IUpdaterPort {
public:
    explicit ServerPort(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}

    void DownloadToStrings(const std::string& url, LineList& lines) override {
        std::optional<std::string_view> reply;
        if (url.ends_with("/info.txt") && parts_.size() > 1) reply = parts_[1];
        if (url.ends_with("/down.txt")) {
            ++downloadListRequests_;
            if (parts_.size() > 2) reply = parts_[2];
        }
        try {
            std::string body;
            Exchange(reply, false, kMaxSmallText, [&](std::string_view bytes) { body += bytes; });
            lines.Assign(SplitLines(body));
            if (url.ends_with("/info.txt")) infoLines_ = lines.Lines();
            if (url.ends_with("/down.txt")) downloadListRead_ = true;
        } catch (const VeltrikError& e) {
            error_ = e.what();
            throw;
        }
    }

    std::int64_t HeadTotalSize(const std::string& url) override {
        // The URL of an entry stays below the base and asks for the name
        // literally: no query, no fragment, no ".." part.
        const std::string base = "http://127.0.0.1:8080/veltrik/";
        VELTRIK_FUZZ_CHECK(url.starts_with(base));
        const std::string path = url.substr(base.size());
        VELTRIK_FUZZ_CHECK(path.find_first_of("?#\\") == std::string::npos);
        for (unsigned char c : path) VELTRIK_FUZZ_CHECK(c > 0x20 && c < 0x7F);
        VELTRIK_FUZZ_CHECK(path != ".." && !path.starts_with("../") && path.find("/../") == std::string::npos &&
                           !path.ends_with("/.."));
        return Exchange(NextReply(), true, -1, nullptr);
    }

    void GetInto(const std::string&, TargetFile& file, std::int64_t maxBytes) override {
        VELTRIK_FUZZ_CHECK(transfer_ && &file == transfer_->File);
        Exchange(NextReply(), false, maxBytes, [&](std::string_view bytes) {
            file.Write(bytes);
            transfer_->Body += bytes;
        });
        VELTRIK_FUZZ_CHECK(file.Size() == static_cast<std::int64_t>(transfer_->Body.size()));
    }

    void TransferStarted(std::int64_t totalSize, const TargetFile& file) override {
        VELTRIK_FUZZ_CHECK(!transfer_ && file.Size() == 0 && fs::exists(file.TempPath()));
        transfer_ = TTransfer{&file, file.TargetPath(), totalSize, {}, Contents(file.TargetPath())};
    }

    void TransferEnded(bool complete) override {
        VELTRIK_FUZZ_CHECK(transfer_.has_value());
        const TTransfer& t = *transfer_;
        if (complete) {
            // Only a body the server completed replaces the file, and only
            // at the length HEAD announced.
            VELTRIK_FUZZ_CHECK(Contents(t.Target) == t.Body);
            const auto size = static_cast<std::int64_t>(t.Body.size());
            VELTRIK_FUZZ_CHECK(t.Total >= 0 ? size == t.Total : size <= kMaxUnsizedBody);
            committed_.push_back(Normal(t.Target));
        } else {
            VELTRIK_FUZZ_CHECK(Contents(t.Target) == t.Before);
        }
        transfer_.reset();
    }

    void ShowError(const std::string&) override {}
    void ShowNotice(const std::string&) override {}
    void ViewChanged(const TUpdaterView& view) override {
        VELTRIK_FUZZ_CHECK(VersionMayBeRecorded(view.ServerVersion));
    }

    int Requests() const { return requests_; }
    int DownloadListRequests() const { return downloadListRequests_; }
    bool DownloadListRead() const { return downloadListRead_; }
    const std::vector<std::string>& InfoLines() const { return infoLines_; }
    const std::vector<std::string>& Committed() const { return committed_; }

private:
    struct TTransfer {
        const TargetFile* File;
        std::string Target;
        std::int64_t Total;
        std::string Body;
        std::optional<std::string> Before;
    };

    static std::optional<std::string> Contents(const std::string& path) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return std::nullopt;
        return veltrik::fuzz::GetFile(path);
    }

    std::optional<std::string_view> NextReply() {
        ++requests_;
        const std::size_t i = 3 + next_++;
        if (i < parts_.size()) return parts_[i];
        return std::nullopt;
    }

    // One request as the window's HTTP client makes it: any answer but a 200
    // ends it at the headers, a body longer than maxBytes fails.
    std::int64_t Exchange(std::optional<std::string_view> reply, bool headRequest, std::int64_t maxBytes,
                          const std::function<void(std::string_view)>& sink) {
        if (!reply) throw VeltrikError("connection refused");
        if (reply->starts_with('!')) throw VeltrikError(std::string(reply->substr(1)));
        const TAnswer answer = ReadAnswer(*reply);
        if (answer.Failed) throw VeltrikError("broken answer");
        RequireFileAnswer(answer.Head);
        VELTRIK_FUZZ_CHECK(answer.Head.Status == 200);
        if (maxBytes >= 0 && answer.Length && *answer.Length > maxBytes) throw VeltrikError("longer than allowed");
        if (headRequest) return answer.Length.value_or(-1);
        // In pieces, as a connection delivers them.
        std::int64_t received = 0;
        for (std::size_t at = 0; at < answer.Body.size(); at += 7) {
            const std::string_view piece = answer.Body.substr(at, 7);
            received += static_cast<std::int64_t>(piece.size());
            if (maxBytes >= 0 && received > maxBytes) throw VeltrikError("longer than allowed");
            if (sink) sink(piece);
        }
        return answer.Length.value_or(-1);
    }

    std::vector<std::string_view> parts_;
    std::size_t next_ = 0;
    int requests_ = 0;
    int downloadListRequests_ = 0;
    bool downloadListRead_ = false;
    std::string error_;
    std::vector<std::string> infoLines_;
    std::optional<TTransfer> transfer_;
    std::vector<std::string> committed_;
};

const fs::path& Install() {
    static const fs::path path = veltrik::fuzz::ScratchDir() / "install";
    return path;
}
const fs::path& Outside() {
    static const fs::path path = veltrik::fuzz::ScratchDir() / "outside";
    return path;
}

void PrepareInstallFolder(std::string_view conf) {
    fs::remove_all(Install());
    fs::remove_all(Outside());
    fs::create_directories(Install() / "sub");
    fs::create_directories(Install() / "other");
    fs::create_directories(Outside());
    fs::create_directory_symlink("../outside", Install() / "lnkdir");
    fs::create_directory_symlink(".", Install() / "self");
    veltrik::fuzz::PutFile(Install() / "readme.txt", "old readme\r\n");
    veltrik::fuzz::PutFile(Install() / kStaleTemp, "left by a killed run");
    veltrik::fuzz::PutFile(Install() / "conf.ini", conf);
}

class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& path) : old_(fs::current_path()) { fs::current_path(path); }
    ~CurrentDirectory() { fs::current_path(old_); }

private:
    fs::path old_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Each run works in the install folder; crashes are saved where the
    // fuzzer was started.
    static const std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
    veltrik::fuzz::DefaultFlag(argc, argv, prefix.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = veltrik::fuzz::SplitParts(veltrik::fuzz::AsText(data, size));
    PrepareInstallFolder(parts[0]);
    const std::vector<std::string> conf = SplitLines(parts[0]);
    const CurrentDirectory inInstall(Install());

    ServerPort port(parts);
    Updater updater(port, "http://127.0.0.1:8080/veltrik/");
    updater.SetMaxUnsizedBody(kMaxUnsizedBody);
    bool checked = true;
    try {
        updater.CheckForUpdate();
    } catch (const VeltrikError&) {
        checked = false;
    }
    // A temporary file of a killed run is gone once the updater started.
    VELTRIK_FUZZ_CHECK(!fs::exists(fs::symlink_status(kStaleTemp)));
    bool ran = true;
    try {
        updater.RunUpdate();
    } catch (const VeltrikError&) {
        ran = false;
    }
    VELTRIK_FUZZ_CHECK(!updater.Busy());

    // No update after a failed check.
    if (!checked) VELTRIK_FUZZ_CHECK(!ran && port.DownloadListRequests() == 0 && port.Requests() == 0);

    // Nothing written through the link.
    VELTRIK_FUZZ_CHECK(fs::is_empty(Outside()));

    // No temporary file left, other than a file an entry named so.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(".", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find(kDownloadTempTag) == std::string::npos) continue;
        const auto& done = port.Committed();
        VELTRIK_FUZZ_CHECK(std::find(done.begin(), done.end(), Normal(it->path())) != done.end());
    }

    // No settings file of the folder is written, however an entry spells it.
    const auto& done = port.Committed();
    for (const std::string& target : done) {
        const fs::path written = fs::weakly_canonical(target, ec);
        if (ec || written.parent_path() != fs::canonical(".")) continue;
        std::string name = written.filename().string();
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        VELTRIK_FUZZ_CHECK(name != "conf.ini" && name != "client.ini" && name != "update.ini");
    }
    VELTRIK_FUZZ_CHECK(!fs::exists("client.ini") && !fs::exists("update.ini"));

    // A list with a bad entry anywhere fetches nothing.
    for (const std::string& line : updater.DownloadLines().Lines()) {
        if (line.empty()) continue;
        try {
            TargetFolders(".").Check(ResolveEntry(line).TargetPath);
        } catch (const VeltrikError&) {
            VELTRIK_FUZZ_CHECK(port.Requests() == 0 && done.empty());
            break;
        }
    }

    // "conf.ini" changes in line 4 only, after a complete run.
    std::vector<std::string> expected = conf;
    if (ran && port.DownloadListRead()) {
        VELTRIK_FUZZ_CHECK(!port.InfoLines().empty() && expected.size() >= 4);
        const std::string& version = port.InfoLines().front();
        VELTRIK_FUZZ_CHECK(VersionMayBeRecorded(version));
        expected[3] = version;
    }
    VELTRIK_FUZZ_CHECK(ReadLineFile("conf.ini") == expected);
    return 0;
}
