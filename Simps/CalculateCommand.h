#pragma once
// The calculate command, independent of any window: it fills empty fields with
// their defaults, converts the eleven inputs, runs the engine and writes the
// result. The window's "Calcola" and the command-line tool both run it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Simpson.h"
#include "numeric/Extended.h"

namespace simps {

enum class Field { Eps, A, B, C, D, E, F, P, Q, R, T, Result };

// The field texts the command reads and writes. A text is read afresh each time
// it is needed and a write takes effect at once.
class CalculatorFields {
public:
    virtual ~CalculatorFields() = default;
    virtual std::string Text(Field field) const = 0;
    virtual void SetText(Field field, std::string_view text) = 0;
};

// The extended value nearest to 1e-14: the smallest eps the command uses.
Extended EpsLowerBound();

struct CalculationOutcome {
    Extended result;
    std::string text;              // the result as written into the result field
    std::int32_t lastCount = 0;    // subintervals of the last Simpson value
    Extended lastDifference;       // |S - S_prev| of the last pass
    Extended lastValue;            // S of the last pass, before the rounding
};

// The eleven inputs as the command read them (eps raised to its bound).
struct CalculationInputs {
    Extended eps, a, b, c, d, e, f, p, q, r, t;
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
