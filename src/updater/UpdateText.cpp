/*
 * Turns byte counts and clock ticks into the texts and bar values of a transfer display.
 * ProgressRangeFor scales a total once, and LookAtTransfer combines that range with the current
 * count and state. SpeedMeter is the one piece that keeps state between calls: Begin sets its
 * starting point, and each Report measures from the report before.
 */
#include "updater/UpdateText.h"

#include <cfenv>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <limits>

namespace veltrik {
namespace {

// value / divisor rounded to two decimals, written in its shortest form.
std::string TwoDecimals(std::int64_t value, std::int64_t divisor, char sep) {
    const long double v = static_cast<long double>(value) / static_cast<long double>(divisor);
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // Works in whole hundredths: 1280 / 1024 gives 125 and so "1.25", 1536 / 1024 gives 150 and so
    // "1.5". The caller's rounding mode is put back right after.
    const long double hundredths = std::nearbyint(v * 100.0L);
    std::fesetround(oldMode);
    const auto n = static_cast<std::int64_t>(hundredths);
    std::string text = std::to_string(n / 100);
    const std::int64_t frac = n % 100;
    if (frac != 0) {
        text.push_back(sep);
        text.push_back(static_cast<char>('0' + frac / 10));
        if (frac % 10 != 0) text.push_back(static_cast<char>('0' + frac % 10));
    }
    return text;
}

} // namespace

std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

char SystemDecimalSeparator() {
    const std::lconv* lc = std::localeconv();
    return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
}

std::string FormatByteSize(std::int64_t size, char sep) {
    if (size == -1) return "Fehler";
    if (size < 1024) return std::to_string(size) + " Byte";
    // The unit is chosen before rounding, so 1048575 bytes read "1024 KB" and not "1 MB".
    if (size < 1048576) return TwoDecimals(size, 1024, sep) + " KB";
    if (size < 1073741824) return TwoDecimals(size, 1048576, sep) + " MB";
    return TwoDecimals(size, 1073741824, sep) + " GB";
}

std::string FormatByteSize(std::int64_t size) { return FormatByteSize(size, SystemDecimalSeparator()); }

std::string SizeText(std::int64_t received, std::int64_t total, char sep) {
    return FormatByteSize(received, sep) + "/" + FormatByteSize(total, sep);
}

std::string FormatSpeed(double bytesPerMillisecond, char sep) {
    char buf[64];
    // to_chars writes a point whatever the locale, so the loop below can swap it for the
    // separator. A value too long for the buffer falls back to "0.00".
    auto res = std::to_chars(buf, buf + sizeof buf, bytesPerMillisecond, std::chars_format::fixed, 2);
    std::string text = res.ec == std::errc{} ? std::string(buf, res.ptr) : std::string("0.00");
    for (char& c : text)
        if (c == '.') c = sep;
    return text + " KB/s";
}

void SpeedMeter::Begin(std::uint32_t tick) {
    lastTick_ = tick;
    lastBytes_ = 0;
}

std::optional<std::string> SpeedMeter::Report(std::uint32_t tick, std::int64_t received, std::uint32_t freshTick,
                                              char sep) {
    std::optional<std::string> text;
    // Equal ticks would mean dividing by zero.
    if (tick != lastTick_) {
        // Unsigned subtraction stays right across the wrap: from 4294967290 to 10 is 16
        // milliseconds.
        const std::uint32_t elapsed = tick - lastTick_; // wraps like the counter
        const double speed = static_cast<double>(received - lastBytes_) / static_cast<double>(elapsed);
        if (std::isfinite(speed)) text = FormatSpeed(speed, sep);
    }
    // The starting point moves on with every report, also one that gave no text.
    lastTick_ = freshTick;
    lastBytes_ = received;
    return text;
}

int TProgressRange::Position(std::int64_t received) const {
    if (Busy) return 0;
    std::int64_t p = received / Divisor;
    if (p < 0) p = 0;
    // More bytes than the total leave the bar full instead of beyond its end.
    if (p > Maximum) p = Maximum;
    return static_cast<int>(p);
}

TProgressRange ProgressRangeFor(std::int64_t total) {
    TProgressRange r;
    if (total < 0) {
        r.Busy = true;
        return r;
    }
    if (total == 0) {
        // A maximum of 0 would mean a busy bar, so an empty file gets 1.
        r.Maximum = 1;
        return r;
    }
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    // Division rounded up, so the maximum fits an int: a total of 3000000000 gives divisor 2 and
    // maximum 1500000000.
    r.Divisor = total / kMax + (total % kMax != 0 ? 1 : 0);
    r.Maximum = static_cast<int>(total / r.Divisor);
    return r;
}

TTransferLook LookAtTransfer(const TProgressRange& range, bool receiving, bool complete, std::int64_t received,
                             std::int64_t total, char decimalSeparator) {
    TTransferLook look;
    // With an unknown length the maximum turns from 0 to 1 when receiving ends, which stops the
    // busy bar and leaves it full if complete, empty if not.
    look.Maximum = range.Busy ? (receiving ? 0 : 1) : range.Maximum;
    look.Position = range.Busy ? 0 : range.Position(received);
    look.Done = !receiving && complete;
    if (look.Done) {
        look.Position = look.Maximum;
        look.TransferText = "Done";
    } else {
        look.TransferText = SizeText(received, total, decimalSeparator);
    }
    return look;
}

} // namespace veltrik
