#include "exact/CubicRoots.h"

namespace simps::exact {

void Depress(const DyadicPolynomial& G, Dyadic& P, Dyadic& Q, Dyadic& discriminant) {
    const Dyadic &g3 = G[3], &g2 = G[2], &g1 = G[1], &g0 = G[0];
    P = Dyadic(9) * g3 * g1 - Dyadic(3) * g2 * g2;
    Q = Dyadic(2) * g2 * g2 * g2 - Dyadic(9) * g3 * g2 * g1 + Dyadic(27) * g3 * g3 * g0;
    discriminant = Dyadic(729) * g3 * g3 * Discriminant(G);
}

// The estimates only choose the root that Factor's Newton iteration starts
// from, and its start: they need a few correct bits, never the last ones,
// and must not overflow however far the exponents of P and Q lie beyond a
// double's range. X = 2^k t with 2^k about the larger of |P|^(1/2) and
// |Q|^(1/3) gives a cubic t^3 + p t + q with p and q of size about 1, which
// doubles hold; then the classical formulas, chosen by the exact sign of the
// discriminant:
//  - three real roots (discriminant > 0): the trigonometric form
//    t = r cos(theta - 2 pi i / 3), which does not go through complex
//    numbers as Cardano's formula would;
//  - one real root: Cardano's t = w - p / (3 w) with w the cube root of
//    -q/2 - sign(q) sqrt(q^2/4 + p^3/27), the sign that adds magnitudes so
//    that w keeps its digits (p = 0 leaves the cube root of -q).
// Two roots closer than a double tells apart come out as two equal
// estimates; the third is then the one Factor starts from.
DepressedCubic EstimateRoots(const Dyadic& P, const Dyadic& Q, const Dyadic& discriminant) {
    DepressedCubic d;
    d.P = P;
    d.Q = Q;
    d.G = DyadicPolynomial({Q, P, Dyadic(0), Dyadic(1)});
    d.discriminant = discriminant;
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

std::optional<DepressedCubic> DepressedCubicOf(const DyadicPolynomial& G) {
    if (G.Degree() != 3) return std::nullopt;
    Dyadic P, Q, discriminant;
    Depress(G, P, Q, discriminant);
    return EstimateRoots(P, Q, discriminant);
}

}  // namespace simps::exact
