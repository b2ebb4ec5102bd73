// The engine's loops on the x87 unit: checked operations kept in order by
// register barriers, and hand-scheduled stretches. Built only where Extended is
// the unit's own format.

#include <cfloat>
#include <cstddef>
#include <new>

#include "engine/Stretch.h"
#include "numeric/ExtendedX87.h"
#include "numeric/Fpu.h"

namespace simps::engine {

namespace {

// ---------------------------------------------------------------------------
// Checked arithmetic: each operation followed by CheckStep.

// The operand becomes known to the compiler only here, after every check
// before it: no operation can be moved above the check of an earlier one.
inline long double Fresh(Extended v) {
    long double x = ToX87(v);
    asm volatile("" : "+t"(x));
    return x;
}

inline Extended Checked(long double r) {
    const Extended v = FromX87(r);
    CheckStep(v);
    return v;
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
    const long double x = ToX87(v);
    if (!(__builtin_fabsl(x) <= DBL_MAX)) return false;
    double h = static_cast<double>(x);
    long double rest = x - static_cast<long double>(h);  // exact
    if (!(__builtin_fabsl(rest) <= DBL_MAX)) return false;
    double l = static_cast<double>(rest);
    if (static_cast<long double>(l) != rest) return false;
    if (l == 0) l = -0.0;
    if (!FromX87(static_cast<long double>(h) + static_cast<long double>(l)).identical(v)) return false;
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

// For a parallel sum of two threads over polynomials of doubles: the helper
// evaluates the first point of every pair, [x, h] -> [x + 2h, h], storing
// F(x + h)/G(x + h) at values[2j]; the caller takes that value and evaluates
// the second point itself, [x, h, sum] -> [x + 2h, h, sum'].
#define SIMPS_EVALUATE_ONLY                                                                   \
    "fldl 0(%[k])\n\tfmul %%st(1), %%st\n\tfaddl 8(%[k])\n\tfmul %%st(1), %%st\n\t"         \
    "faddl 16(%[k])\n\tfmul %%st(1), %%st\n\tfaddl 24(%[k])\n\t"                           \
    "fldl 32(%[k])\n\tfmul %%st(2), %%st\n\tfaddl 40(%[k])\n\tfmul %%st(2), %%st\n\t"       \
    "faddl 48(%[k])\n\tfmul %%st(2), %%st\n\tfaddl 56(%[k])\n\t"                           \
    "fdivrp %%st, %%st(1)\n\t"

void EvaluateFirstDoubles(const FastOperands* k, long double* x, long double h, Extended* values,
                          std::int64_t pairs) {
    static_assert(sizeof(Extended) == 16);
    asm volatile("fldt %[h]\n\t"
                 "fldt %[x]\n\t"
                 ".p2align 4\n"
                 "1:\n\t"
                 "fadd %%st(1), %%st\n\t" SIMPS_EVALUATE_ONLY
                 "fstpt (%[v])\n\t"
                 "fadd %%st(1), %%st\n\t"
                 "add $32, %[v]\n\t"
                 "dec %[n]\n\t"
                 "jnz 1b\n\t"
                 "fstpt %[x]\n\t"
                 "fstp %%st(0)\n\t"
                 : [x] "+m"(*x), [n] "+r"(pairs), [v] "+r"(values)
                 : [k] "r"(k), [h] "m"(h)
                 : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

void SumSecondDoubles(const FastOperands* k, long double* x, long double* sum, long double h,
                      const Extended* values, std::int64_t pairs) {
    asm volatile("fldt %[s]\n\t"
                 "fldt %[h]\n\t"
                 "fldt %[x]\n\t"
                 ".p2align 4\n"
                 "1:\n\t"
                 "fadd %%st(1), %%st\n\t"
                 "fldt (%[v])\n\t"
                 "fmuls 144(%[k])\n\t"
                 "faddp %%st, %%st(3)\n\t" SIMPS_POINT("148") "add $32, %[v]\n\t"
                 "dec %[n]\n\t"
                 "jnz 1b\n\t"
                 "fstpt %[x]\n\t"
                 "fstp %%st(0)\n\t"
                 "fstpt %[s]\n\t"
                 : [x] "+m"(*x), [s] "+m"(*sum), [n] "+r"(pairs), [v] "+r"(values)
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


// ---------------------------------------------------------------------------
// Loops in plain long double code for the threads of a parallel sum, where the
// points of one thread are independent of each other and the unit overlaps
// them by itself. Coefficients come from their double halves where they split
// (hi alone when all four of a polynomial are doubles), else from memory.

struct Halves {
    const FastOperands& o;
    template <int i, bool doubles>
    long double Get() const {
        if constexpr (doubles)
            return static_cast<long double>(o.hi[i]);
        else
            return static_cast<long double>(o.hi[i]) + static_cast<long double>(o.lo[i]);  // exact
    }
};

template <bool doublesF, bool doublesG>
struct SplitIntegrand {
    Halves k;
    long double operator()(long double x) const {
        long double n = k.Get<0, doublesF>() * x;
        n = n + k.Get<1, doublesF>();
        n = n * x;
        n = n + k.Get<2, doublesF>();
        n = n * x;
        n = n + k.Get<3, doublesF>();
        long double d = k.Get<4, doublesG>() * x;
        d = d + k.Get<5, doublesG>();
        d = d * x;
        d = d + k.Get<6, doublesG>();
        d = d * x;
        d = d + k.Get<7, doublesG>();
        return n / d;
    }
    // Two points at once, their operations interleaved for the unit to overlap.
    void Two(long double x1, long double x2, long double& v1, long double& v2) const {
        long double n1 = k.Get<0, doublesF>() * x1, n2 = k.Get<0, doublesF>() * x2;
        n1 = n1 + k.Get<1, doublesF>(), n2 = n2 + k.Get<1, doublesF>();
        n1 = n1 * x1, n2 = n2 * x2;
        n1 = n1 + k.Get<2, doublesF>(), n2 = n2 + k.Get<2, doublesF>();
        n1 = n1 * x1, n2 = n2 * x2;
        n1 = n1 + k.Get<3, doublesF>(), n2 = n2 + k.Get<3, doublesF>();
        long double d1 = k.Get<4, doublesG>() * x1, d2 = k.Get<4, doublesG>() * x2;
        d1 = d1 + k.Get<5, doublesG>(), d2 = d2 + k.Get<5, doublesG>();
        d1 = d1 * x1, d2 = d2 * x2;
        d1 = d1 + k.Get<6, doublesG>(), d2 = d2 + k.Get<6, doublesG>();
        d1 = d1 * x1, d2 = d2 * x2;
        d1 = d1 + k.Get<7, doublesG>(), d2 = d2 + k.Get<7, doublesG>();
        v1 = n1 / d1;
        v2 = n2 / d2;
    }
};

struct WholeIntegrand {
    long double c, d, e, f, p, q, r, t;
    long double operator()(long double x) const {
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
    void Two(long double x1, long double x2, long double& v1, long double& v2) const {
        v1 = (*this)(x1);
        v2 = (*this)(x2);
    }
};

template <class F>
void EvaluateWith(const F& integrand, long double h, Extended& x, std::int64_t points, Share share,
                  Extended* values) {
    long double xs = ToX87(x);
    if (points <= 0) return;
    if (share.count == 2) {  // every other point: no counter
        std::int64_t j = share.index;
        if (j == 1) xs = xs + h;
        for (; j + 1 < points; j += 2) {
            xs = xs + h;
            values[j] = FromX87(integrand(xs));
            xs = xs + h;
        }
        if (j < points) {
            xs = xs + h;
            values[j] = FromX87(integrand(xs));
        }
    } else {
        int slot = 0;
        for (std::int64_t j = 0; j < points; ++j) {
            xs = xs + h;
            if (slot == share.index) values[j] = FromX87(integrand(xs));
            if (++slot == share.count) slot = 0;
        }
    }
    x = FromX87(xs);
}

template <class F>
void SumWith(const F& integrand, long double h, Extended& x, Extended& sum, std::int64_t points, Share share,
             const Extended* values) {
    long double xs = ToX87(x), s = ToX87(sum);
    const long double four = 4.0L, two = 2.0L;
    if (share.count == 2 && share.index == 1) {  // own the even positions, take the odd ones
        std::int64_t j = 0;
        for (; j + 3 < points; j += 4) {
            const long double x1 = xs + h;
            const long double x2 = x1 + h;
            const long double x3 = x2 + h;
            const long double x4 = x3 + h;
            xs = x4;
            long double v2, v4;
            integrand.Two(x2, x4, v2, v4);
            s = ToX87(values[j]) * four + s;
            s = v2 * two + s;
            s = ToX87(values[j + 2]) * four + s;
            s = v4 * two + s;
        }
        for (; j + 1 < points; j += 2) {
            xs = xs + h;
            s = ToX87(values[j]) * four + s;
            xs = xs + h;
            s = integrand(xs) * two + s;
        }
    } else if (share.count == 2 && share.index == 0) {
        for (std::int64_t j = 0; j + 1 < points; j += 2) {
            xs = xs + h;
            s = integrand(xs) * four + s;
            xs = xs + h;
            s = ToX87(values[j + 1]) * two + s;
        }
    } else {
        int slot = 0;
        for (std::int64_t j = 0; j < points; ++j) {
            xs = xs + h;
            const long double v = slot == share.index ? integrand(xs) : ToX87(values[j]);
            s = v * (j % 2 == 0 ? four : two) + s;
            if (++slot == share.count) slot = 0;
        }
    }
    x = FromX87(xs);
    sum = FromX87(s);
}

// Loop choices in Stretches::kernel_ besides an index into kKernels.
constexpr int kWhole = -1;  // some value does not split: plain long double from memory
constexpr int kAllDoubles = 3;  // F's and G's coefficients doubles: KernelDoubles, h in a register

const FastOperands& Operands(const unsigned char* backend) {
    return *reinterpret_cast<const FastOperands*>(backend);
}

// Calls `body` with the integrand functor for the operands.
template <class Body>
void WithIntegrand(const Coefficients& k, const unsigned char* backend, int kernel, Body&& body) {
    if (kernel == kWhole) {
        body(WholeIntegrand{ToX87(k.c), ToX87(k.d), ToX87(k.e), ToX87(k.f), ToX87(k.p), ToX87(k.q), ToX87(k.r),
                            ToX87(k.t)});
        return;
    }
    const Halves halves{Operands(backend)};
    switch (kernel & 3) {  // bit 0: F's coefficients doubles, bit 1: G's
        case 0: body(SplitIntegrand<false, false>{halves}); break;
        case 1: body(SplitIntegrand<true, false>{halves}); break;
        case 2: body(SplitIntegrand<false, true>{halves}); break;
        default: body(SplitIntegrand<true, true>{halves}); break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

Extended CheckedAdd(Extended a, Extended b) { return Checked(Fresh(a) + Fresh(b)); }
Extended CheckedSub(Extended a, Extended b) { return Checked(Fresh(a) - Fresh(b)); }
Extended CheckedMul(Extended a, Extended b) { return Checked(Fresh(a) * Fresh(b)); }
Extended CheckedDiv(Extended a, Extended b) { return Checked(Fresh(a) / Fresh(b)); }

Stretches::Stretches(const Coefficients& k, Extended h) : k_(k), h_(h) {
    static_assert(sizeof(FastOperands) <= kBackendBytes);
    static_assert(alignof(FastOperands) <= 64);
    auto* fast = new (backend_) FastOperands;
    const Kernel chosen = PrepareFast(k, h, *fast);
    kernel_ = kWhole;
    for (int i = 0; i < 8; ++i)
        if (chosen == kKernels[i]) kernel_ = (chosen == KernelDoubles) ? kAllDoubles : i;
}

bool Stretches::Fast() const { return kernel_ != kWhole; }

void Stretches::Pairs(Extended& x, Extended& sum, std::int64_t pairs) const {
    long double xs = ToX87(x), s = ToX87(sum);
    if (kernel_ != kWhole) {
        const FastOperands& fast = Operands(backend_);
        const Kernel kernel = kernel_ == kAllDoubles ? KernelDoubles : kKernels[kernel_];
        kernel(&fast, &xs, &s, ToX87(h_), pairs);
    } else {
        const WholeIntegrand integrand{ToX87(k_.c), ToX87(k_.d), ToX87(k_.e), ToX87(k_.f),
                                       ToX87(k_.p), ToX87(k_.q), ToX87(k_.r), ToX87(k_.t)};
        const long double h = ToX87(h_);
        for (std::int64_t j = 0; j < pairs; ++j) {
            xs = xs + h;
            s = integrand(xs) * 4.0L + s;
            xs = xs + h;
            s = integrand(xs) * 2.0L + s;
        }
    }
    x = FromX87(xs);
    sum = FromX87(s);
}

void Stretches::Evaluate(Extended& x, std::int64_t points, Share share, Extended* values) const {
    if (kernel_ == kAllDoubles && share.count == 2 && share.index == 0 && points % 2 == 0 && points > 0) {
        long double xs = ToX87(x);
        EvaluateFirstDoubles(&Operands(backend_), &xs, ToX87(h_), values, points / 2);
        x = FromX87(xs);
        return;
    }
    WithIntegrand(k_, backend_, kernel_,
                  [&](const auto& integrand) { EvaluateWith(integrand, ToX87(h_), x, points, share, values); });
}

void Stretches::Sum(Extended& x, Extended& sum, std::int64_t points, Share share, const Extended* values) const {
    if (kernel_ == kAllDoubles && share.count == 2 && share.index == 1 && points % 2 == 0 && points > 0) {
        long double xs = ToX87(x), s = ToX87(sum);
        SumSecondDoubles(&Operands(backend_), &xs, &s, ToX87(h_), values, points / 2);
        x = FromX87(xs);
        sum = FromX87(s);
        return;
    }
    WithIntegrand(k_, backend_, kernel_, [&](const auto& integrand) {
        SumWith(integrand, ToX87(h_), x, sum, points, share, values);
    });
}

}  // namespace simps::engine
