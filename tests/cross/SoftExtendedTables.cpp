// The software extended arithmetic without GoogleTest, for machines with no x87
// unit (built and run by scripts/soft-extended-arm64.sh). Checks the hand-picked
// cases, printing each mismatch, and prints a digest of the results (bits, order,
// flags) of the differential test's operand pairs: the digest must be the same on
// every machine, and on x86-64 those pairs are checked against the unit itself.
// The exit code is the number of mismatches (at most 100).

#include <cstdio>

#include "support/SoftExtendedCases.h"

int main() {
    using namespace simps::soft_test;
    int failures = 0, checked = 0;
    auto check = [&](Op op, Bits a, Bits b, const Outcome& expected) {
        ++checked;
        Outcome actual = Soft(op, a, b);
        if (actual == expected) return;
        ++failures;
        std::printf("%s\n  expected %s\n  soft     %s\n", Describe(op, a, b).c_str(), Show(op, expected).c_str(),
                    Show(op, actual).c_str());
    };
    for (const Case& c : kCases) check(c.op, c.a, c.b, Expected(c));
    for (const CompareCase& c : kCompareCases) {
        check(Op::CompareQuiet, c.a, c.b, Expected(c, false));
        check(Op::CompareSignalling, c.a, c.b, Expected(c, true));
    }
    for (const IntegerCase& c : kIntegerCases) {
        ++checked;
        Bits actual = simps::soft::FromInteger(c.n);
        if (actual.significand != c.expected.significand || actual.signExponent != c.expected.signExponent) {
            ++failures;
            std::printf("FromInteger %lld\n  expected %s\n  soft     %s\n", static_cast<long long>(c.n),
                        Show(c.expected).c_str(), Show(actual).c_str());
        }
    }
    std::printf("%d of %d cases match\n", checked - failures, checked);
    for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::CompareQuiet, Op::CompareSignalling}) {
        Operands operands(kDifferentialSeed + static_cast<unsigned>(op));
        std::uint64_t digest = 0xCBF29CE484222325;
        for (std::uint64_t i = 0; i < kDifferentialPairs; ++i) {
            Bits a, b;
            operands.Pair(op, i, a, b);
            Outcome r = Soft(op, a, b);
            for (std::uint64_t word : {r.value.significand, std::uint64_t{r.value.signExponent},
                                       static_cast<std::uint64_t>(r.order), std::uint64_t{r.flags}})
                digest = (digest ^ word) * 0x100000001B3;
        }
        std::printf("%-17s digest of %llu pairs %016llX\n", kOpNames[static_cast<int>(op)],
                    static_cast<unsigned long long>(kDifferentialPairs), static_cast<unsigned long long>(digest));
    }
    return failures > 100 ? 100 : failures;
}
