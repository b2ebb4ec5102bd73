// Pastes of any size through the real clipboard and a real Ctrl+V: a field
// holds at most TEdit::kMaxLength characters, and what is left of a longer
// text gets the error the whole text gets.
#include <gtest/gtest.h>

#include <QClipboard>

#include "GuiTest.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/TextToNumber.h"

namespace simps {
namespace {

class PasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDecimalSeparator('.');
        ASSERT_TRUE(test::ShowActive(form));
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // Puts `text` on the clipboard and pastes it into `edit` with Ctrl+V.
    static void Paste(TEdit* edit, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    static void Type(TEdit* edit, const char* text) {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    // Clicks "Calcola" and closes the error box it shows; returns the box's text.
    QString CalcolaFails() {
        test::BoxSeen seen;
        test::CloseNextBox(seen);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_TRUE(seen.seen) << "no error box";
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return seen.text;
    }

    TForm1 form{nullptr, TLayoutSource{QString(), 16}};
};

// The box text the conversion of the whole `text` gives ("" if it converts).
QString ErrorOfWholeText(const QString& text) {
    try {
        TextToNumber(text.toStdString());
    } catch (const EConvertError& error) {
        return QString::fromStdString(error.Message()) + u'.';
    }
    return QString();
}

TEST_F(PasteTest, LongPasteIsCutAndGetsTheErrorOfTheWholeText) {
    struct Row {
        const char* what;
        QString text;
    };
    const Row rows[] = {
        // 20 MB: no number as a whole, nor what is left.
        {"20 MB of text", QString(QStringLiteral("1234567890 abcdefghi\n")).repeated(1'000'000)},
        // Beyond the extended range as a whole, and what is left too.
        {"200 000 digits", QString(QStringLiteral("1234567890")).repeated(20'000)},
        // As a whole not a number; what is left, zeros only, would be one.
        {"zeros, then a letter", QString(100'000, u'0') + u'x'},
        {"a number, then blanks and a letter", QStringLiteral("1.5") + QString(TEdit::kMaxLength, u' ') + u'x'},
    };
    const QString longTextError = QStringLiteral("Format result longer than 4096 characters.");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(ErrorOfWholeText(row.text), longTextError);
        Type(form.Edit8, "");
        Paste(form.Edit8, row.text);
        EXPECT_EQ(form.Edit8->text(), row.text.left(TEdit::kMaxLength));
        EXPECT_TRUE(form.Edit8->Full());
        EXPECT_EQ(CalcolaFails(), longTextError);
        EXPECT_EQ(form.Edit8->text().size(), TEdit::kMaxLength);  // the field keeps what it holds
    }
}

TEST_F(PasteTest, FullFieldTakesNoMoreAndComesBackToNormalOnceEmptied) {
    Paste(form.Edit11, QString(TEdit::kMaxLength + 10, u'7'));
    QTest::keyClicks(form.Edit11, QStringLiteral("123"));
    Paste(form.Edit11, QStringLiteral("4"));
    EXPECT_EQ(form.Edit11->text(), QString(TEdit::kMaxLength, u'7'));

    // Emptied, the field takes an ordinary paste and the calculation runs.
    Type(form.Edit11, "");
    EXPECT_FALSE(form.Edit11->Full());
    Paste(form.Edit11, QStringLiteral("1"));
    Paste(form.Edit8, QStringLiteral("1"));
    Paste(form.Edit4, QStringLiteral("1e-14"));
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(form.Edit5->text(), "0.69314718055995");
}

// A text of exactly the field's size, typed or pasted whole, is held whole;
// the field is full, so it counts as the longer text it may be part of.
TEST_F(PasteTest, TextOfExactlyTheLimitCountsAsLong) {
    const QString zeros(TEdit::kMaxLength - 1, u'0');
    Paste(form.Edit2, zeros + u'1');
    EXPECT_EQ(form.Edit2->text(), zeros + u'1');
    EXPECT_EQ(CalcolaFails(), QStringLiteral("Format result longer than 4096 characters."));

    // One character less is an ordinary text: the number 1.
    Type(form.Edit2, "");
    Paste(form.Edit2, zeros.left(TEdit::kMaxLength - 2) + u'1');
    Type(form.Edit3, "1");
    Type(form.Edit8, "1");
    Type(form.Edit11, "1");
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(form.Edit5->text(), "0");  // from a = 1 to b = 1
}

}  // namespace
}  // namespace simps
