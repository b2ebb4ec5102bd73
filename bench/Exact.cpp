// The exact module's verdict and value (exact::Solve), which runs on every
// calculation: each input of a varied set of 450 problems as a user would type
// them (every root structure, coefficients from 1e-30 to 1e30, roots just
// outside a limit, divergent ones), of a wide set of 1000 problems whose ten
// values mix the whole exponent range (zero, small integers, any biased
// exponent, exponents near 0), and of a set of hard cases (extreme exponents,
// clusters, cancellation). Google Benchmark times the hard cases one by one
// and the sets as a whole; then a summary gives the median, the 90th and 99th
// percentiles and the worst input by processor time (best of five runs
// each), their ratios to the 5 ms target and to a short calculation of
// the same program (1/x over [1, 2] with eps 1e-2), the one-time cost of the
// first call in a process, and the CPU model.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/CpuModel.h"
#include "engine/Simpson.h"
#include "exact/Solve.h"
#include "numeric/Fpu.h"
#include "numeric/TextToNumber.h"

namespace {

using simps::exact::Binary80;
using simps::exact::Problem;

constexpr double kTargetMs = 5;

struct Input {
    std::string name;
    // c d e f p q r t a b, as typed
    std::vector<std::string> texts;
};

Binary80 Read(const std::string& text) {
    const simps::Extended v = simps::TextToNumber(text);
    return {v.sign(), v.biasedExponent(), v.significand()};
}

Problem Make(const Input& in) {
    const auto& t = in.texts;
    return {Read(t[8]), Read(t[9]), Read(t[0]), Read(t[1]), Read(t[2]), Read(t[3]),
            Read(t[4]), Read(t[5]), Read(t[6]), Read(t[7])};
}

std::vector<Input> HardInputs() {
    return {
        {"1/x on [1,2]", {"0", "0", "0", "1", "0", "0", "1", "0", "1", "2"}},
        {"peak at 0.3", {"0", "0", "0", "1e-6", "0", "1", "-0.6", "0.090000000001", "0", "1"}},
        {"1/(x+1e-4) on [0,1.1]", {"0", "0", "0", "1", "0", "0", "1", "0.0001", "0", "1.1"}},
        {"1/(1+x^3) on [0,1]", {"0", "0", "0", "1", "1", "0", "0", "1", "0", "1"}},
        {"diverges, cubic", {"0", "0", "0", "1", "1", "0", "-3", "1", "0", "2"}},
        {"near triple root", {"0", "0", "1", "1", "1", "-3.000000000000000001", "3", "-1", "1.0001", "3"}},
        {"root 1e-20 from a", {"0", "0", "0", "1", "1", "0", "1", "-2.0000000000000000002", "1.00000000000000000005",
                               "2"}},
        {"common factor", {"0", "1", "1", "-2", "1", "-1", "1", "-1", "2", "3"}},
        {"double root", {"1", "0", "0", "1", "1", "-4", "-3", "18", "-1", "2"}},
        {"roots 1e-100, far interval", {"0", "0", "0", "1", "1", "0", "0", "1e-300", "1", "2"}},
        {"1e4000 x^3 + 1e-4000", {"0", "0", "0", "1", "1e4000", "0", "0", "1e-4000", "1", "2"}},
        {"coefficients 1e4900 and 1e-4900",
         {"1e4900", "1e-4900", "3", "1", "1e-4900", "2e4900", "1e-300", "7", "1", "2"}},
        {"x^3/(1e-30 x^3 + 1)", {"1", "0", "0", "0", "1e-30", "0", "0", "1", "1", "2"}},
        {"subnormal coefficients", {"0", "0", "0", "1e-4940", "0", "1", "0", "4e-4951", "1", "2"}},
        {"limits 1e4000", {"0", "0", "0", "1", "0", "0", "1", "1", "1e4000", "2e4000"}},
        // Values of every size at once, from the wide set below.
        {"root 0 and 1e-3232, F 1e3489",
         {"2", "-2.39611788966976966671e+3489", "-168.040861311632144862", "335.153131242465601503",
          "-0.570204410714085087254", "-2", "-4.12689083939731250396e-3232", "0", "109.338192885098147857",
          "-1.01025656916641988014e-3599"}},
        {"roots 1e-4578, 1.1, 2e3083",
         {"0", "0", "112.602977881025352061", "0", "3.93373915989282141613e-3082", "-8", "9",
          "-1.71770780014692301734e-4578", "0", "-1.31932192308248826719e-851"}},
        {"roots 1e-3, -1.4, 3e1349",
         {"14.6938274765593129799", "-9", "5.85200198905888928019e-384", "-0.0512192008435458462957",
          "-1.0673009463995871351e-1347", "36.4481480549913154088", "51.0712933194977976095",
          "-0.0602018291752435767204", "3", "48.1783076253521345862"}},
        {"roots +-5e-2207, -1e4410",
         {"61.3308749994404091323", "1.90048954898003004377", "-0.011391373364134559605", "0",
          "-118.813320949293203269", "-1.14278818438595745155e+4412", "6.76597874609852968251",
          "0.247393177496513805641", "0", "-0.00542064553852724868046"}},
        {"double root 0, root 3e4198",
         {"76.7550627699988605099", "-5", "-1.98495706738976825188", "-0.357759065551084654271",
          "6.29930239907984012851e-4199", "-2", "0", "0", "-22.1879986460401059951", "-4.06785179914298730508e-727"}},
        {"limit 1e47, terms cancel",
         {"0", "7", "0", "21.8232632886692355569", "3", "0", "-0.866357567830260951369", "10",
          "1.24365606354641282474e+47", "0.0162297787576276437327"}},
        // A pair of roots closer than 256 bits tell apart, seen from afar.
        {"close pair at 3.6e-217, root 2^66",
         {"-1", "73786976294838206464", "-2.9514790517935282584e+20", "-1.4757395258967641293e+20", "1",
          "-73786976294838206472", "-5.3510970434775464815e-197", "-9.7016577337094571937e-414",
          "3.2977516574296492999", "6.0202206384694269999"}},
        {"close pair at 3.7e-447, root 1.3e443",
         {"2.0880974297595278488e-53", "-7.8062556418956319271e-18", "0", "0", "1", "-1.3066329848182960872e+443",
          "0.00097656249999999999963", "-1.8246790175338917492e-450", "0.86094468843355370001", "2.94165110263738"}},
    };
}

// splitmix64: the same inputs on every machine.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    double Sign() { return (Next() & 1) ? -1.0 : 1.0; }
};

std::string Text(double x) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

// G from its roots (real ones, and complex pairs alpha +- i beta) times a
// scale, F random; the interval between roots, at a root's edge, or across one.
std::vector<Input> VariedInputs() {
    Random random{20260101};
    std::vector<Input> inputs;
    for (int i = 0; i < 450; ++i) {
        const int kind = i % 9;
        const double scale = std::pow(10.0, random.Between(-8, 8));
        auto root = [&] { return random.Sign() * scale * random.Between(0.05, 3); };
        std::vector<double> real;
        std::vector<std::array<double, 2>> pairs;
        switch (kind) {
            case 0: case 6: case 7: real = {root(), root(), root()}; break;
            case 1: real = {root()}; pairs.push_back({root(), scale * random.Between(0.001, 2)}); break;
            case 2: { const double r = root(); real = {r, r * (1 + random.Between(1e-10, 1e-8)), root()}; break; }
            case 3: { const double r = root(); real = {root()}; pairs.push_back({r, std::abs(r) * 1e-7}); break; }
            case 4: { const double r = std::round(random.Between(-9, 9)); real = {r, r, r + 1}; break; }
            case 5: { const double r = std::round(random.Between(-9, 9)); real = {r, r, r}; break; }
            default: real = {root()}; pairs.push_back({root(), scale}); break;
        }
        std::sort(real.begin(), real.end());
        // G's coefficients from x^3 down.
        std::vector<double> g = {random.Sign() * std::pow(10.0, random.Between(-30, 30))};
        auto multiply = [&g](double c1, double c0) {  // times x + ... : (x^2 + c1 x + c0) or (x + c0) with c1 = NaN
            std::vector<double> out(g.size() + (std::isnan(c1) ? 1 : 2), 0.0);
            for (std::size_t k = 0; k < g.size(); ++k) {
                out[k] += g[k];
                if (std::isnan(c1)) {
                    out[k + 1] += g[k] * c0;
                } else {
                    out[k + 1] += g[k] * c1;
                    out[k + 2] += g[k] * c0;
                }
            }
            g = out;
        };
        for (double r : real) multiply(NAN, -r);
        for (const auto& p : pairs) multiply(-2 * p[0], p[0] * p[0] + p[1] * p[1]);
        while (g.size() < 4) g.insert(g.begin(), 0.0);
        // The interval: a gap between the real roots, next to a root, or across one.
        double a, b;
        const double r = real.empty() ? root() : real[static_cast<std::size_t>(random.Next() % real.size())];
        if (kind == 6) {  // within 1e-12 of a root, outside
            a = r * (1 + 1e-12 * random.Sign());
            b = a + (a > r ? 1 : -1) * std::abs(r) * random.Between(0.01, 0.3);
        } else if (kind == 7) {  // across a root: divergent
            a = r - scale * random.Between(0.01, 1);
            b = r + scale * random.Between(0.01, 1);
        } else {
            a = r + scale * random.Between(0.02, 0.4);
            b = a + scale * random.Between(0.01, 0.5);
        }
        Input in;
        in.name = "varied " + std::to_string(i) + " (kind " + std::to_string(kind) + ")";
        const double fScale = std::pow(10.0, random.Between(-30, 30));
        for (int k = 0; k < 4; ++k) in.texts.push_back(Text(random.Uniform() < 0.7 ? fScale * random.Between(-1, 1) : 0));
        for (double c : g) in.texts.push_back(Text(c));
        in.texts.push_back(Text(a));
        in.texts.push_back(Text(b));
        inputs.push_back(in);
    }
    return inputs;
}

// Each value zero, a small integer, a random significand with any biased
// exponent, or one with an exponent within 2^+-8, each kind as likely as in
// the picture's benchmark: G and F with coefficients of wildly different
// sizes, roots and limits anywhere in the extended range.
std::vector<Problem> WideProblems() {
    Random random{20260};
    auto value = [&random]() -> Binary80 {
        const auto bits = [&](int lowest, int highest) {
            const int e = lowest + static_cast<int>(random.Next() % static_cast<std::uint64_t>(highest - lowest + 1));
            return Binary80{(random.Next() & 1) != 0, static_cast<std::uint16_t>(e), random.Next() | (1ull << 63)};
        };
        switch (random.Next() % 6) {
            case 0: return Binary80{};
            case 1: {
                const int v = static_cast<int>(random.Next() % 21) - 10;
                if (v == 0) return Binary80{};
                const std::uint64_t m = static_cast<std::uint64_t>(v < 0 ? -v : v);
                const int top = 63 - __builtin_clzll(m);
                return Binary80{v < 0, static_cast<std::uint16_t>(16383 + top), m << (63 - top)};
            }
            case 2: return bits(1, 0x7FFE);
            default: return bits(16383 - 8, 16383 + 8);
        }
    };
    std::vector<Problem> problems(1000);
    for (Problem& p : problems)
        for (Binary80* v : {&p.a, &p.b, &p.c, &p.d, &p.e, &p.f, &p.p, &p.q, &p.r, &p.t}) *v = value();
    return problems;
}

double ThreadMicroseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

void BM_Exact(benchmark::State& state, Input input) {
    const Problem problem = Make(input);
    for (auto _ : state) benchmark::DoNotOptimize(simps::exact::Solve(problem));
}

void BM_ExactVariedSet(benchmark::State& state) {
    std::vector<Problem> problems;
    for (const Input& in : VariedInputs()) problems.push_back(Make(in));
    for (auto _ : state)
        for (const Problem& p : problems) benchmark::DoNotOptimize(simps::exact::Solve(p));
    state.counters["perProblem"] = benchmark::Counter(static_cast<double>(problems.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void BM_ExactWideSet(benchmark::State& state) {
    const std::vector<Problem> problems = WideProblems();
    for (auto _ : state)
        for (const Problem& p : problems) benchmark::DoNotOptimize(simps::exact::Solve(p));
    state.counters["perProblem"] = benchmark::Counter(static_cast<double>(problems.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// 1/x over [1, 2] with eps 1e-2: the counts 4 and 8.
double ShortCalculationMicroseconds() {
    simps::CalculationState s;
    s.a = simps::TextToNumber("1"), s.b = simps::TextToNumber("2"), s.f = simps::TextToNumber("1");
    s.r = simps::TextToNumber("1");
    s.c = s.d = s.e = s.p = s.q = s.t = simps::TextToNumber("0");
    const simps::Extended eps = simps::TextToNumber("1e-2");
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const double start = ThreadMicroseconds();
        for (int k = 0; k < 100; ++k) benchmark::DoNotOptimize(s.Integrate(eps));
        best = std::min(best, (ThreadMicroseconds() - start) / 100);
    }
    return best;
}

void Summary(double firstCall) {
    struct Timed {
        double us;
        std::string name;
    };
    std::vector<Timed> varied, all;
    std::vector<Input> inputs = VariedInputs();
    const std::size_t variedCount = inputs.size();
    for (Input& hard : HardInputs()) inputs.push_back(hard);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Problem problem = Make(inputs[i]);
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            const double start = ThreadMicroseconds();
            benchmark::DoNotOptimize(simps::exact::Solve(problem));
            best = std::min(best, ThreadMicroseconds() - start);
        }
        (i < variedCount ? varied : all).push_back({best, inputs[i].name});
    }
    const std::vector<Problem> wideProblems = WideProblems();
    std::vector<Timed> wide;
    for (std::size_t i = 0; i < wideProblems.size(); ++i) {
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            const double start = ThreadMicroseconds();
            benchmark::DoNotOptimize(simps::exact::Solve(wideProblems[i]));
            best = std::min(best, ThreadMicroseconds() - start);
        }
        wide.push_back({best, "wide " + std::to_string(i)});
    }
    for (const Timed& t : varied) all.push_back(t);
    for (const Timed& t : wide) all.push_back(t);
    auto sorted = [](std::vector<Timed> v) {
        std::sort(v.begin(), v.end(), [](const Timed& x, const Timed& y) { return x.us < y.us; });
        return v;
    };
    const std::vector<Timed> v = sorted(varied), w = sorted(wide), every = sorted(all);
    const double shortCalculation = ShortCalculationMicroseconds();
    const double median = v[v.size() / 2].us, p90 = v[v.size() * 9 / 10].us;
    const Timed& worst = every.back();
    std::printf("\nexact::Solve, processor time, best of 5 runs each; CPU: %s\n", simps::bench::CpuModel().c_str());
    std::printf("  varied set (%zu problems): median %.0f us, 90th percentile %.0f us, worst %.0f us (%s)\n", v.size(),
                median, p90, v.back().us, v.back().name.c_str());
    const std::size_t over = static_cast<std::size_t>(
        std::count_if(w.begin(), w.end(), [](const Timed& t) { return t.us > kTargetMs * 1000; }));
    std::printf("  wide set (%zu problems): median %.0f us, 90th percentile %.0f us, 99th percentile %.0f us, "
                "worst %.0f us (%s); over %.0f ms: %zu\n",
                w.size(), w[w.size() / 2].us, w[w.size() * 9 / 10].us, w[w.size() * 99 / 100].us, w.back().us,
                w.back().name.c_str(), kTargetMs, over);
    std::printf("  every input (%zu): worst %.0f us (%s)\n", every.size(), worst.us, worst.name.c_str());
    std::printf("  ratio to the %.0f ms target: median %.3f, wide set's 99th percentile %.3f, worst %.3f\n", kTargetMs,
                median / (kTargetMs * 1000), w[w.size() * 99 / 100].us / (kTargetMs * 1000),
                worst.us / (kTargetMs * 1000));
    std::printf("  ratio to a short calculation (1/x over [1, 2], eps 1e-2: %.1f us): median %.0f, worst %.0f\n",
                shortCalculation, median / shortCalculation, worst.us / shortCalculation);
    std::printf("  the first call in a process (one-time set-up of the multiprecision constants): %.0f us\n",
                firstCall);
}

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    const double start = ThreadMicroseconds();
    benchmark::DoNotOptimize(simps::exact::Solve(Make(HardInputs()[1])));
    const double firstCall = ThreadMicroseconds() - start;
    for (const Input& in : HardInputs())
        benchmark::RegisterBenchmark(("BM_Exact/" + in.name).c_str(), BM_Exact, in)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ExactVariedSet", BM_ExactVariedSet)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExactWideSet", BM_ExactWideSet)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary(firstCall);
    return 0;
}
