// The closed form evaluated in binary floating point.
//
// Every quantity that can be had exactly is computed in rationals and rounded
// once: the polynomial part, the arguments of the logarithms of rational
// roots, a quadratic's centre and discriminant, a cubic's discriminant and its
// values and Taylor coefficients at a and b. What is left in floating point is
// well conditioned by construction: logarithms of ratios near 1 go through
// log1p with an exactly known argument, a pair of close roots is integrated as
// one quadratic factor (arc tangent or artanh of a small argument), the
// distance of a root from a or b is found by Newton's method on G shifted to
// that end. Cancellation between the terms remains possible; it is caught by
// evaluating at two precisions and raising both until they agree.

#include "exact/ClosedForm.h"

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace simps::exact {

namespace mp = boost::multiprecision;

template <unsigned Bits>
using Float = mp::number<mp::cpp_bin_float<Bits, mp::digit_base_2, void, std::int32_t>, mp::et_off>;

bool Plan::IsRational() const { return logs.empty() && !quadratic && !cubic; }

namespace {

// floor(log2 |r|) up to one; r != 0.
long Log2(const Rational& r) {
    return static_cast<long>(mp::msb(mp::abs(mp::numerator(r)))) - static_cast<long>(mp::msb(mp::denominator(r)));
}

template <class T>
T ToFloat(const Rational& r) {
    if (r == 0) return T(0);
    return T(mp::numerator(r)) / T(mp::denominator(r));
}

template <class T>
T Epsilon() {
    return std::numeric_limits<T>::epsilon();
}

// log(1 + w), w > -1, to a few units of the last place (the rounding of 1 + w
// is taken back out).
template <class T>
T Log1p(const T& w) {
    const T u = 1 + w;
    if (u == 1) return w;
    return log(u) * (w / (u - 1));
}

// artanh(w), |w| < 1/2.
template <class T>
T Artanh(const T& w) {
    return Log1p<T>(2 * w / (1 - w)) / 2;
}

// ln x for x > 0 given exactly.
template <class T>
T LogOf(const Rational& x) {
    const Rational w = x - 1;
    if (w < Rational(1, 2) && w > Rational(-1, 2)) return Log1p<T>(ToFloat<T>(w));
    return log(ToFloat<T>(x));
}

// ln(x) for x > 0 known to a few units of the last place, with x - 1 = w also
// known that well (w is passed when it can be had without cancellation).
template <class T>
T LogOf(const T& x, const T& w) {
    if (abs(w) < T(0.5)) return Log1p<T>(w);
    return log(x);
}

// Newton's method for a simple root of a polynomial with coefficients c[0] + c[1] x + ...
template <class T, std::size_t N>
T Newton(const std::array<T, N>& c, T x) {
    const T tolerance = Epsilon<T>() * 16;
    for (int i = 0; i < 100; ++i) {
        T value = c[N - 1], slope = 0;
        for (std::size_t k = N - 1; k-- > 0;) {
            slope = slope * x + value;
            value = value * x + c[k];
        }
        if (slope == 0) break;
        const T step = value / slope;
        x -= step;
        if (abs(step) <= abs(x) * tolerance) break;
    }
    return x;
}

template <class T>
std::array<T, 4> Coefficients(const Polynomial& p) {
    return {ToFloat<T>(p[0]), ToFloat<T>(p[1]), ToFloat<T>(p[2]), ToFloat<T>(p[3])};
}

// The exact data of a cubic factor, computed once for every precision.
struct CubicData {
    Polynomial G, R;
    Rational shift;          // m = -B2/3: x = y + m
    Rational p, q;           // y^3 + p y + q
    Rational discriminant;   // -4 p^3 - 27 q^2, of the monic cubic
    Polynomial atA, atB;     // G(a + z), G(b + z)
    Rational ratioAtEnds;    // G(b) / G(a)
    bool threeReal = false;
    // Starting values of the depressed roots: y = approx * 2^scale.
    std::array<double, 3> approx{};
    int realCount = 0;
    long scale = 0;
};

CubicData Prepare(const Polynomial& G, const Polynomial* R, const Rational* a, const Rational* b) {
    CubicData d;
    d.G = G;
    if (R) d.R = *R;
    d.shift = -G[2] / 3;
    const Polynomial depressed = G.Shifted(d.shift);
    d.p = depressed[1];
    d.q = depressed[0];
    d.discriminant = -4 * d.p * d.p * d.p - 27 * d.q * d.q;
    d.threeReal = d.discriminant > 0;
    if (a && b) {
        d.atA = G.Shifted(*a);
        d.atB = G.Shifted(*b);
        d.ratioAtEnds = d.atB[0] / d.atA[0];
    }
    // Scale y = 2^k t so that p and q become moderate, then solve in doubles.
    long k;
    if (d.p != 0 && d.q != 0) {
        k = std::max(Log2(d.p) / 2 + 1, Log2(d.q) / 3 + 1);
    } else if (d.p != 0) {
        k = Log2(d.p) / 2 + 1;
    } else {
        k = Log2(d.q) / 3 + 1;
    }
    d.scale = k;
    using Low = Float<64>;
    const double p = static_cast<double>(ldexp(ToFloat<Low>(d.p), static_cast<int>(-2 * k)));
    const double q = static_cast<double>(ldexp(ToFloat<Low>(d.q), static_cast<int>(-3 * k)));
    if (d.threeReal) {
        const double r = 2 * std::sqrt(-p / 3);
        const double c = std::clamp(3 * q / (2 * p) * std::sqrt(-3 / p), -1.0, 1.0);
        const double theta = std::acos(c) / 3;
        const double third = 2.0943951023931954923;  // 2 pi / 3
        for (int i = 0; i < 3; ++i) d.approx[static_cast<std::size_t>(i)] = r * std::cos(theta - third * i);
        d.realCount = 3;
    } else {
        double y;
        if (p == 0) {
            y = std::cbrt(-q);
        } else {
            const double D = q * q / 4 + p * p * p / 27;
            const double w = std::cbrt(-q / 2 - std::copysign(std::sqrt(std::max(D, 0.0)), q));
            y = w - p / (3 * w);
        }
        d.approx[0] = y;
        d.realCount = 1;
    }
    return d;
}

// The real root of the cubic that lies farthest from the other two roots,
// and the quadratic factor that holds those two: (x - alpha)^2 + sigma.
template <class T>
struct CubicSplit {
    T x1;            // the isolated real root
    T alpha, sigma;  // the other two: alpha +- sqrt(-sigma), or alpha +- i sqrt(sigma)
    T B, C;          // x^2 + B x + C
    T slope;         // G'(x1) = (x1 - x2)(x1 - x3)
};

template <class T>
CubicSplit<T> Split(const CubicData& d) {
    const T p = ToFloat<T>(d.p), q = ToFloat<T>(d.q), m = ToFloat<T>(d.shift);
    std::size_t isolated = 0;
    if (d.realCount == 3) {
        double best = -1;
        for (std::size_t i = 0; i < 3; ++i) {
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t j = 0; j < 3; ++j)
                if (j != i) nearest = std::min(nearest, std::abs(d.approx[i] - d.approx[j]));
            if (nearest > best) best = nearest, isolated = i;
        }
    }
    T y1 = ldexp(T(d.approx[isolated]), static_cast<int>(d.scale));
    y1 = Newton<T, 4>({q, p, T(0), T(1)}, y1);

    const std::array<T, 4> g = Coefficients<T>(d.G);
    CubicSplit<T> s;
    s.x1 = y1 + m;
    // A root much smaller than the shift lost digits to it: polish it on G itself.
    if (abs(s.x1) * 4 < abs(m)) s.x1 = Newton<T, 4>(g, s.x1);
    s.slope = 3 * y1 * y1 + p;
    // C = x2 x3 from the product of the roots, without cancellation; B by
    // deflation from the end that is stable for where x1 lies among the roots.
    s.C = -g[0] / s.x1;
    if (abs(s.x1 * s.x1 * s.x1) <= abs(g[0])) {
        s.B = g[2] + s.x1;
    } else {
        s.B = (s.C - g[1]) / s.x1;
    }
    s.alpha = -s.B / 2;
    // (x2 - x3)^2 = discriminant / G'(x1)^2 = -4 sigma.
    s.sigma = -ToFloat<T>(d.discriminant) / (4 * s.slope * s.slope);
    return s;
}

// The roots of the pair (x - alpha)^2 + sigma, sigma < 0, smaller first, each
// to its own relative accuracy.
template <class T>
std::array<T, 2> RealPair(const T& alpha, const T& sigma, const T& C) {
    const T s = sqrt(-sigma);
    if (alpha == 0) return {-s, s};
    const T big = alpha > 0 ? alpha + s : alpha - s;
    const T small = C / big;
    return big > small ? std::array<T, 2>{small, big} : std::array<T, 2>{big, small};
}

// root - end for a simple real root of G, from Newton's method on G(end + z).
template <class T>
T Offset(const Polynomial& atEnd, const T& root, const Rational& end) {
    return Newton<T, 4>(Coefficients<T>(atEnd), root - ToFloat<T>(end));
}

// The integral of 1 / ((x - alpha)^2 + sigma) over [a, b], no root in [a, b].
// D = sigma + (a - alpha)(b - alpha); for sigma < 0 the roots' offsets from
// a and b are asked for only when the pair is not close compared to them.
template <class T, class Offsets>
T PairIntegral(const T& sigma, const T& D, const T& width, Offsets offsets) {
    if (sigma > 0) {
        const T s = sqrt(sigma);
        return atan2(s * width, D) / s;
    }
    if (sigma == 0) return width / D;
    const T s = sqrt(-sigma);
    const T z = width / D;
    const T w = s * z;
    if (abs(w) < T(0.5)) return z * Artanh<T>(w) / w;
    // (1 / 2s) ln( (b - x+)(a - x-) / ((a - x+)(b - x-)) ) from the offsets z_e = x - e.
    const std::array<T, 4> o = offsets();  // x- - a, x- - b, x+ - a, x+ - b
    const T plus = LogOf<T>(o[3] / o[2], -width / o[2]);
    const T minus = LogOf<T>(o[1] / o[0], -width / o[0]);
    return (plus - minus) / (2 * s);
}

template <class T>
struct Evaluation {
    T value;
    std::vector<std::array<T, 2>> roots;  // real part, imaginary part
};

template <class T>
T EvaluateCubic(const Plan& plan, const CubicData& d) {
    const CubicSplit<T> s = Split<T>(d);
    const T width = ToFloat<T>(plan.b - plan.a);
    const T za = Offset<T>(d.atA, s.x1, plan.a), zb = Offset<T>(d.atB, s.x1, plan.b);
    // ln((b - x1) / (a - x1))
    const T L1 = LogOf<T>(zb / za, -width / za);

    const std::array<T, 4> r = Coefficients<T>(d.R);
    const T A = ((r[2] * s.x1 + r[1]) * s.x1 + r[0]) / s.slope;
    const T u = r[2] - A;
    const T v = r[1] - A * s.B + s.x1 * u;

    // ln(q(b) / q(a)) with q = G / (x - x1): from G(b)/G(a), exact, and L1.
    T Lq = LogOf<T>(d.ratioAtEnds) - L1;
    if (abs(Lq) * 8 < abs(L1)) {
        // They cancel: q(b) - q(a) = (b - a)(a + b - 2 alpha) instead.
        const T qa = ToFloat<T>(d.atA[0]) / -za;
        Lq = Log1p<T>(width * (ToFloat<T>(plan.a + plan.b) - 2 * s.alpha) / qa);
    }
    const T ya = ToFloat<T>(plan.a) - s.alpha, yb = ToFloat<T>(plan.b) - s.alpha;
    const T D = s.sigma + ya * yb;
    const T J = PairIntegral<T>(s.sigma, D, width, [&] {
        const std::array<T, 2> x = RealPair<T>(s.alpha, s.sigma, s.C);
        return std::array<T, 4>{Offset<T>(d.atA, x[0], plan.a), Offset<T>(d.atB, x[0], plan.b),
                                Offset<T>(d.atA, x[1], plan.a), Offset<T>(d.atB, x[1], plan.b)};
    });
    return A * L1 + u / 2 * Lq + (v - u * s.B / 2) * J;
}

template <class T>
T EvaluateQuadratic(const Plan& plan, const QuadraticPart& f) {
    const Rational alpha = -f.B / 2;
    const Rational sigma = f.C - f.B * f.B / 4;
    const Rational width = plan.b - plan.a;
    const Rational D = sigma + (plan.a - alpha) * (plan.b - alpha);
    const Rational qa = (plan.a + f.B) * plan.a + f.C, qb = (plan.b + f.B) * plan.b + f.C;
    T value = ToFloat<T>(f.u / 2) * LogOf<T>(qb / qa);
    const Rational k = f.v - f.u * f.B / 2;
    if (k == 0) return value;
    T J;
    if (sigma < 0) {
        // artanh(w) / s with w = s z, z = width / D, and 1 - w^2 = 1 + sigma z^2 exact.
        const Rational z = width / D;
        const Rational oneMinusW2 = 1 + sigma * z * z;
        const T s = sqrt(ToFloat<T>(-sigma));
        const T w = s * ToFloat<T>(z);
        if (abs(w) < T(0.5)) {
            J = ToFloat<T>(z) * Artanh<T>(w) / w;
        } else if (w > 0) {
            J = (2 * log(1 + w) - LogOf<T>(oneMinusW2)) / (2 * s);
        } else {
            J = (LogOf<T>(oneMinusW2) - 2 * log(1 - w)) / (2 * s);
        }
    } else {
        J = PairIntegral<T>(ToFloat<T>(sigma), ToFloat<T>(D), ToFloat<T>(width), [] { return std::array<T, 4>{}; });
    }
    return value + ToFloat<T>(k) * J;
}

template <class T>
std::vector<std::array<T, 2>> QuadraticRoots(const Rational& B, const Rational& C) {
    const Rational sigma = C - B * B / 4;
    const T alpha = ToFloat<T>(-B / 2);
    if (sigma > 0) return {{alpha, sqrt(ToFloat<T>(sigma))}};
    const std::array<T, 2> x = RealPair<T>(alpha, ToFloat<T>(sigma), ToFloat<T>(C));
    return {{x[0], T(0)}, {x[1], T(0)}};
}

template <class T>
std::vector<std::array<T, 2>> CubicRoots(const CubicData& d) {
    const CubicSplit<T> s = Split<T>(d);
    if (s.sigma > 0) return {{s.x1, T(0)}, {s.alpha, sqrt(s.sigma)}};
    const std::array<T, 2> pair = RealPair<T>(s.alpha, s.sigma, s.C);
    std::array<T, 3> x{s.x1, pair[0], pair[1]};
    std::sort(x.begin(), x.end());
    return {{x[0], T(0)}, {x[1], T(0)}, {x[2], T(0)}};
}

template <class T>
Evaluation<T> EvaluateAt(const Plan& plan, const std::optional<CubicData>& cubic) {
    Evaluation<T> e;
    e.value = ToFloat<T>(plan.rational);
    for (const LogPart& term : plan.logs)
        e.value += ToFloat<T>(term.coefficient) * LogOf<T>((plan.b - term.root) / (plan.a - term.root));
    if (plan.quadratic) e.value += EvaluateQuadratic<T>(plan, *plan.quadratic);
    if (cubic) e.value += EvaluateCubic<T>(plan, *cubic);
    return e;
}

template <class T>
Evaluation<T> RootsAt(const Polynomial& factor, const std::optional<CubicData>& cubic) {
    Evaluation<T> e;
    e.roots = factor.Degree() == 2 ? QuadraticRoots<T>(factor[1], factor[0]) : CubicRoots<T>(*cubic);
    return e;
}

// -log10 of the relative difference of x and y (large when they agree).
template <class T>
double AgreedDigits(const T& x, const T& y) {
    if (x == y) return 1000;
    const T scale = std::max(abs(x), abs(y));
    const T difference = abs(x - y) / scale;
    return -static_cast<double>(log10(difference));
}

Decimal Parse(const std::string& scientific) {
    // "-d.ddddde+XX" as written by the multiprecision types.
    Decimal d;
    std::size_t i = 0;
    if (scientific[i] == '-') d.negative = true, ++i;
    std::string digits;
    for (; i < scientific.size() && scientific[i] != 'e'; ++i)
        if (scientific[i] >= '0' && scientific[i] <= '9') digits += scientific[i];
    long exponent = i < scientific.size() ? std::strtol(scientific.c_str() + i + 1, nullptr, 10) : 0;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return Decimal{};
    exponent -= static_cast<long>(first);
    digits.erase(0, first);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    d.digits = digits;
    d.exponent = static_cast<std::int32_t>(exponent + 1);
    return d;
}

template <class T>
Decimal FloatToDecimal(const T& x, int digits) {
    if (x == 0) return Decimal{};
    return Parse(x.str(digits, std::ios_base::scientific));
}

// Runs `evaluate` at rising pairs of precisions until the pair agrees to
// `wanted` digits in the value and the roots; gives the finer one and the
// digits they agree to.
template <class Evaluate>
struct Ladder {
    const Evaluate& evaluate;
    double wanted;

    template <class T>
    static double Agreement(const Evaluation<T>& coarse, const Evaluation<T>& fine) {
        double agreed = AgreedDigits(coarse.value, fine.value);
        for (std::size_t i = 0; i < fine.roots.size() && i < coarse.roots.size(); ++i)
            for (int k = 0; k < 2; ++k) {
                const T scale = abs(fine.roots[i][0]) + abs(fine.roots[i][1]);
                if (scale == 0) continue;
                const T difference = abs(coarse.roots[i][k] - fine.roots[i][k]) / scale;
                if (difference != 0) agreed = std::min(agreed, -static_cast<double>(log10(difference)));
            }
        return agreed;
    }

    template <class Coarse, class Fine>
    bool Step(Evaluation<Fine>& out, double& agreed, const Evaluation<Coarse>* previous = nullptr) const {
        Evaluation<Coarse> coarseComputed;
        if (!previous) coarseComputed = evaluate.template operator()<Coarse>();
        const Evaluation<Coarse>& coarse = previous ? *previous : coarseComputed;
        out = evaluate.template operator()<Fine>();
        Evaluation<Fine> widened;
        widened.value = Fine(coarse.value);
        for (const auto& root : coarse.roots) widened.roots.push_back({Fine(root[0]), Fine(root[1])});
        agreed = Agreement(widened, out);
        return agreed >= wanted;
    }
};

struct Answer {
    Decimal value;
    std::vector<std::array<Decimal, 2>> roots;
    double agreed = 0;
};

template <class T>
Answer ToAnswer(const Evaluation<T>& e, double agreed, int valueDigits, int rootDigits) {
    Answer a;
    a.value = FloatToDecimal(e.value, valueDigits);
    for (const auto& root : e.roots)
        a.roots.push_back({FloatToDecimal(root[0], rootDigits), FloatToDecimal(root[1], rootDigits)});
    a.agreed = agreed;
    return a;
}

// The precisions tried, in pairs: (256, 384), then (384, 768), (768, 1536), (1536, 3072).
template <class Evaluate>
Answer Climb(const Evaluate& evaluate, double wanted, int valueDigits, int rootDigits) {
    Ladder<Evaluate> ladder{evaluate, wanted};
    double agreed = 0;
    Evaluation<Float<384>> e384;
    if (ladder.template Step<Float<256>, Float<384>>(e384, agreed))
        return ToAnswer(e384, agreed, valueDigits, rootDigits);
    Evaluation<Float<768>> e768;
    if (ladder.template Step<Float<384>, Float<768>>(e768, agreed, &e384))
        return ToAnswer(e768, agreed, valueDigits, rootDigits);
    Evaluation<Float<1536>> e1536;
    if (ladder.template Step<Float<768>, Float<1536>>(e1536, agreed, &e768))
        return ToAnswer(e1536, agreed, valueDigits, rootDigits);
    Evaluation<Float<3072>> e3072;
    ladder.template Step<Float<1536>, Float<3072>>(e3072, agreed, &e1536);
    return ToAnswer(e3072, agreed, valueDigits, rootDigits);
}

}  // namespace

void EvaluatePlan(const Plan& plan, Decimal& value, int& digits) {
    std::optional<CubicData> cubic;
    if (plan.cubic) cubic = Prepare(plan.cubic->G, &plan.cubic->R, &plan.a, &plan.b);
    const auto evaluate = [&]<class T>() { return EvaluateAt<T>(plan, cubic); };
    // Two more digits than promised, so that the rounding to the promised
    // digits is decided by digits that the precisions agree on.
    const Answer answer = Climb(evaluate, Integral::kValueDigits + 2, Integral::kValueDigits + 5, 0);
    value = answer.value;
    digits = static_cast<int>(std::min<double>(Integral::kValueDigits, std::floor(answer.agreed) - 2));
    if (digits < 0) digits = 0;
}

std::vector<Root> NumericRoots(const Polynomial& squareFree) {
    std::optional<CubicData> cubic;
    if (squareFree.Degree() == 3) cubic = Prepare(squareFree, nullptr, nullptr, nullptr);
    const auto evaluate = [&]<class T>() { return RootsAt<T>(squareFree, cubic); };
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

Decimal ToDecimal(const Rational& value, int digits, bool* exact) {
    if (exact) *exact = true;
    if (value == 0) return Decimal{};
    Decimal d;
    d.negative = value < 0;
    Integer num = mp::abs(mp::numerator(value)), den = mp::denominator(value);
    // Find E with 10^(E-1) <= value < 10^E, starting from the binary estimate.
    long E = static_cast<long>(std::floor((static_cast<double>(mp::msb(num)) - static_cast<double>(mp::msb(den))) *
                                          0.30102999566398119521)) +
             1;
    auto power = [](long n) -> Integer { return mp::pow(Integer(10), static_cast<unsigned>(n)); };
    // scaled = value * 10^(digits - E), taken as an integer quotient.
    auto scaledParts = [&](long e, Integer& quotient, Integer& remainder) {
        Integer n = num, m = den;
        const long shift = digits - e;
        if (shift >= 0) n *= power(shift); else m *= power(-shift);
        mp::divide_qr(n, m, quotient, remainder);
        return m;
    };
    Integer quotient, remainder, divisor;
    for (;;) {
        divisor = scaledParts(E, quotient, remainder);
        if (quotient >= power(digits)) { ++E; continue; }
        if (quotient < power(digits - 1)) { --E; continue; }
        break;
    }
    if (remainder != 0) {
        if (exact) *exact = false;
        if (2 * remainder >= divisor) ++quotient;
        if (quotient == power(digits)) { quotient /= 10; ++E; }
    }
    std::string s = quotient.str();
    while (!s.empty() && s.back() == '0') s.pop_back();
    d.digits = s;
    d.exponent = static_cast<std::int32_t>(E);
    return d;
}

}  // namespace simps::exact
