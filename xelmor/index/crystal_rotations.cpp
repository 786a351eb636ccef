#include "xelmor/index/crystal_rotations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "xelmor/core/intensity.h"
#include "xelmor/index/strain.h"

namespace xelmor {

namespace {

const double kRadToDeg = 180.0 / std::acos(-1.0);

// The reciprocal metric is kept within this fraction of its largest entry: cells typed with a
// few decimals (a hexagonal gamma of 120, equal lengths) are exact to far better than that.
constexpr double kMetricRelative = 1e-6;
// Structure factors of symmetric reflections agree closely, though not to rounding: positions
// such as 1/3 are typed with a few decimals (0.333333) and shift the phases a little.
// Reflections that the structure all but extinguishes differ by more than their size, so they
// agree within a fraction of the largest |F|^2 the atoms can give (that of 0 0 0) too.
constexpr double kF2Relative = 1e-3;
constexpr double kF2OfLargest = 1e-6;

// Reflections of general indices on which a change of indices is checked to keep |F|^2: mixed
// parities, and all even with an index sum of 4n, so that some survive every centring and the
// diamond glide.
constexpr int kProbes[][3] = {{1, 2, 3},  {3, -1, 2}, {-2, 3, 5}, {4, 1, -3}, {1, -4, 2},
                              {5, 2, 1},  {2, 5, -1}, {-3, 2, 4}, {2, 1, 4},  {2, 4, 6},
                              {4, -2, 6}, {6, 8, -2}, {1, 3, 5},  {5, -3, 1}};

double F2(const CParameterSet& p, double h, double k, double l) {
    const Vec3 G = ReciprocalVector(p.m_Recip, h, k, l);
    return StructureFactor(p.m_Elements, static_cast<int>(h), static_cast<int>(k),
                           static_cast<int>(l), Dot(G, G) / 4)
        .F2();
}

Mat3 Transpose(const Mat3& m) {
    Mat3 t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = m[c][r];
    return t;
}

// The angle of the rotation q, radians, from |Q - I| (Frobenius) = 2 sqrt(2) sin(angle / 2),
// which stays accurate for small angles where the trace formula does not.
double RotationAngle(const Mat3& q) {
    double off = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double d = q[r][c] - (r == c ? 1 : 0);
            off += d * d;
        }
    return 2 * std::asin(std::min(1.0, std::sqrt(off) / (2 * std::sqrt(2.0))));
}

// The crystal-frame reciprocal basis as a matrix with columns a*, b*, c*.
Mat3 BasisMatrix(const ReciprocalBasis& rb) {
    return {{{rb.ax, 0, 0}, {rb.ay, rb.by, 0}, {rb.az, rb.bz, rb.cz}}};
}

} // namespace

std::vector<Mat3> CrystalRotations(const CParameterSet& p) {
    const Mat3 b = BasisMatrix(p.m_Recip);
    const Mat3 metric = Multiply(Transpose(b), b);
    double scale = 0;
    for (const auto& row : metric)
        for (double v : row)
            scale = std::max(scale, std::fabs(v));
    const double absolute = kF2OfLargest * F2(p, 0, 0, 0);
    std::vector<Mat3> rotations;
    for (int code = 0; code < 19683; ++code) { // 3^9 matrices of -1, 0, 1
        Mat3 n{};
        int rest = code;
        for (int i = 0; i < 9; ++i, rest /= 3)
            n[i / 3][i % 3] = rest % 3 - 1;
        if (std::fabs(Determinant(n) - 1) > 0.5)
            continue;
        const Mat3 kept = Multiply(Transpose(n), Multiply(metric, n));
        bool same = true;
        for (int r = 0; r < 3 && same; ++r)
            for (int c = 0; c < 3 && same; ++c)
                same = std::fabs(kept[r][c] - metric[r][c]) <= kMetricRelative * scale;
        for (const auto& t : kProbes) {
            if (!same)
                break;
            const Vec3 nt = LabVector(n, t[0], t[1], t[2]);
            const double f1 = F2(p, t[0], t[1], t[2]), f2 = F2(p, nt[0], nt[1], nt[2]);
            same = std::fabs(f1 - f2) <= kF2Relative * std::max(f1, f2) + absolute;
        }
        if (!same)
            continue;
        const bool identity = n == Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        rotations.insert(identity ? rotations.begin() : rotations.end(), n);
    }
    return rotations;
}

double MisorientationDeg(const Mat3& a, const Mat3& b, const std::vector<Mat3>& rotations) {
    const Mat3 bInverse = Inverse3(b);
    double best = std::numeric_limits<double>::infinity();
    for (const Mat3& n : rotations)
        best = std::min(best, RotationAngle(Multiply(a, Multiply(n, bInverse))));
    // Without rotations (none given) the plain angle between the two.
    if (rotations.empty())
        best = RotationAngle(Multiply(a, bInverse));
    return best * kRadToDeg;
}

Mat3 NearestEquivalent(const Mat3& orient, const Mat3& reference,
                       const std::vector<Mat3>& rotations) {
    const Mat3 referenceInverse = Inverse3(reference);
    Mat3 best = orient;
    double bestAngle = RotationAngle(Multiply(orient, referenceInverse));
    for (const Mat3& n : rotations) {
        const Mat3 candidate = Multiply(orient, n);
        const double angle = RotationAngle(Multiply(candidate, referenceInverse));
        if (angle < bestAngle) {
            best = candidate;
            bestAngle = angle;
        }
    }
    return best;
}

} // namespace xelmor
