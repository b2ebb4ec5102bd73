// The error trap and its box, the end of the event loop, the settings change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include <QAccessible>
#include <QSignalSpy>
#include <QWindow>

#include "GuiTest.h"
#include "numeric/DecimalSeparator.h"

namespace simps {
namespace {

// The main window's description with handlers of the test's choosing.
class TTestForm : public TForm {
public:
    explicit TTestForm(std::function<void()> calcola, std::function<void()> esci = RequestQuit)
        : calcola_(std::move(calcola)), esci_(std::move(esci)) {
        LoadLayout(QStringLiteral("TForm1"), {QString(), 16});
    }
    QWidget* Control(const char* name) const { return findChild<QWidget*>(QString::fromLatin1(name)); }

protected:
    THandler MethodAddress(const QString& name) override {
        if (name == u"Button2Click") return [this](QObject*) { calcola_(); };
        if (name == u"Button1Click") return [this](QObject*) { esci_(); };
        return {};
    }

private:
    std::function<void()> calcola_;
    std::function<void()> esci_;
};

// Raises an error when the watched object gets an event of type User.
class RaiseOnEvent : public QObject {
public:
    explicit RaiseOnEvent(std::function<void()> raise) : raise_(std::move(raise)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::User) raise_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> raise_;
};

// The box gives the activation back; the window system delivers it a moment later.
bool FocusReturnsTo(QWidget* control) {
    return QTest::qWaitFor([control] { return QApplication::focusWidget() == control; }, 2000);
}

TEST(ErrorTrapTest, ConversionErrorFromAClickIsShownAndTheProgramGoesOn) {
    int runs = 0;
    TTestForm form([&] {
        ++runs;
        ConvertErrorFor("abc").Raise();
    });
    ASSERT_TRUE(test::ShowActive(form));
    QWidget* calcola = form.Control("Button2");
    auto* a = static_cast<QLineEdit*>(form.Control("Edit2"));
    a->setText(QStringLiteral("abc"));

    test::PaintCounter painted;
    form.Control("Label1")->installEventFilter(&painted);
    int runsWhileOpen = -1;
    test::BoxSeen seen;
    test::CloseNextBox(seen, [&] {
        // The main window takes no input while the box is open, but repaints.
        const QPoint centre = calcola->mapTo(&form, calcola->rect().center());
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centre);
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        runsWhileOpen = runs;
        painted.paints = 0;
        form.Control("Label1")->update();
        QTest::qWait(30);
    });
    QTest::mouseClick(calcola, Qt::LeftButton);

    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.caption, Application->Title());
    EXPECT_EQ(seen.text, QStringLiteral("'abc' is not a valid floating point value."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.buttonCount, 1);
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    EXPECT_EQ(runsWhileOpen, 1);
    EXPECT_GT(painted.paints, 0);
    // Afterwards the focus is back on the button, the fields keep their text,
    // and the next click reports again.
    EXPECT_TRUE(FocusReturnsTo(calcola));
    EXPECT_EQ(a->text(), QStringLiteral("abc"));
    test::BoxSeen again;
    test::CloseNextBox(again);
    QTest::keyClick(calcola, Qt::Key_Return);
    EXPECT_TRUE(again.seen);
    EXPECT_EQ(again.text, seen.text);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(FocusReturnsTo(calcola));
}

// The ways a press reaches a button besides the window system's own input,
// which a modal box holds back by itself.
struct PressRoute {
    const char* name;
    std::function<void(QAbstractButton&)> press;
};

const PressRoute kPressRoutes[] = {
    {"a screen reader's press action",
     [](QAbstractButton& button) {
         QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
         ASSERT_NE(accessible, nullptr);
         ASSERT_NE(accessible->actionInterface(), nullptr);
         accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
     }},
    {"click() from code", [](QAbstractButton& button) { button.click(); }},
    {"a mouse click sent to the button", [](QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }},
    {"Space sent to the button", [](QAbstractButton& button) { QTest::keyClick(&button, Qt::Key_Space); }},
};

// A press arrives by each route on "Calcola" and "ESCI" while an error box is
// open, and again once it is closed.
TEST(ErrorTrapTest, NoPressReachesAHandlerWhileAnErrorBoxIsOpen) {
    int calcola = 0, esci = 0;
    TTestForm form([&] { ++calcola; }, [&] { ++esci; });
    ASSERT_TRUE(test::ShowActive(form));
    auto* calcolaButton = static_cast<QAbstractButton*>(form.Control("Button2"));
    auto* esciButton = static_cast<QAbstractButton*>(form.Control("Button1"));
    for (const PressRoute& route : kPressRoutes) {
        SCOPED_TRACE(route.name);
        bool modalWhilePressed = false;
        test::BoxSeen seen;
        test::CloseNextBox(seen, [&] {
            modalWhilePressed = QApplication::activeModalWidget() != nullptr;
            route.press(*calcolaButton);
            route.press(*esciButton);
            // A press action clicks 100 ms after it begins: the clicks too
            // land while the box is open.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !calcolaButton->isDown() && !esciButton->isDown(); }));
        });
        RunTrapped([] { ConvertErrorFor("abc").Raise(); });
        ASSERT_TRUE(seen.seen);
        EXPECT_TRUE(modalWhilePressed);
        EXPECT_EQ(calcola, 0);
        EXPECT_EQ(esci, 0);

        route.press(*calcolaButton);
        route.press(*esciButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calcola == 1 && esci == 1; }, 2000));
        EXPECT_EQ(calcola, 1);
        EXPECT_EQ(esci, 1);
        calcola = esci = 0;
    }
}

struct EscapingError {
    const char* what;
    std::function<void()> raise;
    const char* text;
};

// Any event, not only the handlers' clicks: here one that an event filter
// (code outside the form) fails on.
TEST(ErrorTrapTest, EveryEventIsTrapped) {
    const EscapingError cases[] = {
        {"EZeroDivide", [] { throw EZeroDivide("Floating point division by zero"); }, "Floating point division by zero."},
        {"message ending in a full stop", [] { throw EConvertError("Already."); }, "Already.."},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"runtime_error", [] { throw std::runtime_error("disk on fire"); }, "disk on fire."},
        {"not an exception class", [] { throw 42; }, "Unknown error."},
    };
    TForm1 form(nullptr, {QString(), 16});
    ASSERT_TRUE(test::ShowActive(form));
    form.Edit3->setFocus(Qt::TabFocusReason);
    for (const EscapingError& c : cases) {
        SCOPED_TRACE(c.what);
        RaiseOnEvent filter(c.raise);
        form.Edit3->installEventFilter(&filter);
        test::BoxSeen seen;
        test::CloseNextBox(seen);
        QCoreApplication::postEvent(form.Edit3, new QEvent(QEvent::User));
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.seen; }, 5000));
        form.Edit3->removeEventFilter(&filter);
        EXPECT_EQ(seen.text, QString::fromUtf8(c.text));
        EXPECT_EQ(seen.caption, Application->Title());
        EXPECT_TRUE(FocusReturnsTo(form.Edit3));
    }
}

class EndingTest : public ::testing::Test {
protected:
    void TearDown() override { Application->DestroyMainWindow(); }
};

TEST_F(EndingTest, EsciEndsTheLoopWithExitCodeZero) {
    TForm1* form = nullptr;
    Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
    ASSERT_EQ(Application->MainForm(), form);
    bool visibleAtClick = false;
    QTimer::singleShot(0, form, [&] {
        visibleAtClick = QTest::qWaitForWindowActive(form) && QApplication::focusWidget() == form->Edit2;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    });
    EXPECT_EQ(Application->RunEventLoop(), 0);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(visibleAtClick);
    EXPECT_TRUE(form->isVisible());  // until the end
    Application->DestroyMainWindow();
    EXPECT_EQ(form, nullptr);
}

TEST_F(EndingTest, ClosingTheMainWindowEndsTheLoopWithExitCodeZero) {
    TForm1* form = nullptr;
    Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
    bool visibleAfterClose = false;
    QTimer::singleShot(0, form, [&] {
        form->windowHandle()->close();  // the close box, Alt+F4, the window manager's close
        visibleAfterClose = form->isVisible();
    });
    EXPECT_EQ(Application->RunEventLoop(), 0);
    EXPECT_TRUE(visibleAfterClose);
}

TEST_F(EndingTest, EnterOnEsciEndsTheLoop) {
    TForm1* form = nullptr;
    Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
    QTimer::singleShot(0, form, [&] {
        QTest::keyClick(form->Edit2, Qt::Key_Tab);
        QTest::keyClick(form->Button1, Qt::Key_Return);
    });
    EXPECT_EQ(Application->RunEventLoop(), 0);
}

TEST_F(EndingTest, TheDesktopsQuitEndsTheLoopWithExitCodeZero) {
    TForm1* form = nullptr;
    Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
    QTimer::singleShot(0, form, [] { QCoreApplication::quit(); });
    EXPECT_EQ(Application->RunEventLoop(), 0);
    EXPECT_TRUE(Application->Terminated());
}

TEST(SettingsChangeTest, LocaleChangeReadsTheSeparatorAgain) {
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    SetDecimalSeparator(',');
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(DecimalSeparator(), '.');
    if (saved.isNull()) qunsetenv("LC_ALL"); else qputenv("LC_ALL", saved);
}

}  // namespace
}  // namespace simps
