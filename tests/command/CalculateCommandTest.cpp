// The calculate command on a field store that records every read and write.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "command/CalculateCommand.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace simps {
namespace {

// The names are indexed by the enumerator's value, so their order has to follow Field. A field
// inserted in the middle would shift every later name in the log.
const char* Name(Field f) {
    static const char* const kNames[] = {"eps", "a", "b", "c", "d", "e", "f", "p", "q", "r", "t", "result"};
    return kNames[static_cast<int>(f)];
}

// An in-memory field store whose log keeps reads and writes in one sequence. The tests can thus
// check the order in which the command touches its fields as well as the final texts.
class RecordingFields : public CalculatorFields {
public:
    // A field that was not set reads as an empty string, just as an empty input box would. The log
    // is mutable because this const read has to be recorded too.
    std::string Text(Field field) const override {
        EXPECT_NE(field, Field::Result) << "the result field is never read";
        log.push_back(std::string("read ") + Name(field));
        auto it = texts.find(field);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetText(Field field, std::string_view text) override {
        log.push_back(std::string("write ") + Name(field) + " " + std::string(text));
        texts[field] = std::string(text);
    }
    // For the tests' own look at a field: unlike Text it leaves no entry in the log and may be
    // asked for the result.
    std::string Get(Field field) const {
        auto it = texts.find(field);
        return it == texts.end() ? std::string() : it->second;
    }
    // Cuts the six characters of "write ", so "write eps 1e-2" is returned as "eps 1e-2". Reads
    // are left out and the writes keep their order.
    std::vector<std::string> Writes() const {
        std::vector<std::string> w;
        for (const auto& entry : log)
            if (entry.rfind("write ", 0) == 0) w.push_back(entry.substr(6));
        return w;
    }

    std::map<Field, std::string> texts;
    mutable std::vector<std::string> log;
};

class CalculateCommand : public ::testing::Test {
protected:
    // The separator is global state. Resetting it before and after each test keeps a comma set by
    // one test from changing how the next one reads its numbers.
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }

    // 1/x over [1, 2]: f = 1, r = 1.
    RecordingFields Reciprocal(std::string eps = "") {
        RecordingFields fields;
        fields.texts[Field::F] = "1";
        fields.texts[Field::R] = "1";
        if (!eps.empty()) fields.texts[Field::Eps] = eps;
        // The old text in the result field lets a test tell a result that was written from one
        // left alone after an error.
        fields.texts[Field::Result] = "typed by the user";
        return fields;
    }
};

// With every coefficient at its default 0 the integrand is 0/0, an invalid operation rather than a
// division by zero. The defaults written before the fault stay in the fields.
TEST_F(CalculateCommand, EveryFieldEmptyFillsDefaultsThenFaults) {
    RecordingFields fields;
    try {
        RunCalculateCommand(fields);
        FAIL() << "no error";
    } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
    }
    const std::vector<std::string> expected = {"eps 1e-2", "a 1", "b 2", "c 0", "d 0", "e 0",
                                               "f 0",      "p 0", "q 0", "r 0", "t 0"};
    EXPECT_EQ(fields.Writes(), expected);
    EXPECT_EQ(fields.texts.count(Field::Result), 0u);
}

TEST_F(CalculateCommand, WorkedExamples) {
    struct Row {
        const char* eps;
        const char* text;
        std::int32_t lastCount;
    };
    // eps also sets the decimals shown: 1e-2 gives two, 1e-14 gives fourteen, and 1 gives none, so
    // 0.693... appears as "1". Even that coarse eps needs the counts 4 and 8, because the stopping
    // rule compares two sums.
    for (const Row& row : {Row{"", "0.69", 8}, Row{"1e-14", "0.69314718055995", 4096}, Row{"1", "1", 8}}) {
        RecordingFields fields = Reciprocal(row.eps);
        CalculationOutcome outcome = RunCalculateCommand(fields);
        EXPECT_EQ(fields.Get(Field::Result), row.text) << row.eps;
        EXPECT_EQ(outcome.text, row.text);
        EXPECT_EQ(outcome.lastCount, row.lastCount) << row.eps;
        // The work of the whole refinement: n + 1 evaluations for each count 4, 8, ..., the last.
        std::int64_t evaluations = 0;
        // Each count evaluates all its nodes afresh. Up to 8 that is 5 + 9 = 14 evaluations, up to
        // 4096 it is 8188 + 11 = 8199. Only the total is fixed; how it divides among the three
        // kinds is left open.
        for (std::int64_t n = 4; n <= row.lastCount; n *= 2) evaluations += n + 1;
        EXPECT_EQ(outcome.work.fast + outcome.work.plain + outcome.work.checked, evaluations) << row.eps;
    }
}

TEST_F(CalculateCommand, EpsBelowTheBoundBecomesTheBound) {
    for (const char* eps : {"0", "-1", "1e-20", "-0", "9.99999999999999e-15"}) {
        RecordingFields fields = Reciprocal(eps);
        RunCalculateCommand(fields);
        EXPECT_EQ(fields.Get(Field::Eps), "1e-14") << eps;
        EXPECT_EQ(fields.Get(Field::Result), "0.69314718055995") << eps;
        EXPECT_EQ(fields.Writes().front(), "eps 1e-14") << eps;
    }
    RecordingFields exact = Reciprocal("1e-14");
    RunCalculateCommand(exact);
    // The comparison with the bound is strict, so 1e-14 itself is not written back. The prefix
    // must be "eps" and not "e", since the empty coefficient e does get its default written.
    for (const auto& write : exact.Writes()) EXPECT_NE(write.rfind("eps", 0), 0u) << "the bound itself is kept as typed";
}

TEST_F(CalculateCommand, LimitsAndSigns) {
    struct Row {
        const char *a, *b, *f, *t, *text;
    };
    // 1/x over [2, 1] is the negated value; a = b gives 0; a tiny negative value
    // (-0.001 over [0, 1], eps 1e-2) rounds to +0 and shows "0".
    for (const Row& row : {Row{"2", "1", "1", "", "-0.69"}, Row{"1.5", "1.5", "1", "", "0"},
                           Row{"0", "1", "-0.001", "1", "0"}}) {
        RecordingFields fields;
        fields.texts[Field::A] = row.a;
        fields.texts[Field::B] = row.b;
        fields.texts[Field::F] = row.f;
        // An empty t marks the 1/x rows, which set r instead. The last row sets t = 1 and leaves r
        // to its default 0, which makes the integrand the constant -0.001.
        if (*row.t) {
            fields.texts[Field::T] = row.t;
        } else {
            fields.texts[Field::R] = "1";
        }
        RunCalculateCommand(fields);
        EXPECT_EQ(fields.Get(Field::Result), row.text) << row.a << " " << row.b;
    }
}

TEST_F(CalculateCommand, BadCoefficientStopsAfterTheEarlierWrites) {
    RecordingFields fields = Reciprocal();
    fields.texts[Field::E] = "abc";
    try {
        RunCalculateCommand(fields);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
    }
    // All empty coefficients get their defaults before any is converted, which is why p, q and t
    // are written although e fails. e, f and r are missing here because they already held text.
    const std::vector<std::string> writes = {"eps 1e-2", "a 1", "b 2", "c 0", "d 0", "p 0", "q 0", "t 0"};
    EXPECT_EQ(fields.Writes(), writes);
    EXPECT_EQ(fields.Get(Field::Result), "typed by the user");
    // c and d were converted before e; f..t were not read after the error.
    auto& log = fields.log;
    ASSERT_EQ(log.back(), "read e");
    EXPECT_EQ(std::count(log.begin(), log.end(), "read d"), 2) << "d was checked for emptiness and converted";
}

TEST_F(CalculateCommand, ErrorsLeaveLaterFieldsUntouched) {
    RecordingFields badA;
    badA.texts[Field::A] = "x";
    EXPECT_THROW(RunCalculateCommand(badA), EConvertError);
    // Both limits are filled in before either is converted, so b has its default although a is
    // bad. The coefficients come later and have not been touched.
    EXPECT_EQ(badA.Writes(), (std::vector<std::string>{"eps 1e-2", "b 2"}));

    RecordingFields badEps;
    badEps.texts[Field::Eps] = "1,5";
    // eps is converted before the limits are looked at, so this error precedes every write. The
    // comma is refused because the separator is a point here.
    EXPECT_THROW(RunCalculateCommand(badEps), EConvertError);
    EXPECT_TRUE(badEps.Writes().empty()) << "empty limit fields stay empty";
}

TEST_F(CalculateCommand, DecimalSeparatorComma) {
    SetDecimalSeparator(',');
    RecordingFields fields = Reciprocal();
    RunCalculateCommand(fields);
    EXPECT_EQ(fields.Get(Field::Result), "0,69");
    // With a comma set, the point is no longer accepted as a fallback. The default eps worked
    // above because "1e-2" contains no separator.
    RecordingFields dotted = Reciprocal("0.5");
    EXPECT_THROW(RunCalculateCommand(dotted), EConvertError);
}

TEST_F(CalculateCommand, AFaultLeavesNoTrace) {
    RecordingFields first = Reciprocal("1e-14");
    RunCalculateCommand(first);
    RecordingFields zeroDivide;
    zeroDivide.texts[Field::A] = "0";
    zeroDivide.texts[Field::F] = "1";
    zeroDivide.texts[Field::R] = "1";
    EXPECT_THROW(RunCalculateCommand(zeroDivide), EZeroDivide);
    RecordingFields overflow;
    // Both numbers fit the extended format, whose limit is about 1.2e4932, but their quotient
    // 1e8000 does not. The overflow thus comes from the calculation and not from reading the
    // fields.
    overflow.texts[Field::F] = "1e4000";
    overflow.texts[Field::T] = "1e-4000";
    EXPECT_THROW(RunCalculateCommand(overflow), EOverflow);
    // A fault must not leave the floating point unit with a changed control word, or later
    // calculations could round or trap differently. The repeated run checks the same thing through
    // its result.
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
    RecordingFields again = Reciprocal("1e-14");
    CalculationOutcome outcome = RunCalculateCommand(again);
    EXPECT_EQ(again.Get(Field::Result), first.Get(Field::Result));
    EXPECT_EQ(DescribeOutcome(outcome).rfind("n = 4096, |S \u2212 S_prev| = ", 0), 0u) << DescribeOutcome(outcome);
}

TEST_F(CalculateCommand, CancelledByTheHook) {
    RecordingFields fields;
    fields.texts[Field::A] = "-1";  // pole at 0 inside [-1, 2]
    fields.texts[Field::B] = "2";
    fields.texts[Field::F] = "1";
    fields.texts[Field::R] = "1";
    fields.texts[Field::T] = "-0.3";
    // Returning false cancels, here as soon as the count reaches 4096. The denominator is x - 0.3
    // and the nodes are -1 + 3k/n, so a node at 0.3 would need k = 13n/30, which is whole for no
    // power of two; no division by zero ends the run first.
    ProgressHook stop{[](void*, std::int32_t n) { return n < 4096; }, nullptr};
    try {
        RunCalculateCommand(fields, stop);
        FAIL() << "no error";
    } catch (const ECalculationCancelled& e) {
        EXPECT_EQ(e.Message(), "Calculation cancelled");
    }
    // A cancelled run writes no result, as with any other error.
    EXPECT_EQ(fields.texts.count(Field::Result), 0u);
}

}  // namespace
}  // namespace simps
