#include "numeric/TextToNumber.h"

#include <cstdint>

#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "numeric/PowerOfTen.h"
#include "numeric/ScanNumber.h"

namespace simps {

namespace {

// A total exponent at or below this gives a zero magnitude, whatever the digits
// (and lies beyond the scaling tables).
constexpr std::int64_t kZeroExponent = -kScaleLimit;

// Below this, v * 10 + 9 is an integer under 2^64, exact in an extended value.
constexpr std::uint64_t kExactLimit = (UINT64_MAX - 9) / 10;

// For each digit d of the integer part and then of the fraction: v := v * 10,
// then v := v + d, each rounded to extended. While v is an integer below 2^64
// both operations are exact, so that stretch runs in integer arithmetic.
Extended AccumulateDigits(std::string_view integerDigits, std::string_view fractionDigits) {
    const std::string_view parts[2] = {integerDigits, fractionDigits};
    std::uint64_t exact = 0;
    int part = 0;
    std::size_t i = 0;
    for (; part < 2; ++part, i = 0) {
        const std::string_view digits = parts[part];
        for (; i < digits.size() && exact <= kExactLimit; ++i)
            exact = exact * 10 + static_cast<unsigned>(digits[i] - '0');
        if (i < digits.size()) break;
    }
    const Extended ten = Extended::FromInteger(10);
    Extended v = Extended::FromUnsigned(exact);
    for (; part < 2; ++part, i = 0) {
        const std::string_view digits = parts[part];
        for (; i < digits.size(); ++i) {
            v = v * ten;
            v = v + Extended::FromInteger(digits[i] - '0');
        }
    }
    return v;
}

}  // namespace

bool TryScanNumber(std::string_view text, Extended& value) {
    const ControlWordScope scope(ConversionControlWord);
    const ScannedNumber scanned = ScanNumber(text, DecimalSeparator());
    if (!scanned.valid) return false;

    const Extended v = AccumulateDigits(scanned.integerDigits, scanned.fractionDigits);
    // 64 bits hold any fraction length a text can have.
    const std::int64_t n =
        static_cast<std::int64_t>(scanned.exponent) - static_cast<std::int64_t>(scanned.fractionDigits.size());
    std::uint16_t flags = 0;
    Extended magnitude;
    if (n > kZeroExponent)
        magnitude = ScaleByPowerOfTen(v, static_cast<std::int32_t>(n));
    else
        flags = fpu::FlagsAfter(v);  // the digits still count for overflow

    // The flags are read after the value they describe: the scaling is an
    // out-of-line call whose last operation link-time optimisation could
    // otherwise move past the read.
    value = scanned.negative ? -magnitude : magnitude;
    flags = static_cast<std::uint16_t>(flags | fpu::FlagsAfter(magnitude));
    return (flags & fpu::kOverflow) == 0;
}

Extended TextToNumber(std::string_view text) {
    Extended value;
    if (TryScanNumber(text, value)) return value;
    throw ConvertErrorFor(text);
}

}  // namespace simps
