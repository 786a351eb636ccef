#include "xelmor/index/pattern_symmetry.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "xelmor/index/crystal_rotations.h"

namespace xelmor {

namespace {

// How many first planes the pair search takes between two progress reports.
constexpr int kProgressEvery = 16;
// Margin of the cosine prefilter: far above the rounding of a cosine.
constexpr double kCosMargin = 1e-9;

std::uint64_t Key(const HklTriple& t) {
    constexpr std::int64_t kBias = 1 << 20;
    return (static_cast<std::uint64_t>(t.h + kBias) << 42) |
           (static_cast<std::uint64_t>(t.k + kBias) << 21) |
           static_cast<std::uint64_t>(t.l + kBias);
}

IndexChange Product(const IndexChange& a, const IndexChange& b) {
    IndexChange c{};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            for (int i = 0; i < 3; ++i)
                c[r][col] += a[r][i] * b[i][col];
    return c;
}

// The crystal's rotations that map the planes onto themselves (limits that differ between the
// indices can break a symmetry), checked to form a group so that the classes are classes. Only
// rotations: an orientation is a proper rotation of the crystal, and with an inversion, even one
// that keeps every |F|, the plane P along a peak's direction becomes -P there, which is another
// orientation.
std::vector<IndexChange> Symmetry(const CParameterSet& p, const HklList& planes,
                                  const std::unordered_map<std::uint64_t, int>& indexOf) {
    const IndexChange identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::vector<IndexChange> ops{identity};
    for (const Mat3& m : CrystalRotations(p)) {
        IndexChange n{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                n[r][c] = static_cast<int>(std::lround(m[r][c]));
        if (n == identity)
            continue;
        bool onto = true;
        for (const HklTriple& t : planes.Items())
            if (!(onto = indexOf.contains(Key(Apply(n, t)))))
                break;
        if (onto)
            ops.push_back(n);
    }
    for (const IndexChange& x : ops)
        for (const IndexChange& y : ops)
            if (std::find(ops.begin(), ops.end(), Product(x, y)) == ops.end())
                return {identity};
    return ops;
}

} // namespace

HklTriple Apply(const IndexChange& n, const HklTriple& t) {
    return {n[0][0] * t.h + n[0][1] * t.k + n[0][2] * t.l,
            n[1][0] * t.h + n[1][1] * t.k + n[1][2] * t.l,
            n[2][0] * t.h + n[2][1] * t.k + n[2][2] * t.l};
}

SymmetricPlanes MakeSymmetricPlanes(const CParameterSet& p, const HklList& planes) {
    SymmetricPlanes s;
    const int n = planes.Count();
    s.indexOf.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s.indexOf.emplace(Key(planes[i]), i);
    s.ops = Symmetry(p, planes, s.indexOf);
    std::vector<char> classed(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (classed[static_cast<std::size_t>(i)])
            continue;
        s.representatives.push_back(i);
        std::vector<int> stabilizer;
        for (std::size_t o = 0; o < s.ops.size(); ++o) {
            const int j = s.indexOf.at(Key(Apply(s.ops[o], planes[i])));
            classed[static_cast<std::size_t>(j)] = 1;
            if (j == i)
                stabilizer.push_back(static_cast<int>(o));
        }
        s.stabilizers.push_back(std::move(stabilizer));
    }
    return s;
}

PairSearchEnd SearchSymmetricPairs(const ReciprocalBasis& rb, const HklList& planes,
                                   const SymmetricPlanes& symmetry, double angleRad, double tolRad,
                                   std::vector<PlanePair>& rows, const SearchProgress& progress) {
    rows.clear();
    const int n = planes.Count();
    std::vector<double> ux(static_cast<std::size_t>(n)), uy(ux.size()), uz(ux.size());
    for (int i = 0; i < n; ++i) {
        const Vec3 g = ReciprocalVector(rb, planes[i].h, planes[i].k, planes[i].l);
        const double len = std::sqrt(Dot(g, g));
        ux[static_cast<std::size_t>(i)] = g[0] / len;
        uy[static_cast<std::size_t>(i)] = g[1] / len;
        uz[static_cast<std::size_t>(i)] = g[2] / len;
    }
    const double pi = std::acos(-1.0);
    const double cosLo = std::cos(std::min(pi, angleRad + tolRad)) - kCosMargin;
    const double cosHi = std::cos(std::max(0.0, angleRad - tolRad)) + kCosMargin;
    auto angleFits = [&](int i, int j) {
        const double theta = AngleBetweenPlanes(rb, planes[i].h, planes[i].k, planes[i].l,
                                                planes[j].h, planes[j].k, planes[j].l);
        return std::fabs(theta - angleRad) <= tolRad;
    };
    if (symmetry.ops.size() <= 1) {
        // No symmetry: every plane its own class. The angle test is symmetric, so each pair is
        // tested once and listed in both orders.
        for (int i = 0; i < n; ++i) {
            if (progress && i % kProgressEvery == 0 && !progress(i, n))
                return PairSearchEnd::Stopped;
            const auto si = static_cast<std::size_t>(i);
            const double xi = ux[si], yi = uy[si], zi = uz[si];
            for (int j = i + 1; j < n; ++j) {
                const auto sj = static_cast<std::size_t>(j);
                const double c = xi * ux[sj] + yi * uy[sj] + zi * uz[sj];
                if (!(c >= cosLo && c <= cosHi) || !angleFits(i, j))
                    continue;
                rows.push_back({planes[i], planes[j]});
                rows.push_back({planes[j], planes[i]});
                if (rows.size() >= kMaxPairRows)
                    return PairSearchEnd::TooMany;
            }
        }
        return PairSearchEnd::Complete;
    }
    const long long total = static_cast<long long>(symmetry.representatives.size());
    for (std::size_t r = 0; r < symmetry.representatives.size(); ++r) {
        if (progress && r % kProgressEvery == 0 && !progress(static_cast<long long>(r), total))
            return PairSearchEnd::Stopped;
        const int i = symmetry.representatives[r];
        const std::vector<int>& stabilizer = symmetry.stabilizers[r];
        const auto si = static_cast<std::size_t>(i);
        const double xi = ux[si], yi = uy[si], zi = uz[si];
        for (int j = 0; j < n; ++j) {
            const auto sj = static_cast<std::size_t>(j);
            const double c = xi * ux[sj] + yi * uy[sj] + zi * uz[sj];
            if (!(c >= cosLo && c <= cosHi) || j == i || !angleFits(i, j))
                continue;
            // Q only when no change that keeps P in place maps it to an earlier plane.
            bool firstOfClass = true;
            for (int o : stabilizer) {
                if (symmetry.indexOf.at(
                        Key(Apply(symmetry.ops[static_cast<std::size_t>(o)], planes[j]))) < j) {
                    firstOfClass = false;
                    break;
                }
            }
            if (!firstOfClass)
                continue;
            rows.push_back({planes[i], planes[j]});
            if (rows.size() >= kMaxPairRows)
                return PairSearchEnd::TooMany;
        }
    }
    return PairSearchEnd::Complete;
}

} // namespace xelmor
