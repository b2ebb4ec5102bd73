#pragma once
// Helpers shared by the GUI tests.

#include <functional>
#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "Simps/Form1.h"
#include "ui/Application.h"

namespace simps::test {

// Shows `form` as the program shows its main window and waits until it is active.
inline bool ShowActive(TForm& form) {
    form.ShowMain();
    return QTest::qWaitForWindowActive(&form);
}

// Counts the paint events of the widgets it is installed on, while `counting`
// says so.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::function<bool()> counting = [] { return true; }) : counting_(std::move(counting)) {}
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && counting_()) ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> counting_;
};

// What an error box showed.
struct BoxSeen {
    bool seen = false;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
    Qt::WindowModality modality = Qt::NonModal;
};

// Once the next modal box is open: records it, runs `whileOpen`, clicks OK.
inline void CloseNextBox(BoxSeen& seen, std::function<void()> whileOpen = {}) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [&seen, whileOpen, attempt] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        seen.seen = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.buttonCount = static_cast<int>(box->buttons().size());
        seen.modality = box->windowModality();
        if (whileOpen) whileOpen();
        box->button(QMessageBox::Ok)->click();
        *attempt = nullptr;  // ends the self-reference
    };
    QTimer::singleShot(0, *attempt);
}

// Types `text` into `edit` with key events, replacing what it held.
inline void TypeInto(TEdit* edit, const char* text) {
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// Clicks "Calcola" of `form` and closes the error box it shows; returns the box's text.
inline QString CalcolaFails(TForm1& form) {
    BoxSeen seen;
    CloseNextBox(seen);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_TRUE(seen.seen) << "no error box";
    EXPECT_EQ(seen.caption, Application->Title());
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    return seen.text;
}

// A child process run to its end (at most 30 seconds).
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

inline ChildRun RunChild(const QString& program, const QProcessEnvironment& environment,
                         const QStringList& arguments = {}, const QString& workingDirectory = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ChildRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    } else {
        run.finished = process.exitStatus() == QProcess::NormalExit;
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// While it lives, answers every message box with OK as soon as it is shown,
// and records what each one said (`onShow` runs first, while the box is open).
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox&)> onShow = {}) : onShow_(std::move(onShow)) {
        qApp->installEventFilter(this);
    }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }
    QStringList texts;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                texts << box->text();
                if (onShow_) onShow_(*box);
                QMetaObject::invokeMethod(
                    box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QMessageBox&)> onShow_;
};

}  // namespace simps::test
