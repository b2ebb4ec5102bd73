// The verdict, decided in exact rational arithmetic, and the closed form's
// exact half: the reduced fraction, the factors of G, the partial fractions.

#include <algorithm>
#include <utility>

#include "exact/ClosedForm.h"
#include "exact/Polynomial.h"

namespace simps::exact {

namespace {

bool IsFinite(const Binary80& v) { return (v.biasedExponent & 0x7FFF) != 0x7FFF; }

// G = linear factors (x - root)^multiplicity times `rest`: monic, of degree
// 0, 2 or 3, square-free, prime to the linear factors, with no root known to
// be rational.
struct Factorization {
    std::vector<std::pair<Rational, int>> linear;
    Polynomial rest = Polynomial::Constant(1);
};

// Splits off the rational root `root` of the monic square-free `g`.
Factorization SplitRoot(const Polynomial& g, const Rational& root) {
    Factorization f;
    f.linear.push_back({root, 1});
    Polynomial quotient, remainder;
    Polynomial::Divide(g, Polynomial::Linear(root), quotient, remainder);
    f.rest = quotient;
    return f;
}

// A monic square-free quadratic whose roots are rational when it has a root 0.
Factorization FactorQuadratic(const Polynomial& g) {
    if (g[0] == 0) {
        Factorization f;
        f.linear = {{Rational(0), 1}, {-g[1], 1}};
        return f;
    }
    Factorization f;
    f.rest = g;
    return f;
}

Factorization Factor(const Polynomial& g) {
    Factorization f;
    const int n = g.Degree();
    if (n <= 0) return f;
    if (n == 1) {
        f.linear.push_back({-g[0], 1});
        return f;
    }
    const Polynomial h = Polynomial::Gcd(g, g.Derivative());
    if (h.Degree() == 2) {  // a triple root
        f.linear.push_back({-g[2] / 3, 3});
        return f;
    }
    if (h.Degree() == 1) {  // a double root, and for a cubic a simple one beside it
        const Rational root = -h[0];
        f.linear.push_back({root, 2});
        if (n == 3) f.linear.push_back({-g[2] - 2 * root, 1});
        return f;
    }
    if (n == 2) return FactorQuadratic(g);
    // A square-free cubic: split off the roots that are rational at sight,
    // 0 (no constant term) and the centre of the roots (a depressed form
    // without constant term).
    if (g[0] == 0) {
        Factorization split = SplitRoot(g, Rational(0));
        Factorization rest = FactorQuadratic(split.rest);
        for (const auto& root : rest.linear) split.linear.push_back(root);
        split.rest = rest.rest;
        return split;
    }
    const Rational centre = -g[2] / 3;
    if (g(centre) == 0) {
        Factorization split = SplitRoot(g, centre);
        Factorization rest = FactorQuadratic(split.rest);
        for (const auto& root : rest.linear) split.linear.push_back(root);
        split.rest = rest.rest;
        return split;
    }
    f.rest = g;
    return f;
}

Root ExactRoot(const Rational& value, int multiplicity) {
    Root root;
    root.real = ToDecimal(value, Integral::kRootDigits);
    root.multiplicity = multiplicity;
    root.realApprox = root.real.ToDouble();
    return root;
}

// -1, 0, 1 as x < y, x = y, x > y.
int Compare(const Decimal& x, const Decimal& y) {
    auto sign = [](const Decimal& d) { return d.IsZero() ? 0 : d.negative ? -1 : 1; };
    if (sign(x) != sign(y)) return sign(x) < sign(y) ? -1 : 1;
    if (sign(x) == 0) return 0;
    int magnitude = 0;
    if (x.exponent != y.exponent) {
        magnitude = x.exponent < y.exponent ? -1 : 1;
    } else if (x.digits != y.digits) {
        magnitude = x.digits < y.digits ? -1 : 1;  // same length prefix order is numeric order
    }
    return sign(x) * magnitude;
}

// The partial fractions of R / G over G's factorization, integrated over
// [plan.a, plan.b] into plan's exact part, its logarithms and its quadratic
// or cubic part. Precondition: deg R < deg G, G monic, no root in [a, b].
void AddPartialFractions(const Polynomial& R, const Polynomial& G, const Factorization& factors, Plan& plan) {
    Polynomial left = R;  // R less the linear factors' parts, over G
    for (const auto& [root, multiplicity] : factors.linear) {
        Polynomial power = Polynomial::Constant(1);
        for (int i = 0; i < multiplicity; ++i) power = power * Polynomial::Linear(root);
        Polynomial W, remainder;
        Polynomial::Divide(G, power, W, remainder);
        // R / W = sum t_i (x - root)^i near root: the coefficient of
        // (x - root)^-(multiplicity - i) is t_i.
        const Polynomial U = R.Shifted(root), V = W.Shifted(root);
        std::vector<Rational> t;
        for (int i = 0; i < multiplicity; ++i) {
            Rational s = U[i];
            for (int l = 1; l <= i; ++l) s -= V[l] * t[static_cast<std::size_t>(i - l)];
            t.push_back(s / V[0]);
        }
        for (int i = 0; i < multiplicity; ++i) {
            const int order = multiplicity - i;  // of 1 / (x - root)^order
            const Rational& c = t[static_cast<std::size_t>(i)];
            if (c == 0) continue;
            Polynomial part = Polynomial::Constant(c);  // c * G / (x - root)^order
            Polynomial others;
            Polynomial powerOfOrder = Polynomial::Constant(1);
            for (int k = 0; k < order; ++k) powerOfOrder = powerOfOrder * Polynomial::Linear(root);
            Polynomial::Divide(G, powerOfOrder, others, remainder);
            left = left - c * others;
            if (order == 1) {
                plan.logs.push_back({c, root});
            } else {
                // c / (1 - order) * [(b - root)^(1 - order) - (a - root)^(1 - order)]
                Rational atA = 1, atB = 1;
                for (int k = 1; k < order; ++k) atA /= plan.a - root, atB /= plan.b - root;
                plan.rational += c / (1 - order) * (atB - atA);
            }
        }
    }
    if (factors.rest.Degree() < 2) return;
    Polynomial numerator, remainder, cofactor;
    Polynomial::Divide(G, factors.rest, cofactor, remainder);
    Polynomial::Divide(left, cofactor, numerator, remainder);  // exact
    if (numerator.IsZero()) return;
    if (factors.rest.Degree() == 2) {
        plan.quadratic = QuadraticPart{factors.rest[1], factors.rest[0], numerator[1], numerator[0]};
    } else {
        plan.cubic = CubicPart{factors.rest, numerator};
    }
}

// F / G is odd about the middle of [a, b]: its integral there is 0.
bool OddAboutMiddle(const Polynomial& F, const Polynomial& G, const Rational& a, const Rational& b) {
    const Rational middle = (a + b) / 2;
    const Polynomial f = F.Shifted(middle), g = G.Shifted(middle);
    return (f.IsOdd() && g.IsEven()) || (f.IsEven() && g.IsOdd());
}

}  // namespace

Integral Solve(const Problem& problem) {
    Integral out;
    for (const Binary80* v : {&problem.a, &problem.b, &problem.c, &problem.d, &problem.e, &problem.f, &problem.p,
                              &problem.q, &problem.r, &problem.t})
        if (!IsFinite(*v)) return out;
    const Polynomial F = Polynomial::Cubic(ToRational(problem.c), ToRational(problem.d), ToRational(problem.e),
                                           ToRational(problem.f));
    const Polynomial G = Polynomial::Cubic(ToRational(problem.p), ToRational(problem.q), ToRational(problem.r),
                                           ToRational(problem.t));
    if (G.IsZero()) return out;

    // The reduced fraction F1 / G1 with G1 monic. F = 0 leaves 0 / 1.
    Polynomial F1, G1 = Polynomial::Constant(1);
    if (!F.IsZero()) {
        const Polynomial common = Polynomial::Gcd(F, G);
        Polynomial remainder;
        Polynomial::Divide(F, common, F1, remainder);
        Polynomial::Divide(G, common, G1, remainder);
        F1 = (1 / G1.Leading()) * F1;
        G1 = G1.Monic();
    }

    const Rational a = ToRational(problem.a), b = ToRational(problem.b);
    const Rational lo = a < b ? a : b, hi = a < b ? b : a;
    const bool point = a == b;  // an integral over a single point is 0, whatever the integrand

    // The roots, each marked when it lies in [lo, hi]: the rational ones
    // directly, the others by Sturm's count (the k-th real one in increasing
    // order lies inside when restBelow <= k < restBelow + restInside).
    const Factorization factors = Factor(G1);
    std::vector<std::pair<Root, bool>> roots;
    for (const auto& [root, multiplicity] : factors.linear)
        roots.push_back({ExactRoot(root, multiplicity), !point && lo <= root && root <= hi});
    if (factors.rest.Degree() >= 2) {
        int restBelow = 0, restInside = 0;
        if (!point) {
            const SturmSequence sturm(factors.rest);
            restBelow = sturm.RootsUpTo(lo) - (factors.rest(lo) == 0 ? 1 : 0);
            restInside = sturm.RootsUpTo(hi) - restBelow;
        }
        int k = 0;
        for (const Root& root : NumericRoots(factors.rest)) {
            const bool inside = root.IsReal() && k >= restBelow && k < restBelow + restInside;
            if (root.IsReal()) ++k;
            roots.push_back({root, inside});
        }
    }
    std::stable_sort(roots.begin(), roots.end(), [](const auto& x, const auto& y) {
        if (x.first.IsReal() != y.first.IsReal()) return x.first.IsReal();
        return Compare(x.first.real, y.first.real) < 0;
    });
    for (const auto& [root, inside] : roots) {
        if (inside) out.poles.push_back(out.roots.size());
        out.roots.push_back(root);
    }
    if (!out.poles.empty()) {
        out.verdict = Verdict::Diverges;
        return out;
    }

    out.verdict = Verdict::Value;
    out.digits = Integral::kValueDigits;
    if (point) {
        out.exact = true;
        return out;
    }
    if (F1.IsZero() || OddAboutMiddle(F1, G1, lo, hi)) {
        out.exact = true;
        return out;
    }

    Plan plan;
    plan.a = lo;
    plan.b = hi;
    Polynomial Q, R;
    Polynomial::Divide(F1, G1, Q, R);
    plan.rational = Q.Integral(lo, hi);
    if (!R.IsZero()) AddPartialFractions(R, G1, factors, plan);

    if (plan.IsRational()) {
        bool exact = false;
        out.value = ToDecimal(plan.rational, Integral::kValueDigits + 5, &exact);
        out.exact = exact;
    } else {
        EvaluatePlan(plan, out.value, out.digits);
    }
    if (b < a && !out.value.IsZero()) out.value.negative = !out.value.negative;
    return out;
}

}  // namespace simps::exact
