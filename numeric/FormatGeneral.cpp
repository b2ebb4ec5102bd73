// Layout of the general-format text from the decimal form (15 digits unless
// the caller asks for another count).

#include "numeric/FormatGeneral.h"

#include "numeric/DecimalSeparator.h"

namespace simps {

std::string FormatGeneral(Extended value) { return FormatGeneral(value, kGeneralDigits); }

std::string FormatGeneral(Extended value, int digits) {
    const DecimalForm form = ToDecimalForm(value, digits);
    // Both marker values must be caught before the layout, which would take them for real
    // exponents.
    if (form.E == DecimalForm::kInfinity) return "INF";
    if (form.E == DecimalForm::kNaN) return "NAN";
    return LayOutGeneral(form.negative, form.digits, form.E);
}

std::string LayOutGeneral(bool negative, std::string_view digits, int E) {
    const char separator = DecimalSeparator();
    const int length = static_cast<int>(digits.size());
    std::string out;
    out.reserve(static_cast<std::size_t>(length) + 24);
    if (negative) out += '-';

    // The range depends on E alone, not on the number of digits, so asking for 18 digits does not
    // move the switch to scientific notation.
    if (E >= -3 && E <= kGeneralDigits) {
        if (E >= 1) {
            // Digits "12" with E = 4 are padded to 1200; "12345" with E = 3 splits into 123 and
            // 45.
            const int whole = length < E ? length : E;
            out.append(digits.substr(0, static_cast<std::size_t>(whole)));
            out.append(static_cast<std::size_t>(E - whole), '0');
            if (length > E) {
                out += separator;
                out.append(digits.substr(static_cast<std::size_t>(E)));
            }
        } else {
            out += '0';
            if (length > 0) {
                out += separator;
                // Digits "1" with E = -3 give three zeros after the separator: 0.0001.
                out.append(static_cast<std::size_t>(-E), '0');
                out.append(digits);
            }
        }
    } else {
        // Needs at least one digit; zero has E = 0 and takes the plain branch.
        out += digits[0];
        if (length > 1) {
            out += separator;
            out.append(digits.substr(1));
        }
        out += 'E';
        // One digit now stands before the separator, so 0.1 * 10^16 is written 1E15.
        out += std::to_string(E - 1);
    }
    return out;
}

}  // namespace simps
