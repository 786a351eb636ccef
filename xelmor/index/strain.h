// The deviatoric strain of a refined cell against its reference cell, in the crystal's Cartesian
// frame (a along x, b in the x-y plane) and in the lab frame of an orientation.
#pragma once

#include <array>

#include "xelmor/core/lattice.h"

namespace xelmor {

// A cell: lengths a, b, c (Angstrom) and angles alpha, beta, gamma (degrees).
using CellParameters = std::array<double, 6>;

// The reciprocal basis as a matrix: its columns are a*, b*, c* in the crystal frame.
Mat3 ReciprocalMatrix(const ReciprocalBasis& rb);
// The inverse of a 3x3 matrix (non-finite entries for a singular one).
Mat3 Inverse3(const Mat3& m);

// The direct basis (columns a, b, c) of a cell in the crystal's Cartesian frame.
Mat3 DirectBasis(const CellParameters& cell);

// With A0 and A the direct bases of the reference and the refined cell, F = A A0^-1,
// e = (F + F^T)/2 - I, and the deviatoric part e - (tr e / 3) I (dimensionless).
Mat3 DeviatoricStrain(const CellParameters& reference, const CellParameters& refined);

// A crystal-frame tensor in the lab frame, U t U^T, with U = orient B^-1 the rotation of the
// orientation `orient` of the cell whose reciprocal basis is B.
Mat3 StrainInLab(const Mat3& crystalTensor, const Mat3& orient, const ReciprocalBasis& cell);

} // namespace xelmor
