// Least-squares refinement: a pattern indexed with a wrong distance, shift or tilt refines back
// to the true detector and orientation to the noise level, with honest uncertainties; the
// refined rotation is the pattern's own sequence's angles; too few matches are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/index_cases.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/refine.h"

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;
const double kDeg = std::acos(-1.0) / 180;

constexpr double kRecoveredMm = 0.05;   // distance and shift
constexpr double kRecoveredDeg = 0.05;  // tilt
constexpr double kNoiseRmsMm = 0.0707;  // 0.05 mm on each coordinate
constexpr double kNoiseLevelMm = 0.085; // what a refined fit leaves at most
constexpr double kSigmas = 5;           // a refined value lies this close to the truth

const RefinedValue* Find(const RefineResult& r, const std::string& name) {
    for (const RefinedValue& v : r.parameters)
        if (v.name == name)
            return &v;
    return nullptr;
}

// The observed peaks of the true pattern as they lie on the image: fixed to the film centre,
// so with another film shift in the parameter set they move with it.
PeakList OnImage(PeakList peaks, const CParameterSet& truth, const CParameterSet& user) {
    for (ObservedPeak& q : peaks) {
        q.x += (user.m_ShiftX - truth.m_ShiftX) / 10;
        q.y += (user.m_ShiftY - truth.m_ShiftY) / 10;
    }
    return peaks;
}

struct DetectorErrorCase {
    const char* name;
    bool triclinic;
    PatternSetup setup;
    double distanceOffMm, shiftXOffMm, shiftYOffMm, tiltOffDeg;
};

class RefineDetector : public ::testing::TestWithParam<DetectorErrorCase> {};

TEST_P(RefineDetector, IndexedWithTheWrongDetectorRefinesBackToTheTruth) {
    const DetectorErrorCase& c = GetParam();
    const CrystalData crystal =
        c.triclinic ? TriclinicCrystal()
                    : CrystalFromFile(kData + "/Silicon.struct").value_or(CrystalData{});
    CParameterSet truth = SyntheticPattern(crystal, c.setup, kData);
    SimulationResult trueRun;
    RunSimulation(truth, trueRun);
    CParameterSet user = truth;
    user.m_Rot1 = user.m_Rot2 = user.m_Rot3 = 0;
    user.m_D += c.distanceOffMm * 10;
    user.m_ShiftX += c.shiftXOffMm * 10;
    user.m_ShiftY += c.shiftYOffMm * 10;
    user.m_Tilt += c.tiltOffDeg;
    const PeakList peaks = OnImage(SyntheticPeaks(trueRun), truth, user);

    const IndexResult indexed = IndexPeaks(user, peaks);
    ASSERT_FALSE(indexed.solutions.empty());
    ApplySolution(user, indexed.solutions.front());
    RefineOptions o;
    o.distance = o.shift = true;
    o.tilt = c.tiltOffDeg != 0;
    const RefineResult r = RefinePattern(user, peaks, o);
    ASSERT_FALSE(r.message) << r.message->text;

    EXPECT_NEAR(r.distanceMm, truth.m_D / 10, kRecoveredMm);
    EXPECT_NEAR(r.shiftXMm, truth.m_ShiftX / 10, kRecoveredMm);
    EXPECT_NEAR(r.shiftYMm, truth.m_ShiftY / 10, kRecoveredMm);
    EXPECT_NEAR(r.tiltDeg, truth.m_Tilt, kRecoveredDeg);
    EXPECT_LT(r.rmsAfterMm, kNoiseLevelMm);
    EXPECT_GT(r.rmsAfterMm, 0.5 * kNoiseRmsMm);
    EXPECT_LT(r.rmsAfterMm, r.rmsBeforeMm);
    EXPECT_GE(r.matched, r.matchedBefore);
    const int real = static_cast<int>(trueRun.spots.size() - trueRun.spots.size() / 5);
    EXPECT_GE(r.matched, real * 95 / 100);
    EXPECT_EQ(r.peaks, static_cast<int>(peaks.size()));

    // Each value with its standard uncertainty, in the order of the report.
    std::vector<std::string> names;
    for (const RefinedValue& v : r.parameters) {
        names.push_back(v.name);
        EXPECT_GT(v.sigma, 0) << v.name;
    }
    std::vector<std::string> expected = {"rot1", "rot2", "rot3", "distance"};
    if (o.tilt)
        expected.push_back("tilt");
    expected.insert(expected.end(), {"shift_x", "shift_y"});
    EXPECT_EQ(names, expected);
    EXPECT_LE(std::fabs(Find(r, "distance")->value - truth.m_D / 10),
              kSigmas * Find(r, "distance")->sigma);
    EXPECT_LE(std::fabs(Find(r, "shift_x")->value - truth.m_ShiftX / 10),
              kSigmas * Find(r, "shift_x")->sigma);
    EXPECT_LE(std::fabs(Find(r, "shift_y")->value - truth.m_ShiftY / 10),
              kSigmas * Find(r, "shift_y")->sigma);

    // Set into the parameter set, the next run shows the true pattern.
    ApplyRefinement(user, r);
    SimulationResult refined;
    RunSimulation(user, refined);
    PeakList trueSpots;
    for (const CDot& s : trueRun.spots)
        trueSpots.push_back({s.x / 10, s.y / 10, s.intensity});
    const MatchResult same = MatchPeaks(refined.spots, trueSpots, {0.1});
    EXPECT_GE(same.matched, static_cast<int>(trueRun.spots.size()) * 97 / 100);
    EXPECT_LT(same.rmsMm, 0.03);
}

PatternSetup Setup(bool back, double distance, double tilt, double sx, double sy, int sequence,
                   double r1, double r2, double r3, double truncate) {
    PatternSetup s;
    s.back = back;
    s.distanceMm = distance, s.tiltDeg = tilt, s.shiftXMm = sx, s.shiftYMm = sy;
    s.sequence = sequence;
    s.rot1 = r1, s.rot2 = r2, s.rot3 = r3;
    s.truncate = truncate;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Detectors, RefineDetector,
    ::testing::Values(
        DetectorErrorCase{"SiliconTransmission", false,
                          Setup(false, 40, 0, 0, 0, 0, 12, -17, 33, 0.001), 1.5, 0.8, 0, 0},
        DetectorErrorCase{"TriclinicTransmission", true,
                          Setup(false, 50, 0, 1, -2, 5, -21, 14, 37, 0.003), -1.5, 0, -0.8, 0},
        DetectorErrorCase{"SiliconBackTilted", false,
                          Setup(true, 35, 8, 4, -3, 4, 7, 31, -12, 0.001), 1.5, -0.5, 0.62, 0.4}),
    [](const ::testing::TestParamInfo<DetectorErrorCase>& info) { return info.param.name; });

// The rotation of a sequence's angles gives those angles back, for every sequence, also where
// the first and third axes line up (then only the rotation itself is compared).
struct AnglesCase {
    int sequence;
    Vec3 angles;
    bool unique; // away from the middle angle's +-90 degrees
};

class SequenceAngleRoundTrip : public ::testing::TestWithParam<AnglesCase> {};

TEST_P(SequenceAngleRoundTrip, GivesTheRotationBack) {
    const AnglesCase& c = GetParam();
    const Mat3 r = GoniometerRotation(c.sequence, c.angles[0], c.angles[1], c.angles[2]);
    const Vec3 a = SequenceAngles(c.sequence, r, c.angles);
    const Mat3 back = GoniometerRotation(c.sequence, a[0], a[1], a[2]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(back[i][j], r[i][j], 1e-12);
    for (double v : a)
        EXPECT_TRUE(v > -360 && v < 360) << v;
    if (c.unique) {
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], c.angles[i], 1e-9);
    }
}

std::vector<AnglesCase> AngleCases() {
    std::vector<AnglesCase> cases;
    for (int s = 0; s < 6; ++s) {
        cases.push_back({s, {12, -17, 33}, true});
        cases.push_back({s, {-170, 75, 160}, true});
        // The other branch: a middle angle beyond 90 degrees is kept near the given angles.
        cases.push_back({s, {20, 120, -35}, true});
        cases.push_back({s, {300, -200, 10}, true});
        cases.push_back({s, {25, 90, 40}, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllSequences, SequenceAngleRoundTrip, ::testing::ValuesIn(AngleCases()));

// Refining the orientation alone turns the start angles into the true ones of the pattern's own
// sequence, the surface and horizontal planes kept.
class RefineSequence : public ::testing::TestWithParam<int> {};

TEST_P(RefineSequence, ReportsTheSequencesAngles) {
    PatternSetup s;
    s.sequence = GetParam();
    s.rot1 = 5.3, s.rot2 = -2.6, s.rot3 = 8.4;
    s.truncate = 0.002;
    CParameterSet truth =
        SyntheticPattern(CrystalFromFile(kData + "/GaAs.struct").value_or(CrystalData{}), s, kData);
    ASSERT_GT(truth.nAtoms(), 0);
    SimulationResult trueRun;
    RunSimulation(truth, trueRun);
    const PeakList peaks = SyntheticPeaks(trueRun);
    CParameterSet user = truth;
    user.m_Rot1 = 5, user.m_Rot2 = -3, user.m_Rot3 = 8;
    const RefineResult r = RefinePattern(user, peaks);
    ASSERT_FALSE(r.message) << r.message->text;
    ASSERT_EQ(r.parameters.size(), 3u);
    const double truthAngles[3] = {truth.m_Rot1, truth.m_Rot2, truth.m_Rot3};
    const double angles[3] = {r.rot1, r.rot2, r.rot3};
    for (int i = 0; i < 3; ++i) {
        const RefinedValue& v = r.parameters[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.value, angles[i]);
        EXPECT_GT(v.sigma, 0);
        EXPECT_LT(v.sigma, 0.05);
        EXPECT_LE(std::fabs(v.value - truthAngles[i]), kSigmas * v.sigma) << v.name;
    }
    EXPECT_FALSE(r.distanceRefined || r.tiltRefined || r.shiftRefined);
    EXPECT_LT(r.rmsAfterMm, kNoiseLevelMm);

    const double surface[6] = {user.m_H, user.m_K, user.m_L, user.m_h, user.m_k, user.m_l};
    ApplyRefinement(user, r);
    EXPECT_EQ(user.m_Rot1, r.rot1);
    EXPECT_EQ(user.m_D, truth.m_D);
    const double after[6] = {user.m_H, user.m_K, user.m_L, user.m_h, user.m_k, user.m_l};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(after[i], surface[i]);
    const Mat3 o =
        OrientationMatrix(user.m_Recip, user.m_H, user.m_K, user.m_L, user.m_h, user.m_k, user.m_l,
                          user.m_RotCrystSeq, user.m_Rot1, user.m_Rot2, user.m_Rot3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(o[i][j], r.orient[i][j], 1e-12);
}

INSTANTIATE_TEST_SUITE_P(AllSequences, RefineSequence, ::testing::Range(0, 6));

// Refinements that cannot be made say why.
struct RefusalCase {
    const char* name;
    int peaks;       // the first this many spots of the true pattern, exactly placed
    bool everything; // distance, tilt and shift too
    bool notANumber; // the second peak's x is NaN
    Message message;
};

class RefineRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefineRefusals, SayWhy) {
    const RefusalCase& c = GetParam();
    CParameterSet p = IndexCase("cubic", kData);
    SimulationResult run;
    RunSimulation(p, run);
    PeakList peaks;
    for (int i = 0; i < c.peaks; ++i)
        peaks.push_back({run.spots[static_cast<std::size_t>(i)].x / 10,
                         run.spots[static_cast<std::size_t>(i)].y / 10, 1});
    if (c.notANumber)
        peaks[1].x = std::nan("");
    RefineOptions o;
    o.distance = o.tilt = o.shift = c.everything;
    const RefineResult r = RefinePattern(p, peaks, o);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(*r.message, c.message);
    EXPECT_TRUE(r.parameters.empty());
    // A refused refinement leaves the parameter set alone.
    const CParameterSet before = p;
    ApplyRefinement(p, r);
    EXPECT_EQ(p.m_Rot1, before.m_Rot1);
    EXPECT_EQ(p.m_D, before.m_D);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefineRefusals,
    ::testing::Values(
        RefusalCase{"NoPeaks", 0, false, false, NoPeaksMessage()},
        RefusalCase{"NotANumber", 5, false, true, PeakNotANumberMessage(1)},
        RefusalCase{"TooFewForTheOrientation", 3, false, false, TooFewMatchesMessage(3, 4, 3, 1.5)},
        RefusalCase{"TooFewForTheDetector", 7, true, false, TooFewMatchesMessage(7, 8, 7, 1.5)}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(RefineUncertainty, MatchesTheSpreadOverRepeatedMeasurements) {
    // The same pattern observed again and again with fresh noise: each refined value scatters
    // by about its reported standard uncertainty.
    PatternSetup s;
    s.sequence = 3;
    s.rot1 = 5.3, s.rot2 = -2.6, s.rot3 = 8.4;
    s.shiftXMm = 1, s.tiltDeg = 3;
    s.truncate = 0.002;
    CParameterSet truth =
        SyntheticPattern(CrystalFromFile(kData + "/GaAs.struct").value_or(CrystalData{}), s, kData);
    SimulationResult run;
    RunSimulation(truth, run);
    constexpr int kRepeats = 30;
    constexpr int kValues = 7;
    double sum[kValues] = {}, sum2[kValues] = {}, sigma[kValues] = {};
    for (int k = 0; k < kRepeats; ++k) {
        SyntheticPeakOptions po;
        po.seed = 100 + static_cast<unsigned>(k);
        CParameterSet user = truth;
        user.m_Rot1 = 5, user.m_Rot2 = -3, user.m_Rot3 = 8;
        user.m_D += 5, user.m_Tilt += 0.3;
        RefineOptions o;
        o.distance = o.tilt = o.shift = true;
        const RefineResult r = RefinePattern(user, SyntheticPeaks(run, po), o);
        ASSERT_FALSE(r.message) << r.message->text;
        ASSERT_EQ(r.parameters.size(), static_cast<std::size_t>(kValues));
        for (int i = 0; i < kValues; ++i) {
            const RefinedValue& v = r.parameters[static_cast<std::size_t>(i)];
            sum[i] += v.value;
            sum2[i] += v.value * v.value;
            sigma[i] += v.sigma;
        }
    }
    for (int i = 0; i < kValues; ++i) {
        const double mean = sum[i] / kRepeats;
        const double spread = std::sqrt(std::max(0.0, sum2[i] / kRepeats - mean * mean));
        const double reported = sigma[i] / kRepeats;
        EXPECT_GT(spread, 0.6 * reported) << i;
        EXPECT_LT(spread, 1.6 * reported) << i;
    }
}

TEST(RefineMessages, SayHowManyAreNeeded) {
    EXPECT_EQ(TooFewMatchesMessage(7, 8, 5, 1.5).text,
              "Too few matched peaks to refine 7 parameters: at least 8 observed peaks must lie "
              "within 1.5 mm of a simulated spot, and 5 do.");
}

} // namespace
} // namespace xelmor
