#pragma once
// The integral of F(x)/G(x) over [a, b], known exactly from the inputs as read:
// the verdict, the value and the roots of G (Solve).
//
// No Qt, no extended arithmetic: the inputs are the fields of extended values
// and every answer is plain data (decimal digit strings, flags), so that any
// face of the program can turn it into text. Yes/no questions (do F and G
// share a factor, has G a root in [a, b]) are decided in exact rational
// arithmetic; the value comes from the closed form in multiprecision binary
// floating point, checked at two precisions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simps::exact {

// An extended value by its fields: (-1)^sign * significand * 2^(e - 16383 - 63)
// with e the biased exponent, or 1 for a biased exponent of 0 (subnormals).
// The biased exponent 0x7FFF (infinities, NaNs) is not a finite value.
struct Binary80 {
    bool sign = false;
    std::uint16_t biasedExponent = 0;  // low 15 bits
    std::uint64_t significand = 0;
};

// F(x) = c x^3 + d x^2 + e x + f, G(x) = p x^3 + q x^2 + r x + t, integrated from a to b.
struct Problem {
    Binary80 a, b, c, d, e, f, p, q, r, t;
};

// A decimal (-1)^negative * significand * 10^power, significand an integer.
struct ScaledInteger {
    bool negative = false;
    std::uint64_t significand = 0;
    std::int64_t power = 0;
};

// A decimal number (-1)^negative * 0.d1 d2 ... dn * 10^exponent, d1 != 0 and
// dn != 0; no digits at all is zero (never negative). Its conversions live
// in exact/Decimal.cpp.
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int32_t exponent = 0;

    bool IsZero() const { return digits.empty(); }
    // The same number to at most `count` significant digits, rounded to
    // nearest (a tie away from zero); trailing zeros dropped.
    Decimal Rounded(int count) const;
    // The nearest double (0 or an infinity beyond the double range).
    double ToDouble() const;
    // Its first `count` (1 to 19) significant digits as an integer, rounded
    // to nearest (a tie away from zero, which can make it 10^count), and the
    // power of ten it is worth; every digit of a shorter decimal. Zero is
    // 0 * 10^0.
    ScaledInteger ToScaledInteger(int count) const;
};

enum class Verdict {
    Value,      // the integral exists: Integral::value
    Diverges,   // the reduced G has a root in [a, b]: Integral::poles
    Undefined,  // G is identically zero (or an input is not a finite value)
};

// A root of G after the factors it shares with F are cancelled: a pole of F/G.
struct Root {
    Decimal real;       // to at least kRootDigits significant digits
    Decimal imaginary;  // zero for a real root; else the positive imaginary part
    int multiplicity = 1;
    // Nearest doubles, for drawing.
    double realApprox = 0;
    double imaginaryApprox = 0;

    bool IsReal() const { return imaginary.IsZero(); }
};

struct Integral {
    // Significant digits of value that are right; roots' digits.
    static constexpr int kValueDigits = 40;
    static constexpr int kRootDigits = 20;

    Verdict verdict = Verdict::Undefined;
    // Verdict::Value: the integral, right to `digits` significant digits
    // (rounded to nearest); `exact` when it is the integral itself (a
    // rational value with a short decimal expansion, or zero).
    Decimal value;
    int digits = 0;
    bool exact = false;
    // Every root of the reduced G, each once with its multiplicity: the real
    // ones in increasing order, then one of each complex pair.
    std::vector<Root> roots;
    // Verdict::Diverges: indices into roots of the real roots in [a, b].
    std::vector<std::size_t> poles;
};

// Decides the verdict and computes the value. The common factors of F and G
// are cancelled first (F = 0 leaves the integrand 0, G = 0 leaves it
// undefined); an integral over a single point (a = b) is 0; b < a gives the
// negative of the integral over [b, a].
Integral Solve(const Problem& problem);

}  // namespace simps::exact
