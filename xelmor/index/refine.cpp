#include "xelmor/index/refine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <Eigen/Dense>

#include "xelmor/core/film.h"
#include "xelmor/core/lut.h"
#include "xelmor/index/film_model.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/strain.h"

namespace xelmor {

namespace {

const double kPi = std::acos(-1.0);
const double kDegToRad = kPi / 180.0;

// Each later round matches within this fraction of the last round's radius.
constexpr double kRadiusShrink = 0.6;
// The finite-difference step of the Euler angles' dependence on the small rotations (rad).
constexpr double kAngleStep = 1e-6;
// Below this cosine of the middle angle the sequence's first and third axes coincide.
constexpr double kGimbalLock = 1e-9;

// The angle nearest to `ref` that differs from `angle` by whole turns (degrees).
double NearestTurn(double angle, double ref) {
    return angle + 360 * std::round((ref - angle) / 360);
}

// Into the open interval -360..360 that the parameter set allows.
double IntoOpenTurn(double angle) {
    while (angle >= 360)
        angle -= 360;
    while (angle <= -360)
        angle += 360;
    return angle;
}

// A matrix whose product with its transpose is the identity within this much is a rotation.
constexpr double kRotationSlack = 1e-9;
// The finite-difference step of the strain's dependence on the parameters (their units).
constexpr double kStrainStep = 1e-6;

bool OrthonormalWithin(const Mat3& m, double slack) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double d = m[r][0] * m[c][0] + m[r][1] * m[c][1] + m[r][2] * m[c][2];
            if (!(std::fabs(d - (r == c ? 1 : 0)) <= slack))
                return false;
        }
    return Determinant(m) > 0;
}

// The deviatoric strain (crystal frame, then lab frame; 1e-3) at parameters x, as 18 numbers.
Eigen::VectorXd StrainVector(const FilmModel& model, const CellParameters& reference,
                             const Eigen::VectorXd& x) {
    const FitState st = model.At(x);
    const Mat3 crystal = DeviatoricStrain(reference, st.cell);
    const Mat3 lab = StrainInLab(crystal, st.orient, st.recip);
    Eigen::VectorXd v(18);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            v[3 * r + c] = 1e3 * crystal[r][c];
            v[9 + 3 * r + c] = 1e3 * lab[r][c];
        }
    return v;
}

// The refined cell's strain with the uncertainties the parameters' covariance gives it.
StrainReport StrainOf(const FilmModel& model, const CellParameters& reference,
                      const Eigen::VectorXd& x, const Eigen::MatrixXd& cov) {
    const Eigen::VectorXd v = StrainVector(model, reference, x);
    Eigen::MatrixXd jac(18, x.size());
    for (Eigen::Index j = 0; j < x.size(); ++j) {
        Eigen::VectorXd up = x, down = x;
        up[j] += kStrainStep;
        down[j] -= kStrainStep;
        jac.col(j) = (StrainVector(model, reference, up) - StrainVector(model, reference, down)) /
                     (2 * kStrainStep);
    }
    const Eigen::VectorXd var = (jac * cov * jac.transpose()).diagonal();
    StrainReport s;
    s.lattice = model.At(x).cell;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            s.crystal[r][c] = v[3 * r + c];
            s.lab[r][c] = v[9 + 3 * r + c];
            s.crystalSigma[r][c] = std::sqrt(std::max(0.0, var[3 * r + c]));
            s.labSigma[r][c] = std::sqrt(std::max(0.0, var[9 + 3 * r + c]));
        }
    return s;
}

} // namespace

int RefinedParameterCount(const RefineOptions& o) {
    return 3 + (o.strain ? 5 : 0) + (o.distance ? 1 : 0) + (o.tilt ? 1 : 0) + (o.shift ? 2 : 0);
}

int MatchesNeeded(const RefineOptions& o) {
    return RefinedParameterCount(o) + 1;
}

Vec3 SequenceAngles(int sequence, const Mat3& r, const Vec3& near) {
    // First, second and third axis of each sequence (0 x, 1 y, 2 z).
    static constexpr int kAxes[6][3] = {{1, 0, 2}, {1, 2, 0}, {0, 1, 2},
                                        {0, 2, 1}, {2, 0, 1}, {2, 1, 0}};
    const int q = sequence >= 0 && sequence < 6 ? sequence : 5;
    const int i = kAxes[q][0], j = kAxes[q][1], k = kAxes[q][2];
    // +1 when the axes follow each other cyclically (x y z, y z x, z x y).
    const double e = (j == (i + 1) % 3) ? 1 : -1;
    // R = R_i(a) R_j(b) R_k(c): R[i][k] = e sin b, and the first and third angles follow from
    // the rest of row i and column k.
    const double cb = std::hypot(r[i][i], r[i][j]);
    const double b = std::atan2(e * r[i][k], cb);
    double a, c;
    if (cb > kGimbalLock) {
        a = std::atan2(-e * r[j][k], r[k][k]);
        c = std::atan2(-e * r[i][j], r[i][i]);
    } else {
        // The first and third axes coincide: only their sum counts; the third is taken as 0.
        c = 0;
        a = std::atan2(e * r[k][j], r[j][j]);
    }
    const double deg = 1 / kDegToRad;
    const Vec3 one = {a * deg, b * deg, c * deg};
    const Vec3 other = {(a + kPi) * deg, (kPi - b) * deg, (c + kPi) * deg};
    Vec3 best{};
    double bestOff = 0;
    bool first = true;
    for (const Vec3& t : {one, other}) {
        Vec3 w{};
        double off = 0;
        for (std::size_t n = 0; n < 3; ++n) {
            w[n] = NearestTurn(t[n], near[n]);
            off += std::fabs(w[n] - near[n]);
        }
        if (first || off < bestOff) {
            best = w;
            bestOff = off;
            first = false;
        }
    }
    for (double& v : best)
        v = IntoOpenTurn(v);
    return best;
}

RefineResult RefinePattern(const CParameterSet& p, const PeakList& peaks, const RefineOptions& o) {
    RefineResult result;
    if (peaks.empty()) {
        result.message = NoPeaksMessage();
        return result;
    }
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (!std::isfinite(peaks[i].x) || !std::isfinite(peaks[i].y)) {
            result.message = PeakNotANumberMessage(static_cast<int>(i));
            return result;
        }
    }
    if (const SimulateBlock block = CanSimulate(p); block != SimulateBlock::None) {
        result.message = SimulateBlockMessage(block);
        return result;
    }

    FitStart start;
    start.orient = OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l,
                                     p.m_RotCrystSeq, p.m_Rot1, p.m_Rot2, p.m_Rot3);
    start.transOrBack = p.m_TransOrBack;
    start.distanceMm = p.m_D / 10;
    start.tiltDeg = p.m_Tilt;
    start.cell = {p.m_a, p.m_b, p.m_c, p.m_alpha, p.m_beta, p.m_gamma};
    const double shiftXMm = p.m_ShiftX / 10, shiftYMm = p.m_ShiftY / 10;
    const FilmModel model(start, {o.distance, o.tilt, o.shift, o.strain});
    const int nParams = model.Parameters();
    const int needed = MatchesNeeded(o);

    PatternSimulator sim(p);
    // The spots and the match at parameters x within a radius; the spots of the last x are
    // kept, so matching them again within another radius runs nothing.
    Eigen::VectorXd spotsAt;
    std::vector<PointMm> spots;
    auto matchAt = [&](const Eigen::VectorXd& x, double radius) {
        const FitState st = model.At(x);
        if (spotsAt.size() != x.size() || spotsAt != x) {
            CParameterSet& q = sim.Params();
            if (o.strain) {
                q.m_b = st.cell[1], q.m_c = st.cell[2];
                q.m_alpha = st.cell[3], q.m_beta = st.cell[4], q.m_gamma = st.cell[5];
                q.m_Recip = st.recip;
            }
            sim.SetOrientation(st.orient);
            q.m_D = st.distanceMm * 10;
            q.m_Tilt = st.tiltDeg;
            q.m_ShiftX = (shiftXMm + st.dShiftX) * 10;
            q.m_ShiftY = (shiftYMm + st.dShiftY) * 10;
            spots = SpotPointsMm(sim.Run());
            spotsAt = x;
        }
        const PeakGrid grid(PeakPointsMm(peaks, st.dShiftX, st.dShiftY), radius);
        return MatchPoints(grid, spots);
    };
    auto observations = [&](const MatchResult& m) {
        std::vector<FitObservation> obs;
        obs.reserve(m.pairs.size());
        for (const MatchedPair& pr : m.pairs) {
            const ObservedPeak& q = peaks[static_cast<std::size_t>(pr.peak)];
            obs.push_back({q.x, q.y, pr.h, pr.k, pr.l});
        }
        return obs;
    };

    Eigen::VectorXd x = Eigen::VectorXd::Zero(nParams);
    const MatchResult before = matchAt(x, o.matchRadiusMm);
    result.rmsBeforeMm = before.rmsMm;
    result.matchedBefore = before.matched;
    result.peaks = before.peaks;

    double factor = std::max(1.0, o.startRadiusFactor);
    std::vector<MatchedPair> lastPairs;
    for (int round = 0; round < std::max(1, o.maxRounds); ++round) {
        const double radius = o.matchRadiusMm * factor;
        const MatchResult match = matchAt(x, radius);
        if (match.matched < needed) {
            result = RefineResult{};
            result.message = TooFewMatchesMessage(nParams, needed, match.matched, radius);
            return result;
        }
        // The last solution already fits these very pairs: solving again would not move it.
        const bool samePairs =
            factor == 1.0 && round > 0 && match.pairs.size() == lastPairs.size() &&
            std::equal(match.pairs.begin(), match.pairs.end(), lastPairs.begin(),
                       [](const MatchedPair& a, const MatchedPair& b) {
                           return a.peak == b.peak && a.h == b.h && a.k == b.k && a.l == b.l;
                       });
        if (samePairs)
            break;
        model.Fit(observations(match), o.maxEvaluations, x);
        ++result.rounds;
        if (!x.allFinite() || !(model.At(x).distanceMm > 0)) {
            result = RefineResult{};
            result.message = RefinementDivergedMessage();
            return result;
        }
        lastPairs = match.pairs;
        factor = std::max(1.0, factor * kRadiusShrink);
    }

    // The final state and its fit measure. A start that was fitted already (an indexing
    // solution) may leave the solver nothing but rounding to change: a state that matches no
    // more peaks and no closer than the start is not taken over it.
    MatchResult after = matchAt(x, o.matchRadiusMm);
    if (after.matched <= before.matched && after.rmsMm >= before.rmsMm) {
        x.setZero();
        after = matchAt(x, o.matchRadiusMm);
    }
    result.matched = after.matched;
    result.rmsAfterMm = after.rmsMm;
    result.pairs = after.pairs;
    if (after.matched < needed) {
        result = RefineResult{};
        result.message = TooFewMatchesMessage(nParams, needed, after.matched, o.matchRadiusMm);
        return result;
    }
    // The uncertainties belong to the pairs of the final state.
    const std::vector<FitObservation> obs = observations(after);
    const Eigen::MatrixXd jac = model.Jacobian(obs, x);
    Eigen::VectorXd residuals;
    model.Residuals(obs, x, residuals);
    const double dof = static_cast<double>(jac.rows() - jac.cols());
    const double s2 = residuals.squaredNorm() / dof;
    const Eigen::MatrixXd jtj = jac.transpose() * jac;
    const Eigen::MatrixXd cov = s2 * jtj.ldlt().solve(Eigen::MatrixXd::Identity(nParams, nParams));

    // The rotation sequence's angles of the refined orientation, the surface and horizontal
    // planes kept: R(sequence, angles) = Rw R(sequence, start angles).
    const FitState st = model.At(x);
    Mat3 r0 = GoniometerRotation(p.m_RotCrystSeq, p.m_Rot1, p.m_Rot2, p.m_Rot3);
    double H = p.m_H, K = p.m_K, L = p.m_L, h = p.m_h, k = p.m_k, l = p.m_l;
    if (o.strain) {
        // The refined cell's initial orientation M0 for the pattern's surface plane and its
        // horizontal plane made perpendicular to it in that cell; the rotation left, with the
        // small rotations taken out, is R Rw^-1 with R M0 the refined orientation.
        CorrectHorizontal(st.recip, H, K, L, h, k, l);
        const Mat3 wInv = Inverse3(RotationVector(x[0], x[1], x[2]));
        r0 = Multiply(
            wInv, Multiply(st.orient, Inverse3(InitialOrientation(st.recip, H, K, L, h, k, l))));
        if (!OrthonormalWithin(r0, kRotationSlack)) {
            // Planes that do not give the refined cell a rotation: the orientation's own
            // surface and horizontal planes, the angles 0.
            if (const std::optional<RowOrientation> sh = SurfaceAndHorizontalOf(st.orient)) {
                H = sh->H, K = sh->K, L = sh->L, h = sh->h, k = sh->k, l = sh->l;
                r0 = wInv;
            }
        }
    }
    const Vec3 near = {p.m_Rot1, p.m_Rot2, p.m_Rot3};
    auto anglesAt = [&](double wx, double wy, double wz) {
        return SequenceAngles(p.m_RotCrystSeq, Multiply(RotationVector(wx, wy, wz), r0), near);
    };
    const Vec3 angles = anglesAt(x[0], x[1], x[2]);
    // Their uncertainties: the covariance of the small rotations carried through the angles'
    // dependence on them.
    Eigen::Matrix3d da;
    for (int c = 0; c < 3; ++c) {
        Eigen::Vector3d w(x[0], x[1], x[2]);
        Eigen::Vector3d up = w, down = w;
        up[c] += kAngleStep;
        down[c] -= kAngleStep;
        const Vec3 hi = anglesAt(up[0], up[1], up[2]);
        const Vec3 lo = anglesAt(down[0], down[1], down[2]);
        for (int n = 0; n < 3; ++n) {
            const double diff =
                NearestTurn(hi[static_cast<std::size_t>(n)], lo[static_cast<std::size_t>(n)]) -
                lo[static_cast<std::size_t>(n)];
            da(n, c) = diff / (2 * kAngleStep);
        }
    }
    const Eigen::Matrix3d angleCov = da * cov.topLeftCorner<3, 3>() * da.transpose();

    result.rot1 = angles[0], result.rot2 = angles[1], result.rot3 = angles[2];
    result.orient = OrientationMatrix(o.strain ? st.recip : p.m_Recip, H, K, L, h, k, l,
                                      p.m_RotCrystSeq, angles[0], angles[1], angles[2]);
    result.distanceMm = st.distanceMm;
    result.tiltDeg = st.tiltDeg;
    result.shiftXMm = shiftXMm + st.dShiftX;
    result.shiftYMm = shiftYMm + st.dShiftY;
    result.distanceRefined = o.distance;
    result.tiltRefined = o.tilt;
    result.shiftRefined = o.shift;
    auto sigma = [&](int i) { return std::sqrt(std::max(0.0, cov(i, i))); };
    const char* rotNames[3] = {"rot1", "rot2", "rot3"};
    for (int n = 0; n < 3; ++n)
        result.parameters.push_back({rotNames[n], angles[static_cast<std::size_t>(n)],
                                     std::sqrt(std::max(0.0, angleCov(n, n)))});
    if (o.strain) {
        const int s0 = model.StrainIndex();
        const char* cellNames[5] = {"b_over_a", "c_over_a", "alpha", "beta", "gamma"};
        const double cellValues[5] = {st.cell[1] / st.cell[0], st.cell[2] / st.cell[0], st.cell[3],
                                      st.cell[4], st.cell[5]};
        for (int n = 0; n < 5; ++n)
            result.parameters.push_back({cellNames[n], cellValues[n], sigma(s0 + n)});
        result.strainRefined = true;
        result.cell = st.cell;
        result.recip = st.recip;
        result.H = H, result.K = K, result.L = L, result.h = h, result.k = k, result.l = l;
        result.strain = StrainOf(model, start.cell, x, cov);
    }
    if (model.DistanceIndex() >= 0)
        result.parameters.push_back({"distance", result.distanceMm, sigma(model.DistanceIndex())});
    if (model.TiltIndex() >= 0)
        result.parameters.push_back({"tilt", result.tiltDeg, sigma(model.TiltIndex())});
    if (model.ShiftIndex() >= 0) {
        result.parameters.push_back({"shift_x", result.shiftXMm, sigma(model.ShiftIndex())});
        result.parameters.push_back({"shift_y", result.shiftYMm, sigma(model.ShiftIndex() + 1)});
    }
    return result;
}

} // namespace xelmor
