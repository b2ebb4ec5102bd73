// The closed form evaluated in binary floating point.
//
// What can be had exactly is computed in binary fractions and rounded once:
// the polynomial part, the arguments of logarithms, a quadratic's or cubic's
// depressed coefficients and discriminant, its values and Taylor coefficients
// at the limits. What is left in floating point is well conditioned by
// construction: logarithms of ratios near 1 go through log1p with an exactly
// known argument; the two roots nearest each other are integrated together as
// one quadratic factor (arc tangent, or artanh of a small argument); the
// distance of a root from a nearby limit comes from Newton's method on G
// shifted to that limit; an interval far from every root takes the Laurent
// series of the integrand instead of partial fractions, whose terms would
// cancel there. Cancellation between the terms remains possible; it is
// caught by evaluating at two precisions and raising both until they agree.
// Where that fails at the first two, G's roots far from the interval are
// split from the near ones, so that each part is a series without
// cancellation (see NearFarPart), before higher precisions are tried.
//
// This file builds the plan's depressed parts and runs the climb over the
// plan and the other forms; the forms themselves are in CubicRoots.h,
// DepressedParts.h and NearFarSplit.h, the climb in PrecisionClimb.h. It is
// the one file that instantiates their templates, at each precision.

#include "exact/ClosedForm.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "exact/CubicRoots.h"
#include "exact/DepressedParts.h"
#include "exact/IntegralTerms.h"
#include "exact/Multiprecision.h"
#include "exact/NearFarSplit.h"
#include "exact/PrecisionClimb.h"
#include "exact/ValueBounds.h"

namespace simps::exact {

namespace {

// The integral of F(m + u) / G(m + u) from -h to h by its Taylor series
// about the middle m, term by term (AddSeriesIntegral): where every root of G
// lies farther than 2^bitsPerTerm h from m, the integrand is one smooth
// function there and its series converges that fast, while partial fractions
// would be logarithms of ratios near 1 that cancel against each other and
// against the polynomial part.
template <class T>
Evaluation<T> TaylorIntegral(const TaylorPart& t) {
    const std::array<T, 4> f = Coefficients<T>(t.F), g = Coefficients<T>(t.G);
    const int terms = static_cast<int>((std::numeric_limits<T>::digits + 24) / t.bitsPerTerm) + 4;
    Evaluation<T> sum;
    AddSeriesIntegral<T>(sum, {f.begin(), f.end()}, {g.begin(), g.end()}, ToFloat<T>(t.h),
                         static_cast<std::size_t>(terms));
    return sum;
}

// The plan's value at precision T: its rational part, each logarithm, and
// each depressed part by the form that suits it (in the order they were
// added, so that every precision sums the same terms alike).
template <class T>
Evaluation<T> PlanValue(const Plan& plan, const std::vector<DepressedPartData>& parts) {
    Evaluation<T> e;
    e.Add(ToFloat<T>(plan.rational));
    for (const LogPart& term : plan.logs) {
        const T log = term.lessLinear
                          ? Log1pLessLinear<T>(ToFloat<T>(Ratio{term.argument.numerator - term.argument.denominator,
                                                                term.argument.denominator}))
                          : LogOf<T>(term.argument);
        e.Add(ToFloat<T>(term.coefficient) * log);
    }
    for (const DepressedPartData& d : parts) {
        if (d.part->inX) {
            const Evaluation<T> part = PartialFractionsInX<T>(d);
            e.value += part.value;
            e.magnitude += part.magnitude;
            continue;
        }
        const Evaluation<T> part = d.far                ? LaurentIntegral<T>(d)
                                   : d.part->degree == 2 ? QuadraticIntegral<T>(d)
                                                         : CubicIntegral<T>(d);
        T scale = ToFloat<T>(d.part->scale);
        if (d.part->negate) scale = -scale;
        e.value += part.value / scale;
        e.magnitude += part.magnitude / abs(scale);
    }
    return e;
}

}  // namespace

// The substitution X = n gn x + g(n-1) has binary coefficients, so that the
// depressed G, its discriminant, the numerator and the limits in X are all
// exact binary fractions, and a monic G without its next-highest power has
// the simplest partial fractions (a quadratic's roots symmetric about 0, a
// cubic's factors by Factor). It costs the limits the bits of the shift
// g(n-1) / (n gn); where that is more than 40 bits, the part stays in x.
void AddProperFraction(const DyadicPolynomial& G, const DyadicPolynomial& R, const Dyadic& s, const Dyadic& lo,
                       const Dyadic& hi, Plan& plan) {
    const int n = G.Degree();
    if (n == 1) {
        // R0 / (s (g1 x + g0)): (R0 / (s g1)) ln(G(hi) / G(lo)).
        plan.logs.push_back({Ratio{R[0], s * G[1]}, Ratio{G(hi), G(lo)}});
        return;
    }
    DepressedPart part;
    part.degree = n;
    const Dyadic &gn = G[n], &gm = G[n - 1];
    if (n == 2) {
        // X = 2 g2 x + g1: 4 g2 G = X^2 - discriminant, and dx / G = 2 dX / (X^2 + P).
        part.P = -Discriminant(G);
        // 2 R((X - g1) / (2 g2)) = (r1 (X - g1) + 2 g2 r0) / g2
        part.numerator[1] = R[1];
        part.numerator[0] = Dyadic(2) * gn * R[0] - R[1] * gm;
        part.scale = gn * s;
    } else {
        // X = 3 g3 x + g2: 27 g3^2 G = X^3 + P X + Q, and dx / G = 9 g3 dX / (X^3 + P X + Q).
        Depress(G, part.P, part.Q, part.discriminant);
        // 9 g3 R((X - g2) / (3 g3)) = (r2 (X - g2)^2 + 3 g3 r1 (X - g2) + 9 g3^2 r0) / g3
        part.numerator[2] = R[2];
        part.numerator[1] = Dyadic(-2) * gm * R[2] + Dyadic(3) * gn * R[1];
        part.numerator[0] = R[2] * gm * gm - Dyadic(3) * gn * gm * R[1] + Dyadic(9) * gn * gn * R[0];
        part.scale = gn * s;
    }
    part.Xa = Dyadic(n) * gn * lo + gm;
    part.Xb = Dyadic(n) * gn * hi + gm;
    // The shift gm / (n gn) against the limits: 2^40 times larger, X keeps
    // 40 bits fewer of [lo, hi] than x does.
    const Dyadic reach = Abs(lo) < Abs(hi) ? Abs(hi) : Abs(lo);
    if (!gm.IsZero() && gm.Log2() - Dyadic(n).Log2() - gn.Log2() - 1 > reach.Log2() + 40) {
        part.inX = DepressedPart::InX{G, R, s, lo, hi};
        plan.parts.push_back(part);
        return;
    }
    if (part.Xb < part.Xa) {
        std::swap(part.Xa, part.Xb);
        part.negate = true;
    }
    if (n == 3 && part.Q.IsZero()) {
        // X (X^2 + P): N / (X (X^2 + P)) = (N0 / P) / X + ((N2 P - N0) X + N1 P) / (P (X^2 + P)).
        const Dyadic N0 = part.numerator[0];
        const Ratio coefficient{part.negate ? -N0 : N0, part.P * part.scale};
        plan.logs.push_back({coefficient, Ratio{part.Xb, part.Xa}});
        part.degree = 2;
        part.numerator[0] = part.numerator[1] * part.P;
        part.numerator[1] = part.numerator[2] * part.P - N0;
        part.numerator[2] = Dyadic(0);
        part.scale = part.scale * part.P;
    }
    plan.parts.push_back(part);
}

void EvaluatePlan(const Plan& plan, const std::optional<TaylorPart>& taylor, const std::optional<NearFarPart>& split,
                  const std::vector<Root>& roots, Decimal& value, int& digits) {
    std::vector<DepressedPartData> parts;
    for (const DepressedPart& part : plan.parts) parts.push_back(PrepareDepressedPart(part));
    const auto evaluate = [&]<class T>() { return PlanValue<T>(plan, parts); };
    // Two more digits than promised, so that the rounding to the promised
    // digits is decided by digits that the precisions agree on.
    const double wanted = Integral::kValueDigits + 2;
    const int shown = Integral::kValueDigits + 5;
    Answer answer;
    // A form's answer replaces the one at hand where it has more digits that
    // the bounds leave standing.
    const auto consider = [&](Answer other) {
        if (other.agreed > 0 && split && !WithinBounds(split->F, split->G, split->lo, split->hi, roots, other.value))
            other.agreed = 0;
        if (other.agreed > answer.agreed) answer = std::move(other);
    };
    // Where another form is at hand, the plan's higher precisions are tried last.
    const bool others = taylor || split;
    consider(Climb(evaluate, wanted, shown, 0, others));
    if (answer.agreed < wanted && taylor) {
        const auto series = [&]<class T>() { return TaylorIntegral<T>(*taylor); };
        consider(FirstPair(series, shown, 0));
    }
    if (answer.agreed < wanted && split) {
        const NearFarData data = PrepareNearFar(*split);
        const auto evaluateSplit = [&]<class T>() { return NearFarIntegral<T>(data); };
        // Its terms do not cancel: the first precisions suffice, and the
        // page's core stays small without the higher ones.
        consider(FirstPair(evaluateSplit, shown, 0));
    }
    if (answer.agreed < wanted && others) consider(Climb(evaluate, wanted, shown, 0));
    value = answer.value;
    digits = static_cast<int>(std::min<double>(Integral::kValueDigits, std::floor(answer.agreed) - 2));
    if (digits < 0) digits = 0;
}

std::vector<Root> NumericRoots(const DyadicPolynomial& G) {
    const std::optional<DepressedCubic> cubic = DepressedCubicOf(G);
    const auto evaluate = [&]<class T>() { return RootsOf<T>(G, cubic); };
    const Answer answer = Climb(evaluate, Integral::kRootDigits + 2, Integral::kRootDigits, Integral::kRootDigits);
    std::vector<Root> roots;
    for (const auto& pair : answer.roots) {
        Root root;
        root.real = pair[0];
        root.imaginary = pair[1];
        root.realApprox = root.real.ToDouble();
        root.imaginaryApprox = root.imaginary.ToDouble();
        roots.push_back(root);
    }
    return roots;
}

}  // namespace simps::exact
