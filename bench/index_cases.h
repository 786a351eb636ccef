// Synthetic recorded patterns for the indexing stages: observed peaks made from a simulated
// pattern (noise, missing weak spots, spurious peaks) and the patterns they are measured on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xelmor/core/params.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

struct SyntheticPeakOptions {
    double noiseMm = 0.05; // standard deviation of each coordinate
    double missing = 0.2;  // the weakest fraction of the spots is not observed
    double spurious = 0.2; // peaks that belong to no spot, as a fraction of the observed spots
    unsigned seed = 17;
};

// Observed peaks (mm, strongest first) of the spots of a run: each kept spot with Gaussian noise
// on its position; spurious peaks lie anywhere on the run's film with the intensity of a random
// kept spot.
PeakList SyntheticPeaks(const SimulationResult& run, const SyntheticPeakOptions& options = {});

// A triclinic crystal of four atoms at general positions (a 5.1, b 6.3, c 7.2 Angstrom,
// 82, 97, 105 degrees).
CrystalData TriclinicCrystal();

// The crystal of a structure file (empty when it cannot be read).
std::optional<CrystalData> CrystalFromFile(const std::string& path);

// How a synthetic pattern is recorded.
struct PatternSetup {
    bool back = false;
    double distanceMm = 50, tiltDeg = 0, shiftXMm = 0, shiftYMm = 0;
    int sequence = 0;
    double rot1 = 0, rot2 = 0, rot3 = 0;
    double truncate = 0.01;
};

// The pattern of a crystal with the NSLS-BM spectrum of `dataDir`: surface (0 0 1), horizontal
// (1 0 0) made perpendicular to it, the default ranges, the film of the defaults, the levels not
// normalised yet.
CParameterSet SyntheticPattern(const CrystalData& crystal, const PatternSetup& setup,
                               const std::string& dataDir);

// "cubic": silicon (Silicon.struct of `dataDir`), transmission at 40 mm, rotated 12 -17 33 in
// YXZ, truncated at 0.03 % (about 100 spots); "triclinic": TriclinicCrystal() at 50 mm,
// rotated -21 14 37 in ZYX, truncated at 0.3 % (about 125 spots).
CParameterSet IndexCase(std::string_view name, const std::string& dataDir);

} // namespace xelmor
