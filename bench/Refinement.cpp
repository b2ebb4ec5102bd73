// The whole bounded refinement of an integrand that never settles: a pole
// inside [a, b] that no sample point hits, so every count up to 2^30 is
// computed (about 2^31 evaluations) before EConvergenceError. One run each.
// BM_PlainPoleAtZero is the same refinement as a plain x87 long double loop
// without fault detection (in a build for the x87 backend): the yardstick of
// scripts/worst-case-bench.sh.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/PlainLoop.h"
#include "engine/Simpson.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace {

using simps::CalculationState;
using simps::Extended;

// Evaluations of all passes 4, 8, ..., 2^30.
double Evaluations() {
    double total = 0;
    for (std::int64_t n = 4; n <= simps::kMaxSubintervals; n *= 2) total += static_cast<double>(n + 1);
    return total;
}

Extended Integer(std::int64_t n) { return Extended::FromInteger(n); }

void Run(benchmark::State& state, Extended a, Extended b, Extended t) {
    // F = 1, G = x + t.
    CalculationState s;
    s.a = a, s.b = b, s.c = Integer(0), s.d = Integer(0), s.e = Integer(0), s.f = Integer(1);
    s.p = Integer(0), s.q = Integer(0), s.r = Integer(1), s.t = t;
    const Extended eps = Extended::FromBits(false, 0x3FF8, 0xA3D70A3D70A3D70A);  // "1e-2"
    std::string message;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(s.Integrate(eps));
            state.SkipWithError("converged");
        } catch (const simps::EConvergenceError& e) {
            message = e.Message();
        }
    }
    state.SetLabel(message + ", last count " + std::to_string(s.LastCount()));
    state.counters["perEval"] = benchmark::Counter(Evaluations(), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

// 1/x over [-1, 2]: h = 3/n, the abscissae -1 + 3k/n are exact and never 0.
void BM_PoleAtZero(benchmark::State& state) { Run(state, Integer(-1), Integer(2), Integer(0)); }
// 1/(x - 0.3) over [0, 1]: 0.3 is not a binary fraction, no abscissa k/n hits it,
// and G's constant is not a double.
void BM_PoleAtThreeTenths(benchmark::State& state) {
    simps::fpu::ClearFlags();
    Run(state, Integer(0), Integer(1), Integer(-3) / Integer(10));
}

#if SIMPS_EXTENDED_X87
// The plain loop: 1/x over [-1, 2], passes 4, 8, ..., 2^30, the difference
// tested against eps "1e-2" as the engine does.
using PlainPole = simps::bench::PlainLoop;

void BM_PlainPoleAtZero(benchmark::State& state) {
    volatile long double eps = 0.01L, zero = 0, one = 1;
    const PlainPole plain{-one, 2 * one, zero, zero, zero, one, zero, zero, one, zero};
    std::int32_t last = 0;
    for (auto _ : state) {
        std::int32_t n = 4;
        long double s = plain.SimpsonSum(n);
        for (;;) {
            const long double previous = s;
            n = n + n;
            s = plain.SimpsonSum(n);
            if (eps > __builtin_fabsl(s - previous) || n >= simps::kMaxSubintervals) break;
        }
        last = n;
    }
    state.SetLabel("last count " + std::to_string(last));
    state.counters["perEval"] = benchmark::Counter(Evaluations(), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainPoleAtZero)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
#endif

BENCHMARK(BM_PoleAtZero)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PoleAtThreeTenths)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
