/*
 * Recentres G exactly at both limits; the result points to `part`, which must outlive it.
 */
#include "exact/NearFarSplit.h"

namespace simps::exact {

NearFarData PrepareNearFar(const NearFarPart& part) {
    NearFarData d;
    d.part = &part;
    d.cubic = DepressedCubicOf(part.rest);
    d.atLo = part.G.Shifted(part.lo);
    d.atHi = part.G.Shifted(part.hi);
    return d;
}

}  // namespace simps::exact
