// The monkey on the real window: several seeds, each a stream of random input
// played across as many runs of the event loop as its closes and "ESCI"s make
// (Monkey.h says what is checked).
#include <gtest/gtest.h>

#include <cstdio>

#include <QProcess>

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

// The program's own start-up and end, as a process: the stream runs until its
// first close or "ESCI", and the program exits with code 0.
TEST(MonkeyProcessTest, ACloseOrEsciEndsTheProgramWithExitCodeZero) {
    for (const char* seed : {"101", "102", "103"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SIMPS_MONKEY), {QString::fromLatin1(seed), QStringLiteral("300")});
        ASSERT_TRUE(process.waitForFinished(50000)) << "the program did not end";
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral(", 0 violations\n"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("violation:"))) << out.toStdString();
    }
}

}  // namespace
}  // namespace simps
