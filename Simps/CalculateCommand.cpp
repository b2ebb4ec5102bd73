/*
 * Turns field texts into numbers, runs the integration on them and writes the formatted result
 * back. Defaults are written into the fields first and then read back like typed text, so the
 * fields show what was used. The order is eps, a and b, the eight coefficients, the optional
 * callback, then the engine.
 */
#include "Simps/CalculateCommand.h"

#include "numeric/FormatGeneral.h"
#include "numeric/TextToNumber.h"

namespace simps {

namespace {

// Paired by index with the pointer array in RunCalculateCommand, so the two must keep the same
// order.
constexpr Field kCoefficients[] = {Field::C, Field::D, Field::E, Field::F,
                                   Field::P, Field::Q, Field::R, Field::T};

void FillIfEmpty(CalculatorFields& fields, Field field, std::string_view text) {
    if (fields.Text(field).empty()) fields.SetText(field, text);
}

Extended Read(const CalculatorFields& fields, Field field) { return TextToNumber(fields.Text(field)); }

}  // namespace

// The biased exponent 0x3FD0 minus 0x3FFF gives -47, and about 1.407 times 2^-47 is 1e-14.
Extended EpsLowerBound() { return Extended::FromBits(false, 0x3FD0, 0xB424DC35095CD80F); }

CalculationOutcome RunCalculateCommand(CalculatorFields& fields, ProgressHook hook, const InputsRead& inputsRead) {
    FillIfEmpty(fields, Field::Eps, "1e-2");
    Extended eps = Read(fields, Field::Eps);
    // Zero and negative values are raised too: "0" becomes "1e-14" in the field as well.
    if (eps < EpsLowerBound()) {
        fields.SetText(Field::Eps, "1e-14");
        eps = EpsLowerBound();
    }

    FillIfEmpty(fields, Field::A, "1");
    FillIfEmpty(fields, Field::B, "2");
    CalculationState state;
    state.a = Read(fields, Field::A);
    state.b = Read(fields, Field::B);

    for (Field field : kCoefficients) FillIfEmpty(fields, field, "0");
    Extended* const coefficients[] = {&state.c, &state.d, &state.e, &state.f,
                                      &state.p, &state.q, &state.r, &state.t};
    for (int i = 0; i < 8; ++i) *coefficients[i] = Read(fields, kCoefficients[i]);
    if (inputsRead)
        inputsRead({eps, state.a, state.b, state.c, state.d, state.e, state.f, state.p, state.q, state.r, state.t});

    CalculationOutcome outcome;
    outcome.result = state.Integrate(eps, hook);
    // Read after Integrate, which leaves its last pass in the state.
    outcome.lastCount = state.LastCount();
    outcome.lastDifference = state.LastDifference();
    outcome.lastValue = state.LastValue();
    outcome.text = FormatGeneral(outcome.result);
    fields.SetText(Field::Result, outcome.text);
    return outcome;
}

std::string DescribeOutcome(const CalculationOutcome& outcome) {
    return "n = " + std::to_string(outcome.lastCount) + ", |S \u2212 S_prev| = " + FormatGeneral(outcome.lastDifference);
}

}  // namespace simps
