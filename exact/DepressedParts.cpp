/*
 * Gathers the exact values that the integral templates later round to their working precision, so
 * differences such as Xb - Xa never cancel in floating point. A part left in x needs just its
 * depressed cubic and returns early, with far still false.
 */
#include "exact/DepressedParts.h"

namespace simps::exact {

DepressedPartData PrepareDepressedPart(const DepressedPart& part) {
    DepressedPartData d;
    d.part = &part;
    if (part.inX) {
        d.cubic = DepressedCubicOf(part.inX->G);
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
        d.cubic = EstimateRoots(part.P, part.Q, part.discriminant);
    }
    // Every root lies within 2 max(|P|^(1/2), |Q/2|^(1/3)) of 0 (Fujiwara).
    long radius = part.P.IsZero() ? -1000000 : part.P.Log2() / 2 + 1;
    if (part.degree == 3 && !part.Q.IsZero()) radius = std::max(radius, (part.Q.Log2() - 1) / 3 + 1);
    radius += 1;
    if (part.Xa.Sign() == part.Xb.Sign() && part.Xa.Sign() != 0) {
        const long nearest = std::min(part.Xa.Log2(), part.Xb.Log2());
        // Bits gained per series term. For P = -1, degree 2 and limits 200 and 300, radius ends at
        // 2 and nearest is 7, giving 4, just enough for far.
        d.bitsPerTerm = nearest - radius - 1;
        d.far = d.bitsPerTerm >= 4;
    }
    return d;
}

}  // namespace simps::exact
