#pragma once
// Bridge between Extended and the x87 unit's own `long double`, for the few
// hand-written x87 kernels. Only code built for the x87 backend includes this.

#include "numeric/Extended.h"

namespace simps {

inline long double ToX87(Extended v) { return v.value(); }
inline Extended FromX87(long double v) { return Extended(v); }

}  // namespace simps
