// Running out of memory inside a calculation: for every n, the n-th allocation
// from the start of "Calcola" fails. Each time the usual error box says "Out of
// memory." and the window stays usable: the next calculation gives its normal
// result.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "AllocationHook.h"
#include "GuiTest.h"
#include "numeric/DecimalSeparator.h"
#include "ui/Busy.h"
#include "ui/MemoryReserve.h"

namespace simps {
namespace {

TEST(OutOfMemoryError, IsOneConstantObjectRaisedWithoutAllocating) {
    const EOutOfMemory* first = &OutOfMemoryError();
    std::vector<std::thread> threads;
    std::vector<const EOutOfMemory*> seen(4, nullptr);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &OutOfMemoryError(); });
    for (std::thread& thread : threads) thread.join();
    for (const EOutOfMemory* object : seen) EXPECT_EQ(object, first);

    std::string message;
    {
        test::FailingAllocation noMemory(1);  // the very first allocation fails
        try {
            OutOfMemoryError().Raise();
        } catch (const EOutOfMemory& error) {
            message = error.Message();  // fits the string's own buffer
        }
        EXPECT_FALSE(test::AllocationFailed()) << "raising the error allocated";
    }
    EXPECT_EQ(message, "Out of memory");
    EXPECT_STREQ(first->ClassName(), "EOutOfMemory");
}

// Allocates and frees `size` bytes with the global operator new.
bool Allocates(std::size_t size) {
    void* p = ::operator new(size);
    ::operator delete(p);
    return p != nullptr;
}

TEST(MemoryReserve, CarriesTheFirstFailureWhichIsThenReportedOnce) {
    {
        test::FailingAllocation noMemory(1);
        EXPECT_TRUE(Allocates(64));  // the reserve is given back and the allocation tried again
        EXPECT_TRUE(test::AllocationFailed());
    }
    EXPECT_THROW(CheckMemory(), EOutOfMemory);
    EXPECT_NO_THROW(CheckMemory());
    {
        test::FailingAllocation noMemory(1);  // spent, not yet taken again
        EXPECT_THROW(Allocates(64), std::bad_alloc);
    }
    EXPECT_NO_THROW(CheckMemory());
    RenewMemoryReserve();
    {
        test::FailingAllocation noMemory(1);
        EXPECT_TRUE(Allocates(64));
    }
    EXPECT_THROW(CheckMemory(), EOutOfMemory);
    RenewMemoryReserve();
}

class OutOfMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDecimalSeparator('.');
        ASSERT_TRUE(test::ShowActive(form));
    }

    // 1/x over [1, 2]; eps and a longer than a short string holds, the other
    // coefficients left empty for the command to fill.
    void Enter() {
        form.Edit4->setText(QStringLiteral("0.01000000000000000000"));
        form.Edit2->setText(QStringLiteral("1.000000000000000000000"));
        form.Edit3->setText(QStringLiteral("2"));
        for (TEdit* edit : {form.Edit1, form.Edit6, form.Edit7, form.Edit9, form.Edit10, form.Edit12})
            edit->clear();
        form.Edit8->setText(QStringLiteral("1"));
        form.Edit11->setText(QStringLiteral("1"));
        form.Edit5->setText(QStringLiteral("before"));
    }

    TForm1 form{nullptr, TLayoutSource{QString(), 16}};
};

TEST_F(OutOfMemoryTest, EveryFailingAllocationIsReportedAndTheNextCalculationWorks) {
    std::uint64_t failAt = 0;
    bool failing = false;
    // Armed just before the failing click reaches the handler, disarmed as soon
    // as the handler is done (the box, or the end of the click).
    const auto arm = QObject::connect(form.Button2, &QAbstractButton::released, &form, [&] {
        if (failing) test::FailAllocation(failAt);
    });
    const auto disarm = QObject::connect(form.Button2, &QAbstractButton::clicked, &form, [] { test::StopFailing(); });
    test::BoxAnswerer boxes([](QMessageBox& box) {
        test::StopFailing();
        EXPECT_EQ(box.windowTitle(), Application->Title());
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
    });

    int failures = 0;
    for (failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        Enter();
        boxes.texts.clear();
        failing = true;
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        failing = false;
        test::StopFailing();
        if (!test::AllocationFailed()) {
            // Past the last allocation of a calculation: it simply worked.
            EXPECT_EQ(form.Edit5->text(), "0.69");
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
            break;
        }
        ++failures;
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Out of memory.")});
        EXPECT_EQ(form.Edit2->text(), "1.000000000000000000000") << "the fields keep their texts";
        EXPECT_FALSE(TBusyScope::Active());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The window is still usable: the same calculation, no failure.
        Enter();
        boxes.texts.clear();
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(form.Edit5->text(), "0.69");
        EXPECT_EQ(form.Edit4->text(), "0.01000000000000000000");
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        ASSERT_LT(failAt, 100000u) << "a calculation that never ends allocating";
    }
    EXPECT_GT(failures, 0) << "no allocation inside the calculation was made to fail";
    RecordProperty("failingAllocations", failures);
    QObject::disconnect(arm);
    QObject::disconnect(disarm);
}

// The same while a long calculation polls for events (1/x across its pole,
// abandoned with Escape). Here failures also come from inside Qt's painting
// of the window during a poll, which cannot unwind: they are reported by the
// poll, which ends the calculation; one after the calculation was abandoned
// is reported when the click is done.
TEST_F(OutOfMemoryTest, FailuresWhileALongCalculationPollsAreReportedToo) {
    std::uint64_t failAt = 0;
    bool failing = false;
    const auto arm = QObject::connect(form.Button2, &QAbstractButton::released, &form, [&] {
        if (failing) test::FailAllocation(failAt);
    });
    const auto disarm = QObject::connect(form.Button2, &QAbstractButton::clicked, &form, [] { test::StopFailing(); });
    test::BoxAnswerer boxes([](QMessageBox&) { test::StopFailing(); });
    // Escape while the long calculation runs and no box is open; never during
    // the short one after it, which also polls once it has taken 15 ms (a
    // stall of a loaded machine).
    bool abandon = false;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, &form, [this, &abandon] {
        if (abandon && TBusyScope::Active() && QApplication::activeModalWidget() == nullptr)
            QTest::keyClick(&form, Qt::Key_Escape);
    });
    escape.start(5);
    const auto acrossThePole = [this] {
        Enter();
        form.Edit2->setText(QStringLiteral("-1"));
    };
    const QString oom = QStringLiteral("Out of memory."), cancelled = QStringLiteral("Calculation cancelled.");

    int failures = 0;
    for (failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        acrossThePole();
        boxes.texts.clear();
        failing = true;
        abandon = true;
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        abandon = false;
        failing = false;
        test::StopFailing();
        EXPECT_FALSE(TBusyScope::Active());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(form.Edit5->text(), "before");
        if (!test::AllocationFailed()) {
            EXPECT_EQ(boxes.texts, QStringList{cancelled});
            break;
        }
        ++failures;
        EXPECT_TRUE(boxes.texts == QStringList{oom} || boxes.texts == QStringList({oom, cancelled}) ||
                    boxes.texts == QStringList({cancelled, oom}))
            << boxes.texts.join(u'|').toStdString();

        Enter();
        boxes.texts.clear();
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(form.Edit5->text(), "0.69");
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        test::PaintCounter painted;
        form.Label1->installEventFilter(&painted);
        form.Label1->repaint();
        form.Label1->removeEventFilter(&painted);
        ASSERT_GT(painted.paints, 0) << "the window no longer paints";
        ASSERT_LT(failAt, 1000u) << "a calculation that never ends allocating";
    }
    EXPECT_GT(failures, 0);
    RecordProperty("failingAllocations", failures);
    QObject::disconnect(arm);
    QObject::disconnect(disarm);
}

}  // namespace
}  // namespace simps
