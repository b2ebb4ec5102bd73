#pragma once
// Random integrals of every root structure, from a fixed seed: the roots are
// planted, G and F are multiplied out in MPFR and each coefficient rounded to
// the extended format, as a typed coefficient would be. The interval keeps a
// margin from every real root (or contains some, for the divergent kind), so
// that the rounding cannot move a root across a limit. The differential test
// checks them against quadrature; bench_Exact times them.

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exact/Quadrature.h"
#include "exact/Solve.h"
#include "support/Random.h"

namespace simps::test {

// The extended value nearest to x (normal range).
inline exact::Binary80 ToBinary(const mpfr_t x) {
    MpfrNumber rounded(64);
    mpfr_set(rounded.x, x, MPFR_RNDN);
    exact::Binary80 b;
    if (mpfr_zero_p(rounded.x)) return b;
    b.sign = mpfr_signbit(rounded.x) != 0;
    mpz_t z;
    mpz_init(z);
    const mpfr_exp_t e = mpfr_get_z_2exp(z, rounded.x);  // x = z 2^e, 2^63 <= |z| < 2^64
    mpz_abs(z, z);
    mpz_export(&b.significand, nullptr, -1, sizeof b.significand, 0, 0, z);
    mpz_clear(z);
    b.biasedExponent = static_cast<std::uint16_t>(e + 63 + 16383);
    return b;
}

inline exact::Binary80 ToBinary(double x) {
    MpfrNumber v(64);
    mpfr_set_d(v.x, x, MPFR_RNDN);
    return ToBinary(v.x);
}

enum class Kind {
    ThreeReal,       // three distinct real roots
    RealAndPair,     // a real root and a complex pair
    DoubleRoot,      // (x - r)^2 (x - s), r and s short binary fractions: exact
    TripleRoot,      // (x - r)^3: exact
    CommonFactor,    // F and G share (x - s), s inside [a, b]: cancelled, no pole
    NearLimit,       // a root within 1e-12 relative of a or b, outside [a, b]
    ClosePair,       // two real roots 1e-10 to 1e-8 relative apart, or a narrow complex pair
    NearCancel,      // an integrand nearly odd about the middle of [a, b]
    Divergent,       // one or more roots inside [a, b]
    WideExponents,   // roots at 0 (simple or repeated) and up to 2^+-4000, F's coefficients as far apart
};
constexpr int kKinds = 10;

struct Planted {
    exact::Problem problem;
    Kind kind;
    int polesInside = 0;  // distinct real roots planted inside [a, b]
    std::string description;
};

// poly (highest power first) times (x - r), in MPFR at 600 bits.
inline void TimesLinear(std::vector<MpfrNumber>& poly, const MpfrNumber& r) {
    poly.emplace_back(600);
    mpfr_set_zero(poly.back().x, 1);
    MpfrNumber term(600);
    for (std::size_t i = poly.size() - 1; i > 0; --i) {
        mpfr_mul(term.x, poly[i - 1].x, r.x, MPFR_RNDN);
        mpfr_sub(poly[i].x, poly[i].x, term.x, MPFR_RNDN);
    }
}

// poly (highest power first) times x^2 + B x + C, in MPFR at 600 bits.
inline void TimesQuadratic(std::vector<MpfrNumber>& poly, const MpfrNumber& B, const MpfrNumber& C) {
    std::vector<MpfrNumber> result(poly.size() + 2, MpfrNumber(600));
    for (auto& x : result) mpfr_set_zero(x.x, 1);
    MpfrNumber term(600);
    for (std::size_t i = 0; i < poly.size(); ++i) {
        mpfr_add(result[i].x, result[i].x, poly[i].x, MPFR_RNDN);
        mpfr_mul(term.x, poly[i].x, B.x, MPFR_RNDN);
        mpfr_add(result[i + 1].x, result[i + 1].x, term.x, MPFR_RNDN);
        mpfr_mul(term.x, poly[i].x, C.x, MPFR_RNDN);
        mpfr_add(result[i + 2].x, result[i + 2].x, term.x, MPFR_RNDN);
    }
    poly = result;
}

class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    Planted Make(Kind kind) {
        if (kind == Kind::WideExponents) return MakeWide();
        Planted out;
        out.kind = kind;
        // Coefficient scales from 1e-30 to 1e30, roots from 1e-8 to 1e8.
        const double gScale = random_.Decades(-30, 30);
        const double fScale = random_.Decades(-30, 30);
        const int scaleExponent = static_cast<int>(std::floor(random_.Between(-26, 26)));
        const double rootScale = std::ldexp(1.0, scaleExponent);
        // A power of two standing for gScale where products must stay exact.
        const double gPower = std::ldexp(random_.Sign(), static_cast<int>(random_.Between(-99, 99)));
        auto root = [&] { return random_.Sign() * rootScale * random_.Between(0.05, 3); };
        // A short binary fraction: n / 16 of the root scale, |n| <= 48.
        auto shortRoot = [&] { return rootScale / 16 * (random_.Below(97) - 48); };

        std::vector<double> real;                  // real roots of G
        std::vector<std::array<double, 2>> pairs;  // (x - alpha)^2 + beta^2
        std::array<double, 3> exactQuadratic{};    // x^2 + B x + C with short B, C; used when [0] != 0
        double scale = gScale;
        double a = 0, b = 0;
        double common = 0;
        bool hasCommon = false;
        bool limitsFixed = false;

        switch (kind) {
            case Kind::ThreeReal:
                real = {root(), root(), root()};
                break;
            case Kind::RealAndPair:
                real = {root()};
                pairs.push_back({root(), rootScale * std::pow(10.0, random_.Between(-3, 0.3))});
                break;
            case Kind::DoubleRoot: {
                const double r = shortRoot();
                double s = shortRoot();
                if (s == r) s = r + rootScale / 16;
                real = {r, r, s};
                scale = gPower;
                break;
            }
            case Kind::TripleRoot: {
                const double r = shortRoot();
                real = {r, r, r};
                scale = gPower;
                break;
            }
            case Kind::CommonFactor: {
                // G = (x - s)(x^2 + B x + C), F = (x - s)(k1 x + k0), all short: s cancels.
                exactQuadratic = {1, rootScale / 16 * (random_.Below(97) - 48),
                                  rootScale * rootScale / 256 * (random_.Below(97) - 48)};
                scale = gPower;
                break;
            }
            case Kind::NearLimit:
            case Kind::Divergent:
                real = {root(), root(), root()};
                if (random_.Below(3) == 0) {
                    real.resize(1);
                    pairs.push_back({root(), rootScale * random_.Between(0.05, 2)});
                }
                break;
            case Kind::ClosePair: {
                const double r = root();
                if (random_.Below(2) == 0) {
                    real = {r, r * (1 + random_.Between(1e-10, 1e-8)), root()};
                } else {
                    real = {root()};
                    // Narrow, yet wide enough that the rounding of G keeps it complex.
                    pairs.push_back({r, std::abs(r) * std::pow(10.0, random_.Between(-8, -6))});
                }
                break;
            }
            case Kind::NearCancel:
                pairs.push_back({0, rootScale * random_.Between(0.2, 2)});
                break;
            case Kind::WideExponents:  // made by MakeWide
                break;
        }
        std::sort(real.begin(), real.end());

        switch (kind) {
            case Kind::Divergent: {
                if (random_.Below(6) == 0) {
                    // A pole exactly at a limit: G = (x - r)(x^2 + B x + C), all short.
                    real = {shortRoot()};
                    pairs.clear();
                    // No real root in the quadratic: C = (B/2)^2 + a positive short number.
                    const double halfB = rootScale / 32 * (random_.Below(97) - 48);
                    exactQuadratic = {1, 2 * halfB, halfB * halfB + rootScale * rootScale / 256 * (random_.Below(49) + 1)};
                    scale = gPower;
                    a = real[0];
                    b = a + random_.Sign() * rootScale * random_.Between(0.05, 1);
                } else {
                    const double inside = real[static_cast<std::size_t>(random_.Below(static_cast<int>(real.size())))];
                    const double width = rootScale * random_.Between(0.01, 2);
                    a = inside - width * random_.Between(0.01, 0.99);
                    b = a + width;
                }
                limitsFixed = true;
                break;
            }
            case Kind::NearLimit: {
                const double r = real[static_cast<std::size_t>(random_.Below(static_cast<int>(real.size())))];
                const double side = random_.Sign();
                a = r + side * std::abs(r) * random_.Between(0.1, 1) * 1e-12;
                double room = rootScale;
                for (double x : real)
                    if (x != r && (x - a) * side > 0) room = std::min(room, std::abs(x - a));
                b = a + side * room * random_.Between(0.05, 0.9);
                limitsFixed = true;
                break;
            }
            case Kind::NearCancel: {
                const double half = rootScale * random_.Between(0.1, 3);
                a = -half;
                b = half * (1 + std::pow(10.0, random_.Between(-12, -3)));
                limitsFixed = true;
                break;
            }
            default:
                break;
        }
        if (!limitsFixed) {
            std::vector<double> edges = real;
            if (exactQuadratic[0] != 0) {
                const double B = exactQuadratic[1], C = exactQuadratic[2], D = B * B / 4 - C;
                if (D >= 0) edges.push_back(-B / 2 - std::sqrt(D)), edges.push_back(-B / 2 + std::sqrt(D));
            }
            PickGap(edges, rootScale, a, b);
        }
        if (kind == Kind::CommonFactor) {
            common = ShortBetween(a, b);
            hasCommon = true;
        }
        if (random_.Below(5) == 0) std::swap(a, b);

        // G, highest power first.
        std::vector<MpfrNumber> g(1, MpfrNumber(600));
        mpfr_set_d(g[0].x, scale, MPFR_RNDN);
        for (double r : real) MultiplyLinear(g, r);
        for (const auto& pair : pairs) MultiplyQuadratic(g, pair[0], pair[1]);
        if (exactQuadratic[0] != 0) MultiplyQuadraticCoefficients(g, exactQuadratic[1], exactQuadratic[2]);
        if (hasCommon) MultiplyLinear(g, common);

        // F: random coefficients up to degree 3; a short one times the common factor.
        std::vector<MpfrNumber> f;
        if (kind == Kind::NearCancel) {
            // x (k x^2 + m): odd, as G is even.
            f.assign(4, MpfrNumber(600));
            mpfr_set_d(f[0].x, fScale * random_.Between(0.1, 1), MPFR_RNDN);
            mpfr_set_zero(f[1].x, 1);
            mpfr_set_d(f[2].x, fScale * rootScale * rootScale * random_.Between(-1, 1), MPFR_RNDN);
            mpfr_set_zero(f[3].x, 1);
        } else if (hasCommon) {
            // k1 x + k0 with its root near the root scale, so that the products stay short.
            const int e = static_cast<int>(random_.Between(-90, 90));
            f.assign(2, MpfrNumber(600));
            mpfr_set_d(f[0].x, std::ldexp(random_.Below(96) + 1.0, e), MPFR_RNDN);
            mpfr_set_d(f[1].x, std::ldexp(random_.Below(97) - 48.0, e) * rootScale / 16, MPFR_RNDN);
            MultiplyLinear(f, common);
        } else {
            const int degree = random_.Below(4);
            for (int i = 0; i <= degree; ++i) {
                f.emplace_back(600);
                mpfr_set_d(f.back().x, fScale * random_.Between(0.1, 1) * random_.Sign(), MPFR_RNDN);
            }
        }

        std::array<exact::Binary80, 4> fb{}, gb{};  // from x^3 down
        for (std::size_t i = 0; i < f.size() && i < 4; ++i) fb[3 - i] = ToBinary(f[f.size() - 1 - i].x);
        for (std::size_t i = 0; i < g.size() && i < 4; ++i) gb[3 - i] = ToBinary(g[g.size() - 1 - i].x);
        out.problem = {ToBinary(a), ToBinary(b), fb[0], fb[1], fb[2], fb[3], gb[0], gb[1], gb[2], gb[3]};

        const double lo = std::min(a, b), hi = std::max(a, b);
        std::vector<double> distinct = real;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (double r : distinct)
            if (lo <= r && r <= hi) ++out.polesInside;
        char text[160];
        std::snprintf(text, sizeof text, "kind %d, a %.17g, b %.17g%s", static_cast<int>(kind), a, b,
                      hasCommon ? ", common factor" : "");
        out.description = text;
        return out;
    }

private:
    // 2^e times a random number in [1, 2), with a random sign, in MPFR.
    void SetPower(MpfrNumber& x, int e) {
        mpfr_set_d(x.x, random_.Sign() * random_.Between(1, 2), MPFR_RNDN);
        mpfr_mul_2si(x.x, x.x, e, MPFR_RNDN);
    }

    // G = s x^k (x - far) (x - near)^(2 - k) or s x^k (x - far)^(3 - k)...:
    // a root 0 of multiplicity k = 1 to 3 beside roots of magnitude 2^+-(500
    // to 4000) or of magnitude 1, so that G's coefficients span most of the
    // extended range; F's coefficients are as far apart. The interval lies at
    // magnitude 1, away from every root, or holds 0 (only when the roots
    // beside 0 are far, so that 0 is the one pole inside).
    Planted MakeWide() {
        Planted out;
        out.kind = Kind::WideExponents;
        const int k = 1 + random_.Below(3);
        std::vector<MpfrNumber> g(1, MpfrNumber(600));
        SetPower(g[0], static_cast<int>(random_.Between(-4000, 4000)));
        std::vector<double> moderate;  // roots of magnitude about 1
        std::string shape = "x^" + std::to_string(k);
        for (int i = 0; i < k; ++i) MultiplyLinear(g, 0.0);
        for (int i = k; i < 3; ++i) {
            const int choice = random_.Below(3);
            if (choice == 2) {
                const double r = random_.Sign() * random_.Between(0.1, 4);
                moderate.push_back(r);
                MultiplyLinear(g, r);
                shape += ", a root near 1";
                continue;
            }
            MpfrNumber r(600);
            SetPower(r, (choice == 0 ? 1 : -1) * static_cast<int>(random_.Between(500, 4000)));
            MultiplyLinear(g, r);
            shape += choice == 0 ? ", a huge root" : ", a tiny root";
        }
        double a, b;
        const bool across = moderate.empty() && shape.find("tiny") == std::string::npos && random_.Below(4) == 0;
        if (across) {
            a = -random_.Between(0.1, 4);
            b = random_.Between(0.1, 4);
            out.polesInside = 1;
        } else {
            // A gap between the moderate roots, on the side of 0 where one of them lies or either.
            std::vector<double> edges = moderate;
            edges.push_back(0);
            PickGap(edges, 1, a, b);
            if (std::min(a, b) <= 0 && std::max(a, b) >= 0) {
                // Not across 0: the part of [a, b] on one side of it.
                const double keep = std::abs(a) > std::abs(b) ? a : b;
                a = keep, b = keep / 2;
            }
        }
        if (random_.Below(5) == 0) std::swap(a, b);
        // Across 0, F stays near F(0) close to 0, so that the integrand grows as x^-k there.
        const int spread = across ? 8 : 4000;
        std::vector<MpfrNumber> f(4, MpfrNumber(600));
        for (auto& c : f) {
            if (random_.Below(4) == 0) {
                mpfr_set_zero(c.x, 1);
            } else {
                SetPower(c, static_cast<int>(random_.Between(-spread, spread)));
            }
        }
        mpfr_set_d(f[3].x, random_.Sign() * random_.Between(0.5, 2), MPFR_RNDN);  // F(0) != 0: 0 stays a pole
        std::array<exact::Binary80, 4> fb{}, gb{};
        for (std::size_t i = 0; i < 4; ++i) fb[i] = ToBinary(f[i].x), gb[i] = ToBinary(g[i].x);
        out.problem = {ToBinary(a), ToBinary(b), fb[0], fb[1], fb[2], fb[3], gb[0], gb[1], gb[2], gb[3]};
        char text[200];
        std::snprintf(text, sizeof text, "kind %d, %s, a %.17g, b %.17g", static_cast<int>(out.kind), shape.c_str(),
                      a, b);
        out.description = text;
        return out;
    }

    // An interval inside a gap between the real roots (or beside them), with a
    // margin of 2% of the gap from each.
    void PickGap(std::vector<double> edges, double scale, double& a, double& b) {
        edges.push_back(-4 * scale);
        edges.push_back(4 * scale);
        std::sort(edges.begin(), edges.end());
        std::size_t gap = 0;
        double lo = 0, hi = 0;
        for (int tries = 0; tries < 16 && hi - lo <= 1e-6 * scale; ++tries) {
            gap = static_cast<std::size_t>(random_.Below(static_cast<int>(edges.size()) - 1));
            lo = edges[gap], hi = edges[gap + 1];
        }
        const double margin = (hi - lo) * 0.02;
        a = random_.Between(lo + margin, hi - margin);
        b = random_.Between(lo + margin, hi - margin);
        if (a == b) b = a + margin;
    }

    // A binary fraction of few bits strictly between a and b.
    double ShortBetween(double a, double b) {
        const double lo = std::min(a, b), hi = std::max(a, b);
        const double unit = std::ldexp(1.0, static_cast<int>(std::floor(std::log2(hi - lo))) - 3);
        const double first = std::floor(lo / unit) * unit + unit;
        double x = first + unit * random_.Below(4);
        if (x >= hi) x = first;
        return x;
    }

    // poly (highest power first) times (x - r), in MPFR at 600 bits.
    static void MultiplyLinear(std::vector<MpfrNumber>& poly, double r) {
        MpfrNumber root(600);
        mpfr_set_d(root.x, r, MPFR_RNDN);
        MultiplyLinear(poly, root);
    }

    static void MultiplyLinear(std::vector<MpfrNumber>& poly, const MpfrNumber& r) { TimesLinear(poly, r); }

    // poly times x^2 + B x + C.
    static void MultiplyQuadraticCoefficients(std::vector<MpfrNumber>& poly, double B, double C) {
        MpfrNumber b(600), c(600);
        mpfr_set_d(b.x, B, MPFR_RNDN);
        mpfr_set_d(c.x, C, MPFR_RNDN);
        TimesQuadratic(poly, b, c);
    }

    // poly times (x - alpha)^2 + beta^2, that product taken in MPFR.
    static void MultiplyQuadratic(std::vector<MpfrNumber>& poly, double alpha, double beta) {
        MpfrNumber c1(600), c0(600), term(600);
        mpfr_set_d(c1.x, -2 * alpha, MPFR_RNDN);
        mpfr_set_d(c0.x, alpha, MPFR_RNDN);
        mpfr_sqr(c0.x, c0.x, MPFR_RNDN);
        mpfr_set_d(term.x, beta, MPFR_RNDN);
        mpfr_sqr(term.x, term.x, MPFR_RNDN);
        mpfr_add(c0.x, c0.x, term.x, MPFR_RNDN);
        TimesQuadratic(poly, c1, c0);
    }

    Random random_;
};

}  // namespace simps::test
