// The probe of BackendProbe.h, compiled once per backend: SIMPS_PROBE_RUN
// names the function, and the numeric library it calls is the one built for
// that backend (on the software one, `simps` is renamed by the build).

#include "BackendProbe.h"

#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Extended.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "numeric/PowerOfTen.h"
#include "numeric/TextToNumber.h"

namespace backend_probe {

namespace {

// Rebuilds the operands from their raw bits, runs one operation on them and gathers all it left
// behind into an Outcome that can be compared field by field with another run's. The control word,
// the sticky flags and the separator live outside the request, so the run sets them first,
// computes, reads the state back and only then resets it.
simps::Extended ToExtended(Value v) { return simps::Extended::FromSignExponent(v.signExponent, v.significand); }
Value FromExtended(simps::Extended v) { return {v.significand(), v.signExponent()}; }

// Only operations that yield a number reach the last two lines; relations and text forms return
// early and leave value and faults at their zero defaults.
void Compute(const Request& r, Outcome& out) {
    const simps::Extended a = ToExtended(r.a), b = ToExtended(r.b);
    simps::Extended value;
    switch (r.operation) {
        case Operation::Add: value = a + b; break;
        case Operation::Sub: value = a - b; break;
        case Operation::Mul: value = a * b; break;
        case Operation::Div: value = a / b; break;
        case Operation::Less: out.truth = a < b; return;
        case Operation::Greater: out.truth = a > b; return;
        case Operation::LessEqual: out.truth = a <= b; return;
        case Operation::GreaterEqual: out.truth = a >= b; return;
        case Operation::Equal: out.truth = a == b; return;
        case Operation::NotEqual: out.truth = a != b; return;
        case Operation::Scale: value = simps::ScaleByPowerOfTen(a, r.integer); break;
        case Operation::Text: value = simps::TextToNumber(r.text); break;
        case Operation::DecimalForm: {
            const simps::DecimalForm form = simps::ToDecimalForm(a, r.digits);
            // Sign, digits and exponent go into one string, so the text comparison covers all
            // three: negative, "15" and 1 give "-15E1".
            out.text = std::string(form.negative ? "-" : "") + form.digits + "E" + std::to_string(form.E);
            return;
        }
        case Operation::Format: out.text = simps::FormatGeneral(a, r.digits); return;
    }
    out.value = FromExtended(value);
    // Asked while the request's control word is still loaded, since its masks decide which flags
    // count as faults.
    out.faults = simps::FaultFlagsAfter(value);
}

}  // namespace

Outcome SIMPS_PROBE_RUN(const Request& request) {
    Outcome out;
    simps::ResetFpu();
    simps::SetDecimalSeparator(request.separator);
    simps::fpu::LoadControlWord(request.controlWord);
    // Cleared last, so the flags read below come from Compute and not from the setup.
    simps::fpu::ClearFlags();
    try {
        Compute(request, out);
    } catch (const simps::Exception& e) {
        // An error is a result to compare too; value and faults keep their zeros, while the flags
        // raised before the throw are still read below.
        out.error = std::string(e.ClassName()) + ": " + e.Message();
    }
    out.flags = static_cast<std::uint16_t>(simps::fpu::Flags() & simps::fpu::kAllExceptions);
    out.controlWordAfter = simps::fpu::ControlWord();
    // Must follow both reads above, which need the state the operation left.
    simps::ResetFpu();
    return out;
}

}  // namespace backend_probe
