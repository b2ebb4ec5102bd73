// "Calcola" end to end through the real window: typed text, a click, the
// fields read back, the real error box closed by the test.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QToolTip>
#include <QWindow>

#include "GuiTest.h"
#include "numeric/DecimalSeparator.h"
#include "ui/Busy.h"

namespace simps {
namespace {

class CalculateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDecimalSeparator('.');
        ASSERT_TRUE(test::ShowActive(form));
    }
    void TearDown() override { SetDecimalSeparator('.'); }

    void Type(TEdit* edit, const char* text) { test::TypeInto(edit, text); }
    void Calcola() { QTest::mouseClick(form.Button2, Qt::LeftButton); }
    // Types each text into its field.
    void TypeAll(std::initializer_list<std::pair<TEdit*, const char*>> texts) {
        for (const auto& [edit, text] : texts) Type(edit, text);
    }

    QString CalcolaFails() { return test::CalcolaFails(form); }
    QString Text(TEdit* edit) const { return edit->text(); }

    // 1/x: f = 1, r = 1.
    void Reciprocal() {
        Type(form.Edit8, "1");
        Type(form.Edit11, "1");
    }

    TForm1 form{nullptr, TLayoutSource{QString(), 16}};
};

TEST_F(CalculateTest, EveryFieldEmptyGetsItsDefaultThenTheFaultIsShown) {
    Type(form.Edit5, "old");
    EXPECT_EQ(CalcolaFails(), "Invalid floating point operation.");
    EXPECT_EQ(Text(form.Edit4), "1e-2");
    EXPECT_EQ(Text(form.Edit2), "1");
    EXPECT_EQ(Text(form.Edit3), "2");
    for (TEdit* coefficient : {form.Edit1, form.Edit6, form.Edit7, form.Edit8, form.Edit9, form.Edit10, form.Edit11,
                               form.Edit12})
        EXPECT_EQ(Text(coefficient), "0") << coefficient->objectName().toStdString();
    EXPECT_EQ(Text(form.Edit5), "old");
}

TEST_F(CalculateTest, WorkedExamples) {
    Reciprocal();
    Calcola();
    EXPECT_EQ(Text(form.Edit5), "0.69");
    EXPECT_EQ(form.Edit5->toolTip().left(7), "n = 8, ");
    Type(form.Edit4, "1e-14");
    Calcola();
    EXPECT_EQ(Text(form.Edit5), "0.69314718055995");
    EXPECT_TRUE(form.Edit5->toolTip().startsWith(QString::fromUtf8("n = 4096, |S \u2212 S_prev| = ")))
        << form.Edit5->toolTip().toStdString();
    EXPECT_EQ(Text(form.Edit4), "1e-14");
}

TEST_F(CalculateTest, EpsBelowTheBoundBecomesTheBound) {
    Reciprocal();
    for (const char* eps : {"0", "-1", "1e-20"}) {
        Type(form.Edit4, eps);
        Type(form.Edit5, "");
        Calcola();
        EXPECT_EQ(Text(form.Edit4), "1e-14") << eps;
        EXPECT_EQ(Text(form.Edit5), "0.69314718055995") << eps;
    }
    Type(form.Edit4, "1");
    Calcola();
    EXPECT_EQ(Text(form.Edit4), "1");
    EXPECT_EQ(Text(form.Edit5), "1");
}

TEST_F(CalculateTest, LimitsAndTheSignOfZero) {
    Reciprocal();
    Type(form.Edit2, "1.5");
    Type(form.Edit3, "1.5");
    Calcola();
    EXPECT_EQ(Text(form.Edit5), "0");
    Type(form.Edit2, "2");
    Type(form.Edit3, "1");
    Calcola();
    EXPECT_EQ(Text(form.Edit5), "-0.69");
    // -0.001 over [0, 1]: S/eps = -0.1 rounds to +0, shown without a sign.
    Type(form.Edit11, "0");
    Type(form.Edit12, "1");
    Type(form.Edit8, "-0.001");
    Type(form.Edit2, "0");
    Type(form.Edit3, "1");
    Calcola();
    EXPECT_EQ(Text(form.Edit5), "0");
}

TEST_F(CalculateTest, ABadCoefficientLeavesExactlyTheEarlierWrites) {
    Type(form.Edit8, "1");
    Type(form.Edit11, "1");
    Type(form.Edit7, "abc");
    Type(form.Edit5, "kept");
    EXPECT_EQ(CalcolaFails(), "'abc' is not a valid floating point value.");
    EXPECT_EQ(Text(form.Edit4), "1e-2");
    EXPECT_EQ(Text(form.Edit2), "1");
    EXPECT_EQ(Text(form.Edit3), "2");
    for (TEdit* filled : {form.Edit1, form.Edit6, form.Edit9, form.Edit10, form.Edit12}) EXPECT_EQ(Text(filled), "0");
    EXPECT_EQ(Text(form.Edit7), "abc");
    EXPECT_EQ(Text(form.Edit5), "kept");
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form.Button2; }, 2000))
        << "the focus is back on Calcola";
}

TEST_F(CalculateTest, EarlierErrorsStopBeforeLaterDefaults) {
    Type(form.Edit2, "x");
    EXPECT_EQ(CalcolaFails(), "'x' is not a valid floating point value.");
    EXPECT_EQ(Text(form.Edit4), "1e-2") << "eps is filled before a fails";
    EXPECT_EQ(Text(form.Edit3), "2");
    EXPECT_EQ(Text(form.Edit1), "");

    Type(form.Edit2, "");
    Type(form.Edit3, "");
    Type(form.Edit4, "1,5");
    EXPECT_EQ(CalcolaFails(), "'1,5' is not a valid floating point value.");
    EXPECT_EQ(Text(form.Edit2), "") << "a bad eps leaves empty limits empty";
    EXPECT_EQ(Text(form.Edit3), "");
}

TEST_F(CalculateTest, CommaAsDecimalSeparator) {
    SetDecimalSeparator(',');
    Reciprocal();
    Type(form.Edit4, "0,01");
    Calcola();
    EXPECT_EQ(Text(form.Edit5), "0,69");
}

TEST_F(CalculateTest, AFaultLeavesNoTrace) {
    Reciprocal();
    Type(form.Edit4, "1e-14");
    Calcola();
    const QString fresh = Text(form.Edit5);
    Type(form.Edit2, "0");
    EXPECT_EQ(CalcolaFails(), "Floating point division by zero.");
    Type(form.Edit2, "1");
    Type(form.Edit5, "");
    Calcola();
    EXPECT_EQ(Text(form.Edit5), fresh);
}

// A pole inside [a, b] that no sample point hits: the refinement runs long.
// The result field's tooltip: how the result was obtained, the exact value
// (ln 2 = 0.693147180559945309417232121458176568...) and the true error
// 0.69314718055995 - ln 2 = 4.6905827678785418...E-15, within eps.
TEST_F(CalculateTest, TheTooltipTellsTheExactValueAndTheTrueError) {
    Reciprocal();
    Type(form.Edit4, "1e-14");
    Calcola();
    const QStringList lines = form.Edit5->toolTip().split(u'\n');
    ASSERT_EQ(lines.size(), 3) << form.Edit5->toolTip().toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"n = 4096, "));
    EXPECT_EQ(lines[1], "Exact value: 0.693147180559945309417232121458");
    EXPECT_EQ(lines[2], "True error: 4.69058276787854E-15");
}

// The sharp peak of 1e-6 / ((x - 0.3)^2 + 1e-12) on [0, 1]: the result 0 is
// off by the whole integral, about 3.14158790, and the tooltip says why.
TEST_F(CalculateTest, TheTooltipExplainsAnErrorBeyondEps) {
    TypeAll({{form.Edit8, "1e-6"}, {form.Edit10, "1"}, {form.Edit11, "-0.6"}, {form.Edit12, "0.090000000001"},
             {form.Edit2, "0"}, {form.Edit3, "1"}});
    Calcola();
    EXPECT_EQ(Text(form.Edit5), "0");
    const QString tip = form.Edit5->toolTip();
    EXPECT_TRUE(tip.contains(u"\nExact value: 3.14158790")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(u"\nTrue error: -3.14158790")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(u"(more than eps)\nWhy: the Simpson values for n = 4 and n = 8")) << tip.toStdString();
    for (const QString& line : tip.split(u'\n')) EXPECT_LE(line.size(), 80) << line.toStdString();
}

// A calculation that ends with an error box leaves what is known exactly:
// (x - 1) / (x - 1) on [0, 2] divides 0 by 0 at x = 1, and is 1 elsewhere.
TEST_F(CalculateTest, AfterAnErrorTheTooltipHasTheExactValue) {
    TypeAll({{form.Edit7, "1"}, {form.Edit8, "-1"}, {form.Edit11, "1"}, {form.Edit12, "-1"}, {form.Edit2, "0"},
             {form.Edit5, "before"}});
    EXPECT_EQ(CalcolaFails(), "Invalid floating point operation.");
    EXPECT_EQ(Text(form.Edit5), "before");
    EXPECT_EQ(form.Edit5->toolTip(), "Exact value: 2");
}

class LongCalculationTest : public CalculateTest {
protected:
    void SetUp() override {
        CalculateTest::SetUp();
        Reciprocal();
        Type(form.Edit2, "-1");
        Type(form.Edit3, "2");
        Type(form.Edit5, "before");
    }
};

TEST_F(LongCalculationTest, EscapeAbandonsItWhileTheWindowKeepsPainting) {
    test::PaintCounter counter([] { return TBusyScope::Active(); });  // while a command runs
    form.Label1->installEventFilter(&counter);
    bool cursorWasBusy = false;
    QTimer::singleShot(200, &form, [this] { form.Label1->update(); });
    QTimer::singleShot(400, &form, [&] {
        cursorWasBusy = QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(form.Button2, Qt::LeftButton);  // "Calcola" again is not acted on
        QTest::keyClicks(form.Edit2, QStringLiteral("9"));  // nor is typing
        QTest::keyClick(form.Button2, Qt::Key_Escape);
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(CalcolaFails(), "Calculation cancelled.");
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(counter.paints, 0) << "the window painted while the calculation ran";
    EXPECT_TRUE(cursorWasBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QuitRequested());
    EXPECT_EQ(Text(form.Edit2), "-1");
    EXPECT_EQ(Text(form.Edit5), "before");
}

// 1/x on [-1, 2] has no integral: while the refinement runs towards its
// bound, the tooltip appears at the result field and says so.
TEST_F(LongCalculationTest, WhileItRunsTheTooltipSaysWhy) {
    const QString why = QStringLiteral("The integral diverges: G has a root in [a, b] at x = 0 (multiplicity 1).");
    bool shown = false;
    QString text;
    QTimer::singleShot(600, &form, [&] {
        shown = QToolTip::isVisible();
        text = QToolTip::text();
        QTest::keyClick(form.Button2, Qt::Key_Escape);
    });
    EXPECT_EQ(CalcolaFails(), "Calculation cancelled.");
    EXPECT_TRUE(shown);
    EXPECT_EQ(text, why);
    EXPECT_EQ(form.Edit5->toolTip(), why);
    EXPECT_EQ(Text(form.Edit5), "before");
}

TEST_F(LongCalculationTest, ReachingTheBoundIsReported) {
#if SIMPS_CHECK_KERNELS
    // Every stretch of 2^31 evaluations replayed operation by operation takes
    // many minutes; the optimised build runs this one.
    GTEST_SKIP() << "too long with the kernels cross-checked";
#endif
#if !SIMPS_EXTENDED_X87
    // The software arithmetic takes minutes to reach the bound; the x87 build runs this one.
    GTEST_SKIP() << "too long on the software arithmetic";
#endif
    EXPECT_EQ(CalcolaFails(), "Integral did not converge within 1073741824 subintervals.");
    EXPECT_EQ(Text(form.Edit5), "before");
}

TEST(LongCalculationEnding, ClosingTheWindowEndsTheProgramPromptly) {
    TForm1* form = nullptr;
    Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
    form->Edit2->setText(QStringLiteral("-1"));
    form->Edit8->setText(QStringLiteral("1"));
    form->Edit11->setText(QStringLiteral("1"));
    bool boxShown = false;
    QElapsedTimer sinceClose;
    QTimer::singleShot(0, form, [&] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
    QTimer::singleShot(300, form, [&] {
        sinceClose.start();
        form->windowHandle()->close();
    });
    QTimer::singleShot(250, form, [&] {
        // Only runs inside the calculation's event handling; a box would be modal.
        QTimer::singleShot(2000, form, [&] { boxShown = QApplication::activeModalWidget() != nullptr; });
    });
    EXPECT_EQ(Application->RunEventLoop(), 0);
    EXPECT_TRUE(sinceClose.isValid());
    EXPECT_LT(sinceClose.elapsed(), 1000);
    EXPECT_FALSE(boxShown);
    Application->DestroyMainWindow();
}

// "ESCI" during the calculation ends the program as closing the window does,
// pressed with the mouse or from the keyboard (Shift+Tab from "Calcola", which
// has the focus, then Space or Return), each delivered to the widget or
// through the window as the window system delivers it.
TEST(LongCalculationEnding, EsciEndsTheProgramPromptly) {
    struct Way {
        const char* name;
        std::function<void(TForm1&)> press;
    };
    const auto viaWindow = [](TForm1& form, QWidget* widget) {
        return widget->mapTo(&form, widget->rect().center());
    };
    const Way ways[] = {
        {"click", [](TForm1& form) { QTest::mouseClick(form.Button1, Qt::LeftButton); }},
        {"click through the window",
         [&](TForm1& form) {
             QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, viaWindow(form, form.Button1));
         }},
        {"Shift+Tab, Space",
         [](TForm1& form) {
             QTest::keyClick(form.Button2, Qt::Key_Backtab, Qt::ShiftModifier);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         }},
        {"Shift+Tab, Return through the window",
         [](TForm1& form) {
             QTest::keyClick(form.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
             QTest::keyClick(form.windowHandle(), Qt::Key_Return);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TForm1* form = nullptr;
        Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
        form->Edit2->setText(QStringLiteral("-1"));
        form->Edit8->setText(QStringLiteral("1"));
        form->Edit11->setText(QStringLiteral("1"));
        form->Edit5->setText(QStringLiteral("before"));
        bool busy = false;
        QWidget* focusBeforePress = nullptr;
        bool boxShown = false;
        QElapsedTimer sincePress;
        QTimer::singleShot(0, form, [&] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
        QTimer::singleShot(300, form, [&] {  // inside the calculation's event handling
            busy = TBusyScope::Active();
            focusBeforePress = QApplication::focusWidget();
            sincePress.start();
            way.press(*form);
        });
        QTimer::singleShot(250, form, [&] {
            QTimer::singleShot(3000, form, [&] {
                boxShown = QApplication::activeModalWidget() != nullptr;
                if (!QuitRequested()) RequestQuit();  // not ended: end it for the next case
            });
        });
        EXPECT_EQ(Application->RunEventLoop(), 0);
        EXPECT_TRUE(busy) << "the calculation was still running";
        EXPECT_EQ(focusBeforePress, form->Button2);
        EXPECT_TRUE(sincePress.isValid());
        EXPECT_LT(sincePress.elapsed(), 1000);
        EXPECT_FALSE(boxShown);
        EXPECT_EQ(form->Edit5->text(), QStringLiteral("before"));
        Application->DestroyMainWindow();
    }
}

}  // namespace
}  // namespace simps
