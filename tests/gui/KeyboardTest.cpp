// Focus, Tab order, keys and mouse on the shown main window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QSignalSpy>

#include "GuiTest.h"

namespace simps {
namespace {

// Each test gets a form of its own, shown and active, built at text height 16, which leaves the
// layout unscaled. If the form can't be shown, SetUp fails and the test body is skipped.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm1>(nullptr, TLayoutSource{QString(), 16});
        ASSERT_TRUE(test::ShowActive(*form));
        // The expected focus chain, the same as the tabOrder column 0 to 13 in LayoutTest's
        // kControls. The wrap tests index into it, so Edit2 must stay first and Edit12 last.
        order = {form->Edit2, form->Button1, form->Button2, form->Edit3, form->Edit4,  form->Edit5,  form->Edit1,
                 form->Edit6, form->Edit7,   form->Edit8,   form->Edit9, form->Edit10, form->Edit11, form->Edit12};
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    // The target is looked up anew on every call, so a run of keys follows the focus as it moves.
    // Some widget must have the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Focused(), static_cast<Qt::Key>(key), modifiers);
    }

    std::unique_ptr<TForm1> form;
    std::vector<QWidget*> order;
};

TEST_F(KeyboardTest, StartsWithTheFieldOfAFocusedAndEveryFieldEmpty) {
    EXPECT_EQ(Focused(), form->Edit2);
    EXPECT_TRUE(form->isActiveWindow());
    EXPECT_EQ(form->windowState(), Qt::WindowNoState);
    for (TEdit* edit : form->findChildren<TEdit*>()) EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
}

TEST_F(KeyboardTest, TabAndShiftTabFollowTabOrderAndWrap) {
    // With 14 controls, i = 14 gives index 14 % 14 = 0: the last Tab comes back to Edit2.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(Focused(), order[i % order.size()]) << "after " << i << " Tabs";
    }
    for (std::size_t i = 1; i <= order.size(); ++i) {
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        // (28 - i) % 14 counts down from 13 for i = 1 to 0 for i = 14, and the unsigned index
        // never goes below zero.
        EXPECT_EQ(Focused(), order[(order.size() * 2 - i) % order.size()]) << "after " << i << " Shift+Tabs";
    }
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Focused(), form->Edit12);
}

TEST_F(KeyboardTest, FocusByKeyboardSelectsAllAndAClickPlacesTheCaret) {
    form->Edit3->setText(QStringLiteral("12345"));
    form->Edit12->setText(QStringLiteral("678"));
    form->Edit2->setText(QStringLiteral("0.5"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), form->Edit3);
    EXPECT_EQ(form->Edit3->selectedText(), QStringLiteral("12345"));
    // Back to the first control, so that one Backtab has to wrap around to Edit12.
    form->Edit2->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Backtab);
    ASSERT_EQ(Focused(), form->Edit12);
    EXPECT_EQ(form->Edit12->selectedText(), QStringLiteral("678"));

    QTest::mouseClick(form->Edit3, Qt::LeftButton, {}, QPoint(form->Edit3->width() - 4, form->Edit3->height() / 2));
    EXPECT_EQ(Focused(), form->Edit3);
    EXPECT_FALSE(form->Edit3->hasSelectedText());
    EXPECT_EQ(form->Edit3->cursorPosition(), 5);  // right of the text: the caret goes to the end
}

TEST_F(KeyboardTest, InitialFocusSelectsTheText) {
    // The text is set before the form is first shown, so the selection can only come from the
    // focus the window gives at its start.
    TForm1 other(nullptr, {QString(), 16});
    other.Edit2->setText(QStringLiteral("abc"));
    ASSERT_TRUE(test::ShowActive(other));
    EXPECT_EQ(QApplication::focusWidget(), other.Edit2);
    EXPECT_EQ(other.Edit2->selectedText(), QStringLiteral("abc"));
}

TEST_F(KeyboardTest, EnterOnAFocusedButtonClicksIt) {
    // Only f and r are filled in; a, b and eps stay empty and get the command's defaults. The
    // integral is ln 2 = 0.693..., shown as 0.69.
    QSignalSpy clicked(form->Button2, &QAbstractButton::clicked);
    form->Edit8->setText(QStringLiteral("1"));  // 1/x over [1, 2]
    form->Edit11->setText(QStringLiteral("1"));
    form->Button2->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("0.69"));
    // Emptied so that the next check can't pass on the text left by the first calculation.
    form->Edit5->clear();
    Key(Qt::Key_Enter);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("0.69"));
    EXPECT_EQ(Focused(), form->Button2);
}

TEST_F(KeyboardTest, EnterAndEscapeInAFieldDoNothing) {
    QSignalSpy esci(form->Button1, &QAbstractButton::clicked);
    QSignalSpy calcola(form->Button2, &QAbstractButton::clicked);
    form->Edit2->setText(QStringLiteral("1"));
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) Key(key);
    // Lets pending events run, so that a click put off to the event loop would still be counted
    // below.
    QTest::qWait(0);
    EXPECT_EQ(esci.count(), 0);
    EXPECT_EQ(calcola.count(), 0);
    EXPECT_EQ(Focused(), form->Edit2);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("1"));
    EXPECT_TRUE(form->isVisible());
}

// Right and Down go forward, Up and Left go back, and both directions also lead from a button into
// a field.
TEST_F(KeyboardTest, ArrowsOnAButtonMoveTheFocusAlongTabOrder) {
    form->Button1->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Right);
    EXPECT_EQ(Focused(), form->Button2);
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), form->Edit3);
    form->Button2->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Up);
    EXPECT_EQ(Focused(), form->Button1);
    Key(Qt::Key_Left);
    EXPECT_EQ(Focused(), form->Edit2);
    // In a field the arrows move the caret.
    form->Edit2->setText(QStringLiteral("xy"));
    form->Edit2->setCursorPosition(2);
    Key(Qt::Key_Left);
    EXPECT_EQ(Focused(), form->Edit2);
    EXPECT_EQ(form->Edit2->cursorPosition(), 1);
}

// The default mark moves with the focus: none on Edit2, then Button1, then Button2, and none again
// once the third Tab reaches Edit3.
TEST_F(KeyboardTest, OnlyTheFocusedButtonIsDrawnAsDefault) {
    EXPECT_FALSE(form->Button1->isDefault());
    EXPECT_FALSE(form->Button2->isDefault());
    Key(Qt::Key_Tab);
    EXPECT_TRUE(form->Button1->isDefault());
    EXPECT_FALSE(form->Button2->isDefault());
    Key(Qt::Key_Tab);
    EXPECT_FALSE(form->Button1->isDefault());
    EXPECT_TRUE(form->Button2->isDefault());
    Key(Qt::Key_Tab);
    EXPECT_FALSE(form->Button1->isDefault());
    EXPECT_FALSE(form->Button2->isDefault());
}

TEST_F(KeyboardTest, PressingAButtonFocusesItBeforeTheClick) {
    QWidget* focusAtClick = nullptr;
    // The focus is read inside the slot because a check after mouseClick returns could not tell
    // whether it moved before or after the click.
    QObject::connect(form->Button2, &QAbstractButton::clicked, form.get(),
                     [&] { focusAtClick = QApplication::focusWidget(); });
    form->Edit8->setText(QStringLiteral("1"));  // a calculation that succeeds
    form->Edit11->setText(QStringLiteral("1"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(focusAtClick, form->Button2);
}

TEST_F(KeyboardTest, APastedLongTextIsCutToWhatAFieldHolds) {
    const QString text(100000, u'7');
    QGuiApplication::clipboard()->setText(text);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit2->text().size(), TEdit::kMaxLength);  // PasteTest: the error stays that of the whole
    EXPECT_EQ(form->Edit2->Text(), text.left(TEdit::kMaxLength).toStdString());
    form->Edit5->SetText("0.69");
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("0.69"));
}

}  // namespace
}  // namespace simps
