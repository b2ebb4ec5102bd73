// The exact integral (exact::Solve, then the true error report) on any
// eleven extended values: it ends within its time budget (thread processor
// time, see Budget), and its verdict, roots and value keep the promises of
// tests/exact/ExactProperties.h.
//
// Input: a text of whitespace-separated fields (FuzzFields.h), c d e f p q
// r t a b eps as a batch line orders them, then optionally the Simpson value
// S, the last difference and the subinterval count n that the report is made
// for (S defaults to the exact value rounded, n to 2). Missing fields are 0;
// a field of neither form makes the input uninteresting.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzBudget.h"
#include "FuzzFields.h"
#include "exact/ExactProperties.h"
#include "exact/ErrorReport.h"
#include "exact/ExactSupport.h"
#include "exact/Solve.h"
#include "numeric/Extended.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "numeric/TextToNumber.h"

namespace {

using simps::exact::Binary80;
using simps::exact::Integral;
using simps::exact::Verdict;
using fuzz_fields::Canonical;
using fuzz_fields::ToDouble;

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "ExactFuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

void Check(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) Fail(what, detail);
}

// The time the verdict, the value and the report may take: 2 s in this
// build, where AddressSanitizer, UBSan and -O1 cost the multiprecision code
// some 50 times the release build's time (an input that takes 14 ms there
// takes 700 ms here), so that this catches a hang or a runaway precision,
// not the release build's milliseconds (bench_Exact measures those);
// SIMPS_FUZZ_BUDGET_MS overrides it.
double Budget() { return fuzz_budget::Budget(2000.0); }

std::string Show(const Binary80& v) {
    char text[32];
    std::snprintf(text, sizeof text, "#%04X%016llX", (v.sign ? 0x8000u : 0u) | v.biasedExponent,
                  static_cast<unsigned long long>(v.significand));
    return text;
}

std::string Describe(const simps::exact::Problem& p) {
    std::string out;
    for (const Binary80* v : {&p.c, &p.d, &p.e, &p.f, &p.p, &p.q, &p.r, &p.t, &p.a, &p.b}) out += Show(*v) + " ";
    return out;
}

Binary80 Rounded(const simps::exact::Decimal& value) {
    if (value.IsZero()) return {};
    const std::string text = std::string(value.negative ? "-" : "") + "0." + value.digits + "e" +
                             std::to_string(value.exponent);
    simps::Extended v;
    if (!simps::TryScanNumber(text, v)) return {};
    return simps::test::Fields(v);
}

// The calculation the true error is reported for: S, the last difference
// and n from the fields after eps where given and canonical, S else the
// exact value rounded; eps raised to 1e-14 as the calculation raises it.
simps::exact::Calculation Report(const std::vector<Binary80>& fields, std::size_t count, const Integral& integral) {
    simps::exact::Calculation calculation;
    calculation.simpson = count > 11 && Canonical(fields[11]) ? fields[11] : Rounded(integral.value);
    calculation.result = calculation.simpson;
    if (count > 12 && Canonical(fields[12])) calculation.difference = fields[12];
    static const Binary80 smallest = *fuzz_fields::Field("1e-14");
    calculation.eps = Canonical(fields[10]) && !fields[10].sign && ToDouble(fields[10]) >= ToDouble(smallest)
                          ? fields[10]
                          : smallest;
    calculation.lastCount = 2;
    if (count > 13 && Canonical(fields[13])) {
        const double n = ToDouble(fields[13]);
        if (n >= 1 && n <= 1 << 30) calculation.lastCount = static_cast<std::int32_t>(n);
    }
    const simps::DecimalForm form = simps::ToDecimalForm(
        simps::Extended::FromBits(calculation.result.sign, calculation.result.biasedExponent,
                                  calculation.result.significand),
        simps::kGeneralDigits);
    calculation.shown = simps::exact::Decimal{form.negative, form.digits, form.E};
    calculation.shownDigits = simps::kGeneralDigits;
    return calculation;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    simps::ResetFpu();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<fuzz_fields::PaddedFields> read = fuzz_fields::Padded(text, 14);
    if (!read) return 0;
    const std::vector<Binary80>& fields = read->values;
    const std::size_t count = read->given;
    const simps::exact::Problem problem{fields[8], fields[9], fields[0], fields[1], fields[2],
                                        fields[3], fields[4], fields[5], fields[6], fields[7]};

    const double start = fuzz_budget::ThreadMilliseconds();
    const Integral integral = simps::exact::Solve(problem);
    if (integral.verdict == Verdict::Value)
        (void)simps::exact::ErrorOfResult(problem, integral, Report(fields, count, integral));
    const double spent = fuzz_budget::ThreadMilliseconds() - start;
    Check(spent <= Budget(), "time", std::to_string(spent) + " ms: " + Describe(problem));

    const std::string verdict = simps::test::VerdictFault(problem, integral);
    Check(verdict.empty(), verdict.c_str(), Describe(problem));
    const std::string value = simps::test::ValueFault(problem, integral);
    Check(value.empty(), value.c_str(), Describe(problem));
    return 0;
}
