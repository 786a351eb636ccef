// The peak file (*.peaks): observed peaks as text, one a line, "x y [intensity]" in film mm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "structfile/message.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

// The most peaks a peak file may hold. A recorded Laue pattern has a few thousand spots at
// most; more than this is not a peak list (a pixel dump, a wrong file) and is refused rather
// than read for minutes.
inline constexpr std::size_t kMaxPeakFilePeaks = 100000;
// The largest peak file read, bytes: room for the most peaks with long comments.
inline constexpr std::uintmax_t kMaxPeakFileBytes = 64u << 20;

struct PeakFileRead {
    PeakList peaks;                 // strongest first (equal intensities in file order)
    std::optional<Message> failure; // why nothing was read; then `peaks` is empty
};

// Reads the text of a peak file. Each line is cleaned as the structure files' lines are ("!"
// or "#" starts a comment, commas and TABs are blanks) and blank lines are skipped; every other
// line is x and y in mm and optionally the intensity (0 without), decimal numbers in the C
// locale. The first bad line stops the reading with a message naming `name` and the line: a
// value that is not a number, one that is not finite (NaN, infinity, beyond the range of a
// double), a lone value, more than three. A file without peaks and one with more than
// kMaxPeakFilePeaks are refused too.
PeakFileRead ParsePeakFile(std::string_view bytes, const std::string& name);

// Reads the peak file at `path` as ParsePeakFile does; a file that cannot be read, or is larger
// than kMaxPeakFileBytes, is refused with its message.
PeakFileRead ReadPeakFile(const std::string& path);

// The text of a peak file: a comment line naming the columns, then one line a peak, strongest
// first, "x<TAB>y<TAB>intensity" by the number formatter with 6 decimals, CR LF line ends.
std::string FormatPeakFile(const PeakList& peaks);

// Saves the peaks as a peak file at `path` (a complete new file or none: the old one stays on
// failure). Returns the message of a failure.
std::optional<Message> SavePeakFile(const std::string& path, const PeakList& peaks);

} // namespace xelmor
