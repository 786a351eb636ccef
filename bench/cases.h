// The patterns the simulation is measured and checked on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xelmor/core/params.h"

namespace xelmor {

// "si_reference": silicon a = 5.431, flat spectrum 0.2..2.19 A, ranges 4.
// "si_default": silicon a = 5.4309, ranges 16, the geometry dialog's defaults, NSLS-BM.spct.
// "large_cell": cubic a = 25 with 8 Fe and 8 O at general positions, ranges 75, rotations
// 10 20 30 in YXZ, NSLS-BM.spct.
// "cubic50", "cubic100", "cubic200": cubic a = 50, 100, 200 with 64, 64, 512 atoms (Fe, O, Si,
// Ca in turn) at the positions of CubicCellAtoms, the geometry dialog's default ranges (three
// times a), rotations 10 20 30 in YXZ, NSLS-BM.spct.
// The spectrum file is read from `dataDir`. The pattern is not normalised yet (m_Isat = -1).
CParameterSet SimulationCase(std::string_view name, const std::string& dataDir);

// `count` atoms at fixed pseudo-random positions with three decimals (a 32-bit linear
// congruential sequence from a fixed seed), the elements Fe, O, Si, Ca in turn, occupancy 1.
std::vector<AtomSite> CubicCellAtoms(int count);

} // namespace xelmor
