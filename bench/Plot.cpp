// The picture and the table of refinements.
//  BM_Picture/<case>     one picture of a chosen integrand (target: 50 ms for any input)
//  BM_PictureRandom      2000 random inputs of every scale; the slowest one in "worstMs"
//                        (the poles come from the exact module, solved before the
//                        clock starts: bench_Exact times that)
//  BM_TableOnALongCalculation
//                        a long refinement (1/(x + 0.0001) over [0, 1], eps 1e-14:
//                        counts up to 2^25) with and without the table's record,
//                        alternating in one run; "ratio" is with / without, of
//                        the best run of each, in processor time of all the
//                        process's threads, which a shared machine disturbs less
//                        than wall time (target: under 1.01); "recordShare" is
//                        the share of that time spent inside the record itself
//                        (its clock readings included)
// The CPU model is in the context lines.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/CpuModel.h"
#include "command/ExactReport.h"
#include "engine/Simpson.h"
#include "numeric/Fpu.h"
#include "plot/Picture.h"
#include "plot/Refinement.h"
#include "support/Random.h"

namespace {

using simps::Extended;
using Problem = simps::CalculationInputs;

Extended I(std::int64_t n) { return Extended::FromInteger(n); }
Extended Q(std::int64_t a, std::int64_t b) { return I(a) / I(b); }

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Case {
    const char* name;
    Problem problem;
};

// eps a b c d e f p q r t
std::vector<Case> Cases() {
    const Extended none;
    return {
        {"1/x over [1, 2]", {none, I(1), I(2), I(0), I(0), I(0), I(1), I(0), I(0), I(1), I(0)}},
        {"1/(x - 0.3) over [0, 1]", {none, I(0), I(1), I(0), I(0), I(0), I(1), I(0), I(0), I(1), -Q(3, 10)}},
        {"1e-6/((x - 0.3)^2 + 1e-12)",
         {none, I(0), I(1), I(0), I(0), I(0), Q(1, 1000000), I(0), I(1), -Q(6, 10), Q(90000000001, 1000000000000)}},
        {"(x^3 - 2x + 0.5)/(x^3 - 0.5x) over [-2, 2]",
         {none, I(-2), I(2), I(1), I(0), I(-2), Q(1, 2), I(1), I(0), -Q(1, 2), I(0)}},
        {"x/(x^2 + 1e-8) over [-1, 1]",
         {none, I(-1), I(1), I(0), I(0), I(1), I(0), I(0), I(1), I(0), Q(1, 100000000)}},
        {"1/x^2 over [-1, 1]", {none, I(-1), I(1), I(0), I(0), I(0), I(1), I(0), I(1), I(0), I(0)}},
        {"x^3/2^15608 over [-1e12, 1e12]",
         {none, -I(1000000) * I(1000000), I(1000000) * I(1000000), I(1), I(0), I(0), I(0), I(0), I(0), I(0),
          Extended::FromBits(false, 0x7CF7, 0x8000000000000000)}},
    };
}

void BM_Picture(benchmark::State& state) {
    const Case c = Cases()[static_cast<std::size_t>(state.range(0))];
    simps::plot::PictureRequest request;
    request.problem = c.problem;
    request.poles = simps::plot::PolesOf(simps::SolveExactly(c.problem));  // the exact module's time, not the picture's
    request.lastCount = 4096;
    request.result = "0.69";
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = simps::plot::PictureSvg(request);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.SetLabel(std::string(c.name) + ", " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_Picture)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// A random value of every kind (simps::test::WideValue).
Extended RandomValue(simps::test::Random& random) {
    const simps::exact::Binary80 v = simps::test::WideValue(random);
    return Extended::FromBits(v.sign, v.biasedExponent, v.significand);
}

void BM_PictureRandom(benchmark::State& state) {
    constexpr int kInputs = 2000;
    double worst = 0, total = 0;
    for (auto _ : state) {
        simps::test::Random random(20260);
        for (int i = 0; i < kInputs; ++i) {
            simps::plot::PictureRequest request;
            Problem& p = request.problem;
            for (Extended* v : {&p.a, &p.b, &p.c, &p.d, &p.e, &p.f, &p.p, &p.q, &p.r, &p.t}) *v = RandomValue(random);
            request.lastCount = 1 << (random.Next() % 31);
            request.poles = simps::plot::PolesOf(simps::SolveExactly(p));  // not timed: the exact module's
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(simps::plot::PictureSvg(request).size());
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            worst = std::max(worst, took.count());
            total += took.count();
        }
    }
    state.counters["worstMs"] = worst;
    state.counters["meanMs"] = total / kInputs;
}
BENCHMARK(BM_PictureRandom)->Iterations(1)->Unit(benchmark::kMillisecond);

// The table's record, timing itself.
class TimedRecord : public simps::RefinementObserver {
public:
    void Started(const simps::CalculationState& s, Extended eps) override {
        const double start = ProcessSeconds();
        record.Started(s, eps);
        seconds += ProcessSeconds() - start;
    }
    void Computed(std::int32_t n, Extended value) override {
        const double start = ProcessSeconds();
        record.Computed(n, value);
        seconds += ProcessSeconds() - start;
    }
    simps::plot::RefinementRecord record;
    double seconds = 0;
};

void BM_TableOnALongCalculation(benchmark::State& state) {
    simps::CalculationState s;
    s.a = I(0), s.b = I(1), s.c = I(0), s.d = I(0), s.e = I(0), s.f = I(1);
    s.p = I(0), s.q = I(0), s.r = I(1), s.t = Q(1, 10000);
    const Extended eps = Extended::FromBits(false, 0x3FD0, 0xB424DC35095CD80F);  // "1e-14"
    double bestWith = 1e300, bestWithout = 1e300, with = 0, inside = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const bool record : {false, true, true, false}) {
            TimedRecord table;
            const simps::ProgressHook hook{nullptr, nullptr, record ? &table : nullptr};
            const double start = ProcessSeconds();
            benchmark::DoNotOptimize(s.Integrate(eps, hook));
            const double took = ProcessSeconds() - start;
            (record ? bestWith : bestWithout) = std::min(record ? bestWith : bestWithout, took);
            if (record) {
                with += took;
                rows = table.record.rows().size();
                inside += table.seconds;
            }
        }
    }
    state.counters["withCpuS"] = bestWith;
    state.counters["withoutCpuS"] = bestWithout;
    state.counters["ratio"] = bestWith / bestWithout;  // of the best runs: the least disturbed
    state.counters["recordShare"] = inside / with;     // time inside the record itself
    state.SetLabel(std::to_string(rows) + " rows, last count " + std::to_string(s.LastCount()));
}

BENCHMARK(BM_TableOnALongCalculation)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    benchmark::AddCustomContext("cpu model", simps::bench::CpuModel());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
