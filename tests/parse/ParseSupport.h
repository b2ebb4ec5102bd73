#pragma once
// Helpers shared by the text-to-number tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Extended.h"
#include "numeric/Fpu.h"
#include "numeric/TextToNumber.h"
#include "support/Bits.h"

namespace simps::test {

// Sets the decimal separator for one test and puts "." back afterwards.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) { SetDecimalSeparator(separator); }
    ~SeparatorScope() { SetDecimalSeparator('.'); }
    SeparatorScope(const SeparatorScope&) = delete;
    SeparatorScope& operator=(const SeparatorScope&) = delete;
};

// The state every conversion must leave behind: the standard word in force
// (64-bit precision, round to nearest on the unit) and no flag set.
inline ::testing::AssertionResult FpuIsStandard() {
    const std::uint16_t flags = fpu::Flags();
    const std::uint16_t word = fpu::ControlWord();
    const std::uint16_t hardware = fpu::UnitControlWord();
    if (flags == 0 && word == StandardControlWord && (hardware & 0x0F00u) == 0x0300u)
        return ::testing::AssertionSuccess();
    char buf[96];
    std::snprintf(buf, sizeof buf, "flags %02X, control word %04X, unit word %04X", flags, word, hardware);
    return ::testing::AssertionFailure() << buf;
}

// What TextToNumber made of a text: its value, or the message of its EConvertError.
struct Conversion {
    bool accepted = false;
    Extended value;
    std::string message;
};

inline Conversion Convert(std::string_view text) {
    Conversion c;
    try {
        c.value = TextToNumber(text);
        c.accepted = true;
    } catch (const EConvertError& e) {
        c.message = e.Message();
    }
    return c;
}

inline std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// The parts one after another ("0." then 5119 zeros then "1").
template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::string text;
    (text.append(std::string_view(parts)), ...);
    return text;
}

// Shows a text in a failure message: short texts whole, long ones by length.
inline std::string Show(std::string_view text) {
    if (text.size() <= 60) return Cat("\"", text, "\"");
    return Cat("\"", text.substr(0, 30), "...\" (", std::to_string(text.size()), " bytes)");
}

inline std::string InvalidMessage(std::string_view text) {
    return Cat("'", text, "' is not a valid floating point value");
}

// The conversion error's message for a rejected text of any length.
inline std::string RejectionMessage(std::string_view text) {
    return text.size() >= 4059 ? std::string("Format result longer than 4096 characters") : InvalidMessage(text);
}

}  // namespace simps::test
