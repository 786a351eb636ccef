// The film positions of matched reflections as a function of small changes of a pattern: three
// small rotations of the orientation about the lab axes and, where freed, the cell's shape, the
// imaging distance, the film tilt and the film shift. The least-squares fits of the refinement and
// of the indexing's quick fit of each candidate share it.
#pragma once

#include <vector>

#include <Eigen/Core>

#include "xelmor/core/film.h"
#include "xelmor/core/lattice.h"
#include "xelmor/index/match.h"
#include "xelmor/index/strain.h"

namespace xelmor {

// One observed peak paired with a reflection.
struct FitObservation {
    double x = 0, y = 0; // mm, as observed with the starting shift
    int h = 0, k = 0, l = 0;
};

// The values that move besides the orientation: the cell's shape and the detector's.
struct FitFreedom {
    bool distance = false;
    bool tilt = false;
    bool shift = false;
    bool strain = false; // b/a, c/a, alpha, beta, gamma, with a held
};

// The pattern a fit starts from.
struct FitStart {
    Mat3 orient{};
    int transOrBack = kTransmission;
    double distanceMm = 0, tiltDeg = 0;
    // The cell `orient` is of; used where the cell's shape moves.
    CellParameters cell{1, 1, 1, 90, 90, 90};
};

// The pattern at some parameters: the orientation, the detector, and how far the film shift
// (and with it the recorded image and every observed peak on it) has moved from the start.
struct FitState {
    Mat3 orient{};
    double distanceMm = 0, tiltDeg = 0;
    double dShiftX = 0, dShiftY = 0;
    CellParameters cell{}; // the start's, or the moved shape with a held
    ReciprocalBasis recip; // of `cell`
};

// The parameters are offsets from the start: three small rotations about the lab axes (rad),
// then b/a, c/a, alpha, beta, gamma (deg), the distance (mm), the tilt (deg) and the shift x, y
// (mm), each where it is freed. With the cell's shape freed the orientation is R U0 B: R the
// small rotations, U0 the rotation of the start (its orientation times the inverse of its cell's
// reciprocal basis) and B the reciprocal basis of the moved cell.
class FilmModel {
public:
    FilmModel(const FitStart& start, const FitFreedom& freedom);

    int Parameters() const { return n_; }
    // The index of a detector value among the parameters, -1 when it is held.
    int DistanceIndex() const { return distance_; }
    int TiltIndex() const { return tilt_; }
    int ShiftIndex() const { return shift_; }   // x; y follows
    int StrainIndex() const { return strain_; } // b/a; c/a, alpha, beta, gamma follow

    FitState At(const Eigen::VectorXd& x) const;
    // The residuals (predicted minus observed, mm; x then y of each observation). A reflection
    // that sends no beam to the film plane at x gets a large residual, so a solver turns away.
    void Residuals(const std::vector<FitObservation>& obs, const Eigen::VectorXd& x,
                   Eigen::VectorXd& f) const;
    // Minimises the sum of squared residuals from x (in place) with Eigen's Levenberg-Marquardt
    // solver, at most `maxEvaluations` evaluations of the residuals.
    void Fit(const std::vector<FitObservation>& obs, int maxEvaluations, Eigen::VectorXd& x) const;
    // The Jacobian of the residuals at x (central differences of a fixed step).
    Eigen::MatrixXd Jacobian(const std::vector<FitObservation>& obs,
                             const Eigen::VectorXd& x) const;

    // The spots (their reflections) where they lie at x: no simulation, the same reflections
    // projected again. A reflection that sends no beam to the film plane gets a position that
    // matches nothing.
    std::vector<PointMm> SpotsAt(const std::vector<PointMm>& spots, const Eigen::VectorXd& x) const;

private:
    FitStart start_;
    Mat3 u0_{}; // the start's rotation, where the cell's shape moves
    int n_ = 3;
    int distance_ = -1, tilt_ = -1, shift_ = -1, strain_ = -1;
};

// The rotation by |w| (rad) about the axis w.
Mat3 RotationVector(double wx, double wy, double wz);

} // namespace xelmor
