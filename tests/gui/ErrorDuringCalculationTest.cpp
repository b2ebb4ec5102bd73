// An error escaping another event while a calculation runs (here memory
// running out in a timer's handler, handled by the calculation's poll) is
// reported at once, in a box that takes the user's answer from the keyboard
// like any other; the calculation goes on and Escape still abandons it.
#include <gtest/gtest.h>

#include <new>

#include "GuiTest.h"
#include "numeric/DecimalSeparator.h"
#include "ui/Busy.h"

namespace simps {
namespace {

// Answers each box with the Return key, as a user would. A box still open two
// seconds later is closed from here, and counted.
class AnswerByKey : public QObject {
public:
    AnswerByKey() { qApp->installEventFilter(this); }
    ~AnswerByKey() override { qApp->removeEventFilter(this); }
    QStringList texts;
    int unanswered = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                texts << box->text();
                QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
                QTimer::singleShot(2000, box, [this, box] {
                    ++unanswered;
                    box->button(QMessageBox::Ok)->click();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST(ErrorDuringCalculationTest, TheBoxTakesTheUsersAnswer) {
    SetDecimalSeparator('.');
    TForm1 form(nullptr, TLayoutSource{QString(), 16});
    ASSERT_TRUE(test::ShowActive(form));
    form.Edit2->setText(QStringLiteral("-1"));  // 1/x across its pole: runs until abandoned
    form.Edit3->setText(QStringLiteral("2"));
    form.Edit8->setText(QStringLiteral("1"));
    form.Edit11->setText(QStringLiteral("1"));
    form.Edit4->setText(QStringLiteral("1e-14"));

    AnswerByKey answers;
    QTimer::singleShot(100, &form, [] { throw std::bad_alloc(); });
    // Once the first box is closed, Escape.
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, &form, [&] {
        if (!answers.texts.isEmpty() && QApplication::activeModalWidget() == nullptr && TBusyScope::Active())
            QTest::keyClick(&form, Qt::Key_Escape);
    });
    escape.start(20);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    escape.stop();

    EXPECT_EQ(answers.unanswered, 0) << "a box that the keyboard could not close";
    EXPECT_EQ(answers.texts, QStringList({QStringLiteral("Out of memory."), QStringLiteral("Calculation cancelled.")}));
    EXPECT_FALSE(TBusyScope::Active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace simps
