#pragma once
// Integrals chosen as someone hostile would choose them, from a fixed seed:
// a pole at a limit or one unit (of the extended format) beside it, double
// and triple roots, factors that F and G share, complex pairs all but on
// the real axis, roots and coefficients over the whole exponent range. The
// structures are exact: roots and factors are short binary fractions, so
// that G's coefficients hold them exactly, and the verdict turns on the
// last unit of a limit. Unlike the planted problems (RandomProblems.h),
// nothing is known in advance: the tests decide the verdict by an exact
// count (RationalRoots.h) and the value by quadrature; the benchmark times
// them.

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/Quadrature.h"
#include "exact/RandomProblems.h"
#include "support/Random.h"

namespace simps::test {

// The extended value next to v toward +infinity (up) or -infinity, for a
// finite v whose neighbour is finite.
inline exact::Binary80 NextTo(exact::Binary80 v, bool up) {
    if (v.significand == 0) return {!up, 0, 1};  // the smallest denormal
    const bool away = up != v.sign;              // away from zero
    if (away) {
        if (++v.significand == 0) {  // past the top: 2^64 = 2^63 at the next exponent
            v.significand = 1ull << 63;
            ++v.biasedExponent;
        } else if (v.biasedExponent == 0 && v.significand == 1ull << 63) {
            v.biasedExponent = 1;  // from the largest denormal to the smallest normal
        }
    } else {
        if (v.biasedExponent > 1 && v.significand == 1ull << 63) {
            v.significand = ~0ull;
            --v.biasedExponent;
        } else {
            --v.significand;
            if (v.biasedExponent == 1 && v.significand < 1ull << 63) v.biasedExponent = 0;
        }
    }
    return v;
}

class Hostile {
public:
    explicit Hostile(std::uint64_t seed) : random_(seed) {}

    struct Made {
        exact::Problem problem;
        std::string description;
    };

    Made Make() {
        for (;;) {
            Made made;
            if (Try(made)) return made;
        }
    }

private:
    // k 2^e with |k| < 2^12 (k != 0 unless allowed), in MPFR: products of
    // three such values stay exact in the extended format's 64 bits.
    void Short(MpfrNumber& x, long e, bool zeroAllowed = false) {
        int k;
        do k = random_.Below(8191) - 4095;
        while (k == 0 && !zeroAllowed);
        mpfr_set_si_2exp(x.x, k, e, MPFR_RNDN);
    }

    // The coefficients, from x^3 down, as extended values; false where one
    // falls outside the normal range.
    static bool ToFields(const std::vector<MpfrNumber>& poly, std::array<exact::Binary80, 4>& out) {
        out = {};
        for (std::size_t i = 0; i < poly.size() && i < 4; ++i) {
            const mpfr_t& c = poly[poly.size() - 1 - i].x;
            if (mpfr_zero_p(c)) continue;
            const long e = mpfr_get_exp(c);
            if (e > 16384 || e < -16380) return false;
            out[3 - i] = ToBinary(c);
        }
        return true;
    }

    bool Try(Made& made) {
        if (random_.Below(7) == 0) {  // every field anywhere in the range
            exact::Problem& p = made.problem;
            for (exact::Binary80* v : {&p.a, &p.b, &p.c, &p.d, &p.e, &p.f, &p.p, &p.q, &p.r, &p.t})
                *v = WideValue(random_);
            if (random_.Below(2) == 0) p.b = NextTo(p.a, random_.Below(2) == 0);
            made.description = "wide fields";
            return true;
        }
        // The roots' scale 2^e: moderate, or anywhere in the range.
        const bool wide = random_.Below(3) == 0;
        const long e = wide ? static_cast<long>(random_.Between(-5000, 5000)) : random_.Below(81) - 40;
        const long base = e - 12;  // short roots k 2^base
        auto spread = [&](long range) { return wide ? static_cast<long>(random_.Between(-range, range)) : 0L; };
        std::vector<MpfrNumber> g(1, MpfrNumber(600)), f(1, MpfrNumber(600));
        Short(g[0], spread(4000) + random_.Below(81) - 40);
        Short(f[0], spread(4000) + random_.Below(81) - 40);
        MpfrNumber root(600), other(600), limit(600), B(600), C(600), term(600);
        Short(root, base);
        std::string shape;
        switch (random_.Below(6)) {
            case 0:  // three simple roots, the others perhaps far
                TimesLinear(g, root);
                for (int i = 0; i < 2; ++i) {
                    Short(other, base + (random_.Below(3) == 0 ? spread(4000) + random_.Below(200) - 100 : 0));
                    TimesLinear(g, other);
                }
                shape = "three roots";
                break;
            case 1:  // a root and x^2 + B x + C with no real root
                TimesLinear(g, root);
                Short(B, base, true);  // B / 2
                mpfr_sqr(C.x, B.x, MPFR_RNDN);
                Short(term, 2 * base);
                mpfr_abs(term.x, term.x, MPFR_RNDN);
                mpfr_add(C.x, C.x, term.x, MPFR_RNDN);
                mpfr_mul_2si(B.x, B.x, 1, MPFR_RNDN);
                TimesQuadratic(g, B, C);
                shape = "a root and a pair";
                break;
            case 2:  // a double root
                TimesLinear(g, root);
                TimesLinear(g, root);
                Short(other, base);
                TimesLinear(g, other);
                shape = "a double root";
                break;
            case 3:  // a triple root
                for (int i = 0; i < 3; ++i) TimesLinear(g, root);
                shape = "a triple root";
                break;
            case 4: {  // a pair near the axis: (x - alpha)^2 + beta^2, beta = |alpha| 2^-k
                const int k = 1 + random_.Below(90);
                mpfr_mul_si(B.x, root.x, -2, MPFR_RNDN);
                mpfr_mul_2si(term.x, root.x, -k, MPFR_RNDN);
                mpfr_sqr(term.x, term.x, MPFR_RNDN);
                mpfr_sqr(C.x, root.x, MPFR_RNDN);
                mpfr_add(C.x, C.x, term.x, MPFR_RNDN);
                TimesQuadratic(g, B, C);
                if (random_.Below(2) == 0) {
                    Short(other, base + spread(4000) + random_.Below(400) - 200);
                    TimesLinear(g, other);
                }
                shape = "a pair 2^-" + std::to_string(k) + " from the axis";
                break;
            }
            default:  // a factor that F shares
                TimesLinear(g, root);
                TimesLinear(f, root);
                Short(other, base);
                TimesLinear(g, other);
                if (random_.Below(2) == 0) {
                    Short(other, base);
                    TimesLinear(g, other);
                }
                shape = "a common factor";
                break;
        }
        // F: up to two more short roots, or more of its own.
        for (std::size_t i = f.size(); i < 4 && random_.Below(3) != 0; ++i) {
            Short(other, base + random_.Below(21) - 10);
            TimesLinear(f, other);
        }
        std::array<exact::Binary80, 4> fb, gb;
        if (!ToFields(f, fb) || !ToFields(g, gb)) return false;

        // The limits: one at the root, one or two units beside it (either
        // side), or a short distance away; or both around the root.
        const exact::Binary80 at = ToBinary(root.x);
        const int where = random_.Below(5);
        const bool up = random_.Below(2) == 0;
        Short(limit, base + random_.Below(30) - 15);
        mpfr_add(limit.x, limit.x, root.x, MPFR_RNDN);
        exact::Binary80 a = at, b = ToBinary(limit.x);
        if (where == 1) a = NextTo(at, up);
        if (where == 2) a = NextTo(NextTo(at, up), up);
        if (where == 3) {
            Short(other, base + random_.Below(30) - 15);
            mpfr_add(other.x, other.x, root.x, MPFR_RNDN);
            a = ToBinary(other.x);
        }
        if (where == 4) {  // around the root: root - (limit - root)
            mpfr_sub(other.x, root.x, limit.x, MPFR_RNDN);
            mpfr_add(other.x, other.x, root.x, MPFR_RNDN);
            a = ToBinary(other.x);
        }
        if (random_.Below(4) == 0) std::swap(a, b);
        made.problem = {a, b, fb[0], fb[1], fb[2], fb[3], gb[0], gb[1], gb[2], gb[3]};
        static const char* const kWhere[] = {"at the root", "one unit beside it", "two units beside it",
                                             "a short distance away", "around it"};
        made.description = shape + " about 2^" + std::to_string(e) + ", a limit " + kWhere[where];
        return true;
    }

    Random random_;
};

}  // namespace simps::test
