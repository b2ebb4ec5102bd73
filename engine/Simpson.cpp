#include "engine/Simpson.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <string>

#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace simps {

namespace {

// The extended value nearest to 1/3: (0, 3FFD, AAAAAAAAAAAAAAAB).
constexpr Extended kThird = 0xAAAAAAAAAAAAAAABp-65L;
// 10^19, exact: (0, 403E, 8AC7230489E80000).
constexpr Extended kRoundingShift = 10000000000000000000.0L;
constexpr Extended kFour = 4.0L;
constexpr Extended kTwo = 2.0L;

// Interior points are taken in pairs (weights 4, 2); a stretch of this many
// pairs runs between two flag tests and two calls of the progress hook.
// 2^16 pairs take well under a millisecond.
constexpr std::int64_t kStretchPairs = std::int64_t{1} << 16;

// ---------------------------------------------------------------------------
// Checked arithmetic: each operation followed by CheckStep, so the first
// faulting operation raises. Flags must be clear before the first one.

// The operand becomes known to the compiler only here, after every check
// before it: no operation can be moved above the check of an earlier one.
inline long double Fresh(Extended v) {
    long double x = v.value();
    asm volatile("" : "+t"(x));
    return x;
}

inline Extended Add(Extended a, Extended b) {
    Extended r = Fresh(a) + Fresh(b);
    CheckStep(r);
    return r;
}
inline Extended Sub(Extended a, Extended b) {
    Extended r = Fresh(a) - Fresh(b);
    CheckStep(r);
    return r;
}
inline Extended Mul(Extended a, Extended b) {
    Extended r = Fresh(a) * Fresh(b);
    CheckStep(r);
    return r;
}
inline Extended Div(Extended a, Extended b) {
    Extended r = Fresh(a) / Fresh(b);
    CheckStep(r);
    return r;
}

struct Coefficients {
    Extended c, d, e, f, p, q, r, t;
};

Extended CheckedIntegrand(const Coefficients& k, Extended x) {
    Extended n = Mul(k.c, x);
    n = Add(n, k.d);
    n = Mul(n, x);
    n = Add(n, k.e);
    n = Mul(n, x);
    n = Add(n, k.f);
    Extended d = Mul(k.p, x);
    d = Add(d, k.q);
    d = Mul(d, x);
    d = Add(d, k.r);
    d = Mul(d, x);
    d = Add(d, k.t);
    return Div(n, d);
}

// The same operations without checks, for a stretch whose flags are tested at its end.
inline long double PlainIntegrand(const Coefficients& k, long double x) {
    long double n = k.c.value() * x;
    n = n + k.d.value();
    n = n * x;
    n = n + k.e.value();
    n = n * x;
    n = n + k.f.value();
    long double d = k.p.value() * x;
    d = d + k.q.value();
    d = d * x;
    d = d + k.r.value();
    d = d * x;
    d = d + k.t.value();
    return n / d;
}

// ---------------------------------------------------------------------------
// The fast stretch: hand-scheduled x87 code, its flags tested once at the end.
//
// The unit takes a double operand from memory inside the arithmetic
// instruction, while an extended operand needs a separate load that costs
// about as much as an operation. So each coefficient v is held as doubles
// hi + lo = v exactly (lo = -0 when v is a double: adding -0 changes nothing,
// not even the sign of a zero). A polynomial whose coefficients are all doubles
// takes them as operands directly; otherwise each coefficient is rebuilt by the
// exact addition hi + lo (no rounding, no flag), once for both points of a pair.
// Likewise h.
//
// Every value is computed by the same operation on the same operands as in the
// defined order (at most with the operands of + or * swapped, which changes no
// bit), the abscissa and the sum advance in their defined order, and only the
// independent work of neighbouring points overlaps. So the bits are those of
// the defined order, and a fault anywhere leaves its flag for the test at the
// end of the stretch, which then replays the stretch in order.

struct alignas(64) FastOperands {
    double hi[8];  // c d e f p q r t
    double lo[8];
    double hHi, hLo;  // h, for the pair kernels
    float four, two;
    std::uint32_t doubles;  // bit i: coefficient i is a double (lo[i] = -0)
};
static_assert(offsetof(FastOperands, lo) == 64);
static_assert(offsetof(FastOperands, hHi) == 128);
static_assert(offsetof(FastOperands, hLo) == 136);
static_assert(offsetof(FastOperands, four) == 144);
static_assert(offsetof(FastOperands, two) == 148);

// hi + lo = v exactly, both doubles; false when v is outside the range where
// that works (then the portable loop runs).
bool Split(Extended v, double& hi, double& lo) {
    long double x = v.value();
    if (!(__builtin_fabsl(x) <= DBL_MAX)) return false;
    double h = static_cast<double>(x);
    long double rest = x - static_cast<long double>(h);  // exact
    if (!(__builtin_fabsl(rest) <= DBL_MAX)) return false;
    double l = static_cast<double>(rest);
    if (static_cast<long double>(l) != rest) return false;
    if (l == 0) l = -0.0;
    if (!Extended(static_cast<long double>(h) + static_cast<long double>(l)).identical(v)) return false;
    hi = h;
    lo = l;
    return true;
}

// Stack pictures below list st(0) first. x1, x2 are the pair's abscissae,
// N1, N2 and D1, D2 their numerators and denominators. Every asm block starts
// and ends with an empty register stack and keeps the stack within 8 registers.

// --- Both polynomials of doubles: one point after the other, h in a register.

// [x, h, sum] -> [x + h, h, sum + w F(x + h)/G(x + h)], w at offset `weight`.
#define SIMPS_POINT(weight)                                                                   \
    "fadd %%st(1), %%st\n\t"                                                                 \
    "fldl 0(%[k])\n\tfmul %%st(1), %%st\n\tfaddl 8(%[k])\n\tfmul %%st(1), %%st\n\t"         \
    "faddl 16(%[k])\n\tfmul %%st(1), %%st\n\tfaddl 24(%[k])\n\t"                           \
    "fldl 32(%[k])\n\tfmul %%st(2), %%st\n\tfaddl 40(%[k])\n\tfmul %%st(2), %%st\n\t"       \
    "faddl 48(%[k])\n\tfmul %%st(2), %%st\n\tfaddl 56(%[k])\n\t"                           \
    "fdivrp %%st, %%st(1)\n\t"                                                               \
    "fmuls " weight "(%[k])\n\tfaddp %%st, %%st(3)\n\t"

void KernelDoubles(const FastOperands* k, long double* x, long double* sum, long double h, std::int64_t pairs) {
    // (GNU as: "fdivrp %st, %st(i)" is st(i) := st(i) / st(0), then pop.)
    asm volatile("fldt %[s]\n\t"
                 "fldt %[h]\n\t"
                 "fldt %[x]\n\t"
                 ".p2align 4\n"
                 "1:\n\t" SIMPS_POINT("144") SIMPS_POINT("148") "dec %[n]\n\t"
                 "jnz 1b\n\t"
                 "fstpt %[x]\n\t"
                 "fstp %%st(0)\n\t"
                 "fstpt %[s]\n\t"
                 : [x] "+m"(*x), [s] "+m"(*sum), [n] "+r"(pairs)
                 : [k] "r"(k), [h] "m"(h)
                 : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// --- Otherwise: the two points of a pair together, so that a rebuilt
// coefficient serves both; a polynomial of doubles is still evaluated point by
// point. h is read or rebuilt once per pair.

// [x, sum] -> [x2, x1, sum]
#define SIMPS_H_X "fldl 128(%[k])\n\t"
#define SIMPS_H_S "fldl 128(%[k])\n\tfaddl 136(%[k])\n\t"
#define SIMPS_STEP(h) h "fadd %%st, %%st(1)\n\tfadd %%st(1), %%st\n\t"

// A polynomial of doubles at one point, x at st(pos) once the leading
// coefficient is loaded: [..] -> [A, ..].
#define SIMPS_SINGLE(o0, o1, o2, o3, pos)                                                     \
    "fldl " o0 "(%[k])\n\tfmul %%st(" pos "), %%st\n\tfaddl " o1 "(%[k])\n\t"               \
    "fmul %%st(" pos "), %%st\n\tfaddl " o2 "(%[k])\n\tfmul %%st(" pos "), %%st\n\t"        \
    "faddl " o3 "(%[k])\n\t"

// A rebuilt polynomial at both points: [..] -> [A1, A2, ..], with x2 at
// st(p2) and x1 at st(p1) in the picture [A1, A2, ..].
// A coefficient that is a double itself (its bit set in %[m]) skips the
// rebuilding addition: a jump that is always taken, or never, costs no
// arithmetic unit.
#define SIMPS_REBUILD(off, bit) \
    "fldl " off "(%[k])\n\ttestl $" bit ", %k[m]\n\tjnz 2f\n\tfaddl 64+" off "(%[k])\n2:\n\t"
#define SIMPS_SHARED_ADD(off, bit) SIMPS_REBUILD(off, bit) "fadd %%st, %%st(1)\n\tfaddp %%st, %%st(2)\n\t"
#define SIMPS_SHARED(o0, o1, o2, o3, b0, b1, b2, b3, p2, p1)                                  \
    SIMPS_REBUILD(o0, b0) "fld %%st(0)\n\tfmul %%st(" p2 "), %%st\n\tfxch %%st(1)\n\t"       \
    "fmul %%st(" p1 "), %%st\n\t" SIMPS_SHARED_ADD(o1, b1)                                     \
    "fmul %%st(" p1 "), %%st\n\tfxch %%st(1)\n\tfmul %%st(" p2 "), %%st\n\t"                  \
    SIMPS_SHARED_ADD(o2, b2)                                                                   \
    "fmul %%st(" p2 "), %%st\n\tfxch %%st(1)\n\tfmul %%st(" p1 "), %%st\n\t"                  \
    SIMPS_SHARED_ADD(o3, b3)

// [x2, x1, sum] -> [N2, N1, x2, x1, sum] (X) or [N1, N2, x2, x1, sum] (S)
#define SIMPS_F_X SIMPS_SINGLE("0", "8", "16", "24", "2") SIMPS_SINGLE("0", "8", "16", "24", "2")
#define SIMPS_F_S SIMPS_SHARED("0", "8", "16", "24", "1", "2", "4", "8", "2", "3")
// [Na, Nb, x2, x1, sum] -> [D2, D1, Na, Nb, ..] (X) or [D1, D2, Na, Nb, ..] (S)
#define SIMPS_G_X SIMPS_SINGLE("32", "40", "48", "56", "4") SIMPS_SINGLE("32", "40", "48", "56", "4")
#define SIMPS_G_S SIMPS_SHARED("32", "40", "48", "56", "16", "32", "64", "128", "4", "5")

// [D., D., N., N., x2, x1, sum] -> [V1, V2, x2, x1, sum], Vi = Ni/Di.
#define SIMPS_DIVIDE_SS "fdivrp %%st, %%st(2)\n\tfdivrp %%st, %%st(2)\n\t"
#define SIMPS_DIVIDE_XX "fdivrp %%st, %%st(2)\n\tfdivrp %%st, %%st(2)\n\tfxch %%st(1)\n\t"
#define SIMPS_DIVIDE_SX "fdivrp %%st, %%st(3)\n\tfdivrp %%st, %%st(1)\n\t"
#define SIMPS_DIVIDE_XS "fdivrp %%st, %%st(3)\n\tfdivrp %%st, %%st(1)\n\tfxch %%st(1)\n\t"
// [V1, V2, x2, x1, sum] -> [x2, sum + 4 V1 + 2 V2]
#define SIMPS_ACCUMULATE                                                                      \
    "fmuls 144(%[k])\n\tfaddp %%st, %%st(4)\n\t"                                              \
    "fmuls 148(%[k])\n\tfaddp %%st, %%st(3)\n\t"                                              \
    "fstp %%st(1)\n\t"

#define SIMPS_DEFINE_PAIR_KERNEL(name, fMode, gMode, hMode)                                          \
    void name(const FastOperands* k, long double* x, long double* sum, long double, std::int64_t pairs) { \
        const std::uint32_t doubles = k->doubles;                                                    \
        asm volatile("fldt %[s]\n\t"                                                                  \
                     "fldt %[x]\n\t"                                                                  \
                     ".p2align 4\n"                                                                   \
                     "1:\n\t" SIMPS_STEP(SIMPS_H_##hMode) SIMPS_F_##fMode SIMPS_G_##gMode             \
                         SIMPS_DIVIDE_##fMode##gMode SIMPS_ACCUMULATE "dec %[n]\n\t"                   \
                     "jnz 1b\n\t"                                                                     \
                     "fstpt %[x]\n\t"                                                                 \
                     "fstpt %[s]\n\t"                                                                 \
                     : [x] "+m"(*x), [s] "+m"(*sum), [n] "+r"(pairs)                                 \
                     : [k] "r"(k), [m] "r"(doubles)                                                   \
                     : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",   \
                       "st(7)");                                                                      \
    }

SIMPS_DEFINE_PAIR_KERNEL(KernelSSS, S, S, S)
SIMPS_DEFINE_PAIR_KERNEL(KernelXSS, X, S, S)
SIMPS_DEFINE_PAIR_KERNEL(KernelSXS, S, X, S)
SIMPS_DEFINE_PAIR_KERNEL(KernelSSX, S, S, X)
SIMPS_DEFINE_PAIR_KERNEL(KernelXSX, X, S, X)
SIMPS_DEFINE_PAIR_KERNEL(KernelSXX, S, X, X)

using Kernel = void (*)(const FastOperands*, long double*, long double*, long double, std::int64_t);
// Indexed by (h a double ? 4 : 0) + (G's coefficients doubles ? 2 : 0) + (F's ? 1 : 0).
constexpr Kernel kKernels[8] = {KernelSSS, KernelXSS, KernelSXS, KernelDoubles,
                                KernelSSX, KernelXSX, KernelSXX, KernelDoubles};

// The kernel for the operands, or null when some value cannot be split.
Kernel PrepareFast(const Coefficients& k, Extended h, FastOperands& out) {
    const Extended values[8] = {k.c, k.d, k.e, k.f, k.p, k.q, k.r, k.t};
    bool doublesF = true, doublesG = true;
    out.doubles = 0;
    for (int i = 0; i < 8; ++i) {
        if (!Split(values[i], out.hi[i], out.lo[i])) return nullptr;
        if (out.lo[i] == 0)
            out.doubles |= 1u << i;
        else
            (i < 4 ? doublesF : doublesG) = false;
    }
    out.four = 4.0f;
    out.two = 2.0f;
    if (doublesF && doublesG) return KernelDoubles;  // h stays in a register
    if (!Split(h, out.hHi, out.hLo)) return nullptr;
    return kKernels[(out.hLo == 0 ? 4 : 0) + (doublesG ? 2 : 0) + (doublesF ? 1 : 0)];
}

}  // namespace

// ---------------------------------------------------------------------------

Extended CalculationState::Integrand(Extended x) {
    fpu::ClearFlags();
    return CheckedIntegrand({c, d, e, f, p, q, r, t}, x);
}

void CalculationState::Report(std::int32_t n) const {
    if (hook_.callback != nullptr && !hook_.callback(hook_.context, n))
        throw ECalculationCancelled(std::string(LoadMessage(msg::kCancelled)));
}

Extended CalculationState::SimpsonSum(std::int32_t n) {
    const Coefficients k{c, d, e, f, p, q, r, t};

    fpu::ClearFlags();
    Extended atA = CheckedIntegrand(k, a);
    Extended atB = CheckedIntegrand(k, b);
    sum_ = Add(atA, atB);
    h_ = Div(Sub(b, a), Extended::FromInteger(n));
    x_ = a;

    // Interior points i = 1 .. n-1 in pairs (i odd, i + 1), weights 4 and 2.
    const std::int64_t interior = std::int64_t{n} - 1;
    std::int64_t pairs = interior > 0 ? interior / 2 : 0;

    FastOperands fast;
    const Kernel kernel = pairs > 0 ? PrepareFast(k, h_, fast) : nullptr;
    while (pairs > 0) {
        const std::int64_t count = std::min(pairs, kStretchPairs);
        const Extended startX = x_, startSum = sum_;
        RunChecked(
            [&] {
                long double xs = x_.value(), s = sum_.value();
                if (kernel != nullptr) {
                    kernel(&fast, &xs, &s, h_.value(), count);
                } else {
                    const long double h = h_.value();
                    for (std::int64_t j = 0; j < count; ++j) {
                        xs = xs + h;
                        s = PlainIntegrand(k, xs) * 4.0L + s;
                        xs = xs + h;
                        s = PlainIntegrand(k, xs) * 2.0L + s;
                    }
                }
                x_ = xs;
                sum_ = s;
                return sum_;
            },
            [&] {
                Extended xs = startX, s = startSum;
                for (std::int64_t j = 0; j < count; ++j) {
                    xs = Add(xs, h_);
                    s = Add(Mul(CheckedIntegrand(k, xs), kFour), s);
                    xs = Add(xs, h_);
                    s = Add(Mul(CheckedIntegrand(k, xs), kTwo), s);
                }
            });
        pairs -= count;
        if (pairs > 0) Report(n);
    }

    fpu::ClearFlags();
    if (interior > 0 && interior % 2 == 1) {  // the last point, i = n - 1, odd
        x_ = Add(x_, h_);
        sum_ = Add(Mul(CheckedIntegrand(k, x_), kFour), sum_);
    }
    return Mul(Mul(h_, sum_), kThird);
}

Extended CalculationState::Integrate(Extended eps, ProgressHook hook) {
    struct HookScope {
        CalculationState& state;
        ~HookScope() { state.hook_ = {}; }
    } scope{*this};
    hook_ = hook;

    std::int32_t n = 4;
    Report(n);
    Extended s = SimpsonSum(n);
    lastCount_ = n;
    for (;;) {
        const Extended previous = s;
        n = n + n;
        Report(n);
        s = SimpsonSum(n);
        fpu::ClearFlags();
        const Extended difference = Abs(Sub(s, previous));
        lastCount_ = n;
        lastDifference_ = difference;
        if (eps > difference) break;
        if (n >= maxSubintervals_) {
            throw EConvergenceError(
                FormatMessage(LoadMessage(msg::kNotConverged), {static_cast<long long>(n)}).value_or(""));
        }
    }

    fpu::ClearFlags();
    Extended quotient = Div(s, eps);
    quotient = Add(quotient, kRoundingShift);
    quotient = Sub(quotient, kRoundingShift);
    return Mul(quotient, eps);
}

}  // namespace simps
