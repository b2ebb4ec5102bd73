/*
 * Runs one calculation from field texts to a result text. Empty fields get their defaults, the
 * texts become numbers in a fixed order, and the numbers go into a CalculationState that
 * integrates. The fields object is both input and output: defaults, a raised eps and the result
 * are written back into it.
 */
#include "command/CalculateCommand.h"

#include "numeric/FormatGeneral.h"
#include "numeric/TextToNumber.h"

namespace simps {

namespace {

// Paired by index with the coefficients array in RunCalculateCommand; both must keep the same
// order and length.
constexpr Field kCoefficients[] = {Field::C, Field::D, Field::E, Field::F,
                                   Field::P, Field::Q, Field::R, Field::T};

void FillIfEmpty(CalculatorFields& fields, Field field) {
    if (fields.Text(field).empty()) fields.SetText(field, DefaultText(field));
}

// Converting comes first, so that the fields know which text is being worked on while TextToNumber
// runs.
Extended Read(CalculatorFields& fields, Field field) {
    fields.Converting(field);
    return TextToNumber(fields.Text(field));
}

}  // namespace

// The numbers do not follow the order of the fields: C is Edit1, while A is Edit2. Result leaves
// the switch and gets Edit5.
std::string_view ControlNameOf(Field field) {
    switch (field) {
        case Field::Eps: return "Edit4";
        case Field::A: return "Edit2";
        case Field::B: return "Edit3";
        case Field::C: return "Edit1";
        case Field::D: return "Edit6";
        case Field::E: return "Edit7";
        case Field::F: return "Edit8";
        case Field::P: return "Edit9";
        case Field::Q: return "Edit10";
        case Field::R: return "Edit11";
        case Field::T: return "Edit12";
        case Field::Result: break;
    }
    return "Edit5";
}

std::string FieldText(std::string text, bool full) {
    // The zero becomes a counted character: "12" grows from length 2 to 3.
    if (full) text += '\0';
    return text;
}

// Given as bits, so no conversion from decimal text can shift the bound.
Extended EpsLowerBound() { return Extended::FromBits(false, 0x3FD0, 0xB424DC35095CD80F); }

std::string_view DefaultText(Field field) {
    switch (field) {
        case Field::Eps: return "1e-2";
        case Field::A: return "1";
        case Field::B: return "2";
        case Field::C:
        case Field::D:
        case Field::E:
        case Field::F:
        case Field::P:
        case Field::Q:
        case Field::R:
        case Field::T: return "0";
        case Field::Result: break;
    }
    return "";
}

CalculationOutcome RunCalculateCommand(CalculatorFields& fields, ProgressHook hook, const InputsRead& inputsRead) {
    FillIfEmpty(fields, Field::Eps);
    Extended eps = Read(fields, Field::Eps);
    // A smaller eps is replaced in the text as well as in the value, so the field shows what the
    // calculation uses. An eps equal to the bound stays.
    if (eps < EpsLowerBound()) {
        fields.SetText(Field::Eps, kEpsLowerBoundText);
        eps = EpsLowerBound();
    }

    // Both are filled before either is read, so B shows its default even if reading A fails. Two
    // empty fields become "1" and "2".
    FillIfEmpty(fields, Field::A);
    FillIfEmpty(fields, Field::B);
    CalculationState state;
    state.a = Read(fields, Field::A);
    state.b = Read(fields, Field::B);

    for (Field field : kCoefficients) FillIfEmpty(fields, field);
    Extended* const coefficients[] = {&state.c, &state.d, &state.e, &state.f,
                                      &state.p, &state.q, &state.r, &state.t};
    for (int i = 0; i < 8; ++i) *coefficients[i] = Read(fields, kCoefficients[i]);
    // Called after all eleven conversions and before the integration. If it throws, Integrate does
    // not run and Result keeps its text.
    if (inputsRead)
        inputsRead({eps, state.a, state.b, state.c, state.d, state.e, state.f, state.p, state.q, state.r, state.t});

    CalculationOutcome outcome;
    outcome.result = state.Integrate(eps, hook);
    // These describe the run just made, so they are read only after Integrate has returned.
    outcome.lastCount = state.LastCount();
    outcome.lastDifference = state.LastDifference();
    outcome.lastValue = state.LastValue();
    outcome.work = state.Work();
    outcome.text = FormatGeneral(outcome.result);
    fields.SetText(Field::Result, outcome.text);
    return outcome;
}

std::string DescribeOutcome(const CalculationOutcome& outcome) {
    // A lastCount of 8 gives "n = 8, |S − S_prev| = " and then the formatted difference; the minus
    // is U+2212, not a hyphen.
    return "n = " + std::to_string(outcome.lastCount) + ", |S \u2212 S_prev| = " + FormatGeneral(outcome.lastDifference);
}

}  // namespace simps
