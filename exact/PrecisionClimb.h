#pragma once
// How many digits a closed form's value (and roots) can be trusted to: the
// form is evaluated at two precisions, and the digits they agree to, never
// more than the coarser one holds after its terms cancelled, are right. Where
// they are too few, both precisions are raised (the climb); the answer is the
// finer evaluation as decimals.

#include <algorithm>
#include <array>
#include <cstddef>
#include <ios>
#include <limits>
#include <vector>

#include "exact/Decimal.h"
#include "exact/IntegralTerms.h"
#include "exact/Multiprecision.h"

namespace simps::exact {

// -log10 of the relative difference of x and y (large when they agree).
template <class T>
double AgreedDigits(const T& x, const T& y) {
    if (x == y) return 1000;
    const T scale = std::max(abs(x), abs(y));
    return -static_cast<double>(log10(abs(x - y) / scale));
}

// x to `digits` significant digits, through its own text with two digits more.
template <class T>
Decimal FloatToDecimal(const T& x, int digits) {
    if (x == 0) return Decimal{};
    return ScientificToDecimal(x.str(digits + 2, std::ios_base::scientific), digits);
}

// An evaluation as decimals, and the digits it was found to agree to.
struct Answer {
    Decimal value;
    std::vector<std::array<Decimal, 2>> roots;
    double agreed = 0;
};

// The value to `valueDigits` and the roots to `rootDigits` significant digits.
template <class T>
Answer ToAnswer(const Evaluation<T>& e, double agreed, int valueDigits, int rootDigits) {
    Answer a;
    a.value = FloatToDecimal(e.value, valueDigits);
    for (const auto& root : e.roots)
        a.roots.push_back({FloatToDecimal(root[0], rootDigits), FloatToDecimal(root[1], rootDigits)});
    a.agreed = agreed;
    return a;
}

// Whether an evaluation came out as numbers: two roots that merge at its
// precision divide by zero, into an infinity or a NaN.
template <class T>
bool Finite(const Evaluation<T>& e) {
    if (!mp::isfinite(e.value) || !mp::isfinite(e.magnitude)) return false;
    for (const auto& root : e.roots)
        if (!mp::isfinite(root[0]) || !mp::isfinite(root[1])) return false;
    return true;
}

// The digits two evaluations agree to, in the value and in every root; never
// more than the coarse one can hold after its terms cancelled (two precisions
// can agree on a value that both lost entirely, such as an exact 0). None
// where either is not a number.
template <class Coarse, class Fine>
double Agreement(const Evaluation<Coarse>& coarse, const Evaluation<Fine>& fine) {
    if (!Finite(coarse) || !Finite(fine)) return 0;
    double agreed = AgreedDigits(Fine(coarse.value), fine.value);
    if (coarse.magnitude != 0) {
        if (coarse.value == 0) return 0;
        const double held = static_cast<double>(log10(abs(coarse.value) / coarse.magnitude)) +
                            std::numeric_limits<Coarse>::digits10;
        agreed = std::min(agreed, held);
    }
    for (std::size_t i = 0; i < fine.roots.size() && i < coarse.roots.size(); ++i) {
        const Fine scale = abs(fine.roots[i][0]) + abs(fine.roots[i][1]);
        for (int k = 0; k < 2; ++k) {
            const Fine difference = abs(Fine(coarse.roots[i][static_cast<std::size_t>(k)]) - fine.roots[i][static_cast<std::size_t>(k)]);
            if (difference != 0) agreed = std::min(agreed, -static_cast<double>(log10(difference / scale)));
        }
    }
    return agreed;
}

// `evaluate` at the first pair of precisions only, for a form that needs no
// more (the higher ones are then not compiled for it).
template <class Evaluate>
Answer FirstPair(const Evaluate& evaluate, int valueDigits, int rootDigits) {
    const auto e256 = evaluate.template operator()<Float<256>>();
    const auto e384 = evaluate.template operator()<Float<384>>();
    return ToAnswer(e384, Agreement(e256, e384), valueDigits, rootDigits);
}

// Runs `evaluate` at the pair of precisions (256, 384), then, where they do
// not agree to `wanted` digits in the value and the roots, at (384, 768);
// gives the finer one and the digits the last pair agrees to. With
// `firstOnly`, only the first pair.
template <class Evaluate>
Answer Climb(const Evaluate& evaluate, double wanted, int valueDigits, int rootDigits, bool firstOnly = false) {
    const auto e256 = evaluate.template operator()<Float<256>>();
    const auto e384 = evaluate.template operator()<Float<384>>();
    const double agreed = Agreement(e256, e384);
    if (agreed >= wanted || firstOnly) return ToAnswer(e384, agreed, valueDigits, rootDigits);
    // The digits the terms' cancellation costs, as far as 384 bits show it:
    // where 768 bits cannot make up for them, they are not tried. (Where 384
    // bits gave no number, they are.)
    if (Finite(e384) && e384.magnitude != 0) {
        if (e384.value == 0) return ToAnswer(e384, agreed, valueDigits, rootDigits);
        const double lost = static_cast<double>(log10(e384.magnitude / abs(e384.value)));
        if (lost + wanted + 3 > std::numeric_limits<Float<768>>::digits10)
            return ToAnswer(e384, agreed, valueDigits, rootDigits);
    }
    const auto e768 = evaluate.template operator()<Float<768>>();
    return ToAnswer(e768, Agreement(e384, e768), valueDigits, rootDigits);
}

}  // namespace simps::exact
