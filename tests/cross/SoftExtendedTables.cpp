// The hand-picked cases of the software extended arithmetic, without GoogleTest,
// for machines with no x87 unit (built and run by scripts/soft-extended-arm64.sh).
// Prints each mismatch; the exit code is the number of mismatches (at most 100).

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
    return failures > 100 ? 100 : failures;
}
