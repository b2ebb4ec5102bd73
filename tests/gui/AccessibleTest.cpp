// What assistive technologies get from the window beyond the widgets' own:
// each field labelled by the label beside it, what each field takes, the
// window as a frame. ScreenReaderTest.py sees these through AT-SPI, as a
// screen reader does, and the result announced, which needs an assistive
// technology that listens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollArea>

#include "GuiTest.h"
#include "numeric/DecimalSeparator.h"

namespace simps {
namespace {

class AccessibleTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }

    TForm1 form{nullptr, TLayoutSource{QString(), 16}};
};

TEST_F(AccessibleTest, EachFieldIsTheBuddyOfTheLabelBesideIt) {
    const std::pair<TLabel*, TEdit*> beside[] = {
        {form.Label5, form.Edit2},   {form.Label6, form.Edit3},   {form.Label7, form.Edit4},
        {form.Label3, form.Edit5},   {form.Label9, form.Edit1},   {form.Label10, form.Edit6},
        {form.Label11, form.Edit7},  {form.Label12, form.Edit8},  {form.Label13, form.Edit9},
        {form.Label14, form.Edit10}, {form.Label15, form.Edit11}, {form.Label16, form.Edit12},
    };
    for (const auto& [label, edit] : beside) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->buddy(), edit);
        // Beside it: to its left, in the same row.
        const QRect l = label->geometry(), e = edit->geometry();
        EXPECT_LT(l.center().x(), e.left());
        EXPECT_TRUE(l.top() <= e.bottom() && e.top() <= l.bottom());
    }
    for (const TLabel* heading : {form.Label1, form.Label2, form.Label4, form.Label8})
        EXPECT_EQ(heading->buddy(), nullptr) << heading->objectName().toStdString();
}

TEST_F(AccessibleTest, DescriptionsSayTheSeparatorInForceAndWhatAnEmptyFieldMeans) {
    struct Row {
        char separator;
        const char* words;
        const char* example;
    };
    const Row rows[] = {
        {'.', "a decimal point", "2.5"},
        {',', "a decimal comma", "2,5"},
        {'/', "the decimal separator \"/\"", "2/5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.separator);
        SetDecimalSeparator(row.separator);
        QEvent change(QEvent::LocaleChange);  // what the windows get after the application has read the locale
        QApplication::sendEvent(&form, &change);
        const QString number =
            QStringLiteral("A number with %1, such as %2 or 1E-3; empty means ").arg(row.words, row.example);
        EXPECT_EQ(form.Edit4->accessibleDescription(), number + QStringLiteral("1e-2; below 1e-14 it becomes 1e-14."));
        EXPECT_EQ(form.Edit2->accessibleDescription(), number + QStringLiteral("1."));
        EXPECT_EQ(form.Edit3->accessibleDescription(), number + QStringLiteral("2."));
        for (const TEdit* coefficient : {form.Edit1, form.Edit6, form.Edit7, form.Edit8, form.Edit9, form.Edit10,
                                         form.Edit11, form.Edit12})
            EXPECT_EQ(coefficient->accessibleDescription(), number + QStringLiteral("0."));
        EXPECT_EQ(form.Edit5->accessibleDescription(),
                  QStringLiteral("The integral, rounded to a multiple of eps, with %1; written by Calcola.").arg(row.words));
    }
}

TEST_F(AccessibleTest, ANewLocaleReachesTheDescriptions) {
    SetDecimalSeparator('/');
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form, &change);
    ASSERT_TRUE(form.Edit2->accessibleDescription().contains(u'/'));
    // As when the system's settings change: the application reads the
    // separator again, then its windows hear of it.
    QApplication::sendEvent(qApp, &change);
    ASSERT_NE(DecimalSeparator(), '/');
    const QString described = form.Edit2->accessibleDescription();
    EXPECT_FALSE(described.contains(u'/')) << described.toStdString();
    QApplication::sendEvent(&form, &change);
    EXPECT_EQ(form.Edit2->accessibleDescription(), described);
}

TEST_F(AccessibleTest, TheWindowIsAFrameNamedByItsCaption) {
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("INTEGRALE-Simpson"));
    // Its widgets are its children, as they are for any widget.
    ASSERT_EQ(frame->childCount(), 1);
    EXPECT_EQ(frame->child(0)->object(), static_cast<QObject*>(form.ClientArea()));
    EXPECT_EQ(frame->child(0)->parent(), frame);
}

}  // namespace
}  // namespace simps
