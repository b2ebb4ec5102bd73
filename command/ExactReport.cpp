/*
 * Turns the exact module's findings into text. Inputs and results go over as raw binary parts, the
 * module answers with decimals, and these are laid out in the general format. DescribeTrueError
 * compares the result as shown with the exact value and, where the difference exceeds eps, blames
 * up to three shares: Simpson's own error, the rounding to a multiple of eps, and the digits
 * shown. ResultNotes and ResultTooltip then assemble the finished lines.
 */
#include "command/ExactReport.h"

#include <algorithm>
#include <vector>

#include "exact/ErrorReport.h"
#include "numeric/FormatGeneral.h"

namespace simps {

namespace {

// Sign, exponent and significand are passed on as they are, so the exact module works on the very
// number the engine used, not on a decimal approximation.
exact::Binary80 Fields(Extended v) { return {v.sign(), v.biasedExponent(), v.significand()}; }

// The decimal to at most `digits` significant digits in the general format's layout.
std::string Text(const exact::Decimal& d, int digits) {
    const exact::Decimal rounded = d.Rounded(digits);
    // A number that is zero after rounding loses its sign, so "-0" is not shown.
    return LayOutGeneral(rounded.negative && !rounded.IsZero(), rounded.digits, rounded.exponent);
}

std::string Text(const exact::Decimal& d) { return Text(d, kGeneralDigits); }

// "0.3" or "0.3 ± 1E-6i".
std::string RootText(const exact::Root& root) {
    std::string text = Text(root.real);
    if (!root.IsReal()) text += " \u00B1 " + Text(root.imaginary) + "i";
    return text;
}

}  // namespace

exact::Problem ExactProblem(const CalculationInputs& in) {
    return {Fields(in.a), Fields(in.b), Fields(in.c), Fields(in.d), Fields(in.e),
            Fields(in.f), Fields(in.p), Fields(in.q), Fields(in.r), Fields(in.t)};
}

exact::Integral SolveExactly(const CalculationInputs& inputs) { return exact::Solve(ExactProblem(inputs)); }

std::string ExactValueText(const exact::Integral& integral) {
    // The limit is the smaller of what is known and kExactDigits: 12 known digits give 12, 40 give
    // 30, and 0 gives "unknown". An exact value ignores integral.digits.
    const int digits = integral.exact ? kExactDigits : std::min(kExactDigits, integral.digits);
    if (digits <= 0) return "unknown";
    return Text(integral.value, digits);
}

std::string PolesText(const exact::Integral& integral) {
    std::string text;
    // integral.poles holds indices into integral.roots, not the roots themselves.
    for (std::size_t index : integral.poles) {
        const exact::Root& root = integral.roots[index];
        if (!text.empty()) text += "; ";
        text += "x = " + RootText(root) + " (multiplicity " + std::to_string(root.multiplicity) + ")";
    }
    return text;
}

std::string ExactSummary(const exact::Integral& integral) {
    switch (integral.verdict) {
        case exact::Verdict::Value:
            return "Exact value: " + ExactValueText(integral);
        case exact::Verdict::Diverges:
            return "The integral diverges: G has a root in [a, b] at " + PolesText(integral) + ".";
        case exact::Verdict::Undefined:
            break;
    }
    return "The integrand is undefined: G is identically 0.";
}

plot::TrueErrorColumn TrueErrorColumnFor(const CalculationInputs& inputs, const exact::Integral& integral) {
    if (integral.verdict != exact::Verdict::Value) return {};
    // The problem, the integral and eps are captured by value, because the returned function is
    // kept and called for later rows, when the arguments may be gone.
    return [problem = ExactProblem(inputs), integral, eps = Fields(inputs.eps)](Extended value) {
        exact::Calculation calculation;  // only S counts here
        calculation.shown = integral.value;
        calculation.result = Fields(value);
        calculation.simpson = Fields(value);
        calculation.eps = eps;
        return Text(exact::ErrorOfResult(problem, integral, calculation).simpsonError);
    };
}

// A divergent integral is settled first, with a reason but no error text; an undefined one returns
// the empty description. Otherwise ErrorOfResult measures the shares, and each one it flags adds
// its own clause to the reasons, so several may stand together.
ResultTrueError DescribeTrueError(const CalculationInputs& inputs, const exact::Integral& integral,
                                  const CalculationOutcome& outcome) {
    ResultTrueError out;
    if (integral.verdict == exact::Verdict::Diverges) {
        out.exceedsEps = true;
        out.reasons.push_back("the integral diverges (G has a root in [a, b] at " + PolesText(integral) +
                              "), so the result means nothing");
        return out;
    }
    if (integral.verdict != exact::Verdict::Value) return out;

    // The error is measured from the decimal cut to the digits the result shows, not from the
    // binary result, so that it covers the loss in display too.
    const DecimalForm form = ToDecimalForm(outcome.result, kGeneralDigits);
    exact::Calculation calculation;
    calculation.shown = exact::Decimal{form.negative, form.digits, form.E};
    calculation.shownDigits = kGeneralDigits;
    calculation.result = Fields(outcome.result);
    calculation.simpson = Fields(outcome.lastValue);
    calculation.difference = Fields(outcome.lastDifference);
    calculation.eps = Fields(inputs.eps);
    calculation.lastCount = outcome.lastCount;
    const exact::ErrorReport report = exact::ErrorOfResult(ExactProblem(inputs), integral, calculation);

    // No more digits are printed than the report vouches for: with errorDigits 3 the text has at
    // most three, and with 0 it is just "0".
    out.error = report.errorDigits == 0 ? "0" : Text(report.error, std::min(report.errorDigits, kGeneralDigits));
    out.exceedsEps = report.exceedsEps;
    if (!out.exceedsEps) return out;

    const std::string n = std::to_string(outcome.lastCount);
    std::vector<std::string>& reasons = out.reasons;
    if (report.simpsonLarge) {
        std::string reason;
        // The previous pass had half the subintervals: a lastCount of 4096 names the values for
        // 2048 and 4096.
        if (report.agreedEarly) {
            reason = "the Simpson values for n = " + std::to_string(outcome.lastCount / 2) + " and n = " + n +
                     " differed by less than eps, but the one for n = " + n + " was still off by " +
                     Text(report.simpsonError) + ": the two agreed before Simpson's error was below eps";
        } else {
            reason = "Simpson's value for n = " + n + " was off by " + Text(report.simpsonError);
        }
        if (report.nearPole) {
            reason += "; F/G has a pole at x = " + RootText(integral.roots[report.nearPoleRoot]) + ", " +
                      Text(report.nearPoleDistance, 6) + " from [a, b], closer than the last step h = " +
                      Text(report.lastStep);
        }
        reasons.push_back(reason);
    }
    if (report.roundingLarge) {
        std::string reason = "rounding to a multiple of eps moved Simpson's value by " + Text(report.roundingShift);
        // An extended number has a 64-bit significand, so quotients S/eps from 2^64 on are more
        // than 1 apart. With S = 1e6 and eps = 1e-14 the quotient is 1e20, where neighbours are 8
        // apart, so only every eighth multiple of eps can be reached. This cause is named ahead of
        // the spacing near the result.
        if (report.coarseRounding)
            reason += ": at S/eps the extended numbers are " + Text(report.roundingGrid) +
                      " apart, so the multiples of eps reached are as many eps apart";
        else if (report.coarseResult)
            reason += ": near the result the extended numbers are " + Text(report.resultSpacing) +
                      " apart, more than eps";
        reasons.push_back(reason);
    }
    // A last digit worth more than eps is reported even when the shift itself was small. With 15
    // digits, 123456 is shown to 1E-9, which is too coarse for an eps of 1E-12.
    if (report.displayLarge || report.coarseDisplay) {
        std::string reason = "the result shows " + std::to_string(kGeneralDigits) +
                             " significant digits, which moved it by " + Text(report.displayShift);
        if (report.coarseDisplay) reason += ": its last digit is worth " + Text(report.displayUnit) + ", more than eps";
        reasons.push_back(reason);
    }
    // Keeps the list from being empty when eps is exceeded. With eps = 0.01, shares of 0.004,
    // 0.004 and 0.003 each stay below 0.005 but add up to 0.011.
    if (reasons.empty()) {
        // No share beyond eps / 2 alone: all three together.
        reasons.push_back("Simpson's value for n = " + n + " was off by " + Text(report.simpsonError) +
                          ", rounding to a multiple of eps moved it by " + Text(report.roundingShift) +
                          " and showing " + std::to_string(kGeneralDigits) + " digits by " +
                          Text(report.displayShift));
    }
    return out;
}

std::string ResultTrueError::Reason() const {
    std::string text;
    for (const std::string& reason : reasons) {
        if (!text.empty()) text += "; ";
        text += reason;
    }
    return text;
}

std::vector<std::string> ResultNotes(const exact::Integral& integral, const ResultTrueError& error) {
    std::vector<std::string> lines = {ExactSummary(integral)};
    // The error text is empty for a divergent or undefined integral, and the line is then left
    // out. A divergent one still gets its "Why:" line, since exceedsEps is set for it.
    if (!error.error.empty()) lines.push_back("True error: " + error.error + (error.exceedsEps ? " (more than eps)" : ""));
    if (error.exceedsEps) lines.push_back("Why: " + error.Reason() + ".");
    return lines;
}

std::vector<std::string> ResultTooltip(const CalculationOutcome& outcome, std::vector<std::string> notes) {
    // notes is the function's own copy, so putting the line in front leaves the caller's list
    // unchanged.
    notes.insert(notes.begin(), DescribeOutcome(outcome));
    return notes;
}

}  // namespace simps
