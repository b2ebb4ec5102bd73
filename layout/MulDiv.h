#pragma once
// (a × b) / c with a 64-bit intermediate product, rounded to the nearest
// integer with halves away from zero. -1 when c is 0 or the quotient does not
// fit into an int, as the system call of the same name answers.

#include <climits>
#include <cstdint>

namespace simps {

constexpr int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::uint64_t p = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    const std::uint64_t d = c < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(c)) : static_cast<std::uint64_t>(c);
    const std::uint64_t q = (p + d / 2) / d;
    if (q > static_cast<std::uint64_t>(INT_MAX) + (negative ? 1 : 0)) return -1;
    return negative ? static_cast<int>(0 - static_cast<std::int64_t>(q)) : static_cast<int>(q);
}

}  // namespace simps
