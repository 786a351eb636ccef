// The peak file: what reads, every refused line with its message, limits, and the round trip.
#include "xelmor/index/peak_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace xelmor {
namespace {

// Half a unit in the sixth decimal, the most a written coordinate can be off from its value:
// -100.1234567 is written as -100.123457, 3e-7 away.
constexpr double kWrittenMm = 5e-7; // 6 decimals

// One text that must parse, with the peaks it must give in the order the reader returns them.
struct GoodCase {
    std::string name, text;
    std::vector<ObservedPeak> peaks; // strongest first
};

// Lets gtest name a failing case by its name alone instead of dumping the whole text and peak
// list.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class PeakFileGoodTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(PeakFileGoodTest, Reads) {
    const GoodCase& c = GetParam();
    const PeakFileRead r = ParsePeakFile(c.text, "p.peaks");
    // The streamed message is only evaluated when the assertion fails, so the failure is only
    // dereferenced when it is set.
    ASSERT_FALSE(r.failure) << r.failure->text;
    ASSERT_EQ(r.peaks.size(), c.peaks.size());
    for (std::size_t i = 0; i < c.peaks.size(); ++i) {
        EXPECT_EQ(r.peaks[i].x, c.peaks[i].x) << i;
        EXPECT_EQ(r.peaks[i].y, c.peaks[i].y) << i;
        EXPECT_EQ(r.peaks[i].intensity, c.peaks[i].intensity) << i;
        // A parsed peak never carries the saturated or edge flag, whatever the text holds.
        EXPECT_FALSE(r.peaks[i].saturated || r.peaks[i].edge) << i;
    }
}

// The cases show that the reader sorts by intensity but keeps file order among equals (the two 5s
// stay 1 then 2), and that lines without an intensity all read as 0 and so keep their order.
INSTANTIATE_TEST_SUITE_P(
    Texts, PeakFileGoodTest,
    ::testing::Values(
        GoodCase{"blanks", "1.5 -2.25 10\n3 4 20\n", {{3, 4, 20}, {1.5, -2.25, 10}}},
        GoodCase{
            "tabs_commas_crlf", "1.5,\t-2.25, 10\r\n\t3 ,4,20\r\n", {{3, 4, 20}, {1.5, -2.25, 10}}},
        GoodCase{"comments_and_blank_lines",
                 "# x y intensity\n\n  ! written by hand\n1 2 3 # first\n\n4 5 6!second\n",
                 {{4, 5, 6}, {1, 2, 3}}},
        // Without intensities the peaks keep the file's order.
        GoodCase{
            "positions_only", "7 8\n-1 -2\n0.5 0.25", {{7, 8, 0}, {-1, -2, 0}, {0.5, 0.25, 0}}},
        GoodCase{"signs_exponents_points",
                 "+1e1 -2.5E-1 .5\n1. -0 3e2\n",
                 {{1, -0.0, 300}, {10, -0.25, 0.5}}},
        GoodCase{"equal_intensities_keep_order",
                 "1 1 5\n2 2 5\n3 3 9\n",
                 {{3, 3, 9}, {1, 1, 5}, {2, 2, 5}}},
        GoodCase{"underflow_reads_as_zero", "1e-400 2 1\n", {{0, 2, 1}}}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

// The exact message text expected for one refused file.
struct BadCase {
    std::string name, text, message;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class PeakFileBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(PeakFileBadTest, RefusesWithTheLine) {
    const BadCase& c = GetParam();
    const PeakFileRead r = ParsePeakFile(c.text, "scan.peaks");
    // Any bad line refuses the whole file: in the nan case the good first line is not returned
    // either.
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->text, c.message);
    EXPECT_EQ(r.failure->icon, MsgIcon::Stop);
    EXPECT_TRUE(r.peaks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PeakFileBadTest,
    ::testing::Values(
        BadCase{"nan", "1 2 3\n# fine\nnan 2 3\n",
                "Peak file scan.peaks, line 3: \"nan\" is not a finite number."},
        BadCase{"infinite_intensity", "1 2 inf\n",
                "Peak file scan.peaks, line 1: \"inf\" is not a finite number."},
        BadCase{"too_large", "1 1e400\n",
                "Peak file scan.peaks, line 1: \"1e400\" is not a finite number."},
        BadCase{"text", "1 2\r\n3 four 5\r\n",
                "Peak file scan.peaks, line 2: \"four\" is not a number."},
        BadCase{"number_with_text", "1 2mm\n",
                "Peak file scan.peaks, line 1: \"2mm\" is not a number."},
        BadCase{"hexadecimal", "0x10 2\n",
                "Peak file scan.peaks, line 1: \"0x10\" is not a number."},
        BadCase{"two_signs", "+-1 2\n", "Peak file scan.peaks, line 1: \"+-1\" is not a number."},
        BadCase{"long_text_is_cut", "1 " + std::string(60, 'x') + "\n",
                "Peak file scan.peaks, line 1: \"" + std::string(40, 'x') +
                    "...\" is not a number."},
        BadCase{"lone_value", "1 2\n\n3\n",
                "Peak file scan.peaks, line 3: a peak needs x and y (mm)."},
        BadCase{"four_values", "1 2 3 4\n",
                "Peak file scan.peaks, line 1: too many values; a peak is x y [intensity] (mm)."},
        BadCase{"empty", "", "The peak file scan.peaks holds no peaks."},
        BadCase{"only_comments", "# x y\r\n\r\n! none\r\n",
                "The peak file scan.peaks holds no peaks."}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// One million lines lies far above the limit of 100000 peaks named in the message; the second half
// checks that exactly kMaxPeakFilePeaks lines are still accepted.
TEST(PeakFileTest, AMillionLinesAreRefusedAtTheLimit) {
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += std::to_string(i % 1000) + " 1 " + std::to_string(i) + "\n";
    const PeakFileRead r = ParsePeakFile(text, "big.peaks");
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->text, "The peak file big.peaks holds more than 100000 peaks.");

    // The most a file may hold reads.
    std::string most;
    for (std::size_t i = 0; i < kMaxPeakFilePeaks; ++i)
        most += "1 2\n";
    EXPECT_EQ(ParsePeakFile(most, "most.peaks").peaks.size(), kMaxPeakFilePeaks);
}

// The fixture supplies a temporary folder: Path names a file in it, Put writes one, dir_ is the
// folder itself.
class PeakFileDiskTest : public test::TempFolderTest {};

TEST_F(PeakFileDiskTest, WrittenStrongestFirstAndReadBack) {
    // The flags given here are not written: the file has only three columns.
    const PeakList peaks = {{1.0 / 3, -2.5, 10, true, false},
                            {-100.1234567, 7.0, 1234.5, false, true},
                            {0.0000004, 1e-5, 0, false, false}};
    const std::string path = Path("out.peaks");
    ASSERT_FALSE(SavePeakFile(path, peaks));
    const std::string bytes = test::FileBytes(path);
    // Peaks come out strongest first, tab separated with CRLF line ends; 1/3 is rounded to six
    // decimals, whole numbers lose their decimals and tiny values take exponent form.
    EXPECT_EQ(bytes, "# x (mm)\ty (mm)\tintensity\r\n"
                     "-100.123457\t7\t1234.5\r\n"
                     "0.333333\t-2.5\t10\r\n"
                     "4e-07\t1e-05\t0\r\n");
    const PeakFileRead r = ReadPeakFile(path);
    ASSERT_FALSE(r.failure) << r.failure->text;
    ASSERT_EQ(r.peaks.size(), 3u);
    // The file's order is strongest first, so the peak of intensity 1234.5 now comes first.
    EXPECT_NEAR(r.peaks[0].x, -100.1234567, kWrittenMm);
    EXPECT_NEAR(r.peaks[1].x, 1.0 / 3, kWrittenMm);
    EXPECT_EQ(r.peaks[1].intensity, 10);
    // What was read writes the same bytes again.
    EXPECT_EQ(FormatPeakFile(r.peaks), bytes);
}

TEST_F(PeakFileDiskTest, FilesThatCannotBeRead) {
    const std::string missing = Path("missing.peaks");
    // A missing file and a folder both give the same cannot-read message naming the path.
    EXPECT_EQ(ReadPeakFile(missing).failure->text, "Cannot read the peak file " + missing + ".");
    EXPECT_EQ(ReadPeakFile(dir_.string()).failure->text,
              "Cannot read the peak file " + dir_.string() + ".");
    const std::string huge = Put("huge.peaks", "1 2 3\n");
    // One byte over kMaxPeakFileBytes is refused by its size alone, whatever the padded content
    // holds.
    std::filesystem::resize_file(huge, kMaxPeakFileBytes + 1);
    EXPECT_EQ(ReadPeakFile(huge).failure->text, "The peak file " + huge + " is larger than 64 MB.");
}

} // namespace
} // namespace xelmor
