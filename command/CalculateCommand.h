#pragma once
// The calculate command, independent of any window: it fills empty fields with
// their defaults, converts the eleven inputs, runs the engine and writes the
// result. The window's "Calcola" and the command-line tool both run it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/CalculationInputs.h"
#include "engine/Simpson.h"
#include "numeric/Extended.h"

namespace simps {

enum class Field { Eps, A, B, C, D, E, F, P, Q, R, T, Result };

// Every field, in the order of the enumeration.
inline constexpr Field kFields[] = {Field::Eps, Field::A, Field::B, Field::C, Field::D, Field::E,
                                    Field::F,   Field::P, Field::Q, Field::R, Field::T, Field::Result};

// The name of the window's control that holds `field` ("Edit4" for eps), as
// the layout description names it; every face finds its fields by it.
std::string_view ControlNameOf(Field field);

// The field texts the command reads and writes. A text is read afresh each time
// it is needed and a write takes effect at once.
class CalculatorFields {
public:
    virtual ~CalculatorFields() = default;
    virtual std::string Text(Field field) const = 0;
    virtual void SetText(Field field, std::string_view text) = 0;
    // Called just before the command converts `field`'s text to a number: a
    // conversion error that follows is about that field's text.
    virtual void Converting(Field /*field*/) {}
};

// The text the command is to read from a field that may hold less than was
// put into it: a `full` field stands for a longer text. A NUL, never part of a
// number, makes the conversion refuse it with the error of every rejected
// text that long, instead of reading what is left of it as a number.
std::string FieldText(std::string text, bool full);

// The extended value nearest to 1e-14: the smallest eps the command uses.
Extended EpsLowerBound();
// The text eps gets when it is below that bound.
inline constexpr std::string_view kEpsLowerBoundText = "1e-14";

// The text an empty input field gets before it is read: "1e-2" for eps, "1"
// for a, "2" for b, "0" for each coefficient; empty for the result, which is
// only written.
std::string_view DefaultText(Field field);

struct CalculationOutcome {
    Extended result;
    std::string text;              // the result as written into the result field
    std::int32_t lastCount = 0;    // subintervals of the last Simpson value
    Extended lastDifference;       // |S - S_prev| of the last pass
    Extended lastValue;            // S of the last pass, before the rounding
    WorkCounts work;               // how the evaluations were done
};

// Called once all eleven inputs are read, before the engine starts.
using InputsRead = std::function<void(const CalculationInputs&)>;

// Runs the command on `fields`. Errors (EConvertError, the arithmetic errors,
// EConvergenceError, ECalculationCancelled) propagate at the point where they
// arise; every write made before that point stays, and the result field is
// written only on success. The result field's text is never read. An error
// raised by `inputsRead` propagates likewise.
CalculationOutcome RunCalculateCommand(CalculatorFields& fields, ProgressHook hook = {},
                                       const InputsRead& inputsRead = {});

// "n = 4096, |S − S_prev| = 3.5E-15" (UTF-8), in the general format.
std::string DescribeOutcome(const CalculationOutcome& outcome);

}  // namespace simps
