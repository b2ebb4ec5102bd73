// The exact module's verdict and value (exact::Solve), which runs on every
// calculation: each input of a varied set of 450 problems (50 of each root
// structure that the differential test plants, from its seeds: coefficients
// from 1e-30 to 1e30, roots just outside a limit, close pairs, repeated
// roots, divergent ones), of a wide set of 1000 problems whose ten values mix
// the whole exponent range (zero, small integers, any biased exponent,
// exponents near 0), and of a set of hard cases (extreme exponents,
// clusters, cancellation). Google Benchmark times the hard cases one by one
// and the sets as a whole; then a summary gives the median, the 90th and 99th
// percentiles and the worst input by processor time (best of five runs
// each), their ratios to the 5 ms target and to a short calculation of
// the same program (1/x over [1, 2] with eps 1e-2), the one-time cost of the
// first call in a process, and the CPU model.
//
// A second summary times what simps-cli --exact adds to a calculation, all
// of which the user waits for: the session's exact part (the integral, its
// poles, the column of true errors) and, after the engine's result, the true
// error of the result with its report and the lines that show it. Each input
// is calculated first, untimed, with eps 1e-2 or, where that does not end
// within 2^12 subintervals, with eps a millionth of the integral (at most
// 1e4930), so that values near the ends of the exponent range get a result
// and a report; an input with no result within 2^16 subintervals has only
// the first part. Extra inputs put the integral, eps and the roots near
// 1e+-4900 and among subnormal numbers.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/CpuModel.h"
#include "command/ExactReport.h"
#include "engine/Simpson.h"
#include "exact/RandomProblems.h"
#include "exact/Solve.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "plot/Picture.h"
#include "numeric/TextToNumber.h"
#include "support/Random.h"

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

// Values, eps and roots at the ends of the exponent range, where the true
// error's exact arithmetic is longest.
std::vector<Input> ExtremeInputs() {
    return {
        {"F 1e4900 over x^2", {"0", "0", "0", "1e4900", "0", "1", "0", "0", "1", "2"}},
        {"F 1e4931 over x^2", {"0", "0", "0", "1e4931", "0", "1", "0", "0", "1", "2"}},
        {"F 1e-4900 over x^2", {"0", "0", "0", "1e-4900", "0", "1", "0", "0", "1", "2"}},
        {"F 1e-4940 over x^2 (subnormal)", {"0", "0", "0", "1e-4940", "0", "1", "0", "0", "1", "2"}},
        {"root 1e4900", {"0", "0", "0", "1", "0", "0", "1", "-1e4900", "1", "2"}},
        {"root 1e-4900", {"0", "0", "0", "1", "0", "0", "1", "-1e-4900", "1", "2"}},
        {"root -1e-4940, limits 1e-4930", {"0", "0", "0", "1", "0", "0", "1", "1e-4940", "1e-4930", "2e-4930"}},
        {"limits 1e4900", {"0", "0", "0", "1", "0", "0", "1", "0", "1e4900", "2e4900"}},
        {"limits 1e-4900", {"0", "0", "0", "1", "0", "0", "1", "0", "1e-4900", "2e-4900"}},
        {"pair +-1e-2470 i", {"0", "0", "0", "1", "0", "1", "0", "1e-4940", "1", "2"}},
        {"coefficients 1e+-4900, G 1e4900 x^2",
         {"1e4900", "1e-4900", "3", "1", "1e-4900", "2e4900", "1e-300", "7", "1", "2"}},
        {"F 1e4000, G 1e-4000 x^3 + x + 1e4000",
         {"0", "0", "0", "1e4000", "1e-4000", "0", "1", "1e4000", "1", "2"}},
        {"F 1e-4900 x^3 + 1e4900", {"1e-4900", "0", "0", "1e4900", "0", "0", "0", "1", "1", "2"}},
        // A double root, so rational algebra, on coefficients 1e9800 apart.
        {"F 1e4900 x^3 + 1e-4900 x^2, double root -1",
         {"1e4900", "1e-4900", "2", "140", "0", "1", "2", "1", "0", "70"}},
    };
}

struct Named {
    std::string name;
    Problem problem;
};

// The first 50 problems of each root structure that the differential test
// checks, but the widest exponents, which the wide set covers.
std::vector<Named> VariedProblems() {
    std::vector<Named> problems;
    for (int kind = 0; kind < simps::test::kKinds; ++kind) {
        if (static_cast<simps::test::Kind>(kind) == simps::test::Kind::WideExponents) continue;
        simps::test::Generator generator(0x5EED0000u + static_cast<unsigned>(kind));
        for (int i = 0; i < 50; ++i) {
            const simps::test::Planted planted = generator.Make(static_cast<simps::test::Kind>(kind));
            problems.push_back({"varied " + std::to_string(problems.size()) + " (" + planted.description + ")",
                                planted.problem});
        }
    }
    return problems;
}

// Ten values of every kind each (simps::test::WideValue).
std::vector<Problem> WideProblems() {
    simps::test::Random random{20260};
    std::vector<Problem> problems(1000);
    for (Problem& p : problems)
        for (Binary80* v : {&p.a, &p.b, &p.c, &p.d, &p.e, &p.f, &p.p, &p.q, &p.r, &p.t})
            *v = simps::test::WideValue(random);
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
    const std::vector<Named> problems = VariedProblems();
    for (auto _ : state)
        for (const Named& p : problems) benchmark::DoNotOptimize(simps::exact::Solve(p.problem));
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
    std::vector<Named> inputs = VariedProblems();
    const std::size_t variedCount = inputs.size();
    for (const Input& hard : HardInputs()) inputs.push_back({hard.name, Make(hard)});
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Problem& problem = inputs[i].problem;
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

simps::Extended ToExtended(const Binary80& v) { return simps::Extended::FromBits(v.sign, v.biasedExponent, v.significand); }

// The inputs as the calculate command reads them, with eps.
simps::CalculationInputs InputsOf(const Problem& p, simps::Extended eps) {
    return {eps,
            ToExtended(p.a), ToExtended(p.b), ToExtended(p.c), ToExtended(p.d), ToExtended(p.e),
            ToExtended(p.f), ToExtended(p.p), ToExtended(p.q), ToExtended(p.r), ToExtended(p.t)};
}

bool StopBeyond(void* limit, std::int32_t n) { return n <= *static_cast<std::int32_t*>(limit); }

// The engine's outcome with eps, or nothing when it raises an error or needs
// more than `limit` subintervals.
std::optional<simps::CalculationOutcome> Calculate(const simps::CalculationInputs& in, std::int32_t limit) {
    simps::CalculationState state;
    state.a = in.a, state.b = in.b, state.c = in.c, state.d = in.d, state.e = in.e;
    state.f = in.f, state.p = in.p, state.q = in.q, state.r = in.r, state.t = in.t;
    simps::CalculationOutcome outcome;
    try {
        outcome.result = state.Integrate(in.eps, {StopBeyond, &limit});
    } catch (const simps::Exception&) {
        return std::nullopt;
    }
    outcome.lastCount = state.LastCount();
    outcome.lastDifference = state.LastDifference();
    outcome.lastValue = state.LastValue();
    return outcome;
}

// A problem as simps-cli --exact answers it: its inputs and, where the
// engine gives one, its outcome.
struct Answered {
    std::string name;
    simps::CalculationInputs inputs;
    std::optional<simps::CalculationOutcome> outcome;
};

Answered Answer(const std::string& name, const Problem& problem) {
    const simps::Extended low = simps::EpsLowerBound();
    simps::CalculationInputs in = InputsOf(problem, simps::TextToNumber("1e-2"));
    std::optional<simps::CalculationOutcome> outcome = Calculate(in, 1 << 12);
    if (!outcome) {
        const simps::exact::Integral integral = simps::exact::Solve(problem);
        if (integral.verdict == simps::exact::Verdict::Value && !integral.value.IsZero()) {
            const long power = std::clamp(static_cast<long>(integral.value.exponent) - 7, -20L, 4930L);
            simps::Extended eps = simps::TextToNumber("1e" + std::to_string(power));
            if (eps < low) eps = low;
            in.eps = eps;
            outcome = Calculate(in, 1 << 16);
        }
    }
    return {name, in, outcome};
}

// What --exact adds to the calculation of `a`, as the session does it.
void ExactAnswer(const Answered& a) {
    const simps::exact::Integral integral = simps::SolveExactly(a.inputs);
    benchmark::DoNotOptimize(simps::plot::PolesOf(integral));
    benchmark::DoNotOptimize(simps::TrueErrorColumnFor(a.inputs, integral));
    if (!a.outcome) return;
    const simps::ResultTrueError error = simps::DescribeTrueError(a.inputs, integral, *a.outcome);
    benchmark::DoNotOptimize(simps::ResultNotes(integral, error));
}

void WholeAnswerSummary() {
    std::vector<Answered> varied, wide, hard;
    for (const Named& p : VariedProblems()) varied.push_back(Answer(p.name, p.problem));
    const std::vector<Problem> wideProblems = WideProblems();
    for (std::size_t i = 0; i < wideProblems.size(); ++i)
        wide.push_back(Answer("wide " + std::to_string(i), wideProblems[i]));
    for (const Input& in : HardInputs()) hard.push_back(Answer(in.name, Make(in)));
    for (const Input& in : ExtremeInputs()) hard.push_back(Answer(in.name, Make(in)));

    struct Timed {
        double us;
        std::string name;
    };
    auto time = [](const std::vector<Answered>& set, std::size_t* reported) {
        std::vector<Timed> out;
        for (const Answered& a : set) {
            double best = 1e30;
            for (int run = 0; run < 5; ++run) {
                const double start = ThreadMicroseconds();
                ExactAnswer(a);
                best = std::min(best, ThreadMicroseconds() - start);
            }
            out.push_back({best, a.name});
            if (a.outcome) ++*reported;
        }
        std::sort(out.begin(), out.end(), [](const Timed& x, const Timed& y) { return x.us < y.us; });
        return out;
    };
    std::size_t reported = 0;
    const std::vector<Timed> v = time(varied, &reported), w = time(wide, &reported), h = time(hard, &reported);
    std::vector<Timed> every = v;
    every.insert(every.end(), w.begin(), w.end());
    every.insert(every.end(), h.begin(), h.end());
    std::sort(every.begin(), every.end(), [](const Timed& x, const Timed& y) { return x.us < y.us; });
    const std::size_t over = static_cast<std::size_t>(
        std::count_if(every.begin(), every.end(), [](const Timed& t) { return t.us > kTargetMs * 1000; }));

    std::printf("\nWhat --exact adds (integral, poles, true error and its report), processor time, best of 5 runs "
                "each; CPU: %s\n",
                simps::bench::CpuModel().c_str());
    std::printf("  with a result and so a report: %zu of %zu inputs\n", reported, every.size());
    auto line = [](const char* name, const std::vector<Timed>& t) {
        std::printf("  %s (%zu): median %.0f us, 90th percentile %.0f us, worst %.0f us (%s)\n", name, t.size(),
                    t[t.size() / 2].us, t[t.size() * 9 / 10].us, t.back().us, t.back().name.c_str());
    };
    line("varied set", v);
    line("wide set", w);
    line("hard and extreme inputs", h);
    for (std::size_t i = h.size() > 5 ? h.size() - 5 : 0; i + 1 < h.size(); ++i)
        std::printf("    next slowest: %.0f us (%s)\n", h[i].us, h[i].name.c_str());
    std::printf("  every input (%zu): median %.0f us, worst %.0f us (%s); over %.0f ms: %zu\n", every.size(),
                every[every.size() / 2].us, every.back().us, every.back().name.c_str(), kTargetMs, over);
    std::printf("  ratio to the %.0f ms target: median %.3f, worst %.3f\n", kTargetMs,
                every[every.size() / 2].us / (kTargetMs * 1000), every.back().us / (kTargetMs * 1000));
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
    WholeAnswerSummary();
    return 0;
}
