#pragma once
// Texts of the updater's progress display: sizes, speed and the progress
// bar's range.
#include <cstdint>
#include <optional>
#include <string>

namespace veltrik {

// Milliseconds of a steady clock, as a 32-bit counter that wraps.
std::uint32_t TickCount();

// The decimal separator of the C library's current locale.
char SystemDecimalSeparator();

// -1 gives "Fehler"; below 1024 (and any other negative size) the number and
// " Byte"; then KB, MB and GB with at most two decimals, halves rounded to the
// even neighbour, trailing zeros dropped ("1 KB", "1,5 KB", "1,25 KB").
std::string FormatByteSize(std::int64_t size, char decimalSeparator);
std::string FormatByteSize(std::int64_t size);

// "<received>/<total>" as the transfer label shows it.
std::string SizeText(std::int64_t received, std::int64_t total, char decimalSeparator);

// Bytes per millisecond with exactly two decimals and " KB/s".
std::string FormatSpeed(double bytesPerMillisecond, char decimalSeparator);

// The speed over the interval since the previous progress report. Tick
// counts are milliseconds of a 32-bit counter that may wrap.
class SpeedMeter {
public:
    // Transfer begins: remembers the tick and zero bytes.
    void Begin(std::uint32_t tick);
    // A progress report with the bytes received so far. Returns the speed
    // text, or nothing when the report falls into the same tick as the one
    // before. `freshTick` is the tick read after the text was shown; it and
    // `received` are remembered for the next report.
    std::optional<std::string> Report(std::uint32_t tick, std::int64_t received, std::uint32_t freshTick,
                                      char decimalSeparator);
    std::optional<std::string> Report(std::uint32_t tick, std::int64_t received, char decimalSeparator) {
        return Report(tick, received, tick, decimalSeparator);
    }

private:
    std::uint32_t lastTick_ = 0;
    std::int64_t lastBytes_ = 0;
};

// The progress bar holds int values: a total above INT32_MAX is divided down
// so that the bar still fills. A total of -1 (unknown) gives a busy bar
// (maximum 0), 0 gives a bar of maximum 1.
struct TProgressRange {
    bool Busy = false;
    int Maximum = 0;
    std::int64_t Divisor = 1;

    int Position(std::int64_t received) const;
};
TProgressRange ProgressRangeFor(std::int64_t total);

// What the bar and "Transfer:" show of the file being fetched, `received` of
// `total` bytes (-1: unknown), while it comes or once it has ended
// (`complete` or not): a busy bar while a file of unknown length comes, a
// full one for a file that is complete, else the bar where the bytes are;
// "Done" for a complete file, else the size text.
struct TTransferLook {
    int Maximum = 0;
    int Position = 0;
    std::string TransferText;
    bool Done = false; // "Done" in "Transfer:" and in "Download Speed:"
};
TTransferLook LookAtTransfer(const TProgressRange& range, bool receiving, bool complete, std::int64_t received,
                             std::int64_t total, char decimalSeparator);

} // namespace veltrik
