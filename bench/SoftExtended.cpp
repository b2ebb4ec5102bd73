// The software extended arithmetic against the x87 unit: nanoseconds per operation
// over 1024 independent operand pairs (throughput), for each operation and a few
// operand classes; plus a cubic by Horner's rule at 1024 points, as the integrand
// evaluates it: six operations per point, each waiting for the one before (the
// unit overlaps the chains of neighbouring points far better than calls can).
// At the end a table gives soft ns/op, x87 ns/op and their ratio (CPU time, best of
// the repetitions: run with --benchmark_repetitions=5 on a busy machine).
// Where there is no x87 unit only the soft side runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "numeric/SoftExtended.h"

namespace {

using simps::soft::Bits;

// Both sides work through this many pairs per iteration, and ReportRuns divides by it to get the
// time per operation.
constexpr int kPairs = 1024;
constexpr int kHornerSteps = 1024;

// The values index kOpNames and enter the seed in MakeOperands, so a new operation needs its name
// at the same position.
enum class Op { Add, Sub, Mul, Div, Less };
const char* const kOpNames[] = {"add", "sub", "mul", "div", "less"};

// normal: operands and results normal. denormal: one operand a denormal.
// tiny: normal operands, result below the normal range (denormal or zero).
// nan: one operand a quiet NaN.
enum class Kind { Normal, Denormal, Tiny, NaN };
const char* const kKindNames[] = {"normal", "denormal", "tiny", "nan"};

// Packs the sign into bit 15 above a 15-bit biased exponent: sign 1 with exponent 0x3FFF gives
// 0xBFFF. Nothing is masked, so exp must lie in 0..0x7FFF or it spills into the sign. The integer
// bit is explicit in sig, and callers set bit 63 themselves for a normal number.
Bits Make(std::uint64_t sign, std::int32_t exp, std::uint64_t sig) {
    return {sig, static_cast<std::uint16_t>((sign << 15) | static_cast<std::uint32_t>(exp))};
}

struct Operands {
    std::vector<Bits> a, b;
};

// The seed depends on op and kind alone, so BM_Soft and BM_X87 calculate with identical pairs and
// their times can be compared. As kind stays below 8, op * 8 + kind differs for each combination:
// Mul with Tiny adds 2 * 8 + 2 = 18.
Operands MakeOperands(Op op, Kind kind) {
    std::mt19937_64 rng(0xBE7C4 + static_cast<unsigned>(op) * 8 + static_cast<unsigned>(kind));
    constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
    Operands o;
    for (int i = 0; i < kPairs; ++i) {
        std::uint64_t sa = rng() & 1, sb = rng() & 1;
        // The exponents run from -32 to 31 once the bias is taken off, so products and quotients
        // of two such operands stay far from overflow and underflow.
        std::int32_t ea = 0x3FFF + static_cast<std::int32_t>(rng() % 64) - 32;
        std::int32_t eb = 0x3FFF + static_cast<std::int32_t>(rng() % 64) - 32;
        Bits a = Make(sa, ea, rng() | kIntegerBit), b = Make(sb, eb, rng() | kIntegerBit);
        switch (kind) {
            case Kind::Normal: break;
            // Exponent field 0 with the integer bit shifted out makes the denormal.
            case Kind::Denormal: a = Make(sa, 0, rng() >> 1); break;
            case Kind::Tiny:
                if (op == Op::Mul || op == Op::Div) {  // 2^(10..29 - 16383) times or over 2^(40..59)
                    a = Make(sa, 10 + static_cast<std::int32_t>(rng() % 20), rng() | kIntegerBit);
                    std::int32_t shift = 40 + static_cast<std::int32_t>(rng() % 20);
                    // Mul gets a b near 2^-shift and Div one near 2^shift, so either way the
                    // result drops by shift binary places. With exponent field 10 and shift 59 it
                    // is near 2^-16432: below the smallest normal, 2^-16382, but above the
                    // smallest denormal, 2^-16445.
                    b = Make(sb, op == Op::Mul ? 0x3FFF - shift : 0x3FFF + shift, rng() | kIntegerBit);
                }
                if (op == Op::Add || op == Op::Sub || op == Op::Less) {  // cancellation into the denormals
                    a = Make(0, 1, rng() | kIntegerBit);
                    // Add gets a negative b and Sub a positive one, so both subtract magnitudes.
                    // Both exponents are the smallest normal one, and two significands with bit 63
                    // set differ by less than 2^63, which leaves the integer bit clear: a
                    // denormal, or zero if they are equal.
                    b = Make(op == Op::Add, 1, rng() | kIntegerBit);
                }
                break;
            // Bit 62, the one below the integer bit, makes the NaN quiet.
            case Kind::NaN: a = Make(sa, 0x7FFF, rng() | kIntegerBit | (kIntegerBit >> 1)); break;
        }
        // Puts the special operand on either side about equally often. Tiny pairs must keep their
        // order: swapped, a quotient near 2^-16432 would become one near 2^16432 and overflow.
        if (kind != Kind::Tiny && (rng() & 1)) std::swap(a, b);
        o.a.push_back(a);
        o.b.push_back(b);
    }
    return o;
}

// The operation is a template parameter so that if constexpr leaves just one call in the timed
// loop, with no branch on op to measure.
template <Op op>
void BM_Soft(benchmark::State& state, Kind kind) {
    Operands o = MakeOperands(op, kind);
    std::vector<Bits> r(kPairs);
    int less = 0;
    std::uint16_t flags = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            if constexpr (op == Op::Add) r[i] = simps::soft::Add(o.a[i], o.b[i], flags);
            if constexpr (op == Op::Sub) r[i] = simps::soft::Sub(o.a[i], o.b[i], flags);
            if constexpr (op == Op::Mul) r[i] = simps::soft::Mul(o.a[i], o.b[i], flags);
            if constexpr (op == Op::Div) r[i] = simps::soft::Div(o.a[i], o.b[i], flags);
            if constexpr (op == Op::Less)
                less += simps::soft::Compare(o.a[i], o.b[i], true, flags) == simps::soft::Order::Less;
        }
        // Letting the array's address escape and then clobbering memory forces the results to be
        // stored in each iteration; without the pair the compiler could drop the work. Less writes
        // nothing to r, so its running count is kept alive instead.
        benchmark::DoNotOptimize(r.data());
        benchmark::DoNotOptimize(less);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(flags);
}

// c3 x^3 + c2 x^2 + c1 x + c0 by Horner's rule, each step depending on the last.
struct Horner {
    std::vector<Bits> x;
    Bits c[4];
};

// A fixed seed gives both Horner benchmarks the same points. The points have magnitudes from 1/8
// up to 2 and the coefficients from 1 up to 2, so the cubic stays below 16 + 8 + 4 + 2 = 30 in
// magnitude and no step overflows.
Horner MakeHorner() {
    std::mt19937_64 rng(0x4012);
    Horner h;
    for (int i = 0; i < kHornerSteps; ++i)
        h.x.push_back(Make(rng() & 1, 0x3FFF - static_cast<std::int32_t>(rng() % 4), rng() | (std::uint64_t{1} << 63)));
    for (Bits& c : h.c) c = Make(rng() & 1, 0x3FFF, rng() | (std::uint64_t{1} << 63));
    return h;
}

void BM_SoftHorner(benchmark::State& state) {
    Horner h = MakeHorner();
    std::uint16_t flags = 0;
    for (auto _ : state) {
        for (const Bits& x : h.x) {
            Bits v = simps::soft::Mul(h.c[3], x, flags);
            v = simps::soft::Add(v, h.c[2], flags);
            v = simps::soft::Mul(v, x, flags);
            v = simps::soft::Add(v, h.c[1], flags);
            v = simps::soft::Mul(v, x, flags);
            v = simps::soft::Add(v, h.c[0], flags);
            // Consumes the value at each point; otherwise all points but the last could be
            // optimized away.
            benchmark::DoNotOptimize(v);
        }
    }
    benchmark::DoNotOptimize(flags);
}

#if SIMPS_EXTENDED_X87

// Copies the bytes as the unit lays them out, significand first and sign with exponent in bytes 8
// and 9, so denormals and NaNs arrive bit for bit, with no arithmetic conversion.
long double ToX87(Bits x) {
    long double v = 0;
    std::memcpy(&v, &x.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &x.signExponent, 2);
    return v;
}

std::vector<long double> ToX87(const std::vector<Bits>& bits) {
    std::vector<long double> v;
    for (const Bits& x : bits) v.push_back(ToX87(x));
    return v;
}

// The unit with every exception masked, as the soft side computes.
class MaskedUnit {
public:
    // Saves the caller's control word before loading its own, so that the destructor can put it
    // back.
    MaskedUnit() {
        asm volatile("fnstcw %0" : "=m"(saved_));
        std::uint16_t word = 0x037F;
        asm volatile("fldcw %0" : : "m"(word));
    }
    // The flags raised while masked must be cleared before the old word returns: if that word
    // unmasks one of them, a later x87 instruction would trap.
    ~MaskedUnit() { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }

private:
    std::uint16_t saved_ = 0;
};

template <Op op>
void BM_X87(benchmark::State& state, Kind kind) {
    Operands o = MakeOperands(op, kind);
    std::vector<long double> a = ToX87(o.a), b = ToX87(o.b), r(kPairs);
    int less = 0;
    // Must stand before the loop: denormal operands, tiny results and a less-than with a NaN raise
    // exceptions, which could trap under the caller's control word.
    MaskedUnit unit;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            if constexpr (op == Op::Add) r[i] = a[i] + b[i];
            if constexpr (op == Op::Sub) r[i] = a[i] - b[i];
            if constexpr (op == Op::Mul) r[i] = a[i] * b[i];
            if constexpr (op == Op::Div) r[i] = a[i] / b[i];
            if constexpr (op == Op::Less) less += a[i] < b[i];
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::DoNotOptimize(less);
        benchmark::ClobberMemory();
    }
}

void BM_X87Horner(benchmark::State& state) {
    Horner h = MakeHorner();
    std::vector<long double> xs = ToX87(h.x);
    long double c3 = ToX87(h.c[3]), c2 = ToX87(h.c[2]), c1 = ToX87(h.c[1]), c0 = ToX87(h.c[0]);
    MaskedUnit unit;
    for (auto _ : state) {
        for (long double x : xs) {
            long double v = c3 * x;
            v = v + c2;
            v = v * x;
            v = v + c1;
            v = v * x;
            v = v + c0;
            benchmark::DoNotOptimize(v);
        }
    }
}

#endif  // SIMPS_EXTENDED_X87

// Console output plus the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Repetitions also report aggregates such as mean and standard deviation; taken as
            // timings, a small deviation would win as the best time.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string side = name.substr(0, slash);
            // Splits "BM_Soft/add/normal" into the side "BM_Soft" and the row "add/normal",
            // dropping a "/repeats" suffix. Without the suffix the count comes out huge and substr
            // stops at the end of the name.
            const std::string what = name.substr(slash + 1, name.find("/repeats") - slash - 1);
            // The adjusted time is per iteration, in the run's own unit. 10.24 microseconds over
            // 1024 pairs give 0.01, which the next line scales to 10 ns; a Horner iteration counts
            // as 1024 * 6 = 6144 operations.
            double ns = run.GetAdjustedCPUTime() / (what == "horner" ? kHornerSteps * 6 : kPairs);
            if (run.time_unit == benchmark::kMicrosecond) ns *= 1e3;
            if (run.time_unit == benchmark::kMillisecond) ns *= 1e6;
            // A new entry starts at 0, which therefore means that no time is recorded yet.
            double& best = times_[what][side];
            if (best == 0 || ns < best) best = ns;
            // Comparing with the last name is enough because main registers the soft and x87 sides
            // of an operation one after the other.
            if (order_.empty() || order_.back() != what) order_.push_back(what);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-16s %12s %12s %8s\n", "operation", "soft ns/op", "x87 ns/op", "soft/x87");
        for (const std::string& what : order_) {
            const auto& t = times_[what];
            auto soft = t.find("BM_Soft"), x87 = t.find("BM_X87");
            // A filter may have run the x87 side alone; with no soft time there is no row.
            if (soft == t.end()) continue;
            if (x87 == t.end()) {
                std::printf("%-16s %12.2f %12s %8s\n", what.c_str(), soft->second, "-", "-");
                continue;
            }
            std::printf("%-16s %12.2f %12.2f %8.2f\n", what.c_str(), soft->second, x87->second,
                        soft->second / x87->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
    std::vector<std::string> order_;
};

// The name's form, side then operation then kind, is what ReportRuns takes apart, and both sides
// must share the part after the first slash to meet in one row.
template <Op op>
void RegisterOp(Kind kind) {
    const std::string what = std::string(kOpNames[static_cast<int>(op)]) + "/" + kKindNames[static_cast<int>(kind)];
    benchmark::RegisterBenchmark(("BM_Soft/" + what).c_str(), BM_Soft<op>, kind)->Unit(benchmark::kMicrosecond);
#if SIMPS_EXTENDED_X87
    benchmark::RegisterBenchmark(("BM_X87/" + what).c_str(), BM_X87<op>, kind)->Unit(benchmark::kMicrosecond);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    for (Kind kind : {Kind::Normal, Kind::Denormal, Kind::Tiny, Kind::NaN}) {
        RegisterOp<Op::Add>(kind);
        RegisterOp<Op::Sub>(kind);
        RegisterOp<Op::Mul>(kind);
        RegisterOp<Op::Div>(kind);
        // A comparison yields no number that could fall below the normal range, so it has no tiny
        // class.
        if (kind != Kind::Tiny) RegisterOp<Op::Less>(kind);
    }
    benchmark::RegisterBenchmark("BM_Soft/horner", BM_SoftHorner)->Unit(benchmark::kMicrosecond);
#if SIMPS_EXTENDED_X87
    benchmark::RegisterBenchmark("BM_X87/horner", BM_X87Horner)->Unit(benchmark::kMicrosecond);
#endif
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // A reporter passed here replaces the default one, which is why RatioReporter forwards to
    // ConsoleReporter for the usual output.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
