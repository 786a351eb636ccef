/*
 * Reads and writes peak lists as text. ParsePeakFile splits the bytes into lines, cleans and
 * tokenises each, reads up to three numbers per line, and stops at the first bad line with a Stop
 * message naming the file and line. It then sorts the peaks strongest first. ReadPeakFile checks
 * the size, loads the bytes and parses them. FormatPeakFile writes a sorted copy under a header
 * line, and SavePeakFile hands that text to SaveFile.
 */
#include "xelmor/index/peak_file.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "structfile/number_format.h"
#include "structfile/text.h"
#include "structfile/text_file.h"

namespace xelmor {

namespace {

constexpr int kDecimals = 6;
// A value quoted in a message is cut to this many bytes.
constexpr std::size_t kQuotedLength = 40;

// The three outcomes pick distinct refusal messages.
enum class Number { Ok, NotNumber, NotFinite };

// Reads a whole token as a decimal number in the C locale (an optional sign, digits with an
// optional point and exponent). A value beyond the range of a double is not finite; one too
// small for it is read as the nearest double (0).
Number ReadNumber(std::string_view token, double& value) {
    std::string_view digits = token;
    // The reader below takes a leading minus only; a plus before the digits is fine too.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '+' && digits[1] != '-')
        digits.remove_prefix(1);
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // Any trailing characters make the whole token not a number, e.g. "1.5mm".
    if (ptr != end || ec == std::errc::invalid_argument)
        return Number::NotNumber;
    // from_chars leaves value untouched when out of range, so the whole token is read again by
    // ParseDouble, and isfinite then decides.
    if (ec == std::errc::result_out_of_range)
        value = ParseDouble(token);
    return std::isfinite(value) ? Number::Ok : Number::NotFinite;
}

// Cuts at kQuotedLength bytes before decoding and marks the cut with "...".
std::string Quoted(std::string_view token) {
    std::string shown = DecodeText(token.substr(0, kQuotedLength));
    if (token.size() > kQuotedLength)
        shown += "...";
    return "\"" + shown + "\"";
}

// A refusal carries no peaks, only the failure.
PeakFileRead Refused(std::string text) {
    PeakFileRead r;
    r.failure = MakeMessage(std::move(text), MsgIcon::Stop);
    return r;
}

PeakFileRead LineRefused(const std::string& name, std::size_t line, const std::string& what) {
    return Refused("Peak file " + name + ", line " + std::to_string(line) + ": " + what);
}

} // namespace

PeakFileRead ParsePeakFile(std::string_view bytes, const std::string& name) {
    PeakFileRead r;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A final newline ends the loop without an empty extra line, since start then equals the size.
    // Line numbers count every line, blank or comment, so they match the file.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view raw = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const std::string line = CleanLine(raw);
        if (line.empty())
            continue;
        // The indexing below relies on four entries, an absent value being empty; a non-empty
        // fourth means too many values.
        const std::vector<std::string> t = SplitTokens(line, 4);
        // A missing intensity stays 0.
        double v[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const std::string& token = t[static_cast<std::size_t>(i)];
            if (token.empty())
                continue;
            switch (ReadNumber(token, v[i])) {
            case Number::Ok:
                break;
            case Number::NotNumber:
                return LineRefused(name, lineNumber, Quoted(token) + " is not a number.");
            case Number::NotFinite:
                return LineRefused(name, lineNumber, Quoted(token) + " is not a finite number.");
            }
        }
        // Numbers are checked first, so "1 x 2 3" reports the bad value rather than the count.
        if (!t[3].empty())
            return LineRefused(name, lineNumber,
                               "too many values; a peak is x y [intensity] (mm).");
        if (t[1].empty())
            return LineRefused(name, lineNumber, "a peak needs x and y (mm).");
        // Checked before the push, so the refusal comes at the first peak beyond
        // kMaxPeakFilePeaks.
        if (r.peaks.size() == kMaxPeakFilePeaks)
            return Refused("The peak file " + name + " holds more than " +
                           std::to_string(kMaxPeakFilePeaks) + " peaks.");
        r.peaks.push_back({v[0], v[1], v[2], false, false});
    }
    if (r.peaks.empty())
        return Refused("The peak file " + name + " holds no peaks.");
    SortStrongestFirst(r.peaks);
    return r;
}

PeakFileRead ReadPeakFile(const std::string& path) {
    std::error_code ec;
    // A size error is ignored here; ReadFileBytes then decides whether the file can be read.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxPeakFileBytes)
        return Refused("The peak file " + path + " is larger than " +
                       std::to_string(kMaxPeakFileBytes >> 20) + " MB.");
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return Refused("Cannot read the peak file " + path + ".");
    return ParsePeakFile(bytes, path);
}

std::string FormatPeakFile(const PeakList& peaks) {
    // Sorts a copy, so the caller's list keeps its order.
    PeakList sorted = peaks;
    SortStrongestFirst(sorted);
    std::string out;
    AppendLine(out, "# x (mm)\ty (mm)\tintensity");
    for (const ObservedPeak& p : sorted)
        AppendLine(out, FormatNumber(p.x, kDecimals) + "\t" + FormatNumber(p.y, kDecimals) + "\t" +
                            FormatNumber(p.intensity, kDecimals));
    return out;
}

std::optional<Message> SavePeakFile(const std::string& path, const PeakList& peaks) {
    return SaveFile(path, FormatPeakFile(peaks));
}

} // namespace xelmor
