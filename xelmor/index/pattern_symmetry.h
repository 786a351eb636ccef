// The symmetry of a crystal's Laue pattern as integer changes of indices, and the pair search
// of automatic indexing that lists each peak pair's candidate orientations once up to it: two
// orientations related by such a change give one pattern, so only one of them needs a score.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"

namespace xelmor {

// h' = N h, N[row][col].
using IndexChange = std::array<std::array<int, 3>, 3>;

HklTriple Apply(const IndexChange& n, const HklTriple& t);

// The candidate planes sorted into classes of planes that the symmetry maps onto each other.
struct SymmetricPlanes {
    // The crystal's rotations (as CrystalRotations gives them) that map the candidate planes
    // onto themselves: a group, the identity first.
    std::vector<IndexChange> ops;
    // One plane (index into the candidate planes) per class, the first of the class in list
    // order, ascending; and for each the changes (indices into ops) that leave it in place.
    std::vector<int> representatives;
    std::vector<std::vector<int>> stabilizers;
    std::unordered_map<std::uint64_t, int> indexOf; // plane key -> index into the planes
};

SymmetricPlanes MakeSymmetricPlanes(const CParameterSet& p, const HklList& planes);

// Two planes: the first along the first peak's direction, the second along the second's.
struct PlanePair {
    HklTriple first, second;
};

// The pair search lists at most this many rows: as many as the look-up table's pair search
// lists unordered pairs, in both orders.
inline constexpr std::size_t kMaxPairRows = 2 * static_cast<std::size_t>(HklList::kMaxSize);

// Every ordered pair (P, Q) of candidate planes whose angle lies within tolRad of angleRad, up to
// the symmetry: P is a class representative and Q the first in list order of its images under
// the changes that leave P in place. Rows by P, then by Q, into `rows` (cleared); without
// symmetry each unordered pair in the order of the plane list, followed by its reverse. Stops at
// kMaxPairRows rows with TooMany. The progress hears the first planes done.
PairSearchEnd SearchSymmetricPairs(const ReciprocalBasis& rb, const HklList& planes,
                                   const SymmetricPlanes& symmetry, double angleRad, double tolRad,
                                   std::vector<PlanePair>& rows,
                                   const SearchProgress& progress = {});

} // namespace xelmor
