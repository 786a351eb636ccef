#include "xelmor/index/refine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

#include "xelmor/core/film.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/indexing.h"

namespace xelmor {

namespace {

const double kPi = std::acos(-1.0);
const double kDegToRad = kPi / 180.0;

// A pair whose reflection sends no beam to the film plane at some trial parameters is given
// this residual (mm) in each coordinate, so the solver turns away from there.
constexpr double kMissedMm = 10;
// Each later round matches within this fraction of the last round's radius.
constexpr double kRadiusShrink = 0.6;
// The finite-difference step of the Euler angles' dependence on the small rotations (rad).
constexpr double kAngleStep = 1e-6;
// Below this cosine of the middle angle the sequence's first and third axes coincide.
constexpr double kGimbalLock = 1e-9;

// The rotation by |w| about w (rad).
Mat3 RotationVector(double wx, double wy, double wz) {
    const double t = std::sqrt(wx * wx + wy * wy + wz * wz);
    if (t < 1e-300)
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double x = wx / t, y = wy / t, z = wz / t;
    const double c = std::cos(t), s = std::sin(t), v = 1 - c;
    return {{{c + x * x * v, x * y * v - z * s, x * z * v + y * s},
             {y * x * v + z * s, c + y * y * v, y * z * v - x * s},
             {z * x * v - y * s, z * y * v + x * s, c + z * z * v}}};
}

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

// One observed peak paired with a reflection.
struct Observation {
    double x, y; // mm, as observed with the starting shift
    int h, k, l;
};

// The refined quantities as offsets from the start: three small rotations about the lab axes
// (rad), then the distance (mm), the tilt (deg) and the shift (mm) where asked.
struct Layout {
    int n = 3;
    int distance = -1, tilt = -1, shift = -1;
};

struct Start {
    Mat3 orient{};
    int transOrBack = kTransmission;
    double distanceMm = 0, tiltDeg = 0, shiftXMm = 0, shiftYMm = 0;
};

// The state at parameters x.
struct State {
    Mat3 orient{};
    double distanceMm = 0, tiltDeg = 0, dShiftX = 0, dShiftY = 0;
};

State StateAt(const Start& s, const Layout& lay, const Eigen::VectorXd& x) {
    State st;
    st.orient = Multiply(RotationVector(x[0], x[1], x[2]), s.orient);
    st.distanceMm = s.distanceMm + (lay.distance >= 0 ? x[lay.distance] : 0);
    st.tiltDeg = s.tiltDeg + (lay.tilt >= 0 ? x[lay.tilt] : 0);
    if (lay.shift >= 0) {
        st.dShiftX = x[lay.shift];
        st.dShiftY = x[lay.shift + 1];
    }
    return st;
}

// The residuals (predicted minus observed, mm) of every observation, in the form Eigen's
// Levenberg-Marquardt solver and its numerical differentiation take.
struct Residuals {
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;

    const Start* start = nullptr;
    const Layout* layout = nullptr;
    const std::vector<Observation>* obs = nullptr;

    int inputs() const { return layout->n; }
    int values() const { return 2 * static_cast<int>(obs->size()); }

    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
        const State st = StateAt(*start, *layout, x);
        const FilmGeometry film =
            MakeFilmGeometry(start->transOrBack, st.distanceMm * 10, st.tiltDeg);
        for (std::size_t i = 0; i < obs->size(); ++i) {
            const Observation& o = (*obs)[i];
            double px, py;
            const auto r = static_cast<Eigen::Index>(2 * i);
            if (ReflectionOnFilmMm(st.orient, film, o.h, o.k, o.l, px, py)) {
                // The image moves with the film: a changed shift moves every observed peak.
                f[r] = px - (o.x + st.dShiftX);
                f[r + 1] = py - (o.y + st.dShiftY);
            } else {
                f[r] = f[r + 1] = kMissedMm;
            }
        }
        return 0;
    }
};

using Differentiated = Eigen::NumericalDiff<Residuals, Eigen::Central>;

// Solves for x (in place) with the observations.
void Solve(const Start& s, const Layout& lay, const std::vector<Observation>& obs,
           int maxEvaluations, Eigen::VectorXd& x) {
    Residuals r;
    r.start = &s;
    r.layout = &lay;
    r.obs = &obs;
    Differentiated f(r);
    Eigen::LevenbergMarquardt<Differentiated> lm(f);
    lm.parameters.maxfev = maxEvaluations;
    lm.parameters.xtol = 1e-12;
    lm.parameters.ftol = 1e-12;
    lm.minimize(x);
}

double SumOfSquares(const Start& s, const Layout& lay, const std::vector<Observation>& obs,
                    const Eigen::VectorXd& x) {
    Residuals r;
    r.start = &s;
    r.layout = &lay;
    r.obs = &obs;
    Eigen::VectorXd f(r.values());
    r(x, f);
    return f.squaredNorm();
}

} // namespace

int RefinedParameterCount(const RefineOptions& o) {
    return 3 + (o.distance ? 1 : 0) + (o.tilt ? 1 : 0) + (o.shift ? 2 : 0);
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

    Layout lay;
    if (o.distance)
        lay.distance = lay.n++;
    if (o.tilt)
        lay.tilt = lay.n++;
    if (o.shift) {
        lay.shift = lay.n;
        lay.n += 2;
    }
    const int needed = MatchesNeeded(o);

    Start start;
    start.orient = OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l,
                                     p.m_RotCrystSeq, p.m_Rot1, p.m_Rot2, p.m_Rot3);
    start.transOrBack = p.m_TransOrBack;
    start.distanceMm = p.m_D / 10;
    start.tiltDeg = p.m_Tilt;
    start.shiftXMm = p.m_ShiftX / 10;
    start.shiftYMm = p.m_ShiftY / 10;

    PatternSimulator sim(p);
    // The spots and the match at parameters x within a radius; the spots of the last x are
    // kept, so matching them again within another radius runs nothing.
    Eigen::VectorXd spotsAt;
    std::vector<FilmPoint> spots;
    auto matchAt = [&](const Eigen::VectorXd& x, double radius) {
        const State st = StateAt(start, lay, x);
        if (spotsAt.size() != x.size() || spotsAt != x) {
            sim.SetOrientation(st.orient);
            CParameterSet& q = sim.Params();
            q.m_D = st.distanceMm * 10;
            q.m_Tilt = st.tiltDeg;
            q.m_ShiftX = (start.shiftXMm + st.dShiftX) * 10;
            q.m_ShiftY = (start.shiftYMm + st.dShiftY) * 10;
            spots = SpotPointsMm(sim.Run());
            spotsAt = x;
        }
        const PeakGrid grid(PeakPointsMm(peaks, st.dShiftX, st.dShiftY), radius);
        return MatchPoints(grid, spots);
    };
    auto observations = [&](const MatchResult& m) {
        std::vector<Observation> obs;
        obs.reserve(m.pairs.size());
        for (const MatchedPair& pr : m.pairs) {
            const ObservedPeak& q = peaks[static_cast<std::size_t>(pr.peak)];
            obs.push_back({q.x, q.y, pr.h, pr.k, pr.l});
        }
        return obs;
    };

    Eigen::VectorXd x = Eigen::VectorXd::Zero(lay.n);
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
            result.message = TooFewMatchesMessage(lay.n, needed, match.matched, radius);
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
        Solve(start, lay, observations(match), o.maxEvaluations, x);
        ++result.rounds;
        if (!x.allFinite() || !(StateAt(start, lay, x).distanceMm > 0)) {
            result = RefineResult{};
            result.message = RefinementDivergedMessage();
            return result;
        }
        lastPairs = match.pairs;
        factor = std::max(1.0, factor * kRadiusShrink);
    }

    // The final state and its fit measure.
    const MatchResult after = matchAt(x, o.matchRadiusMm);
    result.matched = after.matched;
    result.rmsAfterMm = after.rmsMm;
    result.pairs = after.pairs;
    if (after.matched < needed) {
        result = RefineResult{};
        result.message = TooFewMatchesMessage(lay.n, needed, after.matched, o.matchRadiusMm);
        return result;
    }
    // The uncertainties belong to the pairs of the final state.
    const std::vector<Observation> obs = observations(after);
    Eigen::MatrixXd jac;
    {
        Residuals r;
        r.start = &start;
        r.layout = &lay;
        r.obs = &obs;
        Differentiated f(r);
        jac.resize(r.values(), r.inputs());
        f.df(x, jac);
    }
    const double dof = static_cast<double>(jac.rows() - jac.cols());
    const double s2 = SumOfSquares(start, lay, obs, x) / dof;
    const Eigen::MatrixXd jtj = jac.transpose() * jac;
    const Eigen::MatrixXd cov = s2 * jtj.ldlt().solve(Eigen::MatrixXd::Identity(lay.n, lay.n));

    // The rotation sequence's angles of the refined orientation, the surface and horizontal
    // planes kept: R(sequence, angles) = Rw R(sequence, start angles).
    const State st = StateAt(start, lay, x);
    const Mat3 r0 = GoniometerRotation(p.m_RotCrystSeq, p.m_Rot1, p.m_Rot2, p.m_Rot3);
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
    result.orient = OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l,
                                      p.m_RotCrystSeq, angles[0], angles[1], angles[2]);
    result.distanceMm = st.distanceMm;
    result.tiltDeg = st.tiltDeg;
    result.shiftXMm = start.shiftXMm + st.dShiftX;
    result.shiftYMm = start.shiftYMm + st.dShiftY;
    result.distanceRefined = o.distance;
    result.tiltRefined = o.tilt;
    result.shiftRefined = o.shift;
    auto sigma = [&](int i) { return std::sqrt(std::max(0.0, cov(i, i))); };
    const char* rotNames[3] = {"rot1", "rot2", "rot3"};
    for (int n = 0; n < 3; ++n)
        result.parameters.push_back({rotNames[n], angles[static_cast<std::size_t>(n)],
                                     std::sqrt(std::max(0.0, angleCov(n, n)))});
    if (lay.distance >= 0)
        result.parameters.push_back({"distance", result.distanceMm, sigma(lay.distance)});
    if (lay.tilt >= 0)
        result.parameters.push_back({"tilt", result.tiltDeg, sigma(lay.tilt)});
    if (lay.shift >= 0) {
        result.parameters.push_back({"shift_x", result.shiftXMm, sigma(lay.shift)});
        result.parameters.push_back({"shift_y", result.shiftYMm, sigma(lay.shift + 1)});
    }
    return result;
}

} // namespace xelmor
