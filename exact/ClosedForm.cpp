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
// cancellation (see SplitPart), before higher precisions are tried.

#include "exact/ClosedForm.h"

#include "exact/Decimal.h"

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace simps::exact {

namespace mp = boost::multiprecision;

template <unsigned Bits>
using Float = mp::number<mp::cpp_bin_float<Bits, mp::digit_base_2, void, std::int32_t>, mp::et_off>;

namespace {

// x rounded once to T. A long mantissa is cut to a few more bits than T
// holds first, the bits cut off kept as one sticky bit, which rounds alike
// and spares converting thousands of bits.
template <class T>
T ToFloat(const Dyadic& x) {
    if (x.IsZero()) return T(0);
    const long keep = std::numeric_limits<T>::digits + 8;
    const long excess = static_cast<long>(mp::msb(mp::abs(x.Mantissa()))) + 1 - keep;
    if (excess <= 0) return ldexp(T(x.Mantissa()), static_cast<int>(x.Exponent()));
    Integer top = mp::abs(x.Mantissa()) >> excess;
    if (static_cast<long>(mp::lsb(mp::abs(x.Mantissa()))) < excess) top |= 1;  // sticky
    if (x.Sign() < 0) top = -top;
    return ldexp(T(top), static_cast<int>(x.Exponent() + excess));
}

template <class T>
T ToFloat(const Ratio& x) {
    return ToFloat<T>(x.numerator) / ToFloat<T>(x.denominator);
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

Dyadic Abs(const Dyadic& x) { return x.Sign() < 0 ? -x : x; }

// log(1 + w) - w for |w| < 1/2, by its series -w^2/2 + w^3/3 - ...
template <class T>
T Log1pLessLinear(const T& w) {
    T sum = 0, power = w;
    const T tiny = Epsilon<T>() / 4;
    for (int k = 2; k < 100000; ++k) {
        power *= -w;  // (-1)^(k + 1) w^k
        const T term = power / k;
        sum += term;
        if (abs(term) <= abs(sum) * tiny) break;
    }
    return sum;
}

// ln x for x > 0 given exactly: log1p of x - 1 near 1.
template <class T>
T LogOf(const Ratio& x) {
    const Dyadic w = x.numerator - x.denominator;  // (x - 1) * denominator
    if (Abs(w) * Dyadic(2) < Abs(x.denominator)) return Log1p<T>(ToFloat<T>(Ratio{w, x.denominator}));
    return log(ToFloat<T>(x));
}

// ln x for x > 0 known to a few units of the last place, with x - 1 = w known
// that well too.
template <class T>
T LogOf(const T& x, const T& w) {
    if (abs(w) < T(0.5)) return Log1p<T>(w);
    return log(x);
}

// Newton's method for a simple root of c[0] + c[1] x + c[2] x^2 + c[3] x^3.
template <class T>
T Newton(const std::array<T, 4>& c, T x) {
    const T tolerance = Epsilon<T>() * 16;
    for (int i = 0; i < 100; ++i) {
        T value = c[3], slope = 0;
        for (std::size_t k = 3; k-- > 0;) {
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
std::array<T, 4> Coefficients(const DyadicPolynomial& p) {
    return {ToFloat<T>(p[0]), ToFloat<T>(p[1]), ToFloat<T>(p[2]), ToFloat<T>(p[3])};
}

// The exact data of a depressed cubic X^3 + P X + Q, and starting values of
// its real roots in doubles.
struct CubicData {
    Dyadic P, Q, discriminant;
    DyadicPolynomial G;
    std::array<double, 3> approx{};  // X = approx * 2^scale
    int realCount = 0;
    long scale = 0;
};

// The depressed form X^3 + P X + Q of g3 x^3 + g2 x^2 + g1 x + g0 with
// X = 3 g3 x + g2, and its discriminant 729 g3^2 disc(G), which costs less
// than -4 P^3 - 27 Q^2 when P and Q are long.
void Depress(const DyadicPolynomial& G, Dyadic& P, Dyadic& Q, Dyadic& discriminant) {
    const Dyadic &g3 = G[3], &g2 = G[2], &g1 = G[1], &g0 = G[0];
    P = Dyadic(9) * g3 * g1 - Dyadic(3) * g2 * g2;
    Q = Dyadic(2) * g2 * g2 * g2 - Dyadic(9) * g3 * g2 * g1 + Dyadic(27) * g3 * g3 * g0;
    discriminant = Dyadic(729) * g3 * g3 * Discriminant(G);
}

CubicData Prepare(const Dyadic& P, const Dyadic& Q, const Dyadic& discriminant) {
    CubicData d;
    d.P = P;
    d.Q = Q;
    d.G = DyadicPolynomial({Q, P, Dyadic(0), Dyadic(1)});
    d.discriminant = discriminant;
    // X = 2^k t makes P and Q moderate; then the classical formulas in doubles.
    long k = 0;
    if (!P.IsZero()) k = P.Log2() / 2 + 1;
    if (!Q.IsZero()) k = std::max(P.IsZero() ? -1000000L : k, Q.Log2() / 3 + 1);
    d.scale = k;
    const double p = static_cast<double>(ToFloat<Float<64>>(Scale(P, -2 * k)));
    const double q = static_cast<double>(ToFloat<Float<64>>(Scale(Q, -3 * k)));
    if (d.discriminant.Sign() > 0) {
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

// The cubic data of G for RootsAt: none unless G is a cubic.
std::optional<CubicData> CubicOf(const DyadicPolynomial& G) {
    if (G.Degree() != 3) return std::nullopt;
    Dyadic P, Q, discriminant;
    Depress(G, P, Q, discriminant);
    return Prepare(P, Q, discriminant);
}

// The real root X1 of the depressed cubic farthest from the other two roots,
// and the quadratic factor X^2 + B X + C = (X - alpha)^2 + sigma that holds them.
template <class T>
struct CubicSplit {
    T x1, alpha, sigma, B, C;
    T slope;  // G'(x1) = (x1 - x2)(x1 - x3)
};

template <class T>
CubicSplit<T> Split(const CubicData& d) {
    const T P = ToFloat<T>(d.P), Q = ToFloat<T>(d.Q);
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
    CubicSplit<T> s;
    s.x1 = Newton<T>({Q, P, T(0), T(1)}, ldexp(T(d.approx[isolated]), static_cast<int>(d.scale)));
    s.slope = 3 * s.x1 * s.x1 + P;
    // C = x2 x3 from the product of the roots, without cancellation; B by
    // deflation from the end that is stable for where x1 lies among the roots.
    s.C = -Q / s.x1;
    s.B = abs(s.x1 * s.x1 * s.x1) <= abs(Q) ? s.x1 : (s.C - P) / s.x1;
    s.alpha = -s.B / 2;
    // (x2 - x3)^2 = discriminant / G'(x1)^2 = -4 sigma.
    s.sigma = -ToFloat<T>(d.discriminant) / (4 * s.slope * s.slope);
    return s;
}

// The roots of the pair (X - alpha)^2 + sigma, sigma < 0, smaller first, each
// to its own relative accuracy.
template <class T>
std::array<T, 2> RealPair(const T& alpha, const T& sigma, const T& C) {
    const T s = sqrt(-sigma);
    if (alpha == 0) return {-s, s};
    const T big = alpha > 0 ? alpha + s : alpha - s;
    const T small = C / big;
    return big > small ? std::array<T, 2>{small, big} : std::array<T, 2>{big, small};
}

// The integral of 1 / ((X - alpha)^2 + sigma) over [Xa, Xb], no root in it,
// D = sigma + (Xa - alpha)(Xb - alpha). For sigma < 0 the offsets of the roots
// from the limits are asked for only when the pair is not close compared to them.
template <class T, class Offsets>
T PairIntegral(const T& sigma, const T& D, const T& width, Offsets offsets) {
    if (sigma > 0) {
        const T s = sqrt(sigma);
        return atan2(s * width, D) / s;
    }
    const T s = sqrt(-sigma);
    const T z = width / D;
    const T w = s * z;
    if (abs(w) < T(0.5)) return z * Artanh<T>(w) / w;
    // (1 / 2s) ln( (Xb - x+)(Xa - x-) / ((Xa - x+)(Xb - x-)) ) from the offsets root - limit.
    const std::array<T, 4> o = offsets();  // x- - Xa, x- - Xb, x+ - Xa, x+ - Xb
    const T plus = LogOf<T>(o[3] / o[2], -width / o[2]);
    const T minus = LogOf<T>(o[1] / o[0], -width / o[0]);
    return (plus - minus) / (2 * s);
}

// A value with the sum of the magnitudes of the terms that made it: the
// cancellation between them bounds the digits a precision can give.
template <class T>
struct Evaluation {
    T value = 0, magnitude = 0;
    std::vector<std::array<T, 2>> roots;  // real part, imaginary part

    void Add(const T& term) {
        value += term;
        magnitude += abs(term);
    }
};

// An evaluation that gives no number, for a form that does not apply.
template <class T>
Evaluation<T> NoNumber() {
    Evaluation<T> e;
    e.value = e.magnitude = std::numeric_limits<T>::quiet_NaN();
    return e;
}

// The exact data of a depressed part, computed once for every precision.
struct PartData {
    const DepressedPart* part = nullptr;
    Dyadic width;                 // Xb - Xa
    Ratio ratioAtEnds;            // G(Xb) / G(Xa)
    DyadicPolynomial atA, atB;    // G(Xa + z), G(Xb + z)
    Dyadic D;                     // degree 2: P + Xa Xb
    Ratio oneMinusW2;             // degree 2, P < 0: 1 + P z^2 with z = width / D
    std::optional<CubicData> cubic;
    // The Laurent series about 0 converges on [Xa, Xb] with `bitsPerTerm` bits a term.
    bool far = false;
    long bitsPerTerm = 0;
};

PartData PrepareData(const DepressedPart& part) {
    PartData d;
    d.part = &part;
    if (part.inX) {
        d.cubic = CubicOf(part.G);
        return d;
    }
    const DyadicPolynomial G = part.degree == 3 ? DyadicPolynomial({part.Q, part.P, Dyadic(0), Dyadic(1)})
                                                : DyadicPolynomial({part.P, Dyadic(0), Dyadic(1), Dyadic(0)});
    d.width = part.Xb - part.Xa;
    d.ratioAtEnds = Ratio{G(part.Xb), G(part.Xa)};
    d.atA = G.Shifted(part.Xa);
    d.atB = G.Shifted(part.Xb);
    if (part.degree == 2) {
        d.D = part.P + part.Xa * part.Xb;
        d.oneMinusW2 = Ratio{d.D * d.D + part.P * d.width * d.width, d.D * d.D};
    } else {
        d.cubic = Prepare(part.P, part.Q, part.discriminant);
    }
    // Every root lies within 2 max(|P|^(1/2), |Q/2|^(1/3)) of 0 (Fujiwara).
    long radius = part.P.IsZero() ? -1000000 : part.P.Log2() / 2 + 1;
    if (part.degree == 3 && !part.Q.IsZero()) radius = std::max(radius, (part.Q.Log2() - 1) / 3 + 1);
    radius += 1;
    if (part.Xa.Sign() == part.Xb.Sign() && part.Xa.Sign() != 0) {
        const long nearest = std::min(part.Xa.Log2(), part.Xb.Log2());
        d.bitsPerTerm = nearest - radius - 1;
        d.far = d.bitsPerTerm >= 4;
    }
    return d;
}

// The integral from the Laurent series of N(X) / G(X) = sum e_k X^-k.
template <class T>
Evaluation<T> Laurent(const PartData& d) {
    const DepressedPart& part = *d.part;
    const T P = ToFloat<T>(part.P), Q = ToFloat<T>(part.Q);
    const std::array<T, 4> N = Coefficients<T>(part.numerator);
    const int terms = static_cast<int>((std::numeric_limits<T>::digits + 24) / d.bitsPerTerm) + 4;
    std::vector<T> e(static_cast<std::size_t>(terms + 1));
    auto at = [&](int k) -> T { return k >= 1 ? e[static_cast<std::size_t>(k)] : T(0); };
    for (int k = 1; k <= terms; ++k) {
        T value;
        if (part.degree == 3) {
            value = k <= 3 ? N[static_cast<std::size_t>(3 - k)] : T(0);
            value -= P * at(k - 2) + Q * at(k - 3);
        } else {
            value = k <= 2 ? N[static_cast<std::size_t>(2 - k)] : T(0);
            value -= P * at(k - 2);
        }
        e[static_cast<std::size_t>(k)] = value;
    }
    // X^(1-k) from Xa to Xb: (ub - ua) S(k-1), S(j) = sum ub^i ua^(j-1-i), ub - ua = -width / (Xa Xb).
    const T ua = 1 / ToFloat<T>(part.Xa), ub = 1 / ToFloat<T>(part.Xb);
    const T difference = ToFloat<T>(Ratio{-d.width, part.Xa * part.Xb});
    Evaluation<T> sum;
    sum.Add(e[1] * LogOf<T>(Ratio{part.Xb, part.Xa}));
    T S = 1, ubPower = 1;
    for (int k = 2; k <= terms; ++k) {
        if (k > 2) {
            ubPower *= ub;
            S = ua * S + ubPower;
        }
        sum.Add(e[static_cast<std::size_t>(k)] * difference * S / (1 - k));
    }
    return sum;
}

template <class T>
Evaluation<T> Quadratic(const PartData& d) {
    const DepressedPart& part = *d.part;
    const T u = ToFloat<T>(part.numerator[1]), v = ToFloat<T>(part.numerator[0]);
    Evaluation<T> sum;
    sum.Add(u / 2 * LogOf<T>(d.ratioAtEnds));
    if (v == 0) return sum;
    const T width = ToFloat<T>(d.width);
    T J;
    if (part.P.Sign() > 0) {
        const T s = sqrt(ToFloat<T>(part.P));
        J = atan2(s * width, ToFloat<T>(d.D)) / s;
    } else {
        // artanh(w) / s with w = s z, z = width / D, 1 - w^2 exact.
        const T s = sqrt(-ToFloat<T>(part.P));
        const T z = ToFloat<T>(Ratio{d.width, d.D});
        const T w = s * z;
        if (abs(w) < T(0.5)) {
            J = z * Artanh<T>(w) / w;
        } else if (w > 0) {
            J = (2 * log(1 + w) - LogOf<T>(d.oneMinusW2)) / (2 * s);
        } else {
            J = (LogOf<T>(d.oneMinusW2) - 2 * log(1 - w)) / (2 * s);
        }
    }
    sum.Add(v * J);
    return sum;
}

// root - limit for a simple real root. Where the two are close, the
// difference loses the digits they share: Newton's method on G(limit + z)
// finds it instead. Where it is at least half the larger of them, the
// difference is as accurate as they are, and Newton's method on the shifted
// polynomial would not be: a limit far beyond the roots makes G(limit + z)
// nearly (z + limit)^n, whose rounded coefficients hide the roots.
template <class T>
T Offset(const DyadicPolynomial& atLimit, const T& root, const Dyadic& limit) {
    const T end = ToFloat<T>(limit), difference = root - end;
    if (2 * abs(difference) >= std::max(abs(root), abs(end))) return difference;
    return Newton<T>(Coefficients<T>(atLimit), difference);
}

template <class T>
Evaluation<T> Cubic(const PartData& d) {
    const DepressedPart& part = *d.part;
    const CubicSplit<T> s = Split<T>(*d.cubic);
    const T width = ToFloat<T>(d.width);
    const T za = Offset<T>(d.atA, s.x1, part.Xa), zb = Offset<T>(d.atB, s.x1, part.Xb);
    const T L1 = LogOf<T>(zb / za, -width / za);  // ln((Xb - x1) / (Xa - x1))

    const std::array<T, 4> r = Coefficients<T>(part.numerator);
    const T A = ((r[2] * s.x1 + r[1]) * s.x1 + r[0]) / s.slope;
    const T u = r[2] - A;
    const T v = r[1] - A * s.B + s.x1 * u;

    // ln(q(Xb) / q(Xa)) with q = G / (X - x1): from G(Xb) / G(Xa), exact, and L1.
    T Lq = LogOf<T>(d.ratioAtEnds) - L1;
    if (abs(Lq) * 8 < abs(L1)) {
        // They cancel: q(Xb) - q(Xa) = width (Xa + Xb - 2 alpha) instead.
        const T qa = ToFloat<T>(d.atA[0]) / -za;
        Lq = Log1p<T>(width * (ToFloat<T>(part.Xa + part.Xb) - 2 * s.alpha) / qa);
    }
    const T ya = ToFloat<T>(part.Xa) - s.alpha, yb = ToFloat<T>(part.Xb) - s.alpha;
    const T J = PairIntegral<T>(s.sigma, s.sigma + ya * yb, width, [&] {
        const std::array<T, 2> x = RealPair<T>(s.alpha, s.sigma, s.C);
        return std::array<T, 4>{Offset<T>(d.atA, x[0], part.Xa), Offset<T>(d.atB, x[0], part.Xb),
                                Offset<T>(d.atA, x[1], part.Xa), Offset<T>(d.atB, x[1], part.Xb)};
    });
    Evaluation<T> sum;
    sum.Add(A * L1);
    sum.Add(u / 2 * Lq);
    sum.Add((v - u * s.B / 2) * J);
    return sum;
}

// Polynomials of small degree in floating point, coefficient of x^i at [i].
template <class T>
using Poly = std::vector<T>;

template <class T>
Poly<T> Times(const Poly<T>& p, const Poly<T>& q) {
    Poly<T> out(p.size() + q.size() - 1, T(0));
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j) out[i + j] += p[i] * q[j];
    return out;
}

// p = quotient * d + remainder, d monic, deg remainder < deg d.
template <class T>
void DivideMonic(const Poly<T>& p, const Poly<T>& d, Poly<T>& quotient, Poly<T>& remainder) {
    const std::size_t n = d.size() - 1;
    remainder = p;
    if (remainder.size() < n) remainder.resize(n, T(0));
    quotient.assign(remainder.size() > n ? remainder.size() - n : 1, T(0));
    for (std::size_t k = remainder.size(); k-- > n;) {
        const T lead = remainder[k];
        quotient[k - n] = lead;
        for (std::size_t i = 0; i <= n; ++i) remainder[k - n + i] -= lead * d[i];
    }
    remainder.resize(n);
}

// p(c + v) as a polynomial in v.
template <class T>
Poly<T> ShiftedBy(Poly<T> p, const T& c) {
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        for (std::size_t j = p.size() - 1; j-- > i;) p[j] += c * p[j + 1];
    return p;
}

template <class T>
Poly<T> Derivative(const Poly<T>& p) {
    Poly<T> out;
    for (std::size_t k = 1; k < p.size(); ++k) out.push_back(p[k] * static_cast<int>(k));
    return out;
}

template <class T>
using Complex = std::array<T, 2>;  // real part, imaginary part

template <class T>
Complex<T> Times(const Complex<T>& z, const Complex<T>& w) {
    return {z[0] * w[0] - z[1] * w[1], z[0] * w[1] + z[1] * w[0]};
}

template <class T>
Complex<T> Quotient(const Complex<T>& z, const Complex<T>& w) {
    const T norm = w[0] * w[0] + w[1] * w[1];
    return Times<T>(z, {w[0] / norm, -w[1] / norm});
}

// p(z) by Horner's rule.
template <class T>
Complex<T> ValueAt(const Poly<T>& p, const Complex<T>& z) {
    Complex<T> v{T(0), T(0)};
    for (std::size_t k = p.size(); k-- > 0;) {
        v = Times<T>(v, z);
        v[0] += p[k];
    }
    return v;
}

// Adds the integral over [lo, hi] of c / (x - root), for a real root, or of
// c / (x - root) + conj(c) / (x - conj(root)), for a complex one, given the
// offsets ua = lo - Re(root) and ub = hi - Re(root).
template <class T>
void AddSimpleRoot(Evaluation<T>& sum, const Complex<T>& c, const T& imaginary, const T& ua, const T& ub,
                   const T& width) {
    if (imaginary == 0) {
        sum.Add(c[0] * LogOf<T>(ub / ua, width / ua));
        return;
    }
    // 2 Re(c (ln|hi - root| - ln|lo - root| + i (arg(hi - root) - arg(lo - root)))).
    const T v = imaginary;
    const T logRatio = Log1p<T>(width * (ua + ub) / (ua * ua + v * v)) / 2;
    const T angle = atan2(v * width, ua * ub + v * v);
    sum.Add(2 * c[0] * logRatio);
    sum.Add(-2 * c[1] * angle);
}

// Adds the integral from -h to h of the power series of p(u) / q(u),
// q(0) != 0, to `terms` terms: over even k, 2 c_k h^(k+1) / (k + 1).
template <class T>
void AddSeriesIntegral(Evaluation<T>& sum, const Poly<T>& p, const Poly<T>& q, const T& h, std::size_t terms) {
    std::vector<T> c;
    T power = 2 * h;  // 2 h^(k+1)
    for (std::size_t k = 0; k < terms; ++k) {
        T value = k < p.size() ? p[k] : T(0);
        for (std::size_t j = 1; j < q.size() && j <= k; ++j) value -= q[j] * c[k - j];
        c.push_back(value / q[0]);
        if (k % 2 == 0) {
            sum.Add(c[k] * power / static_cast<int>(k + 1));
            power *= h * h;
        }
    }
}

// The integral of the Taylor series of F(m + u) / G(m + u) from -h to h.
template <class T>
Evaluation<T> Taylor(const TaylorPart& t) {
    const std::array<T, 4> f = Coefficients<T>(t.F), g = Coefficients<T>(t.G);
    const int terms = static_cast<int>((std::numeric_limits<T>::digits + 24) / t.bitsPerTerm) + 4;
    Evaluation<T> sum;
    AddSeriesIntegral<T>(sum, {f.begin(), f.end()}, {g.begin(), g.end()}, ToFloat<T>(t.h), static_cast<std::size_t>(terms));
    return sum;
}


// The roots of G; with `pair`, also the two roots besides the isolated one
// pair[3] of a cubic (or both of a quadratic) as the factor x^2 + pair[0] x +
// pair[1], each pair[2] from their midpoint: known where the roots themselves
// may not be, as when they are too close for the precision to tell apart.
template <class T>
Evaluation<T> RootsAt(const DyadicPolynomial& G, const std::optional<CubicData>& cubic,
                      std::array<T, 4>* pair = nullptr);

// The integral of R(x) / (s G(x)) over [lo, hi] as the sum over G's roots
// rho of c ln((hi - rho) / (lo - rho)), c = R(rho) / (s G'(rho)); a complex
// pair gives twice the real part of one of its terms.
template <class T>
Evaluation<T> PartialFractionsInX(const PartData& d) {
    const DepressedPart& part = *d.part;
    const Evaluation<T> found = RootsAt<T>(part.G, d.cubic);
    const std::array<T, 4> g = Coefficients<T>(part.G), r = Coefficients<T>(part.R);
    const T s = ToFloat<T>(part.s), lo = ToFloat<T>(part.lo), hi = ToFloat<T>(part.hi);
    const Poly<T> top(r.begin(), r.end()), slope = Derivative<T>(Times<T>({g.begin(), g.end()}, {s}));
    Evaluation<T> sum;
    // Two roots closer to each other than 2^-32 of their distance from the
    // interval make residues that cancel inside G' at the roots, out of
    // sight of the terms' magnitudes: this form is then not used at all.
    const T middle = (lo + hi) / 2;
    for (std::size_t i = 0; i < found.roots.size(); ++i) {
        const auto& z = found.roots[i];
        const T reach = ldexp(abs(z[0] - middle) + abs(z[1]), -32);
        bool close = z[1] != 0 && 2 * z[1] < reach;  // to its conjugate
        for (std::size_t j = 0; j < i; ++j)
            close = close || abs(z[0] - found.roots[j][0]) + abs(z[1] - found.roots[j][1]) < reach;
        if (close) return NoNumber<T>();
    }
    for (const auto& rho : found.roots)
        AddSimpleRoot<T>(sum, Quotient<T>(ValueAt<T>(top, rho), ValueAt<T>(slope, rho)), rho[1], lo - rho[0],
                         hi - rho[0], hi - lo);
    return sum;
}

// U with g U = b modulo m (m monic of degree n >= 1, g prime to m, deg U
// and deg b below n): the linear system of the columns (g x^j) mod m, by
// Gaussian elimination with partial pivoting.
template <class T>
Poly<T> SolveModulo(const Poly<T>& g, const Poly<T>& b, const Poly<T>& m) {
    const std::size_t n = m.size() - 1;
    std::vector<Poly<T>> rows(n, Poly<T>(n + 1, T(0)));
    Poly<T> power{T(1)}, quotient, column;
    for (std::size_t j = 0; j < n; ++j) {
        DivideMonic<T>(Times<T>(g, power), m, quotient, column);
        for (std::size_t i = 0; i < n; ++i) rows[i][j] = column[i];
        power.insert(power.begin(), T(0));
    }
    for (std::size_t i = 0; i < n; ++i) rows[i][n] = i < b.size() ? b[i] : T(0);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (abs(rows[i][k]) > abs(rows[pivot][k])) pivot = i;
        std::swap(rows[k], rows[pivot]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const T ratio = rows[i][k] / rows[k][k];
            for (std::size_t j = k; j <= n; ++j) rows[i][j] -= ratio * rows[k][j];
        }
    }
    Poly<T> u(n, T(0));
    for (std::size_t k = n; k-- > 0;) {
        T value = rows[k][n];
        for (std::size_t j = k + 1; j < n; ++j) value -= rows[k][j] * u[j];
        u[k] = value / rows[k][k];
    }
    return u;
}

// The integral of v^-p from va to vb (same sign, p >= 2), through the
// reciprocals: (ub^q - ua^q) / -q with q = p - 1 and ub - ua = -width / (va vb)
// known without cancellation; S_q = sum of ub^i ua^(q-1-i) carried along.
template <class T>
struct InversePowers {
    T ua, ub, difference, S = 1, ubPower = 1;
    int q = 1;
    InversePowers(const T& va, const T& vb, const T& width) : ua(1 / va), ub(1 / vb), difference(-width / (va * vb)) {}
    T Next() {  // the integral of v^-(q + 1), then q advances
        const T value = difference * S / -q;
        ubPower *= ub;
        S = ua * S + ubPower;
        ++q;
        return value;
    }
};

struct SplitData {
    const SplitPart* part = nullptr;
    std::optional<CubicData> cubic;  // of part->rest, when a cubic
    DyadicPolynomial atLo, atHi;     // G(lo + z), G(hi + z)
};

SplitData PrepareSplit(const SplitPart& part) {
    SplitData d;
    d.part = &part;
    d.cubic = CubicOf(part.rest);
    d.atLo = part.G.Shifted(part.lo);
    d.atHi = part.G.Shifted(part.hi);
    return d;
}

template <class T>
Evaluation<T> Split(const SplitData& d) {
    const SplitPart& part = *d.part;
    const T lo = ToFloat<T>(part.lo), hi = ToFloat<T>(part.hi), width = ToFloat<T>(part.hi - part.lo);
    const T middle = ToFloat<T>(Scale(part.lo + part.hi, -1)), h = width / 2;
    const int bits = std::numeric_limits<T>::digits;
    // The roots in factors of G that stay together: an exact root with its
    // multiplicity, a numeric real root, or two roots close to each other
    // as one quadratic factor, all within `radius` of `centre`.
    struct SplitRoot {
        T re, im;
        int multiplicity;
        const Ratio* exact;
    };
    struct Unit {
        Poly<T> factor;  // monic
        T centre, radius;
        std::vector<SplitRoot> roots;
    };
    std::vector<Unit> units;
    auto single = [&](const SplitRoot& r) {
        Unit u{{T(1)}, r.re, T(0), {r}};
        if (r.im != 0) {
            u.factor = {r.re * r.re + r.im * r.im, -2 * r.re, T(1)};
            u.radius = r.im;
        }
        for (int i = 0; r.im == 0 && i < r.multiplicity; ++i) u.factor = Times<T>(u.factor, {-r.re, T(1)});
        units.push_back(u);
    };
    for (const auto& [root, multiplicity] : part.exactRoots) single({ToFloat<T>(root), T(0), multiplicity, &root});
    if (part.rest.Degree() >= 2) {
        std::array<T, 4> factor;
        const Evaluation<T> found = RootsAt<T>(part.rest, d.cubic, &factor);
        // The pair: the last two roots of a cubic, or one complex root standing for both.
        const T centre = -factor[0] / 2, radius = factor[2];
        const bool cubic = part.rest.Degree() == 3;
        std::vector<SplitRoot> pair;
        for (const auto& z : found.roots) pair.push_back({z[0], z[1], 1, nullptr});
        if (cubic) {
            const auto isolated = std::find_if(pair.begin(), pair.end(),
                                               [&](const SplitRoot& r) { return r.im == 0 && r.re == factor[3]; });
            if (isolated == pair.end()) return NoNumber<T>();
            single(*isolated);
            pair.erase(isolated);
        }
        if (abs(centre - middle) > 16 * radius) {
            // Close together as seen from the interval: one factor, whose
            // coefficients hold what the roots, perhaps merged, do not.
            units.push_back({{factor[1], factor[0], T(1)}, centre, radius, pair});
        } else {
            for (const SplitRoot& r : pair) single(r);
        }
    }

    // G / g = near * far, both monic: a factor is far when all of it lies
    // eight half-widths from the middle or more.
    Poly<T> near{T(1)}, far{T(1)};
    std::vector<SplitRoot> nearRoots;
    std::vector<const Unit*> nearUnits;
    T nearestFar = -1;
    for (const Unit& u : units) {
        const T distance = abs(u.centre - middle) - u.radius;
        if (distance >= 8 * h) {
            far = Times<T>(far, u.factor);
            if (nearestFar < 0 || distance < nearestFar) nearestFar = distance;
        } else {
            near = Times<T>(near, u.factor);
            nearUnits.push_back(&u);
            nearRoots.insert(nearRoots.end(), u.roots.begin(), u.roots.end());
        }
    }
    const std::size_t dn = near.size() - 1, df = far.size() - 1;
    const T g = ToFloat<T>(part.G[part.G.Degree()]);
    Poly<T> f;
    for (int i = 0; i <= std::max(part.F.Degree(), 0); ++i) f.push_back(ToFloat<T>(part.F[i]));

    // F / G = X / far + U / near: F = A near + B, g far U = B modulo near,
    // X = (A - K) / g with K the quotient of g far U by near.
    Poly<T> A, B, U(std::max<std::size_t>(dn, 1), T(0)), K, ignored;
    DivideMonic<T>(f, near, A, B);
    const Poly<T> gFar = Times<T>(far, {g});
    if (dn > 0) {
        U = SolveModulo<T>(gFar, B, near);
        DivideMonic<T>(Times<T>(gFar, U), near, K, ignored);
    }
    Poly<T> X = A;
    if (X.size() < K.size()) X.resize(K.size(), T(0));
    for (std::size_t i = 0; i < K.size(); ++i) X[i] -= K[i];
    for (T& x : X) x /= g;

    Evaluation<T> sum;
    // The far part: the Taylor series of X / far about the middle, its odd terms integrating to 0.
    {
        const Poly<T> x = ShiftedBy<T>(X, middle), q = ShiftedBy<T>(far, middle);
        std::size_t terms = x.size();
        if (df > 0) {
            const long perTerm = static_cast<long>(floor(log2(nearestFar / h)));  // at least 3
            terms += static_cast<std::size_t>((bits + 24) / perTerm + 4);
        }
        AddSeriesIntegral<T>(sum, x, q, h, terms);
    }
    if (dn == 0) return sum;

    // The near part. Its roots all seen from afar: the Laurent series about their centre.
    T centre = 0, radius = 0;
    for (const Unit* u : nearUnits) centre += u->centre * static_cast<int>(u->factor.size() - 1);
    centre /= static_cast<int>(dn);
    for (const Unit* u : nearUnits) radius = std::max(radius, T(abs(u->centre - centre) + u->radius));
    const T distance = centre < lo ? lo - centre : centre > hi ? centre - hi : T(0);
    if (distance > 4 * radius) {
        const Poly<T> around = ShiftedBy<T>(near, centre), u = ShiftedBy<T>(U, centre);
        std::size_t terms = dn;
        if (radius != 0) terms += static_cast<std::size_t>((bits + 24) / std::max(1L, static_cast<long>(floor(log2(distance / radius)))) + 4);
        const T va = lo - centre, vb = hi - centre;
        InversePowers<T> powers(va, vb, width);
        std::vector<T> e(terms + 1, T(0));  // e[p]: the coefficient of v^-p
        for (std::size_t p = 1; p <= terms; ++p) {
            T value = p <= dn ? u[dn - p] : T(0);
            for (std::size_t l = 1; l <= dn && l < p; ++l) value -= around[dn - l] * e[p - l];
            e[p] = value;
            sum.Add(p == 1 ? value * LogOf<T>(vb / va, width / va) : value * powers.Next());
        }
        return sum;
    }
    // Else partial fractions over the near roots, each root's distances from
    // the limits found without cancellation.
    const Poly<T> slope = Derivative<T>(near);
    for (const SplitRoot& r : nearRoots) {
        if (r.im != 0) {
            const Complex<T> root{r.re, r.im};
            AddSimpleRoot<T>(sum, Quotient<T>(ValueAt<T>(U, root), ValueAt<T>(slope, root)), r.im, lo - r.re,
                             hi - r.re, width);
            continue;
        }
        T oa, ob;  // lo - root, hi - root
        if (r.exact) {
            oa = ToFloat<T>(Ratio{part.lo * r.exact->denominator - r.exact->numerator, r.exact->denominator});
            ob = ToFloat<T>(Ratio{part.hi * r.exact->denominator - r.exact->numerator, r.exact->denominator});
        } else {
            oa = -Offset<T>(d.atLo, r.re, part.lo);
            ob = -Offset<T>(d.atHi, r.re, part.hi);
        }
        // U / V about the root, V = near / (x - root)^multiplicity: t_i for (x - root)^(i - multiplicity).
        Poly<T> V = near, rest;
        for (int i = 0; i < r.multiplicity; ++i) {
            DivideMonic<T>(V, {-r.re, T(1)}, rest, ignored);
            V = rest;
        }
        const Poly<T> us = ShiftedBy<T>(U, r.re), vs = ShiftedBy<T>(V, r.re);
        std::vector<T> t;
        InversePowers<T> powers(oa, ob, width);
        for (int i = 0; i < r.multiplicity; ++i) {
            T value = static_cast<std::size_t>(i) < us.size() ? us[static_cast<std::size_t>(i)] : T(0);
            for (int l = 1; l <= i && static_cast<std::size_t>(l) < vs.size(); ++l)
                value -= vs[static_cast<std::size_t>(l)] * t[static_cast<std::size_t>(i - l)];
            t.push_back(value / vs[0]);
        }
        // Orders 1, 2, ...: the logarithm, then the inverse powers.
        for (int order = 1; order <= r.multiplicity; ++order) {
            const T& coefficient = t[static_cast<std::size_t>(r.multiplicity - order)];
            sum.Add(order == 1 ? coefficient * LogOf<T>(ob / oa, width / oa) : coefficient * powers.Next());
        }
    }
    return sum;
}

template <class T>
Evaluation<T> EvaluateAt(const Plan& plan, const std::vector<PartData>& parts) {
    Evaluation<T> e;
    e.Add(ToFloat<T>(plan.rational));
    for (const LogPart& term : plan.logs) {
        const T log = term.lessLinear
                          ? Log1pLessLinear<T>(ToFloat<T>(Ratio{term.argument.numerator - term.argument.denominator,
                                                                term.argument.denominator}))
                          : LogOf<T>(term.argument);
        e.Add(ToFloat<T>(term.coefficient) * log);
    }
    for (const PartData& d : parts) {
        if (d.part->inX) {
            const Evaluation<T> part = PartialFractionsInX<T>(d);
            e.value += part.value;
            e.magnitude += part.magnitude;
            continue;
        }
        const Evaluation<T> part = d.far ? Laurent<T>(d) : d.part->degree == 2 ? Quadratic<T>(d) : Cubic<T>(d);
        T scale = ToFloat<T>(d.part->scale);
        if (d.part->negate) scale = -scale;
        e.value += part.value / scale;
        e.magnitude += part.magnitude / abs(scale);
    }
    return e;
}

// The roots of G (degree 2 or 3, square-free) in x, through X = n gn x + g(n-1).
template <class T>
Evaluation<T> RootsAt(const DyadicPolynomial& G, const std::optional<CubicData>& cubic, std::array<T, 4>* pair) {
    Evaluation<T> e;
    const int n = G.Degree();
    const T lead = ToFloat<T>(G[n]), next = ToFloat<T>(G[n - 1]);
    const T stretch = n * lead;  // X = stretch x + next
    std::vector<std::array<T, 2>> X;
    T C;  // the product of the pair of roots in X
    if (n == 2) {
        const T D = ToFloat<T>(Discriminant(G));
        if (pair) *pair = {next / lead, ToFloat<T>(G[0]) / lead, sqrt(abs(D)) / abs(stretch), T(0)};
        if (D < 0) {
            e.roots.push_back({-next / stretch, sqrt(-D) / abs(stretch)});
            return e;
        }
        // x = (-g1 -+ sqrt(D)) / (2 g2); the smaller from the product g0 / g2.
        const T big = (next > 0 ? -next - sqrt(D) : -next + sqrt(D)) / stretch;
        const T small = next == 0 ? -big : ToFloat<T>(G[0]) / (lead * big);
        e.roots = {{std::min(big, small), T(0)}, {std::max(big, small), T(0)}};
        return e;
    }
    const CubicSplit<T> s = Split<T>(*cubic);
    const std::array<T, 4> g = Coefficients<T>(G);
    // The isolated root; much smaller than the shift, it lost digits to it:
    // polished on G itself.
    T x1 = (s.x1 - next) / stretch;
    if (abs(s.x1 - next) * 4 < abs(next)) x1 = Newton<T>(g, x1);
    // The other two from G / (g3 (x - x1)) = x^2 + beta x + gamma, not from
    // the pair in X, which the shift can merge when the roots' sizes are far
    // apart: gamma from the product of the roots, beta from whichever end of
    // the deflation has the smaller error, the half distance of the pair from
    // the exact discriminant.
    const T c2 = g[2] / g[3], c1 = g[1] / g[3];
    T beta = c2 + x1, gamma = c1 + beta * x1;
    if (x1 != 0) {
        gamma = -g[0] / (g[3] * x1);
        if ((abs(gamma) + abs(c1)) / abs(x1) < abs(c2) + abs(x1)) beta = (gamma - c1) / x1;
    }
    const T half = sqrt(abs(s.sigma)) / abs(stretch);
    if (pair) *pair = {beta, gamma, half, x1};
    std::vector<std::array<T, 2>> out = {{x1, T(0)}};
    if (s.sigma > 0) {
        e.roots.push_back({-beta / 2, half});
    } else {
        const T big = beta > 0 ? -beta / 2 - half : -beta / 2 + half;
        const T small = big == 0 ? T(0) : gamma / big;
        for (const T& x : {big, small}) out.push_back({Newton<T>(g, x), T(0)});
    }
    std::sort(out.begin(), out.end(), [](const auto& p, const auto& q) { return p[0] < q[0]; });
    for (const auto& c : e.roots) out.push_back(c);
    e.roots = out;
    return e;
}

// -log10 of the relative difference of x and y (large when they agree).
template <class T>
double AgreedDigits(const T& x, const T& y) {
    if (x == y) return 1000;
    const T scale = std::max(abs(x), abs(y));
    return -static_cast<double>(log10(abs(x - y) / scale));
}

template <class T>
Decimal FloatToDecimal(const T& x, int digits) {
    if (x == 0) return Decimal{};
    return ScientificToDecimal(x.str(digits + 2, std::ios_base::scientific), digits);
}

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

// Whether an evaluation came out as numbers: two roots that merge at its
// precision divide by zero, into an infinity or a NaN.
template <class T>
bool Finite(const Evaluation<T>& e) {
    if (!mp::isfinite(e.value) || !mp::isfinite(e.magnitude)) return false;
    for (const auto& root : e.roots)
        if (!mp::isfinite(root[0]) || !mp::isfinite(root[1])) return false;
    return true;
}

// The digits two evaluations agree to, in the value and in every root; never
// more than the coarse one can hold after its terms cancelled (two precisions
// can agree on a value that both lost entirely, such as an exact 0). None
// where either is not a number.
template <class Coarse, class Fine>
double Agreement(const Evaluation<Coarse>& coarse, const Evaluation<Fine>& fine) {
    if (!Finite(coarse) || !Finite(fine)) return 0;
    double agreed = AgreedDigits(Fine(coarse.value), fine.value);
    if (coarse.magnitude != 0) {
        if (coarse.value == 0) return 0;
        const double held = static_cast<double>(log10(abs(coarse.value) / coarse.magnitude)) +
                            std::numeric_limits<Coarse>::digits10;
        agreed = std::min(agreed, held);
    }
    for (std::size_t i = 0; i < fine.roots.size() && i < coarse.roots.size(); ++i) {
        const Fine scale = abs(fine.roots[i][0]) + abs(fine.roots[i][1]);
        for (int k = 0; k < 2; ++k) {
            const Fine difference = abs(Fine(coarse.roots[i][static_cast<std::size_t>(k)]) - fine.roots[i][static_cast<std::size_t>(k)]);
            if (difference != 0) agreed = std::min(agreed, -static_cast<double>(log10(difference / scale)));
        }
    }
    return agreed;
}

// `evaluate` at the first pair of precisions only, for a form that needs no
// more (the higher ones are then not compiled for it).
template <class Evaluate>
Answer FirstPair(const Evaluate& evaluate, int valueDigits, int rootDigits) {
    const auto e256 = evaluate.template operator()<Float<256>>();
    const auto e384 = evaluate.template operator()<Float<384>>();
    return ToAnswer(e384, Agreement(e256, e384), valueDigits, rootDigits);
}

// Runs `evaluate` at rising pairs of precisions, (256, 384), (384, 768),
// (768, 1536), until a pair agrees to `wanted` digits in the value and the
// roots; gives the finer one and the digits the last pair agrees to. With
// `firstOnly`, only the first pair.
template <class Evaluate>
Answer Climb(const Evaluate& evaluate, double wanted, int valueDigits, int rootDigits, bool firstOnly = false) {
    const auto e256 = evaluate.template operator()<Float<256>>();
    const auto e384 = evaluate.template operator()<Float<384>>();
    double agreed = Agreement(e256, e384);
    if (agreed >= wanted || firstOnly) return ToAnswer(e384, agreed, valueDigits, rootDigits);
    // The digits the terms' cancellation costs, as far as 384 bits show it: a
    // precision that cannot make up for them is not tried. (Where 384 bits
    // gave no number, higher precisions are tried as they come.)
    double lost = 0;
    if (Finite(e384) && e384.magnitude != 0) {
        if (e384.value == 0) return ToAnswer(e384, agreed, valueDigits, rootDigits);
        lost = static_cast<double>(log10(e384.magnitude / abs(e384.value)));
    }
    auto enough = [&](int digits10) { return lost + wanted + 3 <= digits10; };
    if (!enough(std::numeric_limits<Float<1536>>::digits10)) return ToAnswer(e384, agreed, valueDigits, rootDigits);
    if (enough(std::numeric_limits<Float<768>>::digits10)) {
        const auto e768 = evaluate.template operator()<Float<768>>();
        agreed = Agreement(e384, e768);
        if (agreed >= wanted) return ToAnswer(e768, agreed, valueDigits, rootDigits);
        const auto e1536 = evaluate.template operator()<Float<1536>>();
        agreed = Agreement(e768, e1536);
        return ToAnswer(e1536, agreed, valueDigits, rootDigits);
    }
    const auto e1536 = evaluate.template operator()<Float<1536>>();
    agreed = Agreement(e384, e1536);
    return ToAnswer(e1536, agreed, valueDigits, rootDigits);
}

}  // namespace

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
        part.inX = true;
        part.G = G;
        part.R = R;
        part.s = s;
        part.lo = lo;
        part.hi = hi;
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

void EvaluatePlan(const Plan& plan, const std::optional<TaylorPart>& taylor, const std::optional<SplitPart>& split,
                  Decimal& value, int& digits) {
    std::vector<PartData> parts;
    for (const DepressedPart& part : plan.parts) parts.push_back(PrepareData(part));
    const auto evaluate = [&]<class T>() { return EvaluateAt<T>(plan, parts); };
    // Two more digits than promised, so that the rounding to the promised
    // digits is decided by digits that the precisions agree on.
    const double wanted = Integral::kValueDigits + 2;
    const int shown = Integral::kValueDigits + 5;
    // Where another form is at hand, the plan's higher precisions are tried last.
    const bool others = taylor || split;
    Answer answer = Climb(evaluate, wanted, shown, 0, others);
    if (answer.agreed < wanted && taylor) {
        const auto series = [&]<class T>() { return Taylor<T>(*taylor); };
        answer = FirstPair(series, shown, 0);
    }
    if (answer.agreed < wanted && split) {
        const SplitData data = PrepareSplit(*split);
        const auto parts = [&]<class T>() { return Split<T>(data); };
        // Its terms do not cancel: the first precisions suffice, and the
        // page's core stays small without the higher ones.
        const Answer other = FirstPair(parts, shown, 0);
        if (other.agreed > answer.agreed) answer = other;
    }
    if (answer.agreed < wanted && others) {
        const Answer higher = Climb(evaluate, wanted, shown, 0);
        if (higher.agreed > answer.agreed) answer = higher;
    }
    value = answer.value;
    digits = static_cast<int>(std::min<double>(Integral::kValueDigits, std::floor(answer.agreed) - 2));
    if (digits < 0) digits = 0;
}

std::vector<Root> NumericRoots(const DyadicPolynomial& G) {
    const std::optional<CubicData> cubic = CubicOf(G);
    const auto evaluate = [&]<class T>() { return RootsAt<T>(G, cubic); };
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
