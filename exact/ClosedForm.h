#pragma once
// The numeric half of the exact module: the closed form of the integral and
// the irrational roots of G, in binary floating point at a precision that is
// raised until two precisions agree.

#include <optional>
#include <vector>

#include "exact/Dyadic.h"

namespace simps::exact {

// coefficient * ln(argument), argument > 0; with `lessLinear`,
// coefficient * (ln(argument) - (argument - 1)), for an argument near 1
// whose linear term the caller has added exactly elsewhere.
struct LogPart {
    Ratio coefficient, argument;
    bool lessLinear = false;
};

// The integral from Xa to Xb (Xa < Xb) of N(X) / (scale * G(X)), negated when
// `negate`. G = X^3 + P X + Q (degree 3) or X^2 + P (degree 2): monic, without
// the next-highest power, square-free, no root in [Xa, Xb]; deg N < deg G.
// Evaluated by the forms of exact/DepressedParts.h.
struct DepressedPart {
    int degree = 0;
    Dyadic P, Q;
    Dyadic discriminant;  // degree 3: -4 P^3 - 27 Q^2
    DyadicPolynomial numerator;
    Dyadic scale = Dyadic(1);
    Dyadic Xa, Xb;
    bool negate = false;
    // The same integral in x, R(x) / (s G(x)) over [lo, hi], for when the
    // shift to X is so large against [lo, hi] that X keeps too few of the
    // bits that tell the limits and the nearer roots apart: then the
    // partial fractions over the roots in x are used instead.
    struct InX {
        DyadicPolynomial G, R;
        Dyadic s, lo, hi;
    };
    std::optional<InX> inX;
};

// The integral of F(x) / G(x) from m - h to m + h as the integral of the
// Taylor series of F(m + u) / G(m + u), for every root of G far from m
// compared with h; `bitsPerTerm` bits are gained a term.
struct TaylorPart {
    DyadicPolynomial F, G;  // shifted to m
    Dyadic h;
    long bitsPerTerm = 0;
};

// The integral of F(x) / G(x) over [lo, hi] with G's roots split by their
// distance from the interval: the far ones (eight half-widths from its
// middle or more) and the polynomial part make one smooth function, taken by
// its Taylor series about the middle; the near ones' partial fractions are
// taken by their Laurent series about the near roots' centre where [lo, hi]
// lies far from them all, else as logarithms and powers. Neither the
// polynomial part against a far root's logarithm nor the logarithms of a
// tight cluster of roots seen from afar then cancel. Evaluated by
// exact/NearFarSplit.h.
struct NearFarPart {
    DyadicPolynomial F, G;  // no common factor; G of degree 1 to 3 without a root in [lo, hi]
    Dyadic lo, hi;
    std::vector<std::pair<Ratio, int>> exactRoots;  // roots of G known exactly, with their multiplicities
    // G's other roots: those of this square-free factor of degree 0, 2 or 3.
    DyadicPolynomial rest = DyadicPolynomial({Dyadic(1), Dyadic(0), Dyadic(0), Dyadic(0)});
};

// The integral as the sum of an exact rational, logarithms, and depressed parts.
struct Plan {
    Ratio rational{Dyadic(0), Dyadic(1)};
    std::vector<LogPart> logs;
    std::vector<DepressedPart> parts;

    bool IsRational() const { return logs.empty() && parts.empty(); }
};

// Adds to `plan` the integral over [lo, hi] (lo < hi) of R(x) / (s G(x)):
// G square-free of degree 1 to 3 with no root in [lo, hi], deg R < deg G, s != 0.
// Degrees 2 and 3 go to X = 2 g2 x + g1 or X = 3 g3 x + g2, where G becomes
// depressed with binary coefficients.
void AddProperFraction(const DyadicPolynomial& G, const DyadicPolynomial& R, const Dyadic& s, const Dyadic& lo,
                       const Dyadic& hi, Plan& plan);

// The value of the plan to Integral::kValueDigits significant digits where
// the two highest precisions tried agree that far; `digits` tells how far they
// agree. When the plan's terms cancel too much at the first precisions, the
// Taylor series and the split, where given, are tried before higher precisions.
// A form's value that the bounds of exact/ValueBounds.h refute (for the
// split's F, G and interval, and G's `roots`) counts as no digits.
void EvaluatePlan(const Plan& plan, const std::optional<TaylorPart>& taylor, const std::optional<NearFarPart>& split,
                  const std::vector<Root>& roots, Decimal& value, int& digits);

// The roots of a square-free G of degree 2 or 3, each of multiplicity 1:
// real ones in increasing order, then one of each complex pair, to
// Integral::kRootDigits digits.
std::vector<Root> NumericRoots(const DyadicPolynomial& G);

}  // namespace simps::exact
