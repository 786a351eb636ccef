// Fuzz target of the peak-file reader: any bytes must read or fail cleanly; what reads is
// finite, strongest first, within the limit, never more peaks than the file has lines, and
// writes out a text that reads back to as many peaks.
#include "xelmor/index/peak_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace xelmor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const PeakFileRead read = ParsePeakFile(bytes, "fuzz.peaks");
    if (read.failure) {
        if (!read.peaks.empty() || read.failure->text.empty())
            std::abort();
        return 0;
    }
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    if (read.peaks.empty() || read.peaks.size() > lines || read.peaks.size() > kMaxPeakFilePeaks)
        std::abort();
    for (std::size_t i = 0; i < read.peaks.size(); ++i) {
        const ObservedPeak& p = read.peaks[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.intensity))
            std::abort();
        if (i > 0 && read.peaks[i - 1].intensity < p.intensity)
            std::abort();
    }
    const PeakFileRead again = ParsePeakFile(FormatPeakFile(read.peaks), "again.peaks");
    if (again.failure || again.peaks.size() != read.peaks.size())
        std::abort();
    return 0;
}
