// The texts the window shows of the indexing stages, compared exactly, and the window's
// indexing settings: defaults, a round trip through the store, and values out of range.
#include "xelmor/index/index_texts.h"

#include "xelmor/files/index_window_settings.h"
#include "xelmor/files/settings_values.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/match.h"
#include "xelmor/index/refine.h"

#include <gtest/gtest.h>

namespace xelmor {
namespace {

// PeakCountText uses the singular only for exactly 1; both 0 and 57 take "peaks".
TEST(IndexTexts, CountsResidualsAndSummary) {
    EXPECT_EQ(PeakCountText(0), "0 peaks");
    EXPECT_EQ(PeakCountText(1), "1 peak");
    EXPECT_EQ(PeakCountText(57), "57 peaks");
    MatchResult m;
    m.matched = 38;
    m.peaks = 40;
    m.rmsMm = 0.012345;
    // The RMS is printed to four decimals, so 0.012345 reads "0.0123"; the text has "matched" out
    // of "peaks", then the RMS in mm.
    EXPECT_EQ(ResidualText(m), "38 of 40 peaks matched, RMS 0.0123 mm");
    // No match: no RMS that would read as a perfect fit.
    m.matched = 0;
    m.rmsMm = 0;
    EXPECT_EQ(ResidualText(m), "0 of 40 peaks matched");
    IndexResult r;
    r.solutions.resize(1);
    r.pairsTried = 23;
    r.simulations = 140;
    // The peak count comes from the second argument, not from the result. Each of the three counts
    // is inflected on its own: 1 solution, 23 peak pairs, 140 orientations.
    EXPECT_EQ(IndexSummaryText(r, 45),
              "1 solution from 45 peaks, 23 peak pairs tried, 140 orientations simulated");
    r.solutions.resize(12);
    EXPECT_EQ(IndexSummaryText(r, 1),
              "12 solutions from 1 peak, 23 peak pairs tried, 140 orientations simulated");
    // With pairsTried and simulations at 1, "peak pair" and "orientation" go singular while the 12
    // solutions stay plural.
    r.pairsTried = 1;
    r.simulations = 1;
    EXPECT_EQ(IndexSummaryText(r, 2),
              "12 solutions from 2 peaks, 1 peak pair tried, 1 orientation simulated");
}

TEST(IndexTexts, ASolutionsRow) {
    IndexSolution s;
    s.rank = 2;
    s.matched = 34;
    s.peaks = 40;
    s.rmsMm = 0.04567;
    s.plane1 = {1, -1, 1};
    s.plane2 = {0, 0, 2};
    // The comma operator sets all three fields in one statement.
    s.H = 0.2113, s.K = -0.57735, s.L = 1;
    s.h = 1, s.k = 0.123456, s.l = -0.5;
    // The six cells are rank, "matched / peaks", the RMS to four decimals (0.04567 gives
    // "0.0457"), the two planes joined by "  <--->  ", then HKL and hkl. HKL and hkl have at most
    // four decimals with trailing zeros dropped: -0.57735 gives "-0.5774", 1 gives "1".
    const std::array<std::string, 6> expected{
        "2", "34 / 40", "0.0457", "1 -1 1  <--->  0 0 2", "0.2113 -0.5774 1", "1 0.1235 -0.5"};
    EXPECT_EQ(SolutionTexts(s), expected);
}

TEST(IndexTexts, RefinedValuesAndRms) {
    // Each case maps a refined value (name, value, sigma) to a label, a value text and a sigma
    // text. Known names get a label with its unit, while the unknown "other" keeps its raw name.
    // Numbers keep at most six decimals with trailing zeros cut: 12.3456789 gives "12.345679" and
    // 0.0001234 gives "0.000123".
    const std::pair<RefinedValue, std::array<std::string, 3>> cases[] = {
        {{"rot1", 12.3456789, 0.0001234}, {"Rotation 1 (deg)", "12.345679", "0.000123"}},
        {{"distance", 40.002, 0.0031}, {"Distance (mm)", "40.002", "0.0031"}},
        {{"tilt", -0.5, 0.01}, {"Tilt (deg)", "-0.5", "0.01"}},
        {{"shift_y", 1, 0}, {"Shift y (mm)", "1", "0"}},
        {{"other", 2, 1}, {"other", "2", "1"}},
    };
    for (const auto& [value, texts] : cases)
        EXPECT_EQ(RefinedValueTexts(value), texts) << value.name;
    RefineResult r;
    r.rmsBeforeMm = 0.31234;
    r.rmsAfterMm = 0.00871;
    r.matchedBefore = 30;
    r.matched = 39;
    r.peaks = 40;
    // The before text pairs rmsBeforeMm with matchedBefore, and the after text pairs rmsAfterMm
    // with matched, both against peaks. At four decimals, 0.31234 gives "0.3123" and 0.00871 gives
    // "0.0087".
    EXPECT_EQ(RmsBeforeText(r), "RMS before: 0.3123 mm, 30 of 40 peaks matched");
    EXPECT_EQ(RmsAfterText(r), "RMS after: 0.0087 mm, 39 of 40 peaks matched");
}

TEST(IndexTexts, Messages) {
    // Whole Message values are compared, so both the text and the icon must agree.
    EXPECT_EQ(NoRecordedImageMessage(),
              MakeMessage("Find Spots searches the recorded image: import one with \"Import "
                          "Recorded Laue Image...\" first.",
                          MsgIcon::Exclamation));
    EXPECT_EQ(NoPeaksToSaveMessage(),
              MakeMessage("There are no peaks to save: find the spots of a recorded image or "
                          "load a peak file first.",
                          MsgIcon::Exclamation));
}

TEST(IndexTexts, GrainsAndStrain) {
    std::vector<Phase> phases(3);
    phases[0].name = "Silicon";
    phases[1].name = "GaAs.struct";
    phases[2].name = "Ge.cif";
    Grain g;
    g.phase = 0;
    // The tied phases are indexes into phases. Their names fill the fifth cell joined by ", ",
    // extensions kept as they stand.
    g.tied = {1, 2};
    g.matched = 38;
    g.rmsMm = 0.012345;
    g.peaks = {0, 2, 5};
    EXPECT_EQ(
        GrainTexts(g, 2, phases, 80),
        (std::array<std::string, 5>{"2", "Silicon", "38 / 80", "0.0123", "GaAs.struct, Ge.cif"}));
    GrainsResult r;
    r.grains = {g};
    // "peaks explained" counts the entries of each grain's peaks list: 3 for one grain, 6 for two
    // copies. A peak count of 1 gives "1 peak".
    EXPECT_EQ(GrainsSummaryText(r, 80), "1 grain from 80 peaks, 3 peaks explained");
    r.grains.push_back(g);
    EXPECT_EQ(GrainsSummaryText(r, 1), "2 grains from 1 peak, 6 peaks explained");

    // No strain refined: no text.
    RefineResult refined;
    // A default RefineResult carries no strain, so the report is empty.
    EXPECT_EQ(StrainReportText(refined), "");
    StrainReport s;
    s.lattice = {5.431, 5.4321, 5.4299, 90.01, 89.99, 90};
    s.lab = {{{1.5, 0, -0.25}, {0, -2, 0}, {-0.25, 0, 0.5}}};
    s.labSigma = {{{0.01, 0.02, 0.03}, {0.02, 0.04, 0.05}, {0.03, 0.05, 0.06}}};
    s.crystal = {{{-12.345, 0, 0}, {0, 0, 0}, {0, 0, 12.345}}};
    s.crystalSigma = s.labSigma;
    refined.strain = s;
    // Lattice lengths print with six decimals and angles with four. Each tensor row has three
    // "value +/- sigma" columns, 11 characters wide with four decimals. The stored numbers appear
    // as they stand under the 1e-3 heading. Because crystalSigma was copied from labSigma, both
    // blocks show the same sigmas.
    EXPECT_EQ(StrainReportText(refined),
              "Lattice lengths (A):   a 5.431000  b 5.432100  c 5.429900\n"
              "Lattice angles (deg):  alpha 90.0100  beta 89.9900  gamma 90.0000\n"
              "Deviatoric strain, lab frame (1e-3):\n"
              "     1.5000 +/- 0.0100     0.0000 +/- 0.0200    -0.2500 +/- 0.0300\n"
              "     0.0000 +/- 0.0200    -2.0000 +/- 0.0400     0.0000 +/- 0.0500\n"
              "    -0.2500 +/- 0.0300     0.0000 +/- 0.0500     0.5000 +/- 0.0600\n"
              "Deviatoric strain, crystal frame (1e-3):\n"
              "   -12.3450 +/- 0.0100     0.0000 +/- 0.0200     0.0000 +/- 0.0300\n"
              "     0.0000 +/- 0.0200     0.0000 +/- 0.0400     0.0000 +/- 0.0500\n"
              "     0.0000 +/- 0.0300     0.0000 +/- 0.0500    12.3450 +/- 0.0600\n");
    // Lattice ratio and angle names also get labels: "b_over_a" gives "b/a" and "gamma" gives
    // "Gamma (deg)".
    RefinedValue v{"b_over_a", 1.0002, 0.0001};
    EXPECT_EQ(RefinedValueTexts(v)[0], "b/a");
    v.name = "gamma";
    EXPECT_EQ(RefinedValueTexts(v)[0], "Gamma (deg)");
}

TEST(IndexWindowSettings, DefaultsRoundTripAndValuesOutOfRange) {
    MemorySettingsStore store;
    // Reading an empty store yields the defaults and writes nothing back.
    EXPECT_EQ(ReadIndexWindowSettings(store), kIndexWindowDefaults);
    EXPECT_EQ(store.Size(), 0u);

    IndexWindowSettings v;
    v.peakColor = 0x123456;
    v.unmatchedColor = 0;
    v.residualColor = 0xFFFFFF;
    v.ringRadius = 40;
    v.residualScale = 10;
    v.spotThreshold = 3.5;
    v.indexPeaks = 20;
    v.matchRadiusMm = 0.25;
    v.toleranceDeg = 0.1;
    v.indexLimit = 7;
    v.solutions = 30;
    v.refineDistance = true;
    v.refineShift = true;
    v.grains = 3;
    v.grainColors[1] = 0x00FF00;
    v.refineStrain = true;
    v.minMatched = 12;
    // These paths test spaces, non-ASCII characters and a relative path, each surviving the round
    // trip unchanged.
    v.phaseFiles = {"/data/my crystals/Gallium arsenide.struct", "/home/jürgen/Kristalle/Æ ø.cif",
                    "relative.cif"};
    WriteIndexWindowSettings(store, v);
    EXPECT_EQ(ReadIndexWindowSettings(store), v);
    // The phase files are stored as one string joined by "\n", with no trailing line break.
    EXPECT_EQ(store.ReadString(kSettingsSection, setting::kIndexPhaseFiles, ""),
              "/data/my crystals/Gallium arsenide.struct\n/home/jürgen/Kristalle/Æ ø.cif\n"
              "relative.cif");
    // grainColors is zero-based in code but stored under one-based keys, so index 1 is written as
    // "GrainColor2".
    EXPECT_EQ(store.ReadInt(kSettingsSection, "GrainColor2", 0), 0x00FF00);
    EXPECT_FALSE(store.Contains(kSettingsSection, "GrainColor1"));
    // What the user left at its default is not stored.
    EXPECT_FALSE(store.Contains(kSettingsSection, setting::kRefineTilt));
    // The match radius is stored as text and the ring radius as an integer.
    EXPECT_EQ(store.ReadString(kSettingsSection, setting::kIndexMatchRadius, ""), "0.25");
    EXPECT_EQ(store.ReadInt(kSettingsSection, setting::kPeakRingRadius, 0), 40);

    // Out of range, or not a number: the default.
    store.WriteInt(kSettingsSection, setting::kPeakRingRadius, 1000);
    store.WriteInt(kSettingsSection, setting::kPeakColor, -1);
    store.WriteString(kSettingsSection, setting::kIndexMatchRadius, "nan");
    store.WriteString(kSettingsSection, setting::kSpotThreshold, "0.5");
    store.WriteInt(kSettingsSection, setting::kIndexPeaks, 2);
    store.WriteInt(kSettingsSection, setting::kIndexGrains, 51);
    store.WriteInt(kSettingsSection, "GrainColor3", 0x1000000);
    store.WriteInt(kSettingsSection, setting::kIndexMinMatched, 2);
    // Empty lines (a trailing line break among them) are no files.
    store.WriteString(kSettingsSection, setting::kIndexPhaseFiles, "\na b.cif\n\nc.struct\n");
    const IndexWindowSettings read = ReadIndexWindowSettings(store);
    // Rejection is per field: entries written earlier and left alone, such as grainColors[1] and
    // solutions, still read back as written.
    EXPECT_EQ(read.ringRadius, kIndexWindowDefaults.ringRadius);
    EXPECT_EQ(read.peakColor, kIndexWindowDefaults.peakColor);
    EXPECT_EQ(read.matchRadiusMm, kIndexWindowDefaults.matchRadiusMm);
    EXPECT_EQ(read.spotThreshold, kIndexWindowDefaults.spotThreshold);
    EXPECT_EQ(read.indexPeaks, kIndexWindowDefaults.indexPeaks);
    EXPECT_EQ(read.grains, kIndexWindowDefaults.grains);
    EXPECT_EQ(read.grainColors[2], kIndexWindowDefaults.grainColors[2]);
    EXPECT_EQ(read.grainColors[1], 0x00FF00);
    EXPECT_EQ(read.solutions, 30);
    // An out-of-range minimum matched reads back as unset (nullopt), not as a number.
    EXPECT_EQ(read.minMatched, std::nullopt);
    // Empty lines are dropped, while a space inside a file name is kept.
    EXPECT_EQ(read.phaseFiles, (std::vector<std::string>{"a b.cif", "c.struct"}));
    // The range is bounded above as well: 10001 is rejected like 2.
    store.WriteInt(kSettingsSection, setting::kIndexMinMatched, 10001);
    EXPECT_EQ(ReadIndexWindowSettings(store).minMatched, std::nullopt);

    // Emptied, the list stays empty.
    IndexWindowSettings none = ReadIndexWindowSettings(store);
    none.phaseFiles.clear();
    // Writing an empty list must clear the stored "a b.cif" and "c.struct"; otherwise the read
    // below would bring them back.
    WriteIndexWindowSettings(store, none);
    EXPECT_TRUE(ReadIndexWindowSettings(store).phaseFiles.empty());
}

// Until the user chooses it, each search takes the minimum matched its options default to (as
// the batch simulator does without --min-matched); once chosen, both take it.
TEST(IndexWindowSettings, MinMatchedOfEachSearch) {
    IndexWindowSettings v;
    // MinMatchedFor's flag selects the index search (false) or the grain search (true). While
    // minMatched is unset, each search takes its own options' default.
    EXPECT_FALSE(SearchesGrains(v));
    EXPECT_EQ(MinMatchedFor(v, false), IndexOptions{}.minMatched);
    EXPECT_EQ(MinMatchedFor(v, true), GrainOptions{}.minMatched);
    // The two defaults must differ, or the two checks above could not tell the searches apart.
    EXPECT_NE(IndexOptions{}.minMatched, GrainOptions{}.minMatched);
    // More than one grain turns the grain search on; with one grain, a phase file also turns it
    // on.
    v.grains = 2;
    EXPECT_TRUE(SearchesGrains(v));
    v.grains = 1;
    v.phaseFiles = {"GaAs.struct"};
    EXPECT_TRUE(SearchesGrains(v));
    v.minMatched = 3;
    EXPECT_EQ(MinMatchedFor(v, false), 3);
    EXPECT_EQ(MinMatchedFor(v, true), 3);

    // Chosen at a search's default, it is stored all the same.
    MemorySettingsStore store;
    v.minMatched = GrainOptions{}.minMatched;
    WriteIndexWindowSettings(store, v);
    // Unlike fields left at their defaults, a chosen minMatched is written even when it equals a
    // search's default. It reads back as that number rather than as unset.
    EXPECT_EQ(ReadIndexWindowSettings(store).minMatched, GrainOptions{}.minMatched);
}

} // namespace
} // namespace xelmor
