#pragma once
// How the pictures say things: numbers as a reader sees them, the
// polynomials F and G, lists in a sentence, and the <desc> text.

#include <string>
#include <vector>

#include "numeric/Extended.h"

namespace simps::plot {

// The minus sign a reader sees ("\u2212").
inline constexpr const char* kMinus = "\u2212";

// The text with kMinus for each "-".
std::string WithMinus(const std::string& text);

// A number in the general format to `digits` significant digits, with the
// decimal separator in force and kMinus for "-".
std::string Shown(Extended v, int digits = 15);

// "2x³ − 0.5x + 1": the terms whose coefficient is not 0.
std::string PolynomialText(Extended a3, Extended a2, Extended a1, Extended a0);

// "a, b and c".
std::string Sentence(const std::vector<std::string>& items);

// The <desc> text: sentences in the order the picture is drawn.
class Description {
public:
    void Say(const std::string& sentence) { text_ += (text_.empty() ? "" : " ") + sentence; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace simps::plot
