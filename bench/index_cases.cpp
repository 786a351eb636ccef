/*
 * Builds synthetic test patterns for the indexing stages: a parameter set made from a crystal and
 * a recording setup, and observed peaks made from a simulation run of such a set. IndexCase picks
 * one of two fixed setups by name and hands it to SyntheticPattern, which sets the detector,
 * planes and index limits on top of reset defaults. SyntheticPeaks turns a run's spots into peaks
 * by dropping the weakest fraction, adding Gaussian noise and appending spurious peaks. Its
 * generator is seeded from the options, so one seed and one run give a repeatable list.
 */
#include "bench/index_cases.h"

#include <algorithm>
#include <random>
#include <vector>

#include "structfile/struct_file.h"
#include "xelmor/core/film.h"
#include "xelmor/core/geometry.h"
#include "xelmor/files/spectrum_file.h"

namespace xelmor {

PeakList SyntheticPeaks(const SimulationResult& run, const SyntheticPeakOptions& o) {
    std::mt19937 rng(o.seed);
    std::normal_distribution<double> noise(0, o.noiseMm);
    // The spots are strongest first: the weakest fraction is at the end.
    const std::size_t kept =
        run.spots.size() -
        static_cast<std::size_t>(o.missing * static_cast<double>(run.spots.size()));
    PeakList peaks;
    // Only the first `kept` spots are used. For example, 100 spots with missing 0.2 drop 20 and
    // keep 80; the product is truncated, so 7 spots at 0.2 drop 1.
    for (std::size_t i = 0; i < kept; ++i) {
        const CDot& s = run.spots[i];
        // Spot coordinates are in tenths of a millimetre (SyntheticPattern multiplies mm by 10),
        // so dividing by 10 gives mm before the independent noise on x and on y is added.
        peaks.push_back({s.x / 10 + noise(rng), s.y / 10 + noise(rng), s.intensity});
    }
    // The count scales with the kept peaks, not all spots: 80 kept at 0.2 gives 16 spurious peaks.
    const auto spurious = static_cast<std::size_t>(o.spurious * static_cast<double>(kept));
    std::uniform_real_distribution<double> x(run.xMin / 10, run.xMax / 10);
    std::uniform_real_distribution<double> y(run.yMin / 10, run.yMax / 10);
    // With no kept peaks the range is clamped to 0..0 instead of wrapping `kept - 1` around; the
    // push below then uses intensity 1.0 and never draws from `pick`.
    std::uniform_int_distribution<std::size_t> pick(0, kept > 0 ? kept - 1 : 0);
    for (std::size_t i = 0; i < spurious; ++i) {
        const double px = x(rng), py = y(rng);
        // `pick` only reaches indices below `kept`, so spurious peaks copy the intensity of a real
        // peak, never of another spurious one.
        peaks.push_back({px, py, kept > 0 ? peaks[pick(rng)].intensity : 1.0});
    }
    // Spurious peaks were appended after the real ones, so sorting restores the strongest-first
    // order the list promises.
    SortStrongestFirst(peaks);
    return peaks;
}

CrystalData TriclinicCrystal() {
    CrystalData c;
    c.name = "Triclinic";
    c.a = 5.1, c.b = 6.3, c.c = 7.2;
    c.alpha = 82, c.beta = 97, c.gamma = 105;
    c.atoms = {{29, 0.0, 0.0, 0.0, 1.0},
               {8, 0.21, 0.37, 0.13, 1.0},
               {8, 0.68, 0.11, 0.44, 1.0},
               {26, 0.43, 0.72, 0.61, 1.0}};
    return c;
}

std::optional<CrystalData> CrystalFromFile(const std::string& path) {
    const StructReadResult read = ReadStructureFile(path, StructDialect::Xelmor);
    if (!read.data)
        return std::nullopt;
    const StructureData& d = *read.data;
    return CrystalData{d.name, d.a, d.b, d.c, d.alpha, d.beta, d.gamma, d.atoms};
}

CParameterSet SyntheticPattern(const CrystalData& crystal, const PatternSetup& s,
                               const std::string& dataDir) {
    CParameterSet p;
    // Everything below overrides the reset defaults, so the reset must come first.
    ResetParameters(p, DocumentDefaults{});
    SpectrumReadResult spectrum = ReadSpctFile(dataDir + "/NSLS-BM.spct");
    // A spectrum that cannot be read is not reported; the pattern is then built without installing
    // one.
    if (spectrum.spectrum)
        InstallSpectrum(p, std::move(*spectrum.spectrum), dataDir + "/NSLS-BM.spct");
    TakeOverCrystal(p, crystal);
    p.m_TransOrBack = s.back ? kBackReflection : kTransmission;
    // The setup is in millimetres and the parameter set in tenths of a millimetre, hence the
    // factor 10 here and on the shifts.
    p.m_D = s.distanceMm * 10;
    p.m_Tilt = s.tiltDeg;
    p.m_ShiftX = s.shiftXMm * 10;
    p.m_ShiftY = s.shiftYMm * 10;
    p.m_RotCrystSeq = s.sequence;
    p.m_Rot1 = s.rot1, p.m_Rot2 = s.rot2, p.m_Rot3 = s.rot3;
    p.m_Truncate = s.truncate;
    p.m_H = 0, p.m_K = 0, p.m_L = 1;
    p.m_h = 1, p.m_k = 0, p.m_l = 0;
    // Runs after both planes are set, making the horizontal (1 0 0) perpendicular to the surface
    // (0 0 1).
    CorrectHorizontal(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l);
    // Read after TakeOverCrystal so the limits follow this crystal's cell lengths.
    p.m_Hmax = DefaultIndexLimit(p.m_a);
    p.m_Kmax = DefaultIndexLimit(p.m_b);
    p.m_Lmax = DefaultIndexLimit(p.m_c);
    p.m_bGeometrySet = 1;
    p.m_Isat = -1;
    return p;
}

CParameterSet IndexCase(std::string_view name, const std::string& dataDir) {
    PatternSetup s;
    if (name == "triclinic") {
        s.sequence = 5;
        s.rot1 = -21, s.rot2 = 14, s.rot3 = 37;
        s.truncate = 0.003;
        return SyntheticPattern(TriclinicCrystal(), s, dataDir);
    }
    // Any name other than "triclinic" gives the silicon case; an unreadable Silicon.struct falls
    // back to a default CrystalData.
    s.distanceMm = 40;
    s.rot1 = 12, s.rot2 = -17, s.rot3 = 33;
    s.truncate = 0.0003;
    return SyntheticPattern(CrystalFromFile(dataDir + "/Silicon.struct").value_or(CrystalData{}), s,
                            dataDir);
}

} // namespace xelmor
