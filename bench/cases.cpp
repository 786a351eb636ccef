/*
 * Builds the parameter sets of the named benchmark patterns and the synthetic detector frames made
 * from their peaks. SimulationCase starts from the document defaults and installs one of three
 * crystals: silicon from Diamond, LargeCellAtoms, or CubicCellAtoms sized by kCubicCases. It then
 * installs a spectrum, either flat or read from the data directory. PeaksOfPattern turns simulated
 * spots into a PeakList, and RenderSyntheticFrame draws that list as integrated Gaussian spots
 * over a sloped background with seeded noise. The atom positions come from fixed seeds, so each
 * call gives the same atoms, and the same settings give the same frame.
 */
#include "bench/cases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <variant>
#include <vector>

#include "xelmor/core/geometry.h"
#include "xelmor/files/spectrum_file.h"

namespace xelmor {

namespace {

// The eight sites of the diamond structure: the four face-centred positions, and the same four
// shifted by a quarter along the body diagonal, so that (0, 0.5, 0.5) gives (0.25, 0.75, 0.75).
// All sites are of element Z with occupancy 1.
std::vector<AtomSite> Diamond(int Z) {
    std::vector<AtomSite> atoms;
    const double fcc[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    for (double shift : {0.0, 0.25})
        for (const auto& f : fcc)
            atoms.push_back({Z, f[0] + shift, f[1] + shift, f[2] + shift, 1.0});
    return atoms;
}

// Two elements at general positions, so that few reflections are systematically absent.
std::vector<AtomSite> LargeCellAtoms() {
    std::vector<AtomSite> atoms;
    for (int i = 0; i < 8; ++i) {
        // Sixteen atoms: for each i, one of element 26 and one of element 8, with coordinates
        // wrapped into [0, 1) by fmod. The element-8 atoms with i = 0, 3 and 6 have occupancy 0.5.
        atoms.push_back({26, std::fmod(0.11 * i, 1.0), std::fmod(0.23 * i + 0.05, 1.0),
                         std::fmod(0.37 * i + 0.02, 1.0), 1.0});
        atoms.push_back({8, std::fmod(0.5 + 0.07 * i, 1.0), std::fmod(0.19 * i + 0.3, 1.0),
                         std::fmod(0.61 * i + 0.15, 1.0), i % 3 == 0 ? 0.5 : 1.0});
    }
    return atoms;
}

struct CubicCase {
    const char* name;
    double a;
    int atoms;
};
// Looked up by exact name in SimulationCase; the atom count is passed to CubicCellAtoms.
constexpr CubicCase kCubicCases[] = {
    {"cubic50", 50, 64}, {"cubic100", 100, 64}, {"cubic200", 200, 512}};

} // namespace

std::vector<AtomSite> CubicCellAtoms(int count) {
    static constexpr int kElements[4] = {26, 8, 14, 20};
    // The seed is fixed and local, so each call yields the same sequence. The first 64 atoms of
    // cubic200 are therefore exactly the 64 atoms of cubic50 and cubic100.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = 1664525u * state + 1013904223u;
        // Bits 8 and up of the state, taken modulo 1000, give a coordinate in thousandths from 0
        // to 0.999.
        return static_cast<int>((state >> 8) % 1000) / 1000.0;
    };
    std::vector<AtomSite> atoms;
    for (int i = 0; i < count; ++i) {
        // Three draws per atom, in x, y, z order; changing the number or order of draws moves
        // every later atom.
        const double x = next(), y = next(), z = next();
        atoms.push_back({kElements[i % 4], x, y, z, 1.0});
    }
    return atoms;
}

CParameterSet SimulationCase(std::string_view name, const std::string& dataDir) {
    CParameterSet p;
    // Every field not set below keeps the document default.
    ResetParameters(p, DocumentDefaults{});
    const bool reference = name == "si_reference";
    const CubicCase* cubic = nullptr;
    // A name that matches no cubic case and is neither large_cell nor si_reference falls through
    // to the silicon of si_default.
    for (const CubicCase& c : kCubicCases)
        if (name == c.name)
            cubic = &c;
    if (cubic) {
        TakeOverCrystal(p, {cubic->name, cubic->a, cubic->a, cubic->a, 90, 90, 90,
                            CubicCellAtoms(cubic->atoms)});
        p.m_Hmax = p.m_Kmax = p.m_Lmax = DefaultIndexLimit(cubic->a);
        p.m_Rot1 = 10, p.m_Rot2 = 20, p.m_Rot3 = 30;
        p.m_RotCrystSeq = 0;
    } else if (name == "large_cell") {
        TakeOverCrystal(p, {"Large cell", 25, 25, 25, 90, 90, 90, LargeCellAtoms()});
        p.m_Hmax = p.m_Kmax = p.m_Lmax = 75;
        p.m_Rot1 = 10, p.m_Rot2 = 20, p.m_Rot3 = 30;
        p.m_RotCrystSeq = 0;
    } else {
        const double a = reference ? 5.431 : 5.4309;
        TakeOverCrystal(p, {"Silicon", a, a, a, 90, 90, 90, Diamond(14)});
        p.m_Hmax = p.m_Kmax = p.m_Lmax = reference ? 4 : 16;
    }
    if (reference) {
        for (int i = 0; i < 200; ++i) {
            p.m_Wavelength.push_back(0.2 + 0.01 * i);
            p.m_Intensity.push_back(1.0);
        }
    } else {
        SpectrumReadResult read = ReadSpctFile(dataDir + "/NSLS-BM.spct");
        // When the file cannot be read, no spectrum is installed and no error is reported; the set
        // keeps whatever spectrum the defaults gave.
        if (read.spectrum)
            InstallSpectrum(p, std::move(*read.spectrum), dataDir + "/NSLS-BM.spct");
    }
    p.m_H = 0, p.m_K = 0, p.m_L = 1;
    p.m_h = 1, p.m_k = 0, p.m_l = 0;
    p.m_bGeometrySet = 1;
    p.m_Isat = -1;
    return p;
}

Frame RenderSyntheticFrame(const PeakList& peaks, const SyntheticFrameSettings& s) {
    const int w = s.width, h = s.height;
    // Row-major, index y x w + x: the same order in which the frame's pixels are filled at the
    // end.
    std::vector<double> counts(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // The background is a plane centred on the image. With the defaults (1000, slopes 0.2 and
    // -0.1, 2048 wide and high), pixel (0, 0) gets 1000 - 204.8 + 102.4 = 897.6.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            counts[static_cast<std::size_t>(y) * w + x] =
                s.background + s.slopeX * (x - w * 0.5) + s.slopeY * (y - h * 0.5);

    // Heights are relative to the strongest peak; a list with no positive intensity draws no spots
    // at all.
    double strongest = 0;
    for (const ObservedPeak& p : peaks)
        strongest = std::max(strongest, p.intensity);
    // Each spot's box reaches ceil(5 sigma) pixels each way, which is 8 for sigma 1.5; the
    // Gaussian beyond that is dropped.
    const double sigma = s.spotSigma, reach = std::ceil(5 * sigma);
    const double scale = 1 / (std::sqrt(2.0) * sigma);
    std::vector<double> fx, fy;
    for (const ObservedPeak& p : peaks) {
        // The negated comparisons also skip NaN intensities.
        if (!(strongest > 0) || !(p.intensity > 0))
            continue;
        // The height of the continuous Gaussian's centre; each pixel holds its integral over
        // the pixel's area: height x 2 pi sigma^2 x the fractions along x and y.
        const double height = s.peakHeight * p.intensity / strongest;
        const FramePlacement::Point c = s.placement.ToPixels(p.x, p.y, w, h);
        const int x0 = std::max(0, static_cast<int>(std::floor(c.x - reach)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(c.x + reach)));
        const int y0 = std::max(0, static_cast<int>(std::floor(c.y - reach)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(c.y + reach)));
        // The clipped box is empty when the spot lies wholly outside the image.
        if (x0 > x1 || y0 > y1)
            continue;
        // The share of a unit 1-D Gaussian about `centre` that falls between pixel - 0.5 and pixel
        // + 0.5, from the difference of two error functions.
        const auto fraction = [scale](int pixel, double centre) {
            return 0.5 * (std::erf((pixel + 0.5 - centre) * scale) -
                          std::erf((pixel - 0.5 - centre) * scale));
        };
        fx.clear();
        for (int x = x0; x <= x1; ++x)
            fx.push_back(fraction(x, c.x));
        fy.clear();
        for (int y = y0; y <= y1; ++y)
            fy.push_back(fraction(y, c.y));
        // The total integral of the 2-D Gaussian. It is split over the box as the product of the x
        // and y shares, so even a pixel at the centre gets somewhat less than `height`.
        const double volume = height * 2 * std::acos(-1.0) * sigma * sigma;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                counts[static_cast<std::size_t>(y) * w + x] +=
                    volume * fx[static_cast<std::size_t>(x - x0)] *
                    fy[static_cast<std::size_t>(y - y0)];
    }

    Frame frame = Frame::Zero(w, h, s.type);
    const double top = PixelTypeMax(s.type);
    // Seeded on every call with one normal draw per pixel in index order, so the same settings
    // give the same noise.
    std::mt19937 random(s.seed);
    std::normal_distribution<double> normal;
    // The variance is the read noise squared plus, with shot noise, the noise-free count. The
    // noisy value is rounded and clipped to 0..max, and only then inverted for dark frames.
    const auto value = [&](double c) {
        const double variance = s.readNoise * s.readNoise + (s.shotNoise ? std::max(c, 0.0) : 0.0);
        const double v = std::clamp(std::round(c + normal(random) * std::sqrt(variance)), 0.0, top);
        return s.dark ? top - v : v;
    };
    std::visit(
        [&](auto& pixels) {
            using Value = typename std::decay_t<decltype(pixels)>::value_type;
            // Relies on the frame holding w x h pixels in the same row-major order as counts.
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<Value>(value(counts[i]));
        },
        frame.pixels);
    return frame;
}

// x and y are divided by 10 to give film millimetres, the last two fields are false for every
// peak, and the order of `spots` is kept.
PeakList PeaksOfPattern(const std::vector<CDot>& spots) {
    PeakList peaks;
    peaks.reserve(spots.size());
    for (const CDot& s : spots)
        peaks.push_back({s.x / 10, s.y / 10, s.intensity, false, false});
    return peaks;
}

} // namespace xelmor
