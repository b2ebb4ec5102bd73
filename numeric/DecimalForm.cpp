// The decimal form of an extended value: its significant digits, rounded twice
// (to an 18-digit integer with ties to even, then at digit P + 1 where a 5 rounds
// up), and its decimal exponent.

#include <bit>
#include <cstdint>

#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "numeric/PowerOfTen.h"

namespace simps {

namespace {

constexpr int kExponentBias = 16383;
constexpr std::uint16_t kSpecialExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
constexpr int kRawDigits = 18;

// log10(2) * 2^16 = 19728.3..., so (e * kLog10Of2Q16) >> 16 is floor(e * log10 2)
// for every exponent e of the format (or one less).
constexpr std::int32_t kLog10Of2Q16 = 19728;

constexpr Extended kTwoTo63 = Extended::FromBits(false, 0x403E, 0x8000000000000000);
constexpr Extended kTenTo17 = Extended::FromBits(false, 0x4037, 0xB1A2BC2EC5000000);
constexpr Extended kTenTo18 = Extended::FromBits(false, 0x403A, 0xDE0B6B3A76400000);
constexpr Extended kTen = Extended::FromBits(false, 0x4002, 0xA000000000000000);

// y rounded to an integer, to nearest with ties to even, for 0 <= y < 2^63:
// y + 2^63 lies in [2^63, 2^64], where the unit in the last place is 1.
Extended RoundToInteger(Extended y) {
    const Extended shifted = y + kTwoTo63;
    return shifted - kTwoTo63;
}

Extended ScaledInteger(Extended magnitude, int E) { return RoundToInteger(ScaleByPowerOfTen(magnitude, 18 - E)); }

// The exact uint64 of an integral extended value 1 <= n < 2^64, read from its bits.
std::uint64_t ToUnsigned(Extended n) { return n.significand() >> (63 - (n.biasedExponent() - kExponentBias)); }

}  // namespace

DecimalForm ToDecimalForm(Extended value, int P) {
    if (P < 2 || P > kRawDigits) RaiseRangeError();  // the digit buffer holds 18
    DecimalForm form;
    std::uint16_t biasedExponent = value.biasedExponent();
    std::uint64_t significand = value.significand();

    if (biasedExponent == 0) return form;  // zero, subnormals, pseudo-denormals
    if (biasedExponent == kSpecialExponent) {
        // Only the top 16 bits of the significand tell an infinity from a NaN:
        // the format's own rule looks no further, so an encoding such as
        // (7FFF, 8000000000000001), a NaN to the unit, is written "INF".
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
    // The scaling and rounding below need 64-bit precision and rounding to
    // nearest, whatever word the caller's thread runs under.
    const ControlWordScope scope(StandardControlWord);

    // floor(e * log10 2) + 1; the shift of a negative product rounds down.
    const std::int32_t e = biasedExponent - kExponentBias;
    int E = ((e * kLog10Of2Q16) >> 16) + 1;

    Extended N = ScaledInteger(magnitude, E);
    if (N < kTenTo17) {
        --E;
        N = ScaledInteger(magnitude, E);
    }
    if (N >= kTenTo18) {
        N = RoundToInteger(N / kTen);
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
