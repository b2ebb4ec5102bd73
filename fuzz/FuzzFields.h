#pragma once
// The fields of the targets' text inputs: a decimal number as the calculator
// reads it, or '#' and up to 20 hexadecimal digits, the sign and biased
// exponent (4) and the significand (16), which gives every encoding: zeros,
// denormals and pseudo-denormals, unnormals, the largest exponents,
// infinities and NaNs.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/ExactSupport.h"
#include "numeric/Extended.h"
#include "numeric/TextToNumber.h"

namespace fuzz_fields {

using simps::exact::Binary80;

inline std::optional<Binary80> HexField(std::string_view hex) {
    if (hex.size() > 20) return std::nullopt;
    std::uint64_t top = 0, low = 0;  // the first 4 digits, the next 16
    for (std::size_t i = 0; i < 20; ++i) {
        int digit = 0;
        if (i < hex.size()) {
            const char c = hex[i];
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
            digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        }
        if (i < 4) {
            top = top * 16 + static_cast<std::uint64_t>(digit);
        } else {
            low = low * 16 + static_cast<std::uint64_t>(digit);
        }
    }
    return Binary80{(top & 0x8000) != 0, static_cast<std::uint16_t>(top & 0x7FFF), low};
}

inline std::optional<Binary80> Field(std::string_view text) {
    if (!text.empty() && text[0] == '#') return HexField(text.substr(1));
    simps::Extended value;
    if (!simps::TryScanNumber(text, value)) return std::nullopt;
    return simps::test::Fields(value);
}

// Up to `most` whitespace-separated fields of `text`; nothing when one is
// neither form.
inline std::optional<std::vector<Binary80>> Fields(std::string_view text, std::size_t most) {
    std::vector<Binary80> fields;
    std::size_t i = 0;
    while (i < text.size() && fields.size() < most) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        const std::optional<Binary80> field = Field(text.substr(i, end - i));
        if (!field) return std::nullopt;
        fields.push_back(*field);
        i = end;
    }
    return fields;
}

// The fields of `text` as Fields reads them, padded with zeros to `most`;
// `given` is how many the text gave.
struct PaddedFields {
    std::vector<Binary80> values;
    std::size_t given = 0;
};

inline std::optional<PaddedFields> Padded(std::string_view text, std::size_t most) {
    std::optional<std::vector<Binary80>> read = Fields(text, most);
    if (!read) return std::nullopt;
    PaddedFields fields{std::move(*read), 0};
    fields.given = fields.values.size();
    fields.values.resize(most);
    return fields;
}

// A finite value near v, in a double's range (clamped).
inline double ToDouble(const Binary80& v) {
    const int e = v.biasedExponent == 0 ? 1 : v.biasedExponent;
    const double magnitude = std::ldexp(static_cast<double>(v.significand), std::clamp(e - 16383 - 63, -2000, 2000));
    return v.sign ? -magnitude : magnitude;
}

// A canonical finite value: zero, a denormal or a normal, as a calculation's values are.
inline bool Canonical(const Binary80& v) {
    if (v.biasedExponent == 0) return (v.significand >> 63) == 0;
    return v.biasedExponent != 0x7FFF && (v.significand >> 63) == 1;
}

inline simps::Extended ToExtended(const Binary80& v) {
    return simps::Extended::FromBits(v.sign, v.biasedExponent, v.significand);
}

}  // namespace fuzz_fields
