/*
 * Copies an indexing solution's planes and rotations, or a refinement's rotations and whichever
 * detector values it marks as refined, into the parameter set's fields.
 */
#include "xelmor/index/apply.h"

namespace xelmor {

void ApplySolution(CParameterSet& p, const IndexSolution& s) {
    p.m_H = s.H, p.m_K = s.K, p.m_L = s.L;
    p.m_h = s.h, p.m_k = s.k, p.m_l = s.l;
    p.m_Rot1 = s.rot1, p.m_Rot2 = s.rot2, p.m_Rot3 = s.rot3;
}

void ApplyRefinement(CParameterSet& p, const RefineResult& r) {
    if (r.message)
        return;
    p.m_Rot1 = r.rot1, p.m_Rot2 = r.rot2, p.m_Rot3 = r.rot3;
    // Scaled by 10: the same factor that film_model.cpp applies to distanceMm before it calls
    // MakeFilmGeometry.
    if (r.distanceRefined)
        p.m_D = r.distanceMm * 10;
    if (r.tiltRefined)
        p.m_Tilt = r.tiltDeg;
    if (r.shiftRefined) {
        p.m_ShiftX = r.shiftXMm * 10;
        p.m_ShiftY = r.shiftYMm * 10;
    }
}

} // namespace xelmor
