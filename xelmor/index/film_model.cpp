/*
 * Fits film positions of matched reflections by least squares over a parameter vector whose layout
 * the FilmModel constructor fixes. At turns a vector into a FitState (orientation, cell,
 * detector), and Residuals projects each observed reflection with that state. Jacobian
 * differentiates Residuals numerically. Fit hands both to Eigen's Levenberg-Marquardt solver
 * through the Functor adapter, which only borrows the model and observations for the length of the
 * call. SpotsAt reuses the same projection to move a spot list to given parameters.
 */
#include "xelmor/index/film_model.h"

#include <cmath>
#include <limits>

#include <unsupported/Eigen/NonLinearOptimization>

namespace xelmor {

namespace {

// A pair whose reflection sends no beam to the film plane at some trial parameters is given
// this residual (mm) in each coordinate, so the solver turns away from there.
constexpr double kMissedMm = 10;

// The step of the central differences, in each parameter's unit (rad, mm, deg): a fixed step,
// as a step relative to the value vanishes where a parameter lies very near 0.
constexpr double kStep = 1e-6;

// The residuals and their Jacobian in the form Eigen's Levenberg-Marquardt solver takes.
struct Functor {
    using Scalar = double;
    // Dynamic sizes make the solver take its counts from inputs() and values() at run time.
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;

    // Borrowed pointers set by Fit; the model and observations outlive the local solver that uses
    // them.
    const FilmModel* model = nullptr;
    const std::vector<FitObservation>* obs = nullptr;

    int inputs() const { return model->Parameters(); }
    int values() const { return 2 * static_cast<int>(obs->size()); }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
        model->Residuals(*obs, x, f);
        return 0;
    }
    // The solver takes the Jacobian from here, so it uses FilmModel's central differences.
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jac) const {
        jac = model->Jacobian(*obs, x);
        return 0;
    }
};

} // namespace

// Rodrigues' formula. Example: w = (0, 0, pi/2) gives x = y = 0, z = 1, c = 0, s = 1, so the rows
// are {0,-1,0}, {1,0,0}, {0,0,1}: a quarter turn about z taking x onto y.
Mat3 RotationVector(double wx, double wy, double wz) {
    const double t = std::sqrt(wx * wx + wy * wy + wz * wz);
    // At zero the axis is undefined; the identity is the limit.
    if (t < 1e-300)
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double x = wx / t, y = wy / t, z = wz / t;
    const double c = std::cos(t), s = std::sin(t), v = 1 - c;
    return {{{c + x * x * v, x * y * v - z * s, x * z * v + y * s},
             {y * x * v + z * s, c + y * y * v, y * z * v - x * s},
             {z * x * v - y * s, z * y * v + x * s, c + z * z * v}}};
}

// Indices 0 to 2 are always the rotations; then each freed group takes the next free indices in
// the order strain, distance, tilt, shift. Example: strain and shift freed gives strain_ = 3,
// shift_ = 8, n_ = 10.
FilmModel::FilmModel(const FitStart& start, const FitFreedom& freedom) : start_(start) {
    if (freedom.strain) {
        strain_ = n_;
        n_ += 5;
        const CellParameters& c = start.cell;
        // Strips the start cell's reciprocal basis from the orientation so that At can put a moved
        // cell's basis back in.
        u0_ = Multiply(start.orient, Inverse3(ReciprocalMatrix(ReciprocalBasisFromCell(
                                         c[0], c[1], c[2], c[3], c[4], c[5]))));
    }
    if (freedom.distance)
        distance_ = n_++;
    if (freedom.tilt)
        tilt_ = n_++;
    if (freedom.shift) {
        shift_ = n_;
        n_ += 2;
    }
}

FitState FilmModel::At(const Eigen::VectorXd& x) const {
    FitState st;
    st.cell = start_.cell;
    if (strain_ >= 0) {
        const double a = start_.cell[0];
        // b and c move as ratios to a, which stays fixed: a = 4 with b/a = 1 and an offset of 0.01
        // gives b = 4.04.
        st.cell[1] = a * (start_.cell[1] / a + x[strain_]);
        st.cell[2] = a * (start_.cell[2] / a + x[strain_ + 1]);
        for (int i = 0; i < 3; ++i)
            st.cell[static_cast<std::size_t>(3 + i)] =
                start_.cell[static_cast<std::size_t>(3 + i)] + x[strain_ + 2 + i];
        st.recip = ReciprocalBasisFromCell(st.cell[0], st.cell[1], st.cell[2], st.cell[3],
                                           st.cell[4], st.cell[5]);
        st.orient =
            Multiply(RotationVector(x[0], x[1], x[2]), Multiply(u0_, ReciprocalMatrix(st.recip)));
    } else {
        st.recip = ReciprocalBasisFromCell(st.cell[0], st.cell[1], st.cell[2], st.cell[3],
                                           st.cell[4], st.cell[5]);
        // The small rotation is applied on the left, so it acts about the lab axes.
        st.orient = Multiply(RotationVector(x[0], x[1], x[2]), start_.orient);
    }
    // A held value keeps the start's value.
    st.distanceMm = start_.distanceMm + (distance_ >= 0 ? x[distance_] : 0);
    st.tiltDeg = start_.tiltDeg + (tilt_ >= 0 ? x[tilt_] : 0);
    if (shift_ >= 0) {
        st.dShiftX = x[shift_];
        st.dShiftY = x[shift_ + 1];
    }
    return st;
}

void FilmModel::Residuals(const std::vector<FitObservation>& obs, const Eigen::VectorXd& x,
                          Eigen::VectorXd& f) const {
    const FitState st = At(x);
    // The geometry is given ten times the millimetre distance, as in ApplyRefinement.
    const FilmGeometry film = MakeFilmGeometry(start_.transOrBack, st.distanceMm * 10, st.tiltDeg);
    f.resize(2 * static_cast<Eigen::Index>(obs.size()));
    for (std::size_t i = 0; i < obs.size(); ++i) {
        const FitObservation& o = obs[i];
        const auto r = static_cast<Eigen::Index>(2 * i);
        double px, py;
        if (ReflectionOnFilmMm(st.orient, film, o.h, o.k, o.l, px, py)) {
            // The image moves with the film: a changed shift moves every observed peak.
            f[r] = px - (o.x + st.dShiftX);
            f[r + 1] = py - (o.y + st.dShiftY);
        } else {
            // 10 mm in each coordinate, large next to typical misfits.
            f[r] = f[r + 1] = kMissedMm;
        }
    }
}

void FilmModel::Fit(const std::vector<FitObservation>& obs, int maxEvaluations,
                    Eigen::VectorXd& x) const {
    Functor f;
    f.model = this;
    f.obs = &obs;
    Eigen::LevenbergMarquardt<Functor> lm(f);
    lm.parameters.maxfev = maxEvaluations;
    lm.parameters.xtol = 1e-12;
    lm.parameters.ftol = 1e-12;
    // x is overwritten with the parameters where the solver stopped.
    lm.minimize(x);
}

Eigen::MatrixXd FilmModel::Jacobian(const std::vector<FitObservation>& obs,
                                    const Eigen::VectorXd& x) const {
    const Eigen::Index rows = 2 * static_cast<Eigen::Index>(obs.size());
    // Two rows per observation (x, y), one column per parameter.
    Eigen::MatrixXd jac(rows, n_);
    Eigen::VectorXd up, down;
    for (int j = 0; j < n_; ++j) {
        // A fresh copy per column perturbs only parameter j; each column costs two residual
        // evaluations.
        Eigen::VectorXd xs = x;
        xs[j] = x[j] + kStep;
        Residuals(obs, xs, up);
        xs[j] = x[j] - kStep;
        Residuals(obs, xs, down);
        // The central difference has an error of order kStep squared.
        jac.col(j) = (up - down) / (2 * kStep);
    }
    return jac;
}

// The copy keeps each spot's h, k, l and other fields; only x and y are recomputed.
std::vector<PointMm> FilmModel::SpotsAt(const std::vector<PointMm>& spots,
                                        const Eigen::VectorXd& x) const {
    const FitState st = At(x);
    const FilmGeometry film = MakeFilmGeometry(start_.transOrBack, st.distanceMm * 10, st.tiltDeg);
    std::vector<PointMm> moved = spots;
    for (PointMm& s : moved) {
        if (!ReflectionOnFilmMm(st.orient, film, s.h, s.k, s.l, s.x, s.y))
            s.x = s.y = std::numeric_limits<double>::quiet_NaN();
    }
    return moved;
}

} // namespace xelmor
