// One calculation as every face runs it: what the session tells a view and
// when, and what it holds after a result, after an error and after a cancel.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command/CalculationSession.h"
#include "command/MapFields.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "support/Bits.h"

namespace simps {
namespace {

using test::MapFields;

// F(x) = f, G(x) = r x + t over [a, b] with eps: "" leaves a field empty.
MapFields Fraction(const char* f, const char* r, const char* t, const char* a, const char* b, const char* eps = "") {
    MapFields fields;
    const std::pair<Field, const char*> given[] = {{Field::F, f}, {Field::R, r}, {Field::T, t},
                                                   {Field::A, a}, {Field::B, b}, {Field::Eps, eps}};
    for (const auto& [field, text] : given)
        if (*text) fields.texts[field] = text;
    return fields;
}

// Writes down each call and what the session holds at that moment; stops the
// calculation before `stopAt` subintervals (0: never).
class LoggingView : public CalculationView {
public:
    void Begun(const CalculationSession& session) override {
        log.push_back("begun");
        EXPECT_EQ(session.state(), CalculationSession::State::Running);
        EXPECT_FALSE(session.InputsKnown()) << "the previous calculation is forgotten";
        EXPECT_TRUE(session.record().rows().empty());
    }
    void InputsRead(const CalculationSession& session) override {
        log.push_back("inputs");
        EXPECT_TRUE(session.InputsKnown());
        EXPECT_TRUE(session.record().rows().empty()) << "before the engine starts";
        header = session.TableHeader();
        if (session.integral()) summary = session.ExactSummary();
    }
    void RowAdded(const CalculationSession& session, std::size_t row) override {
        log.push_back("row " + std::to_string(row));
        EXPECT_EQ(row + 1, session.record().rows().size());
        rows.push_back(session.TableCells(row));
    }
    bool Continue(std::int32_t n) override { return stopAt == 0 || n < stopAt; }
    void Ended(const CalculationSession& session) override {
        log.push_back("ended");
        EXPECT_NE(session.state(), CalculationSession::State::Running);
    }

    std::int32_t stopAt = 0;
    std::vector<std::string> log;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::string summary;
};

class CalculationSessionTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }
};

// 1/x over [1, 2] with the default eps: two Simpson values, ln 2 exactly.
TEST_F(CalculationSessionTest, AResultWithEverythingAroundIt) {
    MapFields fields = Fraction("1", "1", "", "", "");
    CalculationSession session;
    LoggingView view;
    ASSERT_TRUE(session.Run(fields, view));
    EXPECT_EQ(view.log, (std::vector<std::string>{"begun", "inputs", "row 0", "row 1", "ended"}));
    EXPECT_EQ(session.state(), CalculationSession::State::Done);
    EXPECT_EQ(session.outcome().text, "0.69");
    EXPECT_EQ(fields.texts[Field::Result], "0.69");
    EXPECT_TRUE(test::SameBits(test::Bits(0, 0x3FFF, 0x8000000000000000), session.inputs().a));

    EXPECT_EQ(view.header, (std::vector<std::string>{"n", "S_n", "S_n - S_(n/2)", "ratio", "S_n - I"}));
    EXPECT_EQ(view.summary.rfind("Exact value: 0.693147180559945309417232121458", 0), 0u) << view.summary;
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[1], session.TableCells(1));
    EXPECT_EQ(view.rows[1][0], "8");
    EXPECT_EQ(view.rows[1][1], "0.693154530654530655");
    EXPECT_EQ(view.rows[1][4], "7.35009458534514E-6");

    ASSERT_TRUE(session.resultError());
    EXPECT_FALSE(session.resultError()->exceedsEps);
    const std::vector<std::string> notes = session.ResultNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], view.summary);
    EXPECT_EQ(notes[1].rfind("True error: -0.0031471805599453", 0), 0u) << "0.69 - ln 2: " << notes[1];
    const std::vector<std::string> tooltip = session.ResultTooltip();
    ASSERT_EQ(tooltip.size(), 3u);
    EXPECT_EQ(tooltip[0], DescribeOutcome(session.outcome()));
    EXPECT_EQ(tooltip[0].rfind("n = 8, ", 0), 0u) << tooltip[0];
    EXPECT_EQ(tooltip[1], notes[0]);

    const plot::PictureRequest picture = session.Picture(6);
    EXPECT_TRUE(test::SameBits(session.inputs().b, picture.problem.b));
    ASSERT_EQ(picture.poles.size(), 1u) << "the root of G at 0, outside [a, b]";
    EXPECT_TRUE(test::SameBits(Extended(), picture.poles[0]));
    EXPECT_EQ(picture.lastCount, 8);
    EXPECT_EQ(picture.parabolas, 6);
    EXPECT_EQ(picture.result, "0.69");
    EXPECT_EQ(picture.error, "");
}

// A text that is not a number: no inputs, the field named, no picture.
TEST_F(CalculationSessionTest, AConversionErrorNamesItsField) {
    MapFields fields = Fraction("1", "1", "", "1", "2x");
    CalculationSession session;
    LoggingView view;
    EXPECT_FALSE(session.Run(fields, view));
    EXPECT_EQ(view.log, (std::vector<std::string>{"begun", "ended"}));
    EXPECT_EQ(session.state(), CalculationSession::State::Failed);
    EXPECT_FALSE(session.InputsKnown());
    EXPECT_STREQ(session.error().className, "EConvertError");
    EXPECT_EQ(session.error().message, "'2x' is not a valid floating point value");
    EXPECT_EQ(session.error().field, Field::B);
    EXPECT_FALSE(session.error().outOfMemory);
    EXPECT_THROW(session.RethrowError(), EConvertError);
    EXPECT_EQ(fields.texts.count(Field::Result), 0u);
}

// 1/(x - 0.5) over [0, 1]: the inputs are read and the integral diverges;
// the first Simpson value meets the pole and faults.
TEST_F(CalculationSessionTest, AFaultAfterTheInputsKeepsWhatWasKnown) {
    MapFields fields = Fraction("1", "1", "-0.5", "0", "1");
    CalculationSession session;
    LoggingView view;
    EXPECT_FALSE(session.Run(fields, view));
    EXPECT_EQ(view.log, (std::vector<std::string>{"begun", "inputs", "ended"}));
    EXPECT_STREQ(session.error().className, "EZeroDivide");
    EXPECT_EQ(session.error().message, "Floating point division by zero");
    EXPECT_FALSE(session.error().field) << "not a conversion error";
    EXPECT_EQ(view.summary, "The integral diverges: G has a root in [a, b] at x = 0.5 (multiplicity 1).");
    EXPECT_EQ(view.header.size(), 4u) << "no column of true errors for an integral that does not exist";
    EXPECT_FALSE(session.resultError());
    const plot::PictureRequest picture = session.Picture();
    ASSERT_EQ(picture.poles.size(), 1u);
    EXPECT_TRUE(test::SameBits(test::Bits(0, 0x3FFE, 0x8000000000000000), picture.poles[0]));
    EXPECT_EQ(picture.result, "");
    EXPECT_EQ(picture.error, "Floating point division by zero");
    EXPECT_EQ(picture.lastCount, 0);
}

// A view that says stop: the rows computed before it stay.
TEST_F(CalculationSessionTest, ACancelKeepsTheRowsBeforeIt) {
    MapFields fields = Fraction("1", "1", "", "", "", "1e-14");
    CalculationSession session;
    LoggingView view;
    view.stopAt = 64;
    EXPECT_FALSE(session.Run(fields, view));
    EXPECT_STREQ(session.error().className, "ECalculationCancelled");
    EXPECT_EQ(session.error().message, "Calculation cancelled");
    ASSERT_EQ(session.record().rows().size(), 4u);  // n = 4, 8, 16, 32
    EXPECT_EQ(session.record().LastCount(), 32);
    EXPECT_EQ(session.Picture().lastCount, 32);
    EXPECT_EQ(view.rows.size(), 4u);
}

// Without solving exactly nothing exact is known, but the picture has its poles.
TEST_F(CalculationSessionTest, WithoutSolvingThePictureStillHasItsPoles) {
    MapFields fields = Fraction("1", "1", "-3", "0", "1");  // 1/(x - 3) over [0, 1]
    CalculationSession session(false);
    LoggingView view;
    ASSERT_TRUE(session.Run(fields, view));
    EXPECT_FALSE(session.integral());
    EXPECT_FALSE(session.resultError());
    EXPECT_EQ(view.summary, "");
    EXPECT_EQ(view.header, (std::vector<std::string>{"n", "S_n", "S_n - S_(n/2)", "ratio"}));
    for (const auto& cells : view.rows) EXPECT_EQ(cells.size(), 4u);
    const plot::PictureRequest picture = session.Picture();
    ASSERT_EQ(picture.poles.size(), 1u);
    EXPECT_TRUE(test::SameBits(test::Bits(0, 0x4000, 0xC000000000000000), picture.poles[0]));
}

// What a view throws of its own is no error of the calculation: it passes
// on, recorded as the error that ended it.
TEST_F(CalculationSessionTest, AViewsOwnErrorPassesOn) {
    struct Refused {};
    struct RefusingView : CalculationView {
        void InputsRead(const CalculationSession&) override { throw Refused{}; }
        void Ended(const CalculationSession&) override { ended = true; }
        bool ended = false;
    };
    MapFields fields = Fraction("1", "1", "", "", "");
    CalculationSession session;
    RefusingView view;
    EXPECT_THROW(session.Run(fields, view), Refused);
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(session.state(), CalculationSession::State::Failed);
    EXPECT_STREQ(session.error().className, "");
    EXPECT_THROW(session.RethrowError(), Refused);

    // The next calculation starts afresh.
    LoggingView logging;
    EXPECT_TRUE(session.Run(fields, logging));
    EXPECT_EQ(session.state(), CalculationSession::State::Done);
}

}  // namespace
}  // namespace simps
