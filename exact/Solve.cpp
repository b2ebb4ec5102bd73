// The verdict, decided exactly, and the closed form's exact half.
//
// The common case, F and G without a common factor and G without a repeated
// root, is settled in binary fractions: a prime modulus shows that F and G
// are coprime, the discriminant that G is square-free, and the real roots of
// G are placed against a and b by exact signs of G at binary points that
// enclose each root computed numerically. Everything else (a common factor, a
// repeated root, roots too close to enclose) goes through rational polynomial
// algebra: greatest common divisors, Sturm's sequence, partial fractions.

#include "exact/Solve.h"

#include <algorithm>
#include <utility>

#include "exact/ClosedForm.h"
#include "exact/Decimal.h"
#include "exact/Dyadic.h"
#include "exact/Polynomial.h"

namespace simps::exact {

namespace {

namespace mp = boost::multiprecision;

bool IsFinite(const Binary80& v) { return (v.biasedExponent & 0x7FFF) != 0x7FFF; }

Dyadic FromRationalInteger(const Integer& n) { return Dyadic(n, 0); }

Ratio ToRatio(const Rational& r) {
    return Ratio{FromRationalInteger(r.Numerator()), FromRationalInteger(r.Denominator())};
}

// The polynomial times the product of its coefficients' denominators: integer
// coefficients, and that factor.
std::pair<DyadicPolynomial, Integer> ClearDenominators(const Polynomial& p) {
    Integer factor = 1;
    for (int i = 0; i <= p.Degree(); ++i) factor *= p[i].Denominator();
    DyadicPolynomial d;
    for (int i = 0; i <= p.Degree(); ++i) d[i] = FromRationalInteger((p[i] * Rational(factor)).Numerator());
    return {d, factor};
}

Root ExactRoot(const Decimal& value, int multiplicity) {
    Root root;
    root.real = value;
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
        magnitude = x.digits < y.digits ? -1 : 1;  // digit strings without trailing zeros order as numbers
    }
    return sign(x) * magnitude;
}

// The roots, real ones in increasing order first, with those in [a, b] marked.
void SetRoots(std::vector<std::pair<Root, bool>> roots, Integral& out) {
    std::stable_sort(roots.begin(), roots.end(), [](const auto& x, const auto& y) {
        if (x.first.IsReal() != y.first.IsReal()) return x.first.IsReal();
        return Compare(x.first.real, y.first.real) < 0;
    });
    for (const auto& [root, inside] : roots) {
        if (inside) out.poles.push_back(out.roots.size());
        out.roots.push_back(root);
    }
}

// Sets the roots and the verdict; true when the integral diverges.
bool Decide(std::vector<std::pair<Root, bool>> roots, Integral& out) {
    SetRoots(std::move(roots), out);
    if (!out.poles.empty()) {
        out.verdict = Verdict::Diverges;
        return true;
    }
    out.verdict = Verdict::Value;
    out.digits = Integral::kValueDigits;
    return false;
}

// The number of distinct real roots of a square-free G of degree 2 or 3.
int RealRootCount(const DyadicPolynomial& G) {
    const int positive = Discriminant(G).Sign() > 0;
    return G.Degree() == 3 ? (positive ? 3 : 1) : (positive ? 2 : 0);
}

// Marks which real roots of the square-free G (degree 2 or 3) lie in [lo, hi],
// from binary points enclosing each numeric root with a sign change of G.
// False when the enclosures cannot be made (roots closer than they are wide).
bool PlaceRoots(const DyadicPolynomial& G, const std::vector<Root>& roots, const Dyadic& lo, const Dyadic& hi,
                std::vector<bool>& inside) {
    const int expected = RealRootCount(G);
    std::vector<std::array<Dyadic, 2>> boxes;
    std::vector<int> signAtLeft;
    for (const Root& root : roots) {
        if (!root.IsReal()) continue;
        if (root.real.IsZero()) {
            // A root at 0 is exact when G(0) = 0: a box of width 0, placed by comparison alone.
            if (!G[0].IsZero()) return false;
            if (!boxes.empty() && !(boxes.back()[1] < Dyadic(0))) return false;
            boxes.push_back({Dyadic(0), Dyadic(0)});
            signAtLeft.push_back(0);
            continue;
        }
        const Dyadic x = NearestDyadic(root.real);
        const Dyadic half = Dyadic(1, x.Log2() - 50);
        const Dyadic l = x - half, r = x + half;
        const int sl = G(l).Sign(), sr = G(r).Sign();
        if (sl == 0 || sr == 0 || sl == sr) return false;
        if (!boxes.empty() && !(boxes.back()[1] < l)) return false;
        boxes.push_back({l, r});
        signAtLeft.push_back(sl);
    }
    if (static_cast<int>(boxes.size()) != expected) return false;
    inside.clear();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Dyadic &l = boxes[i][0], &r = boxes[i][1];
        // -1, 0, 1 as the root lies below, at, above the limit e.
        auto side = [&](const Dyadic& e) {
            if (e < l) return 1;
            if (r < e) return -1;
            if (signAtLeft[i] == 0) return 0;  // the exact root 0, and e = 0
            const int s = G(e).Sign();
            if (s == 0) return 0;
            return s == signAtLeft[i] ? 1 : -1;  // G keeps its sign at l up to the root
        };
        inside.push_back(side(lo) >= 0 && side(hi) <= 0);
    }
    return true;
}

// The integral over [lo, hi] of the polynomial part of F / G, and the remainder:
// c^(k+1) F = Q G + R with c = G's leading coefficient, k = deg F - deg G.
Ratio PolynomialPart(const DyadicPolynomial& F, const DyadicPolynomial& G, const Dyadic& lo, const Dyadic& hi,
                     DyadicPolynomial& R, Dyadic& scale) {
    const int n = G.Degree(), m = F.Degree();
    const Dyadic& c = G[n];
    R = F;
    scale = Dyadic(1);
    DyadicPolynomial Q;
    for (int k = m - n; k >= 0; --k) {
        const Dyadic lead = R[n + k];
        for (int i = 0; i <= 3; ++i) {
            Q[i] = c * Q[i];
            R[i] = c * R[i];
        }
        Q[k] = Q[k] + lead;
        for (int i = 0; i <= n; ++i) R[i + k] = R[i + k] - lead * G[i];
        scale = scale * c;
    }
    // 12 / (i + 1) is whole for i + 1 = 1..4.
    Dyadic numerator, powerLo = lo, powerHi = hi;
    for (int i = 0; i <= 3; ++i) {
        numerator = numerator + Dyadic(12 / (i + 1)) * Q[i] * (powerHi - powerLo);
        powerLo = powerLo * lo;
        powerHi = powerHi * hi;
    }
    return Ratio{numerator, Dyadic(12) * scale};
}

bool OddAboutMiddle(const DyadicPolynomial& F, const DyadicPolynomial& G, const Dyadic& lo, const Dyadic& hi) {
    const Dyadic middle = Scale(lo + hi, -1);
    const DyadicPolynomial f = F.Shifted(middle), g = G.Shifted(middle);
    auto parity = [](const DyadicPolynomial& p, int odd) {
        for (int i = odd ? 0 : 1; i <= 3; i += 2)
            if (!p[i].IsZero()) return false;
        return true;
    };
    return (parity(f, 1) && parity(g, 0)) || (parity(f, 0) && parity(g, 1));
}

// The Taylor series of F / G about the middle of [lo, hi], when every root
// lies at least two half-widths from the middle.
std::optional<TaylorPart> TaylorAboutMiddle(const DyadicPolynomial& F, const DyadicPolynomial& G,
                                            const std::vector<Root>& roots, const Dyadic& lo, const Dyadic& hi) {
    const Dyadic middle = Scale(lo + hi, -1), h = Scale(hi - lo, -1);
    const long h2 = (h * h).Log2();
    long nearest = 0;  // floor(log2) of the smallest squared distance
    bool first = true;
    for (const Root& root : roots) {
        Dyadic dx = root.real.IsZero() ? -middle : NearestDyadic(root.real) - middle;
        Dyadic d2 = dx * dx;
        if (!root.IsReal()) {
            const Dyadic dy = NearestDyadic(root.imaginary);
            d2 = d2 + dy * dy;
        }
        if (d2.IsZero()) return std::nullopt;
        if (first || d2.Log2() < nearest) nearest = d2.Log2();
        first = false;
    }
    if (first) return std::nullopt;
    const long bits = (nearest - h2 - 1) / 2;  // log2(distance / h), rounded down
    if (bits < 1) return std::nullopt;
    return TaylorPart{F.Shifted(middle), G.Shifted(middle), h, bits};
}

void SetValue(const Plan& plan, const std::optional<TaylorPart>& taylor, const std::optional<NearFarPart>& split,
              bool negate, Integral& out) {
    if (plan.IsRational()) {
        bool exact = false;
        out.value = ToDecimal(plan.rational, Integral::kValueDigits + 5, &exact);
        out.exact = exact;
        out.digits = Integral::kValueDigits;
    } else {
        EvaluatePlan(plan, taylor, split, out.roots, out.value, out.digits);
    }
    if (negate && !out.value.IsZero()) out.value.negative = !out.value.negative;
}

// F and G coprime, G square-free. False when the roots could not be placed.
bool SolveCommon(const DyadicPolynomial& F, const DyadicPolynomial& G, const Dyadic& a, const Dyadic& b,
                 Integral& out) {
    const bool point = a == b;
    const Dyadic lo = a < b ? a : b, hi = a < b ? b : a;
    const int n = G.Degree();
    std::vector<std::pair<Root, bool>> roots;
    if (n == 1) {
        const bool inside = !point && (G(lo).Sign() * G(hi).Sign() <= 0);
        roots.push_back({ExactRoot(ToDecimal(Ratio{-G[0], G[1]}, Integral::kRootDigits), 1), inside});
    } else if (n >= 2) {
        const std::vector<Root> numeric = NumericRoots(G);
        std::vector<bool> inside;
        if (PlaceRoots(G, numeric, lo, hi, inside)) {
            std::size_t k = 0;
            for (const Root& root : numeric) roots.push_back({root, root.IsReal() && !point && inside[k++]});
        } else {
            // Roots too close to enclose, or not found well enough: Sturm's
            // count places them; the k-th real root in increasing order lies
            // inside when below <= k < below + count.
            int below = 0, count = 0;
            if (!point) {
                const DyadicSturm sturm(G);
                below = sturm.RootsUpTo(lo) - (G(lo).IsZero() ? 1 : 0);
                count = sturm.RootsUpTo(hi) - below;
            }
            // Numeric roots that miscount the real ones (a pair too close to
            // tell real from complex) still show the roots where none lies in
            // [a, b]; where some does, the rational route finds which.
            const auto real = std::count_if(numeric.begin(), numeric.end(), [](const Root& r) { return r.IsReal(); });
            if (real != RealRootCount(G) && count != 0) return false;
            int k = 0;
            for (const Root& root : numeric) {
                roots.push_back({root, root.IsReal() && k >= below && k < below + count});
                if (root.IsReal()) ++k;
            }
        }
    }
    if (Decide(std::move(roots), out)) return true;
    if (point || OddAboutMiddle(F, G, lo, hi)) {
        out.exact = true;
        return true;
    }
    Plan plan;
    DyadicPolynomial R;
    Dyadic scale;
    plan.rational = PolynomialPart(F, G, lo, hi, R, scale);
    if (n >= 1 && R.Degree() >= 0) AddProperFraction(G, R, scale, lo, hi, plan);
    std::optional<NearFarPart> split;
    if (n >= 1) {
        split = NearFarPart{F, G, lo, hi, {}};
        if (n == 1) {
            split->exactRoots.push_back({Ratio{-G[0], G[1]}, 1});
        } else {
            split->rest = G;
        }
    }
    SetValue(plan, TaylorAboutMiddle(F, G, out.roots, lo, hi), split, b < a, out);
    return true;
}

Ratio operator+(const Ratio& x, const Ratio& y) {
    return Ratio{x.numerator * y.denominator + y.numerator * x.denominator, x.denominator * y.denominator};
}

Dyadic Power(const Dyadic& x, int n) {
    Dyadic p(1);
    for (int i = 0; i < n; ++i) p = p * x;
    return p;
}

// The integral of x^j over [lo, hi], j != -1, 0 outside [lo, hi] when j < 0.
Ratio MonomialIntegral(int j, const Dyadic& lo, const Dyadic& hi) {
    if (j >= 0) return Ratio{Power(hi, j + 1) - Power(lo, j + 1), Dyadic(j + 1)};
    const int m = -(j + 1);  // (hi^-m - lo^-m) / -m
    return Ratio{Power(hi, m) - Power(lo, m), Dyadic(m) * Power(lo, m) * Power(hi, m)};
}

// G = x^k H with k >= 2, H(0) != 0 and F(0) != 0: a repeated root at 0,
// the only repeated root that binary inputs of every size make often, whose
// partial fractions need no rational algebra:
// H = h constant: F / G = sum F_i x^(i - k) / h;
// H = h1 x + h0 (k = 2): F / G = P + A / x + B / x^2 + C / H with
// P = F3 / h1, B = F(0) / h0, A = (F1 h0 - F0 h1) / h0^2 and
// C = F(-h0 / h1) h1^2 / h0^2 = (F0 h1^3 - F1 h0 h1^2 + F2 h0^2 h1 - F3 h0^3) / (h0^2 h1).
void SolveRepeatedZero(const DyadicPolynomial& F, const DyadicPolynomial& G, const Dyadic& a, const Dyadic& b,
                       Integral& out) {
    int k = 0;
    while (G[k].IsZero()) ++k;
    const int n = G.Degree();
    const bool point = a == b;
    const Dyadic lo = a < b ? a : b, hi = a < b ? b : a;
    const bool zeroInside = !point && lo.Sign() <= 0 && hi.Sign() >= 0;
    std::vector<std::pair<Root, bool>> roots{{ExactRoot(Decimal{}, k), zeroInside}};
    const Dyadic &h0 = G[k], &h1 = G[3];
    // h1^3 F(-h0 / h1): zero where F shares the factor h1 x + h0, which
    // then cancels and is neither a root nor a pole.
    const Dyadic sharedAt = F[0] * Power(h1, 3) - F[1] * h0 * h1 * h1 + F[2] * h0 * h0 * h1 - F[3] * Power(h0, 3);
    if (n > k && !sharedAt.IsZero()) {
        const bool inside = !point && (h1 * lo + h0).Sign() * (h1 * hi + h0).Sign() <= 0;
        roots.push_back({ExactRoot(ToDecimal(Ratio{-h0, h1}, Integral::kRootDigits), 1), inside});
    }
    if (Decide(std::move(roots), out)) return;
    if (point || OddAboutMiddle(F, G, lo, hi)) {
        out.exact = true;
        return;
    }
    Plan plan;
    if (n == k) {
        for (int i = 0; i <= 3; ++i) {
            if (F[i].IsZero()) continue;
            if (i == k - 1) {
                plan.logs.push_back({Ratio{F[i], h0}, Ratio{hi, lo}});
            } else {
                const Ratio r = MonomialIntegral(i - k, lo, hi);
                plan.rational = plan.rational + Ratio{F[i] * r.numerator, h0 * r.denominator};
            }
        }
    } else {
        const Ratio P{F[3], h1}, B{F[0], h0};
        const Ratio A{F[1] * h0 - F[0] * h1, h0 * h0};
        const Ratio C{sharedAt, h0 * h0 * h1};
        plan.rational = Ratio{P.numerator * (hi - lo), P.denominator};
        const Ratio r = MonomialIntegral(-2, lo, hi);
        plan.rational = plan.rational + Ratio{B.numerator * r.numerator, B.denominator * r.denominator};
        if (!A.numerator.IsZero()) plan.logs.push_back({A, Ratio{hi, lo}});
        if (!C.numerator.IsZero()) {
            // (C / h1) ln(1 + w), w = h1 (hi - lo) / H(lo). A root far from
            // [lo, hi] makes w tiny and C large, and the term cancels with
            // P (hi - lo): its linear part C (hi - lo) / H(lo) is then added exactly.
            const Dyadic Hlo = h1 * lo + h0, Hhi = h1 * hi + h0;
            LogPart log{Ratio{C.numerator, C.denominator * h1}, Ratio{Hhi, Hlo}};
            if (Abs(Hhi - Hlo) * Dyadic(2) < Abs(Hlo)) {
                log.lessLinear = true;
                plan.rational = plan.rational + Ratio{C.numerator * (hi - lo), C.denominator * Hlo};
            }
            plan.logs.push_back(log);
        }
    }
    NearFarPart split{F, G, lo, hi, {{Ratio{Dyadic(0), Dyadic(1)}, k}}};
    if (n > k) split.exactRoots.push_back({Ratio{-h0, h1}, 1});
    SetValue(plan, TaylorAboutMiddle(F, G, out.roots, lo, hi), split, b < a, out);
}

// G = linear factors (x - root)^multiplicity times `rest`: monic, of degree
// 0, 2 or 3, square-free, prime to the linear factors.
struct Factorization {
    std::vector<std::pair<Rational, int>> linear;
    Polynomial rest = Polynomial::Constant(1);
};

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
    f.rest = g;
    return f;
}

// The partial fractions of R / G over G's factorization, integrated over
// [lo, hi]: the linear factors' parts exactly, the rest's through
// AddProperFraction. Precondition: deg R < deg G, G monic, no root in [lo, hi].
void AddPartialFractions(const Polynomial& R, const Polynomial& G, const Factorization& factors, const Dyadic& lo,
                         const Dyadic& hi, Rational& rational, Plan& plan) {
    const Rational loValue = lo.ToRational(), hiValue = hi.ToRational();
    Polynomial left = R;  // R less the linear factors' parts, over G
    for (const auto& [root, multiplicity] : factors.linear) {
        Polynomial power = Polynomial::Constant(1);
        for (int i = 0; i < multiplicity; ++i) power = power * Polynomial::Linear(root);
        Polynomial W, remainder;
        Polynomial::Divide(G, power, W, remainder);
        // R / W = sum t_i (x - root)^i near the root: the coefficient of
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
            Polynomial powerOfOrder = Polynomial::Constant(1), others;
            for (int k = 0; k < order; ++k) powerOfOrder = powerOfOrder * Polynomial::Linear(root);
            Polynomial::Divide(G, powerOfOrder, others, remainder);
            left = left - c * others;
            if (order == 1) {
                plan.logs.push_back({ToRatio(c), ToRatio((hiValue - root) / (loValue - root))});
            } else {
                // c / (1 - order) * [(hi - root)^(1 - order) - (lo - root)^(1 - order)]
                Rational atLo = 1, atHi = 1;
                for (int k = 1; k < order; ++k) atLo /= loValue - root, atHi /= hiValue - root;
                rational += c / (1 - order) * (atHi - atLo);
            }
        }
    }
    if (factors.rest.Degree() < 1) return;
    Polynomial numerator, remainder, cofactor;
    Polynomial::Divide(G, factors.rest, cofactor, remainder);
    Polynomial::Divide(left, cofactor, numerator, remainder);  // exact
    if (numerator.IsZero()) return;
    // numerator / rest = (L numerator') / (M rest') with integer coefficients.
    const auto [rest, L] = ClearDenominators(factors.rest);
    const auto [top, M] = ClearDenominators(numerator);
    AddProperFraction(rest, top.Times(FromRationalInteger(L)), FromRationalInteger(M), lo, hi, plan);
}

// Any F and G, in rational algebra: the common factors cancelled, the
// repeated roots found, the roots counted by Sturm's sequence.
void SolveRational(const DyadicPolynomial& dyadicF, const DyadicPolynomial& dyadicG, const Dyadic& a,
                   const Dyadic& b, bool coprime, Integral& out) {
    const Polynomial F = dyadicF.ToPolynomial(), G = dyadicG.ToPolynomial();
    // Euclid on rationals costs as much as the coefficients' exponents are
    // apart: skipped when a prime has already shown F and G coprime.
    const Polynomial common = coprime ? Polynomial::Constant(1) : Polynomial::Gcd(F, G);
    Polynomial F1, G1, remainder;
    Polynomial::Divide(F, common, F1, remainder);
    Polynomial::Divide(G, common, G1, remainder);
    F1 = (1 / G1.Leading()) * F1;
    G1 = G1.Monic();

    const bool point = a == b;
    const Dyadic lo = a < b ? a : b, hi = a < b ? b : a;
    const Rational loValue = lo.ToRational(), hiValue = hi.ToRational();
    const Factorization factors = Factor(G1);
    std::vector<std::pair<Root, bool>> roots;
    for (const auto& [root, multiplicity] : factors.linear)
        roots.push_back({ExactRoot(ToDecimal(root, Integral::kRootDigits), multiplicity),
                         !point && loValue <= root && root <= hiValue});
    if (factors.rest.Degree() >= 2) {
        // The k-th real root in increasing order lies inside when below <= k < below + count.
        int below = 0, count = 0;
        if (!point) {
            const SturmSequence sturm(factors.rest);
            below = sturm.RootsUpTo(loValue) - (factors.rest(loValue) == 0 ? 1 : 0);
            count = sturm.RootsUpTo(hiValue) - below;
        }
        int k = 0;
        for (const Root& root : NumericRoots(ClearDenominators(factors.rest).first)) {
            roots.push_back({root, root.IsReal() && k >= below && k < below + count});
            if (root.IsReal()) ++k;
        }
    }
    if (Decide(std::move(roots), out)) return;
    // F1 / G1 = (f1 Lg) / (g1 Lf) with integer coefficients.
    const auto [f1, Lf] = ClearDenominators(F1);
    const auto [g1, Lg] = ClearDenominators(G1);
    if (point || F1.IsZero() || OddAboutMiddle(f1, g1, lo, hi)) {
        out.exact = true;
        return;
    }
    Plan plan;
    Polynomial Q, R;
    Polynomial::Divide(F1, G1, Q, R);
    Rational rational = Q.Integral(loValue, hiValue);
    if (!R.IsZero()) AddPartialFractions(R, G1, factors, lo, hi, rational, plan);
    plan.rational = ToRatio(rational);
    NearFarPart split{f1.Times(FromRationalInteger(Lg)), g1.Times(FromRationalInteger(Lf)), lo, hi, {}};
    for (const auto& [root, multiplicity] : factors.linear) split.exactRoots.push_back({ToRatio(root), multiplicity});
    if (factors.rest.Degree() >= 2) split.rest = ClearDenominators(factors.rest).first;
    SetValue(plan, TaylorAboutMiddle(split.F, split.G, out.roots, lo, hi), split, b < a, out);
}

}  // namespace

Integral Solve(const Problem& problem) {
    Integral out;
    for (const Binary80* v : {&problem.a, &problem.b, &problem.c, &problem.d, &problem.e, &problem.f, &problem.p,
                              &problem.q, &problem.r, &problem.t})
        if (!IsFinite(*v)) return out;
    DyadicPolynomial F({Dyadic::From(problem.f), Dyadic::From(problem.e), Dyadic::From(problem.d),
                        Dyadic::From(problem.c)});
    DyadicPolynomial G({Dyadic::From(problem.t), Dyadic::From(problem.r), Dyadic::From(problem.q),
                        Dyadic::From(problem.p)});
    if (G.Degree() < 0) return out;  // undefined
    const Dyadic a = Dyadic::From(problem.a), b = Dyadic::From(problem.b);
    if (F.Degree() < 0) {
        // 0 / G is 0 wherever it is defined; as a reduced fraction 0 / 1 it has no pole.
        out.verdict = Verdict::Value;
        out.digits = Integral::kValueDigits;
        out.exact = true;
        return out;
    }
    // A factor x common to F and G cancels by shifting the coefficients down.
    while (F[0].IsZero() && G[0].IsZero()) {
        for (int i = 0; i < 3; ++i) F[i] = F[i + 1], G[i] = G[i + 1];
        F[3] = G[3] = Dyadic(0);
    }
    if (G[0].IsZero() && G[1].IsZero()) {
        SolveRepeatedZero(F, G, a, b, out);
        return out;
    }
    const bool coprime = CoprimeModuloPrime(F, G);
    const bool common = coprime && (G.Degree() <= 1 || !Discriminant(G).IsZero());
    if (common && SolveCommon(F, G, a, b, out)) return out;
    out = Integral{};
    SolveRational(F, G, a, b, coprime, out);
    return out;
}

}  // namespace simps::exact
