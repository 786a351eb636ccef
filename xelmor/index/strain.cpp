/*
 * Builds the matrices behind a refined cell's strain: the reciprocal basis as a matrix, its
 * cofactor inverse, the direct basis as that inverse transposed, the deviatoric strain of two
 * cells' direct bases, and that tensor carried into the lab frame. Each later function builds on
 * the earlier ones in one crystal frame.
 */
#include "xelmor/index/strain.h"

namespace xelmor {

namespace {

Mat3 Transpose(const Mat3& m) {
    Mat3 t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = m[c][r];
    return t;
}

} // namespace

Mat3 ReciprocalMatrix(const ReciprocalBasis& rb) {
    // Lower triangular: a* may have all three components, b* has none along x, and c* lies only
    // along z.
    return {{{rb.ax, 0, 0}, {rb.ay, rb.by, 0}, {rb.az, rb.bz, rb.cz}}};
}

Mat3 Inverse3(const Mat3& m) {
    const double det = Determinant(m);
    Mat3 inv{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The cofactor of (c, r) over the determinant.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    return inv;
}

Mat3 DirectBasis(const CellParameters& c) {
    // The direct basis is the inverse transpose of the reciprocal one (a . a* = 1, no 2 pi).
    const ReciprocalBasis rb = ReciprocalBasisFromCell(c[0], c[1], c[2], c[3], c[4], c[5]);
    return Transpose(Inverse3(ReciprocalMatrix(rb)));
}

Mat3 DeviatoricStrain(const CellParameters& reference, const CellParameters& refined) {
    const Mat3 f = Multiply(DirectBasis(refined), Inverse3(DirectBasis(reference)));
    Mat3 e{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e[r][c] = (f[r][c] + f[c][r]) / 2 - (r == c ? 1 : 0);
    const double mean = (e[0][0] + e[1][1] + e[2][2]) / 3;
    for (int i = 0; i < 3; ++i)
        e[i][i] -= mean;
    return e;
}

Mat3 StrainInLab(const Mat3& t, const Mat3& orient, const ReciprocalBasis& cell) {
    const Mat3 u = Multiply(orient, Inverse3(ReciprocalMatrix(cell)));
    return Multiply(Multiply(u, t), Transpose(u));
}

} // namespace xelmor
