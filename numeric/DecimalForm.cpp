// The decimal form of an extended value: its significant digits, rounded twice
// (to an 18-digit integer with ties to even, then at digit P + 1 where a 5 rounds
// up), and its decimal exponent.

#include <bit>
#include <cassert>
#include <cstdint>

#include "numeric/FormatGeneral.h"
#include "numeric/PowerOfTen.h"

namespace simps {

namespace {

constexpr int kExponentBias = 16383;
constexpr std::uint16_t kSpecialExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
constexpr int kRawDigits = 18;

constexpr long double kTwoTo63 = 9223372036854775808.0L;
constexpr long double kTenTo17 = 100000000000000000.0L;
constexpr long double kTenTo18 = 1000000000000000000.0L;  // (0, 403A, DE0B6B3A76400000)

// y rounded to an integer, to nearest with ties to even, for 0 <= y < 2^63:
// y + 2^63 lies in [2^63, 2^64], where the unit in the last place is 1.
long double RoundToInteger(long double y) {
    long double shifted = y + kTwoTo63;
    return shifted - kTwoTo63;
}

long double ScaledInteger(Extended magnitude, int E) {
    return RoundToInteger(ScaleByPowerOfTen(magnitude, 18 - E).value());
}

// The exact uint64 of an integral extended value 1 <= n < 2^64, read from its bits.
std::uint64_t ToUnsigned(long double n) {
    Extended x = n;
    return x.significand() >> (63 - (x.biasedExponent() - kExponentBias));
}

}  // namespace

DecimalForm ToDecimalForm(Extended value, int P) {
    assert(P >= 2 && P <= kRawDigits);
    DecimalForm form;
    std::uint16_t biasedExponent = value.biasedExponent();
    std::uint64_t significand = value.significand();

    if (biasedExponent == 0) return form;  // zero, subnormals, pseudo-denormals
    if (biasedExponent == kSpecialExponent) {
        if ((significand >> 48) == 0x8000u) {
            form.E = DecimalForm::kInfinity;
            form.negative = value.sign();
        } else {
            form.E = DecimalForm::kNaN;
        }
        return form;
    }
    if ((significand & kIntegerBit) == 0) {
        // An unnormal (integer bit clear, never produced by arithmetic): take the
        // number its bits denote, significand x 2^(biasedExponent - 16383 - 63).
        // Normalised, it is written like any normal value; when it lies below the
        // normal range (a pseudo-zero included) it is written like a subnormal, "0".
        if (significand == 0) return form;
        int shift = std::countl_zero(significand);
        if (shift >= biasedExponent) return form;
        biasedExponent = static_cast<std::uint16_t>(biasedExponent - shift);
        significand <<= shift;
    }
    const Extended magnitude = Extended::FromBits(false, biasedExponent, significand);

    // floor(e * 19728 / 65536) + 1; the shift of a negative product rounds down.
    const std::int32_t e = biasedExponent - kExponentBias;
    int E = ((e * 19728) >> 16) + 1;

    long double N = ScaledInteger(magnitude, E);
    if (N < kTenTo17) {
        --E;
        N = ScaledInteger(magnitude, E);
    }
    if (N >= kTenTo18) {
        N = RoundToInteger(N / 10.0L);
        ++E;
    }

    char raw[kRawDigits];
    std::uint64_t n = ToUnsigned(N);
    for (int i = kRawDigits - 1; i >= 0; --i) {
        raw[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }

    int length = P;
    if (P < kRawDigits && raw[P] >= '5') {
        int i = P - 1;
        while (i >= 0 && raw[i] == '9') --i;
        if (i < 0) {
            raw[0] = '1';
            length = 1;
            ++E;
        } else {
            ++raw[i];
            length = i + 1;
        }
    } else {
        while (raw[length - 1] == '0') --length;
    }

    for (int i = 0; i < length; ++i) form.digits[i] = raw[i];
    form.digits[length] = '\0';
    form.E = static_cast<std::int16_t>(E);
    form.negative = value.sign();
    return form;
}

}  // namespace simps
