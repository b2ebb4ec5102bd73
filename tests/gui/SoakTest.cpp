// Many calculations through the window in one process: results, conversion
// and arithmetic errors, cancelled ones. After the first thousand the resident
// memory grows by less than 1 MiB (checked where no sanitizer keeps freed
// memory in quarantine; under the leak checker the end of the run is checked
// for leaks instead).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "GuiTest.h"
#include "numeric/DecimalSeparator.h"
#include "ui/Busy.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIMPS_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through the macro above. The test is
// nested because a compiler without __has_feature could not parse it in the same condition.
#define SIMPS_SOAK_SANITIZED 1
#endif
#endif

namespace simps {
namespace {

// Drives a single window through a table of problems again and again, and compares the process's
// resident memory after a warm-up with that at the end. Calculate fills the fields, clicks Button2
// and checks for either a result in Edit5 or the one expected box, so that every round is also a
// test of its outcome. Memory is read from Linux's /proc, which counts in pages.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct Problem {
    const char* name;
    const char* eps;
    const char* a;
    const char* b;
    const char* f;
    const char* r;
    const char* box;  // empty: a result
    bool cancel;
};

// Successes and failures alternate so that the error paths are repeated as often as the rest. At a
// = 0, f = 1 must give a division by zero but f = 0 with r = 0 an invalid operation.
const Problem kProblems[] = {
    {"1/x", "1e-2", "1", "2", "1", "1", "", false},
    {"1/x, eps 1e-14", "1e-14", "1", "2", "1", "1", "", false},
    {"1/x on [2, 1]", "", "2", "1", "1", "1", "", false},
    {"7/x", "1e-3", "1", "3", "7", "1", "", false},
    {"a bad limit", "", "abc", "", "1", "1", "'abc' is not a valid floating point value.", false},
    {"the pole at a", "", "0", "1", "1", "1", "Floating point division by zero.", false},
    {"an overflow", "", "1", "2", "1e4000", "1e-4000", "Floating point overflow.", false},
    {"1/x on [1, 2]", "", "", "", "1", "1", "", false},
    {"0/0", "", "0", "1", "0", "0", "Invalid floating point operation.", false},
    {"across the pole, cancelled", "1e-14", "-1", "2", "1", "1", "Calculation cancelled.", true},
};

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDecimalSeparator('.');
        ASSERT_TRUE(test::ShowActive(form));
    }

    // Runs problem `i` (of the table, in turn) through the window.
    void Calculate(int i) {
        // Calculation 1003 takes row 3, "7/x".
        const Problem& problem = kProblems[i % std::size(kProblems)];
        form.Edit4->setText(QString::fromLatin1(problem.eps));
        form.Edit2->setText(QString::fromLatin1(problem.a));
        form.Edit3->setText(QString::fromLatin1(problem.b));
        form.Edit8->setText(QString::fromLatin1(problem.f));
        form.Edit11->setText(QString::fromLatin1(problem.r));
        // Queued before the click, because mouseClick returns only when the calculation is over:
        // Escape has to arrive from the events handled during it.
        if (problem.cancel)
            QTimer::singleShot(0, &form, [this] { QTest::keyClick(&form, Qt::Key_Escape); });
        // Without clearing both, the previous round's box or result could pass for this one's.
        boxes.texts.clear();
        form.Edit5->clear();
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        if (*problem.box == '\0') {
            ASSERT_TRUE(boxes.texts.isEmpty()) << problem.name << ": " << boxes.texts.join(u'|').toStdString();
            ASSERT_FALSE(form.Edit5->text().isEmpty()) << problem.name;
        } else {
            ASSERT_EQ(boxes.texts, QStringList{QString::fromLatin1(problem.box)}) << problem.name;
            ASSERT_TRUE(form.Edit5->text().isEmpty()) << problem.name;
        }
    }

    // The same window serves all rounds, so anything a calculation leaves attached to it adds up.
    TForm1 form{nullptr, TLayoutSource{QString(), 16}};
    test::BoxAnswerer boxes;
};

TEST_F(SoakTest, ManyCalculationsKeepMemoryFlat) {
#ifdef SIMPS_LONG_TESTS
    constexpr int kCalculations = 10000;
#else
    constexpr int kCalculations = 1500;
#endif
    constexpr int kWarmUp = 1000;
    // A failed ASSERT only leaves Calculate; the macro makes it end the test as well.
    for (int i = 0; i < kWarmUp; ++i) ASSERT_NO_FATAL_FAILURE(Calculate(i)) << "calculation " << i;
    // Events still pending are handled before each reading, so that neither includes work left in
    // the queue.
    QApplication::processEvents();
    const long before = ResidentBytes();
    for (int i = kWarmUp; i < kCalculations; ++i) ASSERT_NO_FATAL_FAILURE(Calculate(i)) << "calculation " << i;
    QApplication::processEvents();
    const long growth = ResidentBytes() - before;
    std::printf("resident memory: %ld KiB after %d calculations, %+ld KiB after %d more\n", before / 1024, kWarmUp,
                growth / 1024, kCalculations - kWarmUp);
    RecordProperty("residentGrowthKiB", static_cast<int>(growth / 1024));
    // The last round, 1499 or 9999, is row 9, the cancelled one: cancelling must end the busy
    // state too.
    EXPECT_FALSE(TBusyScope::Active());
#ifndef SIMPS_SOAK_SANITIZED
    // Over the short run's 500 measured rounds this allows about 2 KiB each, over the long run's
    // 9000 about 116 bytes.
    EXPECT_LT(growth, 1L << 20);
#endif
}

}  // namespace
}  // namespace simps
