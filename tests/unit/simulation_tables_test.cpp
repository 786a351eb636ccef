// The tables a run precomputes must answer exactly what the plain computations answer; the
// worker pool that shares a run out.
#include "xelmor/core/simulation_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "xelmor/core/form_factors.h"
#include "xelmor/core/intensity.h"
#include "xelmor/core/worker_pool.h"

namespace xelmor {
namespace {

// Each table lookup is compared with the plain search over the same samples. Sample counts run
// from 2 to 2000, and the fixed seed makes every run draw the same wavelengths and intensities.
TEST(SimulationTables, SpectrumIndexFromTheGridEqualsTheSearch) {
    std::mt19937 random(3);
    for (int n : {2, 3, 4, 7, 50, 291, 2000}) {
        CParameterSet p;
        double w = 0.1;
        for (int i = 0; i < n; ++i) {
            p.m_Wavelength.push_back(w);
            p.m_Intensity.push_back(1.0 + (random() % 100) / 7.0);
            // Each step is at least 0.001, so the wavelengths strictly increase. Every 17th step
            // can be up to 0.5 larger, while the others grow by at most 0.01, which gives both
            // dense stretches and wide gaps.
            w += 0.001 + (random() % 1000) / 1000.0 * (i % 17 == 0 ? 0.5 : 0.01); // uneven steps
        }
        const SpectrumTables tables(p);
        const double first = p.m_Wavelength.front(), last = p.m_Wavelength.back();
        std::uniform_real_distribution<double> lambda(first, last);
        // The probes hold each sample wavelength exactly, where an off-by-one in the index would
        // show, followed by 2000 uniform draws inside [first, last].
        std::vector<double> probes(p.m_Wavelength); // every sample itself
        for (int i = 0; i < 2000; ++i)
            probes.push_back(lambda(random));
        for (double x : probes) {
            ASSERT_EQ(tables.Index(x), SpectrumIndex(p.m_Wavelength.data(), n, x))
                << "n " << n << " lambda " << x;
            const double S = SpectrumIntensity(p.m_Wavelength.data(), p.m_Intensity.data(), n, x);
            // The precomputed maximum up to x must never fall below the interpolated intensity at
            // x.
            ASSERT_LE(S, tables.MaxUpTo(x)) << "n " << n << " lambda " << x;
        }
    }
}

// The squared momentum transfer is swept from 0 to just under 10 in steps of 0.0137, so most
// values fall between cell edges.
TEST(SimulationTables, FormFactorBoundsHoldAboveEveryCell) {
    CParameterSet p;
    TakeOverCrystal(p, {"",
                        5,
                        6,
                        7,
                        90,
                        100,
                        90,
                        {{8, 0.1, 0.2, 0.3, 1}, {26, 0.5, 0.5, 0.5, 0.7}, {92, 0, 0, 0, 1}}});
    p.m_Hmax = p.m_Kmax = p.m_Lmax = 10;
    const CrystalTables tables(p);
    ASSERT_TRUE(tables.boundValid);
    for (double s2 = 0; s2 < 10; s2 += 0.0137) {
        const int cell = tables.Cell(s2);
        double inPhase = 0;
        for (std::size_t g = 0; g < tables.groupZ.size(); ++g) {
            const double f = std::fabs(FormFactor(tables.groupZ[g], s2));
            EXPECT_LE(f, tables.FormFactorBound(static_cast<int>(g), cell)) << s2;
            // Group 1 is weighted by 0.7, the last field of the second atom entry. The sum is the
            // form-factor magnitude the atoms give when all of them scatter in phase.
            inPhase += f * (g == 1 ? 0.7 : 1.0);
        }
        EXPECT_LE(inPhase * inPhase, tables.InPhaseBound(cell)) << s2;
    }
}

// Two hundred rounds reuse one pool, so every Run must start every thread again.
TEST(SimulationTables, WorkerPoolRunsTheJobEverywhereEveryTime) {
    WorkerPool pool;
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> calls{0}, next{0}, sum{0};
        pool.Run([&] {
            ++calls;
            // Each next++ is atomic, so every index 0..99 goes to exactly one call whatever the
            // number of threads, and the sum is 0+1+...+99 = 4950.
            for (int i = next++; i < 100; i = next++)
                sum += i;
        });
        ASSERT_EQ(calls.load(), pool.Threads());
        ASSERT_EQ(sum.load(), 4950);
    }
}

// A pool made on a thread that carries its own share of a larger job runs on that thread
// alone, while the scope lives (scopes nest) and on that thread only; the job still runs once.
TEST(SimulationTables, SingleThreadScopeKeepsPoolsToTheirThread) {
    // hardware_concurrency may report 0, so at least one thread is expected.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(WorkerPool().Threads(), cores);
    {
        const SingleThreadScope outer;
        {
            const SingleThreadScope inner;
            EXPECT_EQ(WorkerPool().Threads(), 1);
        }
        WorkerPool pool;
        EXPECT_EQ(pool.Threads(), 1);
        int calls = 0;
        pool.Run([&] { ++calls; });
        EXPECT_EQ(calls, 1);
        int elsewhere = 0;
        // A fresh thread carries no scope, so a pool made there gets every core even while the
        // outer scope lives.
        std::thread([&] { elsewhere = WorkerPool().Threads(); }).join();
        EXPECT_EQ(elsewhere, cores);
    }
    EXPECT_EQ(WorkerPool().Threads(), cores);
}

} // namespace
} // namespace xelmor
