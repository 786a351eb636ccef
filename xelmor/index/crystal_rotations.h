// The crystal's rotational symmetry as its diffraction pattern shows it, and the misorientation
// between two orientations of one crystal over that symmetry.
#pragma once

#include <vector>

#include "xelmor/core/lattice.h"
#include "xelmor/core/params.h"

namespace xelmor {

// The proper rotations that leave the crystal's diffraction pattern as it is, each as the integer
// change of indices N that takes reflection t to N t: of the changes whose entries are -1, 0 or
// 1 (which hold every symmetry of a cell in a conventional setting), those with determinant 1
// that keep the reciprocal metric (the lattice onto itself) and keep |F|^2 of general reflections
// (the structure too). A Laue pattern is centrosymmetric (Friedel's law), so these stand for the
// whole Laue group: 24 for a cubic crystal, 12 for a hexagonal one, 1 for a triclinic one. The
// identity comes first.
std::vector<Mat3> CrystalRotations(const CParameterSet& p);

// The angle, degrees, of the smallest rotation that takes orientation `b` onto orientation `a`
// or onto one that gives the same pattern: the minimum over the rotations N of the angle of
// a (b N)^-1. Both are orientation matrices (lab components of a*, b*, c* as columns) of the
// crystal whose rotations are given.
double MisorientationDeg(const Mat3& a, const Mat3& b, const std::vector<Mat3>& rotations);

// Of the orientations `orient` N that give the same pattern, the one nearest to `reference`.
Mat3 NearestEquivalent(const Mat3& orient, const Mat3& reference,
                       const std::vector<Mat3>& rotations);

} // namespace xelmor
