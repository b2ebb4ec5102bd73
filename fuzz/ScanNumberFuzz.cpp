// Arbitrary bytes through TryScanNumber under both separators, checked against
// a second, deliberately plain reading of the number syntax.
//
// Input: the first byte picks the separator (low bit: "." or ","), the rest is
// the text, copied into a heap buffer of exactly its size so that a read past
// the end is caught.

#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "numeric/DecimalSeparator.h"
#include "numeric/Extended.h"
#include "numeric/Fpu.h"
#include "numeric/TextToNumber.h"
#include "support/MpfrExtended.h"

namespace {

using simps::Extended;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// What the plain reading found.
struct Reading {
    bool accepted = false;
    bool negative = false;
    long long significant = 0;  // mantissa digits after its leading zeros
    char firstDigits[20] = {};  // the first 19 of them
    long long fractionLength = 0;
    long long exponent = 0;
};

// Trim spaces at both ends; the rest is [sign] mantissa [("e"|"E") [sign] digits].
// The mantissa holds digits and at most one separator, and is not empty. The
// exponent digits are read whole only if the value of all but the last one is
// below 500 (each digit read before must have left the value under 500).
Reading PlainReading(std::string_view text, char separator) {
    Reading r;
    std::size_t first = 0, last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    std::string_view core = text.substr(first, last - first);

    if (!core.empty() && (core[0] == '+' || core[0] == '-')) {
        r.negative = core[0] == '-';
        core.remove_prefix(1);
    }
    std::size_t e = 0;
    while (e < core.size() && core[e] != 'e' && core[e] != 'E') ++e;
    const std::string_view mantissa = core.substr(0, e);
    if (mantissa.empty()) return r;

    int separators = 0;
    bool leading = true;
    for (char c : mantissa) {
        if (c == separator) {
            ++separators;
            continue;
        }
        if (!Digit(c)) return r;
        if (separators == 1) ++r.fractionLength;
        if (leading && c == '0') continue;
        leading = false;
        if (r.significant < 19) r.firstDigits[r.significant] = c;
        ++r.significant;
    }
    if (separators > 1) return r;

    if (e < core.size()) {
        std::string_view exponent = core.substr(e + 1);
        bool negativeExponent = false;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            negativeExponent = exponent[0] == '-';
            exponent.remove_prefix(1);
        }
        long long allButLast = 0;
        for (std::size_t i = 0; i < exponent.size(); ++i) {
            if (!Digit(exponent[i])) return r;
            if (i + 1 < exponent.size()) allButLast = allButLast >= 500 ? 500 : allButLast * 10 + (exponent[i] - '0');
        }
        if (allButLast >= 500) return r;
        const long long value = exponent.empty() ? 0 : allButLast * 10 + (exponent.back() - '0');
        r.exponent = negativeExponent ? -value : value;
    }
    r.accepted = true;
    return r;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    simps::ResetFpu();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = (data[0] & 1) != 0 ? ',' : '.';
    const std::size_t length = size - 1;
    std::unique_ptr<char[]> text(new char[length]);
    if (length != 0) std::memcpy(text.get(), data + 1, length);
    const std::string_view view(text.get(), length);

    simps::SetDecimalSeparator(separator);
    Extended value;
    const bool accepted = simps::TryScanNumber(view, value);
    Check(simps::fpu::ControlWord() == simps::StandardControlWord);
    Check(simps::fpu::Flags() == 0);

    const Reading plain = PlainReading(view, separator);
    // The scanner takes nothing the syntax refuses...
    if (accepted) Check(plain.accepted);
    if (!plain.accepted) return 0;

    // ...and refuses a syntactically valid text only for overflow. The digits
    // accumulate to below 10^significant and the scaling only moves toward the
    // final value, below 10^(significant + n): under 10^4900 nothing overflows.
    const long long n = plain.exponent - plain.fractionLength;
    if (plain.significant <= 4900 && plain.significant + n <= 4900) Check(accepted);
    if (!accepted) return 0;

    // Where at most one rounding happens, the value is the nearest one (MPFR
    // rounds to 64 bits; these values lie far inside the exponent range).
    if (plain.significant >= 1 && plain.significant <= 19 && n >= -27 && n <= 27) {
        char decimal[64];
        std::snprintf(decimal, sizeof decimal, "%s%se%lld", plain.negative ? "-" : "", plain.firstDigits, n);
        mpfr_t nearest;
        mpfr_init2(nearest, 64);
        mpfr_strtofr(nearest, decimal, nullptr, 10, MPFR_RNDN);
        Check(value.identical(simps::test::FromMpfr(nearest)));
        mpfr_clear(nearest);
    }
    Check(value.sign() == plain.negative);
    if (plain.significant == 0) Check(value.biasedExponent() == 0 && value.significand() == 0);
    return 0;
}
