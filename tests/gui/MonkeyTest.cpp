// The monkey on the real window: several seeds, each a stream of random input
// played across as many runs of the event loop as its closes and "ESCI"s make
// (Monkey.h says what is checked).
#include <gtest/gtest.h>

#include <cstdio>

#include "GuiTest.h"
#include "Monkey.h"
#include "numeric/DecimalSeparator.h"

namespace simps {
namespace {

test::MonkeyReport PlayMonkey(std::uint64_t seed, int actions) {
    test::TMonkey monkey(seed, actions);
    for (int session = 0; !monkey.Done() && session < 10000; ++session) {
        TForm1* form = nullptr;
        Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
        monkey.Attach(form);
        monkey.Detach(Application->RunEventLoop());
        Application->DestroyMainWindow();
    }
    EXPECT_TRUE(monkey.Done());
    return monkey.Report();
}

class MonkeyTest : public ::testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
};

TEST_P(MonkeyTest, NothingBreaksTheWindow) {
#ifdef SIMPS_LONG_TESTS
    constexpr int kActions = 10000;
#else
    constexpr int kActions = 1500;
#endif
    const test::MonkeyReport report = PlayMonkey(GetParam(), kActions);
    std::printf("%s\n", report.Summary().c_str());
    RecordProperty("summary", report.Summary());
    for (const std::string& violation : report.violations) ADD_FAILURE() << violation;
    EXPECT_EQ(report.actions, kActions);
    EXPECT_GE(report.sessions, 1);
    EXPECT_LE(report.longestWaitMs, test::TMonkey::kLongestWaitMs);
    EXPECT_GT(report.calculations, 0);
}

#ifdef SIMPS_LONG_TESTS
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Range<std::uint64_t>(1, 21));
#else
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values<std::uint64_t>(1, 2, 3));
#endif

}  // namespace
}  // namespace simps
