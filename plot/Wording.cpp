/*
 * Turns numbers, polynomials and lists into text for a reader. Numbers pass through Shown, which
 * formats them and then has WithMinus replace every hyphen, the one in an exponent included.
 */
#include "plot/Wording.h"

#include "numeric/FormatGeneral.h"
#include "plot/Values.h"

namespace simps::plot {

std::string Shown(Extended v, int digits) { return WithMinus(FormatGeneral(v, digits)); }

std::string WithMinus(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '-')
            out += kMinus;
        else
            out += ch;
    }
    return out;
}

std::string PolynomialText(Extended a3, Extended a2, Extended a1, Extended a0) {
    static const char* const kPowers[] = {"x\u00B3", "x\u00B2", "x", ""};
    const Extended coefficients[] = {a3, a2, a1, a0};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const Extended c = coefficients[i];
        // Zero terms are skipped, but the constant is kept when nothing precedes it, so a zero
        // polynomial reads "0".
        if (IsZero(c) && !(i == 3 && text.empty())) continue;
        const bool negative = c.sign() && !IsZero(c);
        if (text.empty()) {
            if (negative) text += kMinus;
        } else {
            text += negative ? std::string(" ") + kMinus + " " : std::string(" + ");
        }
        // A coefficient of 1 is left out except in the constant: 1, 0, -0.5, 1 gives "x³ − 0.5x +
        // 1". The sign is already written, hence Abs.
        const bool one = Abs(c) == Int(1);
        if (!one || i == 3) text += Shown(Abs(c));
        text += kPowers[i];
    }
    return text;
}

std::string Sentence(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Two items give "a and b"; no comma stands before "and".
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

}  // namespace simps::plot
