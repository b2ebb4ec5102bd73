// One Simpson value at n = 2^20: the engine against a plain loop that computes
// the same formula in straightforward long double code without any fault
// detection. Reports nanoseconds per integrand evaluation and, at the end, the
// ratio engine / plain for each integrand (CPU time, best of the repetitions:
// run with --benchmark_repetitions=5 on a busy machine).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Simpson.h"
#include "numeric/Fpu.h"

namespace {

using simps::CalculationState;

constexpr std::int32_t kCount = 1 << 20;

struct Integrand {
    const char* name;
    long double a, b, c, d, e, f, p, q, r, t;
};

volatile long double ten = 10;  // decimal coefficients, computed at run time

const std::vector<Integrand>& Integrands() {
    static const std::vector<Integrand> list = {
        // 1/x over [1, 2].
        {"smooth", 1, 2, 0, 0, 0, 1, 0, 0, 1, 0},
        // (2x^3 - 3x^2 + 5x + 7) / (x^3 + 4x^2 + x + 9) over [0, 1].
        {"allNonzero", 0, 1, 2, -3, 5, 7, 1, 4, 1, 9},
        // (0.3x^3 - 1.7x^2 + 2.1x + 0.9) / (0.2x^3 + 1.1x^2 - 0.4x + 3.7): no coefficient a double.
        {"allNonzeroDecimal", 0, 1, 3 / ten, -17 / ten, 21 / ten, 9 / ten, 2 / ten, 11 / ten, -4 / ten, 37 / ten},
        // 1 / (x + 0.001) over [0, 1]: a pole just outside, values up to 1000.
        {"nearPole", 0, 1, 0, 0, 0, 1, 0, 0, 1, 1 / ten / ten / ten},
        // 1/x over [-1, 2]: a pole inside that no abscissa hits (the refinement's worst case).
        {"poleInside", -1, 2, 0, 0, 0, 1, 0, 0, 1, 0},
        // 1/x over [0.1, 0.7]: the step is not a double.
        {"decimalLimits", 1 / ten, 7 / ten, 0, 0, 0, 1, 0, 0, 1, 0},
    };
    return list;
}

// The plain loop.
struct Plain {
    long double a, b, c, d, e, f, p, q, r, t;

    long double F(long double x) const {
        long double n = c * x;
        n = n + d;
        n = n * x;
        n = n + e;
        n = n * x;
        n = n + f;
        long double g = p * x;
        g = g + q;
        g = g * x;
        g = g + r;
        g = g * x;
        g = g + t;
        return n / g;
    }

    [[gnu::noinline]] long double SimpsonSum(std::int32_t n) const {
        long double sum = F(a);
        sum = sum + F(b);
        long double h = (b - a) / static_cast<long double>(n);
        long double x = a;
        for (std::int32_t i = 1; i <= n - 1; ++i) {
            x = x + h;
            long double w = (i % 2 == 1) ? 4.0L : 2.0L;
            sum = F(x) * w + sum;
        }
        return (h * sum) * 0xAAAAAAAAAAAAAAABp-65L;
    }
};

void SetPerEvaluation(benchmark::State& state) {
    state.counters["perEval"] = benchmark::Counter(static_cast<double>(kCount + 1),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_Engine(benchmark::State& state, const Integrand& in) {
    CalculationState s;
    s.a = in.a, s.b = in.b, s.c = in.c, s.d = in.d, s.e = in.e;
    s.f = in.f, s.p = in.p, s.q = in.q, s.r = in.r, s.t = in.t;
    for (auto _ : state) benchmark::DoNotOptimize(s.SimpsonSum(kCount));
    SetPerEvaluation(state);
}

void BM_Plain(benchmark::State& state, const Integrand& in) {
    Plain plain{in.a, in.b, in.c, in.d, in.e, in.f, in.p, in.q, in.r, in.t};
    long double check = plain.SimpsonSum(kCount);
    CalculationState s;
    s.a = in.a, s.b = in.b, s.c = in.c, s.d = in.d, s.e = in.e;
    s.f = in.f, s.p = in.p, s.q = in.q, s.r = in.r, s.t = in.t;
    if (!simps::Extended(check).identical(s.SimpsonSum(kCount))) state.SkipWithError("engine and plain loop differ");
    for (auto _ : state) benchmark::DoNotOptimize(plain.SimpsonSum(kCount));
    SetPerEvaluation(state);
}

// Console output plus the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            // CPU time: the machine may be shared. The best of the repetitions counts.
            double perEval = run.GetAdjustedCPUTime() / (kCount + 1);  // in the time unit
            if (run.time_unit == benchmark::kMillisecond) perEval *= 1e6;
            if (run.time_unit == benchmark::kMicrosecond) perEval *= 1e3;
            const std::string integrand = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            double& best = times_[integrand][name.substr(0, slash)];
            if (best == 0 || perEval < best) best = perEval;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-20s %14s %14s %8s\n", "integrand", "engine ns/eval", "plain ns/eval", "ratio");
        for (const auto& [integrand, t] : times_) {
            auto engine = t.find("BM_Engine"), plain = t.find("BM_Plain");
            if (engine == t.end() || plain == t.end()) continue;
            std::printf("%-20s %14.3f %14.3f %8.3f\n", integrand.c_str(), engine->second, plain->second,
                        engine->second / plain->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    for (const auto& in : Integrands()) {
        // Engine and plain loop of one integrand next to each other.
        benchmark::RegisterBenchmark((std::string("BM_Engine/") + in.name).c_str(), BM_Engine, in)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Plain/") + in.name).c_str(), BM_Plain, in)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
