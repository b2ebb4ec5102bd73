#pragma once
// One operation of the extended arithmetic, run on whichever backend the
// probe was compiled for: BackendProbe.cpp is built twice into the backend
// target, once on the x87 unit (RunOnX87) and once, with the whole numeric
// library, on the software arithmetic inside another namespace (RunOnSoft).
// The types here belong to neither.

#include <cstdint>
#include <string>

namespace backend_probe {

struct Value {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
};

enum class Operation : std::uint8_t {
    Add, Sub, Mul, Div,                                     // a op b
    Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual,  // a rel b
    Scale,         // ScaleByPowerOfTen(a, integer)
    Text,          // TextToNumber(text) under `separator`
    DecimalForm,   // ToDecimalForm(a, digits)
    Format,        // FormatGeneral(a, digits) under `separator`
};
constexpr int kOperations = 14;

struct Request {
    Operation operation = Operation::Add;
    Value a, b;
    std::uint16_t controlWord = 0;  // the logical control word in force
    std::int32_t integer = 0;
    int digits = 15;
    char separator = '.';
    std::string text;
};

// What came out: the value's bits or the relation's truth or the text, the
// sticky flags and the faults they make under the control word, or the
// error raised ("EConvertError: ...").
struct Outcome {
    Value value;
    bool truth = false;
    std::string text;
    std::uint16_t flags = 0, faults = 0;
    std::uint16_t controlWordAfter = 0;
    std::string error;

    bool operator==(const Outcome& o) const {
        return value.significand == o.value.significand && value.signExponent == o.value.signExponent &&
               truth == o.truth && text == o.text && flags == o.flags && faults == o.faults &&
               controlWordAfter == o.controlWordAfter && error == o.error;
    }
};

Outcome RunOnX87(const Request& request);
Outcome RunOnSoft(const Request& request);

}  // namespace backend_probe
