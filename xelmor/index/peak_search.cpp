#include "xelmor/index/peak_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "xelmor/core/worker_pool.h"
#include "xelmor/index/pixel_window.h"

namespace xelmor {

namespace {

// sigma of normally distributed noise = 1.4826 x its median absolute deviation.
constexpr double kMadToSigma = 1.4826;
// At most this many rounds of moving a peak's window onto the centroid found in it (a
// flat-topped saturated spot is first met at a corner of its top), and the step, pixels, below
// which the window stays.
constexpr int kCentroidRounds = 20;
constexpr double kCentroidSettled = 1e-3;

// Runs body(begin, end) over [0, n) in chunks of `chunk`, shared out over the pool's threads
// when there is a pool with more than one.
template <class Body> void ForChunks(WorkerPool* pool, int n, int chunk, const Body& body) {
    if (pool == nullptr || pool->Threads() < 2 || n <= chunk) {
        body(0, n);
        return;
    }
    std::atomic<int> next{0};
    pool->Run([&] {
        for (;;) {
            const int begin = next.fetch_add(chunk);
            if (begin >= n)
                return;
            body(begin, std::min(n, begin + chunk));
        }
    });
}

// The value at the middle of `values` (the upper one of an even count); reorders them.
float Median(std::vector<float>& values) {
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

// Median and median absolute deviation of one background cell.
struct Spread {
    float median = 0, mad = 0;
};

// A rectangle of a frame's values: rows y0 .. y1 - 1, columns x0 .. x1 - 1.
struct CellArea {
    const float* values = nullptr;
    int width = 0; // of the frame
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;

    const float* Row(int y) const { return values + static_cast<std::size_t>(y) * width; }
    std::size_t Count() const { return static_cast<std::size_t>(x1 - x0) * (y1 - y0); }
};

// The median and the MAD of a cell's values, read from a histogram: each value counts as spread
// evenly over its bin, and the median and MAD are those of that continuous spread. The bins lie
// around a first estimate from every sixteenth value and are an eighth of its MAD wide. For
// whole-number values the bins are whole numbers wide with edges halfway between them: a few
// grey values of noise (an 8-bit scan) then still give the MAD to a few percent, where the
// plain MAD of whole numbers comes in whole steps, a third or more off. Spots fall beyond the
// bins and only count as higher values. Sorting every value twice, as the plain median and MAD
// do, takes several times as long.
class CellSpread {
public:
    // Nothing when the median or the MAD falls outside the bins (a cell too unlike its sample).
    std::optional<Spread> Of(const CellArea& a, bool wholeNumbers) {
        sample_.clear();
        for (int y = a.y0; y < a.y1; y += 4) {
            const float* row = a.Row(y);
            for (int x = a.x0 + (y / 4) % 4; x < a.x1; x += 4)
                sample_.push_back(row[x]);
        }
        if (sample_.empty())
            return std::nullopt;
        const float guess = xelmor::Median(sample_);
        for (float& e : sample_)
            e = std::fabs(e - guess);
        const double guessMad = xelmor::Median(sample_);
        if (wholeNumbers) {
            bin_ = std::max(1.0, std::floor(guessMad / kBinsPerMad));
            first_ = guess - 0.5 - kReach * bin_;
        } else {
            if (!(guessMad > 0))
                return std::nullopt;
            bin_ = guessMad / kBinsPerMad;
            first_ = guess - (kReach + 0.5) * bin_;
        }
        // Bin 0 takes every value below the bins, the last bin every value above them.
        bins_.assign(2 * kReach + 3, 0);
        const float first = static_cast<float>(first_), scale = static_cast<float>(1 / bin_);
        const float top = static_cast<float>(2 * kReach + 2);
        for (int y = a.y0; y < a.y1; ++y) {
            const float* row = a.Row(y);
            for (int x = a.x0; x < a.x1; ++x) {
                const float at = (row[x] - first) * scale + 1.0f;
                ++bins_[static_cast<unsigned>(static_cast<int>(at > 0 ? std::min(at, top) : 0.0f))];
            }
        }
        counts_.assign(bins_.begin() + 1, bins_.end() - 1);
        cumulative_.resize(counts_.size() + 1);
        cumulative_[0] = bins_[0];
        for (std::size_t i = 0; i < counts_.size(); ++i)
            cumulative_[i + 1] = cumulative_[i] + counts_[i];
        total_ = static_cast<double>(a.Count());
        const std::optional<double> m = BinnedMedian();
        if (!m)
            return std::nullopt;
        // The MAD t: half of the values lie within m - t .. m + t.
        const double last = first_ + static_cast<double>(counts_.size()) * bin_;
        double lo = 0, hi = std::min(*m - first_, last - *m);
        if (!(Within(*m, hi) >= 0.5))
            return std::nullopt;
        for (int i = 0; i < kHalvings; ++i) {
            const double t = (lo + hi) / 2;
            (Within(*m, t) < 0.5 ? lo : hi) = t;
        }
        return Spread{static_cast<float>(*m), static_cast<float>((lo + hi) / 2)};
    }

private:
    static constexpr int kReach = 64;        // bins on either side of the estimate
    static constexpr double kBinsPerMad = 8; // bins across the estimated MAD
    static constexpr int kHalvings = 40;

    // The share of values below x.
    double Below(double x) const {
        const double at = (x - first_) / bin_;
        if (at < 0)
            return cumulative_.front() / total_;
        if (at >= static_cast<double>(counts_.size()))
            return cumulative_.back() / total_;
        const auto i = static_cast<std::size_t>(at);
        return (cumulative_[i] + (at - static_cast<double>(i)) * counts_[i]) / total_;
    }
    // The share of values within t of m.
    double Within(double m, double t) const { return Below(m + t) - Below(m - t); }
    // The value below which half of the values lie, when it falls within the bins.
    std::optional<double> BinnedMedian() const {
        const double half = 0.5 * total_;
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            if (cumulative_[i + 1] >= half && counts_[i] > 0 && cumulative_[i] <= half)
                return first_ +
                       (static_cast<double>(i) + (half - cumulative_[i]) / counts_[i]) * bin_;
        }
        return std::nullopt;
    }

    std::vector<float> sample_;
    std::vector<std::uint32_t> bins_;
    std::vector<double> counts_, cumulative_;
    double first_ = 0, bin_ = 1, total_ = 1;
};

// The plain median and MAD of a cell's values, each sorted into place.
Spread PlainSpread(const CellArea& a, std::vector<float>& values) {
    values.clear();
    for (int y = a.y0; y < a.y1; ++y)
        values.insert(values.end(), a.Row(y) + a.x0, a.Row(y) + a.x1);
    const float m = Median(values);
    for (float& e : values)
        e = std::fabs(e - m);
    return {m, Median(values)};
}

// The cell boundaries along one side of `length` pixels: as many cells of at least `cell`
// pixels as fit (at least one), spread evenly. n + 1 entries from 0 to length.
std::vector<int> CellEdges(int length, int cell) {
    const int n = std::max(1, length / cell);
    std::vector<int> edges(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        edges[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<std::int64_t>(length) * i / n);
    return edges;
}

// Linear interpolation between the cell centres along one side: for every pixel, the cell
// before it and the weight of the cell after it; beyond the outer centres the outer cell holds.
struct Axis {
    std::vector<int> cell;
    std::vector<float> weight;
};

Axis InterpolationAxis(const std::vector<int>& edges, int length) {
    const int n = static_cast<int>(edges.size()) - 1;
    std::vector<double> centre(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        centre[static_cast<std::size_t>(i)] = (edges[i] + edges[i + 1]) * 0.5 - 0.5;
    Axis a;
    a.cell.resize(static_cast<std::size_t>(length));
    a.weight.resize(static_cast<std::size_t>(length));
    int i = 0;
    for (int p = 0; p < length; ++p) {
        while (i + 1 < n && centre[static_cast<std::size_t>(i) + 1] <= p)
            ++i;
        const double c0 = centre[static_cast<std::size_t>(i)];
        double w = 0;
        if (i + 1 < n && p > c0)
            w = (p - c0) / (centre[static_cast<std::size_t>(i) + 1] - c0);
        a.cell[static_cast<std::size_t>(p)] = i;
        a.weight[static_cast<std::size_t>(p)] = static_cast<float>(w);
    }
    return a;
}

// A grid of cell values smoothed by the median of each cell's 3 x 3 neighbourhood: a cell
// dominated by a large spot takes the background of its neighbours.
std::vector<float> MedianOfNeighbours(const std::vector<float>& grid, int nx, int ny) {
    std::vector<float> out(grid.size());
    std::vector<float> around;
    for (int cy = 0; cy < ny; ++cy) {
        for (int cx = 0; cx < nx; ++cx) {
            around.clear();
            for (int y = std::max(0, cy - 1); y <= std::min(ny - 1, cy + 1); ++y)
                for (int x = std::max(0, cx - 1); x <= std::min(nx - 1, cx + 1); ++x)
                    around.push_back(grid[static_cast<std::size_t>(y) * nx + x]);
            out[static_cast<std::size_t>(cy) * nx + cx] = Median(around);
        }
    }
    return out;
}

// The local background and noise of a frame: one value per cell, interpolated bilinearly.
struct Background {
    int nx = 1, ny = 1;
    std::vector<float> level, sigma; // by cell, row by row
    Axis ax, ay;
    float minSigma = 0;

    // The noise sigma at pixel (x, y).
    float SigmaAt(int x, int y) const {
        const int cx = ax.cell[static_cast<std::size_t>(x)];
        const int cy = ay.cell[static_cast<std::size_t>(y)];
        const float wx = ax.weight[static_cast<std::size_t>(x)];
        const float wy = ay.weight[static_cast<std::size_t>(y)];
        const int cx1 = std::min(cx + 1, nx - 1), cy1 = std::min(cy + 1, ny - 1);
        const auto at = [this](int i, int j) {
            return sigma[static_cast<std::size_t>(j) * nx + i];
        };
        const float top = at(cx, cy) + wx * (at(cx1, cy) - at(cx, cy));
        const float bottom = at(cx, cy1) + wx * (at(cx1, cy1) - at(cx, cy1));
        return top + wy * (bottom - top);
    }
};

// `wholeNumbers`: the frame's values are whole numbers (every integer pixel type).
Background MeasureBackground(const float* v, int width, int height, bool wholeNumbers,
                             const PeakSearchOptions& o, WorkerPool* pool) {
    const int cell = std::max(4, o.backgroundCell);
    const std::vector<int> ex = CellEdges(width, cell), ey = CellEdges(height, cell);
    Background b;
    b.nx = static_cast<int>(ex.size()) - 1;
    b.ny = static_cast<int>(ey.size()) - 1;
    std::vector<float> level(static_cast<std::size_t>(b.nx) * b.ny);
    std::vector<float> sigma(level.size());
    const float floor = static_cast<float>(std::max(0.0, o.noiseFloor));
    ForChunks(pool, b.ny, 1, [&](int cy0, int cy1) {
        CellSpread histogram;
        std::vector<float> values;
        for (int cy = cy0; cy < cy1; ++cy) {
            for (int cx = 0; cx < b.nx; ++cx) {
                const CellArea area{v,
                                    width,
                                    ex[static_cast<std::size_t>(cx)],
                                    ex[static_cast<std::size_t>(cx) + 1],
                                    ey[static_cast<std::size_t>(cy)],
                                    ey[static_cast<std::size_t>(cy) + 1]};
                std::optional<Spread> spread = histogram.Of(area, wholeNumbers);
                if (!spread)
                    spread = PlainSpread(area, values);
                const std::size_t i = static_cast<std::size_t>(cy) * b.nx + cx;
                level[i] = spread->median;
                sigma[i] = std::max(static_cast<float>(kMadToSigma * spread->mad), floor);
            }
        }
    });
    b.level = MedianOfNeighbours(level, b.nx, b.ny);
    b.sigma = MedianOfNeighbours(sigma, b.nx, b.ny);
    b.minSigma = *std::min_element(b.sigma.begin(), b.sigma.end());
    b.ax = InterpolationAxis(ex, width);
    b.ay = InterpolationAxis(ey, height);
    return b;
}

// Turns the frame's values into their height above the interpolated background, in place.
void SubtractBackground(float* v, int width, int height, const Background& b, WorkerPool* pool) {
    ForChunks(pool, height, 32, [&](int y0, int y1) {
        std::vector<float> row(static_cast<std::size_t>(b.nx) + 1);
        for (int y = y0; y < y1; ++y) {
            const int cy = b.ay.cell[static_cast<std::size_t>(y)];
            const int cy1 = std::min(cy + 1, b.ny - 1);
            const float wy = b.ay.weight[static_cast<std::size_t>(y)];
            for (int cx = 0; cx < b.nx; ++cx) {
                const float top = b.level[static_cast<std::size_t>(cy) * b.nx + cx];
                const float bottom = b.level[static_cast<std::size_t>(cy1) * b.nx + cx];
                row[static_cast<std::size_t>(cx)] = top + wy * (bottom - top);
            }
            row[static_cast<std::size_t>(b.nx)] = row[static_cast<std::size_t>(b.nx) - 1];
            float* out = v + static_cast<std::size_t>(y) * width;
            const int* cell = b.ax.cell.data();
            const float* weight = b.ax.weight.data();
            for (int x = 0; x < width; ++x) {
                const float l0 = row[static_cast<std::size_t>(cell[x])];
                const float l1 = row[static_cast<std::size_t>(cell[x]) + 1];
                out[x] -= l0 + weight[x] * (l1 - l0);
            }
        }
    });
}

// A local extreme of the heights that passed the tests: its pixel, its height (positive for
// the polarity it belongs to) and that height in noise sigmas.
struct Candidate {
    int x = 0, y = 0;
    float height = 0, z = 0;
};

// Whether (x, y) is a local maximum of sign * v that passes the threshold and the pixel count.
// Ties: a pixel must stand above its neighbours that come before it (row by row) and at least
// level with those after it, so a flat top gives one maximum.
bool IsPeak(const float* v, int width, int height, int x, int y, float sign, float sigma,
            const PeakSearchOptions& o) {
    const float h = sign * v[static_cast<std::size_t>(y) * width + x];
    if (!(h > o.threshold * sigma))
        return false;
    const float half = static_cast<float>(0.5 * o.threshold) * sigma;
    int above = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= height)
            continue;
        for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= width)
                continue;
            const float n = sign * v[static_cast<std::size_t>(yy) * width + xx];
            const bool before = dy < 0 || (dy == 0 && dx < 0);
            if ((dy != 0 || dx != 0) && (before ? !(h > n) : !(h >= n)))
                return false;
            if (n > half)
                ++above;
        }
    }
    return above >= o.minPixels;
}

// The candidates of both polarities, or of one when the options fix it.
struct Candidates {
    std::vector<Candidate> bright, dark;
};

Candidates FindCandidates(const float* v, int width, int height, const Background& b,
                          const PeakSearchOptions& o, WorkerPool* pool) {
    const bool wantBright = o.polarity != SpotPolarity::Dark;
    const bool wantDark = o.polarity != SpotPolarity::Bright;
    const float gate = static_cast<float>(o.threshold) * b.minSigma;
    Candidates all;
    std::mutex mutex;
    ForChunks(pool, height, 64, [&](int y0, int y1) {
        Candidates found;
        for (int y = y0; y < y1; ++y) {
            const float* row = v + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const float r = row[x];
                if (r > gate && wantBright) {
                    const float s = b.SigmaAt(x, y);
                    if (IsPeak(v, width, height, x, y, 1.0f, s, o))
                        found.bright.push_back({x, y, r, r / s});
                } else if (r < -gate && wantDark) {
                    const float s = b.SigmaAt(x, y);
                    if (IsPeak(v, width, height, x, y, -1.0f, s, o))
                        found.dark.push_back({x, y, -r, -r / s});
                }
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        all.bright.insert(all.bright.end(), found.bright.begin(), found.bright.end());
        all.dark.insert(all.dark.end(), found.dark.begin(), found.dark.end());
    });
    return all;
}

// The points taken so far, found by a grid of cells as wide as the minimum separation: a point
// is taken when none lies closer (always, with a separation of 0).
class SeparationGrid {
public:
    SeparationGrid(int width, int height, double minSep)
        : sep_(minSep), cell_(std::max(1.0, minSep)), nx_(static_cast<int>(width / cell_) + 1),
          ny_(static_cast<int>(height / cell_) + 1),
          head_(static_cast<std::size_t>(nx_) * ny_, -1) {}

    bool TakeIfFree(double x, double y) {
        if (!(sep_ > 0))
            return true;
        const int cx = std::clamp(static_cast<int>(x / cell_), 0, nx_ - 1);
        const int cy = std::clamp(static_cast<int>(y / cell_), 0, ny_ - 1);
        for (int j = std::max(0, cy - 1); j <= std::min(ny_ - 1, cy + 1); ++j) {
            for (int i = std::max(0, cx - 1); i <= std::min(nx_ - 1, cx + 1); ++i) {
                for (int k = head_[static_cast<std::size_t>(j) * nx_ + i]; k >= 0;
                     k = next_[static_cast<std::size_t>(k)]) {
                    const Point& q = taken_[static_cast<std::size_t>(k)];
                    if ((q.x - x) * (q.x - x) + (q.y - y) * (q.y - y) < sep_ * sep_)
                        return false;
                }
            }
        }
        const std::size_t cell = static_cast<std::size_t>(cy) * nx_ + cx;
        next_.push_back(head_[cell]);
        head_[cell] = static_cast<int>(taken_.size());
        taken_.push_back({x, y});
        return true;
    }

private:
    struct Point {
        double x, y;
    };
    double sep_, cell_;
    int nx_, ny_;
    std::vector<int> head_, next_; // per cell the last point taken in it, per point the one before
    std::vector<Point> taken_;
};

// The candidates, highest first, without those closer than the minimum separation to a higher
// one kept before.
std::vector<Candidate> Separate(std::vector<Candidate> c, int width, int height, double minSep) {
    std::sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
        if (a.height != b.height)
            return a.height > b.height;
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    SeparationGrid grid(width, height, minSep);
    std::vector<Candidate> kept;
    for (const Candidate& cand : c)
        if (grid.TakeIfFree(cand.x, cand.y))
            kept.push_back(cand);
    return kept;
}

// A peak measured in pixels: centroid, integrated height, flags.
struct Measured {
    double x = 0, y = 0;
    double intensity = 0;
    bool saturated = false, edge = false;
};

// The centroid of a peak: its window, first on the highest pixel, moves onto the centroid of
// the heights within it (less the floor) until it stays, so that the window lies symmetric
// about the spot and cuts none of its profile more on one side than on the other.
Measured Measure(const FrameView& frame, const float* v, const Candidate& c, float sign,
                 const PeakSearchOptions& o) {
    const int w = frame.width, h = frame.height;
    const int r = std::max(0, o.spotRadius);
    const double floor = c.z > 0 ? o.centroidFloor * c.height / c.z : 0;
    const auto heightAt = [&](int x, int y) {
        return static_cast<double>(sign * v[static_cast<std::size_t>(y) * w + x]);
    };
    Measured m;
    m.x = c.x;
    m.y = c.y;
    for (int round = 0; round < kCentroidRounds; ++round) {
        double sw = 0, sx = 0, sy = 0;
        ForPixelWindow(w, h, m.x, m.y, r, [&](int x, int y, double share) {
            const double weight = (heightAt(x, y) - floor) * share;
            if (weight > 0) {
                sw += weight;
                sx += weight * x;
                sy += weight * y;
            }
        });
        if (!(sw > 0))
            break;
        const double nx = std::clamp(sx / sw, 0.0, w - 1.0);
        const double ny = std::clamp(sy / sw, 0.0, h - 1.0);
        const bool settled =
            std::fabs(nx - m.x) < kCentroidSettled && std::fabs(ny - m.y) < kCentroidSettled;
        m.x = nx, m.y = ny;
        if (settled)
            break;
    }
    const double overload = frame.Overload();
    ForPixelWindow(w, h, m.x, m.y, r, [&](int x, int y, double share) {
        m.intensity += heightAt(x, y) * share;
        const double raw = frame.At(x, y);
        m.saturated = m.saturated || (sign > 0 ? raw >= overload : raw <= 0);
    });
    m.edge = m.x - r < 0 || m.y - r < 0 || m.x + r > w - 1 || m.y + r > h - 1;
    return m;
}

template <class Value> void CopyRow(const Value* in, int w, float* out) {
    std::copy(in, in + w, out);
}

// Real-valued frames may mark pixels that measured nothing (detector gaps, masked pixels) as
// NaN or infinite. Such a pixel takes the value of its nearest measured neighbour to the left
// (to the right at the start of a row; 0 in a row without one), so the ground around it stays
// the ground and no arithmetic of the search meets a value that is no number.
void FillUnmeasured(float* row, int w) {
    float last = 0;
    bool seen = false;
    std::vector<int> leading;
    for (int x = 0; x < w; ++x) {
        if (std::isfinite(row[x])) {
            if (!seen)
                for (int i : leading)
                    row[i] = row[x];
            last = row[x];
            seen = true;
        } else if (seen) {
            row[x] = last;
        } else {
            leading.push_back(x);
        }
    }
    if (!seen)
        std::fill(row, row + w, 0.0f);
}

double SumOfZ(const std::vector<Candidate>& c) {
    double s = 0;
    for (const Candidate& x : c)
        s += x.z;
    return s;
}

} // namespace

PeakSearchResult SearchPeaks(const FrameView& frame, const FramePlacement& placement,
                             const PeakSearchOptions& o, WorkerPool* pool) {
    PeakSearchResult result;
    if (!frame.Valid() || !(placement.widthMm > 0) || !std::isfinite(placement.widthMm))
        return result;
    const int w = frame.width, h = frame.height;

    // The grey values as reals, for every pixel type alike.
    // (Not value-initialised: every element is written below.)
    const std::unique_ptr<float[]> heights(new float[static_cast<std::size_t>(w) * h]);
    float* v = heights.get();
    ForChunks(pool, h, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            float* out = v + static_cast<std::size_t>(y) * w;
            const std::size_t start = static_cast<std::size_t>(y) * w;
            switch (frame.type) {
            case PixelType::U8:
                CopyRow(static_cast<const std::uint8_t*>(frame.pixels) + start, w, out);
                break;
            case PixelType::U16:
                CopyRow(static_cast<const std::uint16_t*>(frame.pixels) + start, w, out);
                break;
            case PixelType::U32:
                CopyRow(static_cast<const std::uint32_t*>(frame.pixels) + start, w, out);
                break;
            case PixelType::F32:
                CopyRow(static_cast<const float*>(frame.pixels) + start, w, out);
                FillUnmeasured(out, w);
                break;
            }
        }
    });

    const bool wholeNumbers = frame.type != PixelType::F32;
    const Background b = MeasureBackground(v, w, h, wholeNumbers, o, pool);
    std::vector<float> sigmas = b.sigma;
    result.noise = Median(sigmas);
    SubtractBackground(v, w, h, b, pool);

    Candidates c = FindCandidates(v, w, h, b, o, pool);
    result.inverted = o.polarity == SpotPolarity::Dark ||
                      (o.polarity == SpotPolarity::Automatic && SumOfZ(c.dark) > SumOfZ(c.bright));
    const float sign = result.inverted ? -1.0f : 1.0f;
    const std::vector<Candidate> kept =
        Separate(result.inverted ? std::move(c.dark) : std::move(c.bright), w, h, o.minSeparation);

    std::vector<Measured> measured(kept.size());
    ForChunks(pool, static_cast<int>(kept.size()), 256, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i)
            measured[static_cast<std::size_t>(i)] =
                Measure(frame, v, kept[static_cast<std::size_t>(i)], sign, o);
    });
    // A maximum on the flank of a spot may lead its square onto that spot: of two centroids
    // closer than the separation, the one of the higher maximum stays.
    SeparationGrid centroids(w, h, o.minSeparation);
    std::size_t distinct = 0;
    for (const Measured& m : measured)
        if (centroids.TakeIfFree(m.x, m.y))
            measured[distinct++] = m;
    measured.resize(distinct);
    std::stable_sort(measured.begin(), measured.end(), [](const Measured& a, const Measured& b) {
        return a.intensity > b.intensity;
    });
    if (measured.size() > o.maxPeaks) {
        result.dropped = measured.size() - o.maxPeaks;
        measured.resize(o.maxPeaks);
    }
    result.peaks.reserve(measured.size());
    for (const Measured& m : measured) {
        const FramePlacement::Point p = placement.ToFilm(m.x, m.y, w, h);
        result.peaks.push_back({p.x, p.y, m.intensity, m.saturated, m.edge});
    }
    return result;
}

Message NoPeaksFoundMessage(const std::string& file) {
    return MakeMessage("No peaks were found in the image " + file + ".", MsgIcon::Stop);
}

Message PeaksDroppedMessage(std::size_t found, std::size_t kept) {
    return MakeMessage("The spot search found " + std::to_string(found) + " peaks; the " +
                           std::to_string(kept) + " strongest are kept.",
                       MsgIcon::Information);
}

} // namespace xelmor
