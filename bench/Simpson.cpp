// One Simpson value at n = 2^20 and n = 2^26: the engine on one thread and on
// every core, next to a plain loop that computes the same formula in
// straightforward x87 long double code without any fault detection (only
// in a build for the x87 backend). Reports nanoseconds per integrand evaluation
// (wall time, best of the repetitions: run with --benchmark_repetitions=5 on a
// busy machine) and, at the end, a table with the ratios to the plain loop.
// Works on either arithmetic backend, so the backends can be compared.
//
// --threads-table adds the engine at small counts with and without helpers,
// the measurement behind the engine's parallel threshold.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/PlainLoop.h"
#include "engine/CoreBudget.h"
#include "engine/Simpson.h"
#include "numeric/Fpu.h"


namespace simps {
// The benchmark's access to the engine's thread plan (for the threshold table).
struct CalculationStateTesting {
    static void SetMinPairs(CalculationState& s, std::int64_t minPairs) { s.plan_.minPairs = minPairs; }
};
}  // namespace simps

namespace {

using simps::CalculationState;
using simps::Extended;

// A coefficient num/den, rounded once (den 1: exact).
struct Ratio {
    std::int64_t num, den = 1;
    Extended value() const {
        simps::fpu::ClearFlags();
        return Extended::FromInteger(num) / Extended::FromInteger(den);
    }
};

struct Integrand {
    const char* name;
    Ratio a, b, c, d, e, f, p, q, r, t;

    CalculationState Make() const {
        CalculationState s;
        s.a = a.value(), s.b = b.value(), s.c = c.value(), s.d = d.value(), s.e = e.value();
        s.f = f.value(), s.p = p.value(), s.q = q.value(), s.r = r.value(), s.t = t.value();
        return s;
    }
};

const std::vector<Integrand>& Integrands() {
    static const std::vector<Integrand> list = {
        // 1/x over [1, 2].
        {"smooth", {1}, {2}, {0}, {0}, {0}, {1}, {0}, {0}, {1}, {0}},
        // (2x^3 - 3x^2 + 5x + 7) / (x^3 + 4x^2 + x + 9) over [0, 1].
        {"allNonzero", {0}, {1}, {2}, {-3}, {5}, {7}, {1}, {4}, {1}, {9}},
        // (0.3x^3 - 1.7x^2 + 2.1x + 0.9) / (0.2x^3 + 1.1x^2 - 0.4x + 3.7): no coefficient a double.
        {"allNonzeroDecimal", {0}, {1}, {3, 10}, {-17, 10}, {21, 10}, {9, 10}, {2, 10}, {11, 10}, {-4, 10}, {37, 10}},
        // 1 / (x + 0.001) over [0, 1]: a pole just outside, values up to 1000.
        {"nearPole", {0}, {1}, {0}, {0}, {0}, {1}, {0}, {0}, {1}, {1, 1000}},
        // 1/x over [-1, 2]: a pole inside that no abscissa hits (the refinement's worst case).
        {"poleInside", {-1}, {2}, {0}, {0}, {0}, {1}, {0}, {0}, {1}, {0}},
        // 1/x over [0.1, 0.7]: the step is not a double.
        {"decimalLimits", {1, 10}, {7, 10}, {0}, {0}, {0}, {1}, {0}, {0}, {1}, {0}},
    };
    return list;
}

#if SIMPS_EXTENDED_X87
// The plain loop, from the integrand's bits.
struct Plain : simps::bench::PlainLoop {
    explicit Plain(const Integrand& in)
        : PlainLoop{simps::ToX87(in.a.value()), simps::ToX87(in.b.value()), simps::ToX87(in.c.value()),
                    simps::ToX87(in.d.value()), simps::ToX87(in.e.value()), simps::ToX87(in.f.value()),
                    simps::ToX87(in.p.value()), simps::ToX87(in.q.value()), simps::ToX87(in.r.value()),
                    simps::ToX87(in.t.value())} {}
};
#endif

void SetPerEvaluation(benchmark::State& state, std::int32_t n) {
    state.counters["perEval"] = benchmark::Counter(static_cast<double>(n + 1),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The engine on one thread: this thread holds every free core, so the sum borrows none.
void BM_EngineOneThread(benchmark::State& state, const Integrand& in, std::int32_t n) {
    CalculationState s = in.Make();
    simps::CoreLease everything(simps::FreeCores());
    for (auto _ : state) benchmark::DoNotOptimize(s.SimpsonSum(n));
    SetPerEvaluation(state, n);
}

// The engine on every core it is granted; `forced`: even below its threshold.
void BM_EngineAllCores(benchmark::State& state, const Integrand& in, std::int32_t n, bool forced) {
    CalculationState s = in.Make();
    if (forced) simps::CalculationStateTesting::SetMinPairs(s, 1);
    for (auto _ : state) benchmark::DoNotOptimize(s.SimpsonSum(n));
    SetPerEvaluation(state, n);
}

#if SIMPS_EXTENDED_X87
void BM_Plain(benchmark::State& state, const Integrand& in, std::int32_t n) {
    const Plain plain(in);
    CalculationState s = in.Make();
    if (!s.SimpsonSum(n).identical(simps::FromX87(plain.SimpsonSum(n))))
        state.SkipWithError("engine and plain loop differ");
    for (auto _ : state) benchmark::DoNotOptimize(plain.SimpsonSum(n));
    SetPerEvaluation(state, n);
}
#endif

// Console output plus the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            // name: BM_<kind>/<integrand>/<log2 n>
            const std::string name = run.benchmark_name();
            const auto first = name.find('/'), second = name.find('/', first + 1);
            if (first == std::string::npos || second == std::string::npos) continue;
            const int log2n = std::stoi(name.substr(second + 1));
            double perEval = run.GetAdjustedRealTime() / (static_cast<double>(std::int64_t{1} << log2n) + 1);
            if (run.time_unit == benchmark::kMillisecond) perEval *= 1e6;
            if (run.time_unit == benchmark::kMicrosecond) perEval *= 1e3;
            const std::string row = name.substr(first + 1, second - first - 1) + " 2^" + std::to_string(log2n);
            double& best = times_[row][name.substr(0, first)];
            if (best == 0 || perEval < best) best = perEval;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per evaluation, wall time, best run (%u hardware threads, %d cores free)\n",
                    std::thread::hardware_concurrency(), simps::FreeCores());
        std::printf("%-26s %9s %9s %9s %11s %11s %9s\n", "integrand n", "1 thread", "all", "plain", "1 thr/plain",
                    "all/plain", "all/1thr");
        for (const auto& [row, t] : times_) {
            const double one = Get(t, "BM_EngineOneThread"), all = Get(t, "BM_EngineAllCores"), plain = Get(t, "BM_Plain");
            std::printf("%-26s %9.3f %9.3f %9.3f %11.3f %11.3f %9.3f\n", row.c_str(), one, all, plain,
                        plain > 0 ? one / plain : 0.0, plain > 0 ? all / plain : 0.0, one > 0 ? all / one : 0.0);
        }
    }

private:
    static double Get(const std::map<std::string, double>& t, const char* kind) {
        auto it = t.find(kind);
        return it == t.end() ? 0.0 : it->second;
    }
    std::map<std::string, std::map<std::string, double>> times_;
};

void Register(const Integrand& in, int log2n, bool forced = false) {
    const std::int32_t n = std::int32_t{1} << log2n;
    const std::string suffix = std::string("/") + in.name + "/" + std::to_string(log2n);
    auto unit = log2n >= 18 ? benchmark::kMillisecond : benchmark::kMicrosecond;
    // One integrand's variants next to each other.
    benchmark::RegisterBenchmark(("BM_EngineOneThread" + suffix).c_str(), BM_EngineOneThread, in, n)
        ->Unit(unit)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("BM_EngineAllCores" + suffix).c_str(), BM_EngineAllCores, in, n, forced)
        ->Unit(unit)
        ->UseRealTime();
#if SIMPS_EXTENDED_X87
    benchmark::RegisterBenchmark(("BM_Plain" + suffix).c_str(), BM_Plain, in, n)->Unit(unit)->UseRealTime();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    bool threadsTable = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--threads-table") == 0) threadsTable = true;
    for (const auto& in : Integrands()) Register(in, 20);
    for (const auto& in : Integrands())
        if (std::strcmp(in.name, "poleInside") == 0 || std::strcmp(in.name, "allNonzeroDecimal") == 0) Register(in, 26);
    if (threadsTable)
        for (int log2n = 12; log2n <= 19; ++log2n) Register(Integrands()[4], log2n, true);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--threads-table") != 0) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
