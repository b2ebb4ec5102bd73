// The refinement's worst case against the hardware's limit for its work.
//
// The worst case is 1/x over [-1, 2]: a pole inside that no abscissa hits, so
// the refinement computes every count 4, 8, ..., 2^30 (about 2^31 evaluations
// of F(x)/G(x)) and ends with EConvergenceError. Its floor is the same work
// with nothing else: for every count, the same points, each one step
// x := x + h and one term s := F(x)/G(x) * w + s with F and G in full, but
// split into independent streams on the threads the refinement would use,
// with no fault test, no fixed order and no hand-off between threads. Each
// floor runs 1, 2 and 4 streams a thread on a short run first and keeps the
// fastest. Two floors:
// - the x87 unit (x86-64 only): hand-scheduled, the coefficients and h taken
//   as double memory operands, as the engine's fast loops take them;
// - the software arithmetic: each point as one chain, as the backend's loops
//   evaluate it (its general operations where the chain gives way), the flags
//   dropped.
// The refinement runs on this build's backend and is set beside that
// backend's floor; rounds alternate the two, and each prints wall and
// processor time (the machine may be shared: the processor time is the
// steadier figure, the wall time the one a user waits).
//
//   bench_Floor [--rounds R] [--max-log2 K] [--threads T] [--all-floors]
// R rounds (3); counts up to 2^K (30; a smaller K is a short check); T threads
// (default: the cores the refinement would use; 1: the refinement takes no
// helpers); --all-floors: the other backend's floor too, for comparison.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "bench/CpuModel.h"
#include "engine/ChainIntegrand.h"
#include "engine/CoreBudget.h"
#include "engine/Cpus.h"
#include "engine/Simpson.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "numeric/SoftExtended.h"

namespace simps {
// The benchmark's access to the refinement's bound (for short runs).
struct CalculationStateTesting {
    static void SetBound(CalculationState& s, std::int32_t bound) { s.maxSubintervals_ = bound; }
};
}  // namespace simps

namespace {

using simps::Extended;

// The stream counts a floor is measured with; the fastest is its floor.
constexpr int kStreamCounts[] = {1, 2, 4};

// The worst case: F = 1, G = x over [-1, 2], h = 3/n.
constexpr double kA = -1, kB = 2;
// c d e f p q r t
constexpr double kCoefficients[8] = {0, 0, 0, 1, 0, 0, 1, 0};

// Where a stream starts: the point index i0 (x = a + i0 h) and its length.
struct Run {
    std::int64_t first;
    std::int64_t points;
};

// The points 0 .. n of count n that stream `s` of the S streams of thread `t` takes.
Run StreamRun(std::int64_t n, int t, int threads, int s, int S) {
    const std::int64_t parts = std::int64_t{threads} * S, part = std::int64_t{t} * S + s;
    const std::int64_t begin = (n + 1) * part / parts, end = (n + 1) * (part + 1) / parts;
    return {begin, end - begin};
}

double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Timing {
    double wall = 0, cpu = 0;
};

template <class Body>
Timing Time(Body&& body) {
    const double cpu = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {wall.count(), ProcessSeconds() - cpu};
}

// Runs `perThread(t)` on `threads` threads (the calling thread is thread 0).
template <class PerThread>
void OnThreads(int threads, PerThread&& perThread) {
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t) others.emplace_back([&perThread, t] { perThread(t); });
    perThread(0);
    for (std::thread& other : others) other.join();
}

// Keeps a result alive, so that the work that made it is not left out.
template <class T>
void Keep(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

// ---------------------------------------------------------------------------
// The x87 floor.
#if defined(__x86_64__)

struct alignas(64) X87Operands {
    double k[8];  // c d e f p q r t
    double h;
    float four, two;
};
static_assert(offsetof(X87Operands, h) == 64 && offsetof(X87Operands, four) == 72 && offsetof(X87Operands, two) == 76);

// One point of the stream whose abscissa is in st(i) (the register stack
// holds the abscissae of the S streams, then the sum): the step, F and G by
// Horner's rule in full, the quotient, weighted, added to the sum.
// i1 = i + 1, i2 = i + 2, s = S + 1; w is the offset of the weight.
#define FLOOR_POINT(i1, i2, s, w)                                                                          \
    "fldl 64(%[k])\n\tfaddp %%st, %%st(" i1 ")\n\t"                                                       \
    "fldl 0(%[k])\n\tfmul %%st(" i1 "), %%st\n\tfaddl 8(%[k])\n\tfmul %%st(" i1 "), %%st\n\t"             \
    "faddl 16(%[k])\n\tfmul %%st(" i1 "), %%st\n\tfaddl 24(%[k])\n\t"                                     \
    "fldl 32(%[k])\n\tfmul %%st(" i2 "), %%st\n\tfaddl 40(%[k])\n\tfmul %%st(" i2 "), %%st\n\t"           \
    "faddl 48(%[k])\n\tfmul %%st(" i2 "), %%st\n\tfaddl 56(%[k])\n\t"                                     \
    "fdivrp %%st, %%st(1)\n\tfmuls " w "(%[k])\n\tfaddp %%st, %%st(" s ")\n\t"

// `steps` points of each of the S streams from x[0 .. S-1]; returns their sum.
#define FLOOR_STREAMS(S, load, body, store)                                                                \
    template <>                                                                                            \
    long double X87Streams<S>(const X87Operands* k, long double* x, std::int64_t steps) {                 \
        long double sum = 0;                                                                               \
        if (steps <= 0) return sum;                                                                        \
        asm volatile("fldt %[s]\n\t" load ".p2align 4\n"                                                   \
                     "1:\n\t" body "dec %[n]\n\t"                                                          \
                     "jnz 1b\n\t" store "fstpt %[s]\n\t"                                                  \
                     : [s] "+m"(sum), [n] "+r"(steps)                                                     \
                     : [k] "r"(k), [x] "r"(x)                                                              \
                     : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"); \
        return sum;                                                                                        \
    }

template <int S>
long double X87Streams(const X87Operands* k, long double* x, std::int64_t steps);
FLOOR_STREAMS(1, "fldt 0(%[x])\n\t", FLOOR_POINT("1", "2", "2", "72"), "fstpt 0(%[x])\n\t")
FLOOR_STREAMS(2, "fldt 16(%[x])\n\tfldt 0(%[x])\n\t",
              FLOOR_POINT("1", "2", "3", "72") FLOOR_POINT("2", "3", "3", "76"),
              "fstpt 0(%[x])\n\tfstpt 16(%[x])\n\t")
FLOOR_STREAMS(4, "fldt 48(%[x])\n\tfldt 32(%[x])\n\tfldt 16(%[x])\n\tfldt 0(%[x])\n\t",
              FLOOR_POINT("1", "2", "5", "72") FLOOR_POINT("2", "3", "5", "76") FLOOR_POINT("3", "4", "5", "72")
                  FLOOR_POINT("4", "5", "5", "76"),
              "fstpt 0(%[x])\n\tfstpt 16(%[x])\n\tfstpt 32(%[x])\n\tfstpt 48(%[x])\n\t")
#undef FLOOR_STREAMS
#undef FLOOR_POINT

long double X87Value(const double* k, long double x) {
    long double n = k[0] * x;
    n = n + k[1], n = n * x, n = n + k[2], n = n * x, n = n + k[3];
    long double d = k[4] * x;
    d = d + k[5], d = d * x, d = d + k[6], d = d * x, d = d + k[7];
    return n / d;
}

// Thread t's share of every count up to 2^maxLog2, in S streams.
template <int S>
long double X87Floor(int t, int threads, int maxLog2) {
    X87Operands k{};
    std::copy(std::begin(kCoefficients), std::end(kCoefficients), k.k);
    k.four = 4, k.two = 2;
    long double total = 0;
    for (std::int64_t n = 4; n <= (std::int64_t{1} << maxLog2); n *= 2) {
        const long double h = (static_cast<long double>(kB) - kA) / static_cast<long double>(n);
        k.h = static_cast<double>(h);  // 3/n: a double
        long double x[S];
        std::int64_t steps = INT64_MAX;
        for (int s = 0; s < S; ++s) {
            const Run run = StreamRun(n, t, threads, s, S);
            x[s] = kA + static_cast<long double>(run.first - 1) * h;
            steps = std::min(steps, run.points);
        }
        total += X87Streams<S>(&k, x, steps);
        for (int s = 0; s < S; ++s) {  // the few points left over
            const Run run = StreamRun(n, t, threads, s, S);
            for (std::int64_t i = steps; i < run.points; ++i) {
                x[s] = x[s] + h;
                total = X87Value(k.k, x[s]) * 2 + total;
            }
        }
    }
    return total;
}

#endif

// ---------------------------------------------------------------------------
// The software floor: the backend's chains and inline operations, flags dropped.

using simps::soft::Bits;

struct SoftOperations {
    static Bits Add(Bits a, Bits b) {
        const auto r = simps::soft::AddFlagged(a, b);
        return {r.significand, r.signExponent};
    }
    static Bits Mul(Bits a, Bits b) {
        const auto r = simps::soft::MulFlagged(a, b);
        return {r.significand, r.signExponent};
    }
    static Bits Div(Bits a, Bits b) {
        const auto r = simps::soft::DivFlagged(a, b);
        return {r.significand, r.signExponent};
    }
};

Bits SoftOf(double v) {
    // Small integers only (the worst case's inputs and weights).
    const auto n = static_cast<std::int64_t>(v);
    if (static_cast<double>(n) != v) std::abort();
    return simps::soft::FromInteger(n);
}

struct SoftPoint {
    Bits k[8];
    Bits h;
    std::int32_t scale;  // the weight, 2^scale
    const simps::engine::ChainIntegrand* chain;
    // x := x + h, sum := F(x)/G(x) * w + sum: F(x)/G(x) * w as one chain,
    // as the backend's loops evaluate it, else with the general operations.
    [[gnu::always_inline]] void Step(Bits& x, Bits& sum) const {
        using Op = SoftOperations;
        x = Op::Add(x, h);
        Bits term;
        std::uint16_t flags = 0;
        if (!chain->Weighted(x, scale, term, flags)) [[unlikely]] {
            Bits n = Op::Mul(k[0], x);
            n = Op::Add(n, k[1]), n = Op::Mul(n, x), n = Op::Add(n, k[2]), n = Op::Mul(n, x), n = Op::Add(n, k[3]);
            Bits d = Op::Mul(k[4], x);
            d = Op::Add(d, k[5]), d = Op::Mul(d, x), d = Op::Add(d, k[6]), d = Op::Mul(d, x), d = Op::Add(d, k[7]);
            term = Op::Mul(Op::Div(n, d), simps::soft::FromInteger(std::int64_t{1} << scale));
        }
        sum = Op::Add(term, sum);
    }
};

template <int S>
std::uint64_t SoftFloor(int t, int threads, int maxLog2) {
    const auto extended = [](double v) { return Extended::FromInteger(static_cast<std::int64_t>(v)); };
    const simps::engine::ChainIntegrand chain(
        {extended(kCoefficients[0]), extended(kCoefficients[1]), extended(kCoefficients[2]),
         extended(kCoefficients[3]), extended(kCoefficients[4]), extended(kCoefficients[5]),
         extended(kCoefficients[6]), extended(kCoefficients[7])});
    SoftPoint point{};
    for (int i = 0; i < 8; ++i) point.k[i] = SoftOf(kCoefficients[i]);
    point.scale = 2;
    point.chain = &chain;
    std::uint64_t total = 0;
    for (std::int64_t n = 4; n <= (std::int64_t{1} << maxLog2); n *= 2) {
        // h = 3/n and a + i0 h are exact.
        point.h = SoftOperations::Div(SoftOf(kB - kA), simps::soft::FromInteger(n));
        Bits x[S], sum[S];
        std::int64_t steps = INT64_MAX;
        for (int s = 0; s < S; ++s) {
            const Run run = StreamRun(n, t, threads, s, S);
            x[s] = SoftOperations::Add(SoftOf(kA),
                                       SoftOperations::Mul(simps::soft::FromInteger(run.first - 1), point.h));
            sum[s] = SoftOf(0);
            steps = std::min(steps, run.points);
        }
        for (std::int64_t i = 0; i < steps; ++i)
            for (int s = 0; s < S; ++s) point.Step(x[s], sum[s]);
        for (int s = 0; s < S; ++s) {
            const Run run = StreamRun(n, t, threads, s, S);
            for (std::int64_t i = steps; i < run.points; ++i) point.Step(x[s], sum[s]);
            total += sum[s].significand;
        }
    }
    return total;
}

// ---------------------------------------------------------------------------
// The refinement.

struct Refinement {
    std::string outcome;
    simps::WorkCounts work;
};

Refinement RunRefinement(int maxLog2) {
    simps::CalculationState s;
    const auto integer = [](double v) { return Extended::FromInteger(static_cast<std::int64_t>(v)); };
    s.a = integer(kA), s.b = integer(kB);
    s.c = integer(kCoefficients[0]), s.d = integer(kCoefficients[1]), s.e = integer(kCoefficients[2]);
    s.f = integer(kCoefficients[3]), s.p = integer(kCoefficients[4]), s.q = integer(kCoefficients[5]);
    s.r = integer(kCoefficients[6]), s.t = integer(kCoefficients[7]);
    simps::CalculationStateTesting::SetBound(s, std::int32_t{1} << maxLog2);
    const Extended eps = Extended::FromBits(false, 0x3FD6, 0xB424DC35095CD81A);  // "1e-14"
    Refinement result;
    try {
        Keep(s.Integrate(eps));
        result.outcome = "converged";
    } catch (const simps::EConvergenceError&) {
        result.outcome = "did not converge at " + std::to_string(s.LastCount());
    }
    result.work = s.Work();
    return result;
}

struct Range {
    double low = 0, high = 0;
    void Add(double v) {
        low = low == 0 ? v : std::min(low, v);
        high = std::max(high, v);
    }
};

// A floor: its work for thread t of T up to 2^K, for each stream count.
struct Floor {
    const char* name;
    bool own;  // the floor of the refinement's backend
    void (*run[std::size(kStreamCounts)])(int t, int threads, int maxLog2);
    int choice = 0;  // index into kStreamCounts: the fastest
    Range wall{}, cpu{};
    double best = 0;

    Timing Measure(int threads, int maxLog2, std::size_t which) const {
        return Time([&] { OnThreads(threads, [&](int t) { run[which](t, threads, maxLog2); }); });
    }
    // Picks the fastest stream count on a short run on one thread (best of two
    // tries each, by processor time).
    void Choose(int maxLog2) {
        double fastest = 0;
        for (std::size_t i = 0; i < std::size(kStreamCounts); ++i) {
            const double seconds = std::min(Measure(1, maxLog2, i).cpu, Measure(1, maxLog2, i).cpu);
            if (fastest == 0 || seconds < fastest) fastest = seconds, choice = static_cast<int>(i);
        }
    }
};

template <int S>
void X87Run(int t, int threads, int maxLog2) {
#if defined(__x86_64__)
    Keep(X87Floor<S>(t, threads, maxLog2));
#else
    (void)t, (void)threads, (void)maxLog2;
#endif
}
template <int S>
void SoftRun(int t, int threads, int maxLog2) {
    Keep(SoftFloor<S>(t, threads, maxLog2));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, maxLog2 = 30, threads = std::min(simps::UsableCpus(), simps::kMaxHelpers + 1);
    bool allFloors = false;
    for (int i = 1; i < argc; ++i) {
        const auto value = [&] {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "bench_Floor: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return std::atoi(argv[++i]);
        };
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = value();
        } else if (std::strcmp(argv[i], "--max-log2") == 0) {
            maxLog2 = value();
        } else if (std::strcmp(argv[i], "--threads") == 0) {
            threads = value();
        } else if (std::strcmp(argv[i], "--all-floors") == 0) {
            allFloors = true;
        } else {
            std::fprintf(stderr, "usage: bench_Floor [--rounds R] [--max-log2 K] [--threads T] [--all-floors]\n");
            return 2;
        }
    }
    if (rounds < 1 || maxLog2 < 3 || maxLog2 > 30 || threads < 1 || threads > simps::kMaxHelpers + 1) {
        std::fprintf(stderr, "bench_Floor: rounds >= 1, 3 <= K <= 30, 1 <= T <= %d\n", simps::kMaxHelpers + 1);
        return 2;
    }
    simps::ResetFpu();
    // The refinement takes the calling thread and T - 1 helpers: the rest of
    // the free cores are held here.
    simps::CoreLease held(std::max(0, simps::FreeCores() - (threads - 1)));

    double evaluations = 0;
    for (std::int64_t n = 4; n <= (std::int64_t{1} << maxLog2); n *= 2) evaluations += static_cast<double>(n + 1);
    const bool x87Engine = SIMPS_EXTENDED_X87 != 0;
    std::printf("CPU: %s, %u hardware threads\n", simps::bench::CpuModel().c_str(),
                std::thread::hardware_concurrency());
    std::printf("1/x over [-1, 2], every count 4 .. 2^%d (%.0f evaluations), %d thread(s); refinement on the %s "
                "backend\n",
                maxLog2, evaluations, threads, x87Engine ? "x87" : "software");

    std::vector<Floor> floors;
#if defined(__x86_64__)
    if (x87Engine || allFloors) floors.push_back({"x87 floor", x87Engine, {X87Run<1>, X87Run<2>, X87Run<4>}});
#endif
    if (!x87Engine || allFloors) floors.push_back({"software floor", !x87Engine, {SoftRun<1>, SoftRun<2>, SoftRun<4>}});
    for (Floor& floor : floors) {
        floor.Choose(std::min(maxLog2, 20));
        std::printf("%s: %d stream(s) a thread, the fastest of 1, 2, 4 on a short run\n", floor.name,
                    kStreamCounts[floor.choice]);
    }

    double bestRefinement = 0;
    std::string outcome;
    simps::WorkCounts work;
    for (int round = 1; round <= rounds; ++round) {
        Refinement refinement;
        const Timing engine = Time([&] { refinement = RunRefinement(maxLog2); });
        outcome = refinement.outcome;
        work = refinement.work;
        bestRefinement = bestRefinement == 0 ? engine.wall : std::min(bestRefinement, engine.wall);
        std::printf("round %d: refinement %.3f s (processor %.3f s)", round, engine.wall, engine.cpu);
        for (Floor& floor : floors) {
            const Timing timing = floor.Measure(threads, maxLog2, static_cast<std::size_t>(floor.choice));
            floor.best = floor.best == 0 ? timing.wall : std::min(floor.best, timing.wall);
            std::printf(", %s %.3f s (processor %.3f s)", floor.name, timing.wall, timing.cpu);
            if (floor.own) {
                std::printf(", ratio %.3f (processor %.3f)", engine.wall / timing.wall, engine.cpu / timing.cpu);
                floor.wall.Add(engine.wall / timing.wall);
                floor.cpu.Add(engine.cpu / timing.cpu);
            }
        }
        std::printf("\n");
    }
    std::printf("refinement: %s; evaluations fast %lld, plain %lld, checked %lld, replayed %lld; "
                "interior points: one thread %lld, caller %lld, helpers",
                outcome.c_str(), static_cast<long long>(work.fast), static_cast<long long>(work.plain),
                static_cast<long long>(work.checked), static_cast<long long>(work.replayed),
                static_cast<long long>(work.oneThread), static_cast<long long>(work.caller));
    for (long long helper : work.helpers) std::printf(" %lld", helper);
    std::printf("\n");
    for (const Floor& floor : floors) {
        std::printf("%s: best %.3f s, %.3f ns per evaluation per thread", floor.name, floor.best,
                    floor.best * 1e9 * threads / evaluations);
        if (floor.own)
            std::printf("; refinement / floor: wall %.3f .. %.3f, processor %.3f .. %.3f (%d rounds)", floor.wall.low,
                        floor.wall.high, floor.cpu.low, floor.cpu.high, rounds);
        else
            std::printf("; refinement / this floor, best of each: %.3f", bestRefinement / floor.best);
        std::printf("\n");
    }
    return 0;
}
