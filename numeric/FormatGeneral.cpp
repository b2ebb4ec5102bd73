// Layout of the general-format text from the decimal form (15 digits unless
// the caller asks for another count).

#include "numeric/FormatGeneral.h"

#include <cstring>

#include "numeric/DecimalSeparator.h"

namespace simps {

namespace {

constexpr int kDigits = 15;
// The largest decimal exponent written in plain notation, whatever the count.
constexpr int kPlainUpTo = 15;

char* WriteZeros(char* out, int count) {
    for (int i = 0; i < count; ++i) *out++ = '0';
    return out;
}

char* WriteDigits(char* out, const char* digits, int count) {
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    return out + count;
}

}  // namespace

std::string FormatGeneral(Extended value) { return FormatGeneral(value, kDigits); }

std::string FormatGeneral(Extended value, int digits) {
    const DecimalForm form = ToDecimalForm(value, digits);
    if (form.E == DecimalForm::kInfinity) return "INF";
    if (form.E == DecimalForm::kNaN) return "NAN";

    const char separator = DecimalSeparator();
    const int length = static_cast<int>(std::strlen(form.digits));
    const int E = form.E;

    char buffer[64];
    char* out = buffer;
    if (form.negative) *out++ = '-';

    if (E >= -3 && E <= kPlainUpTo) {
        if (E >= 1) {
            const int whole = length < E ? length : E;
            out = WriteDigits(out, form.digits, whole);
            out = WriteZeros(out, E - whole);
            if (length > E) {
                *out++ = separator;
                out = WriteDigits(out, form.digits + E, length - E);
            }
        } else {
            *out++ = '0';
            if (length > 0) {
                *out++ = separator;
                out = WriteZeros(out, -E);
                out = WriteDigits(out, form.digits, length);
            }
        }
    } else {
        *out++ = form.digits[0];
        if (length > 1) {
            *out++ = separator;
            out = WriteDigits(out, form.digits + 1, length - 1);
        }
        *out++ = 'E';
        int X = E - 1;
        if (X < 0) {
            *out++ = '-';
            X = -X;
        }
        char exponent[8];
        int count = 0;
        do {
            exponent[count++] = static_cast<char>('0' + X % 10);
            X /= 10;
        } while (X != 0);
        while (count > 0) *out++ = exponent[--count];
    }
    return std::string(buffer, static_cast<std::size_t>(out - buffer));
}

}  // namespace simps
