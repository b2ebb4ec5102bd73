/*
 * Drives the shown main window with a random stream of keys, clicks, typed problems, pastes and
 * close requests, and checks how the program answers. Attach hooks into a form and queues the
 * first Step; a Step queues its successor before it acts, so the stream goes on while a message
 * box or a calculation holds the event loop. An application-wide filter measures waits and counts
 * boxes and results, and a filter on the two buttons pairs each calculation with its outcome.
 * Detach closes a session once its event loop has ended, while the report and the remaining
 * actions carry over to the next.
 */
#include "Monkey.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "ui/Application.h"
#include "ui/Busy.h"

// What QTest itself uses to deliver window-system input, synchronously and
// subject to modal blocking (QTest's own functions also spin the event loop,
// which would let the monkey's next action run inside the current one).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
// Both functions are declared by hand, so the parameter types must match the Qt library's exactly,
// or the program won't link.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace simps::test {

namespace {

// An event filter made of a function.
class FilterBy : public QObject {
public:
    // The function's answer is the filter's answer: true keeps the event from its receiver.
    // Whatever the function captures must live as long as the filter is installed.
    explicit FilterBy(std::function<bool(QObject*, QEvent*)> filter) : filter_(std::move(filter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> filter_;
};

// CPU time of the calling thread, the one that runs the event loop: the
// engine's helper threads and other programs on the machine do not count
// against the window's answering time.
qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The seconds are widened before the multiplication, so the product is a 64-bit number of
    // nanoseconds.
    return qint64{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The clock of the synthetic mouse events, in milliseconds. It is shared by all windows and only
// moves forward.
int g_timestamp = 1;

// Delivery is synchronous: if the press starts a command, the release is sent only after that
// command has returned.
void SendKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, false, 1);
}

// The point is in the window's own coordinates. The release reports no button as held, because the
// state describes the buttons after the event.
void SendClick(QWindow* window, QPoint at) {
    const QPointF global = window->mapToGlobal(at);
    g_timestamp += 1000;  // never a double click
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                        g_timestamp);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                        g_timestamp + 1);
}

// Texts typed into a field whole.
const char* const kFieldTexts[] = {"",     "0",      "1",     "-1",    "2",        "0.5",   "1e-14", "1e-2",
                                   "1",    "1e4000", "1e-4000", "abc", "1,5",      "  3 ",  "-0",    "1e",
                                   ".",    "+7.25E+3", "99999999999999999999999", "\xC3\xA9", "-1e-300", "3.14159"};

// What the keys type: digits, signs, separators, exponents, letters.
const char kKeyChars[] = "0123456789+-.,eEabcxyz ";

// Characters of pasted text.
const char16_t kPasteChars[] = u"0123456789012345678901234567890123456789+-.,eE   abcXYZ\t\u00E9\u20AC\u4E2D";

}  // namespace

// The seed comes first because it is what decides the random choices and is needed to run the same
// stream again.
std::string MonkeyReport::Summary() const {
    return "seed " + std::to_string(seed) + ": " + std::to_string(actions) + " actions, " +
           std::to_string(sessions) + " sessions, " + std::to_string(calculations) + " calculations (" +
           std::to_string(results) + " results, " + std::to_string(errorBoxes) + " error boxes of which " +
           std::to_string(cancelled) + " cancelled, " + std::to_string(endedByQuit) + " ended by the program's end), " +
           std::to_string(boxesAnswered) + " boxes answered, " + std::to_string(pastes) + " pastes (longest " +
           std::to_string(longestPaste) + "), longest wait " + std::to_string(longestWaitMs) + " ms after " +
           longestWaitAfter + ", " + std::to_string(violations.size()) + " violations";
}

// The application object must already exist. Filtering on it shows the monkey every event
// delivered in the main thread, not just those of the form.
TMonkey::TMonkey(std::uint64_t seed, int actions) : random_(seed), remaining_(actions) {
    report_.seed = seed;
    wall_.start();
    qApp->installEventFilter(this);
}

TMonkey::~TMonkey() {
    // The application may be gone before the monkey, and then there is nothing left to remove the
    // filter from.
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

// Starts a session on a form that is about to be shown. Only the state of one session is reset
// here; the counts of boxes and results run on, because they are only ever compared with their own
// earlier values.
void TMonkey::Attach(TForm1* form) {
    form_ = form;
    attached_ = true;
    quitSeen_ = false;
    watching_ = false;
    endingSteps_ = 0;
    // Brackets around every event that can click a button: the click handler
    // runs inside its event's delivery.
    auto* brackets = new FilterBy([this](QObject* watched, QEvent* event) {
        switch (event->type()) {
            case QEvent::MouseButtonRelease:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                break;
            default:
                return false;
        }
        const bool calcola = watched == form_->Button2;
        // Notes both counters as they stand before the event. If resultsWritten_ goes from 4 to 5
        // during delivery and boxesShown_ stays the same, this command ended with a result. The
        // entries form a stack, because another button event can be delivered while this one is
        // still running.
        commands_.push_back({resultsWritten_, boxesShown_, 0});
        // Delivers the event here, so that the code below runs after the click handler has
        // finished. The cast is needed because event() is public in QObject but protected in the
        // widget classes.
        static_cast<QObject*>(watched)->event(event);
        const Command command = commands_.back();
        commands_.pop_back();
        // Only an event that really clicked Button2 counts as a calculation; a Tab press on it,
        // for example, does not. A calculation has to end with exactly one of a result or a box,
        // and with neither only when the program is ending.
        if (calcola && command.clicked > 0) {
            ++report_.calculations;
            const bool result = resultsWritten_ > command.results;
            const bool box = boxesShown_ > command.boxes;
            if (result && !box) {
                ++report_.results;
            } else if (box && !result) {
                ++report_.errorBoxes;
                if (lastBoxText_ == u"Calculation cancelled.") ++report_.cancelled;
            } else if (!result && !box && QuitRequested()) {
                ++report_.endedByQuit;
            } else {
                Violation("a calculation ended with " + std::string(result ? "a result" : "no result") + ", " +
                          std::string(box ? "a box" : "no box") + (QuitRequested() ? ", the program ending" : ""));
            }
        }
        return true;  // delivered above
    });
    // The filter goes away with the form, and so do the connections below that use it as their
    // context.
    brackets->setParent(form);
    for (QPushButton* button : {static_cast<QPushButton*>(form->Button1), static_cast<QPushButton*>(form->Button2)}) {
        button->installEventFilter(brackets);
        // Runs after the form's own handler, still inside the delivery.
        connect(button, &QAbstractButton::clicked, brackets, [this, button] {
            // "ESCI" answers during a calculation too: it ends the program.
            const bool esciDuringCalculation =
                button == form_->Button1 && commands_.size() == 2 && TBusyScope::Active();
            // One open bracket is the normal case. Two are accepted only for Button1 while
            // something is busy: its event then arrives inside the delivery of another command.
            if (commands_.size() != 1 && !esciDuringCalculation)
                Violation(commands_.empty() ? "a click outside any input event"
                                            : "two commands at once (" + button->objectName().toStdString() + ")");
            // The click belongs to the innermost bracket, the one whose event is being delivered
            // now.
            if (!commands_.empty()) ++commands_.back().clicked;
        });
    }
    // The first step waits for the event loop, so Attach may be called before the loop runs.
    Schedule();
}

// To be called once the session's event loop has returned. The loop must have ended with code 0,
// after a quit that the monkey saw, and with no command still open. The monkey is done only when
// its actions are used up too; otherwise another form can be attached to go on.
void TMonkey::Detach(int exitCode) {
    watching_ = false;
    attached_ = false;
    ++report_.sessions;
    if (exitCode != 0) Violation("the event loop ended with exit code " + std::to_string(exitCode));
    if (!quitSeen_) Violation("the event loop ended without a close or ESCI");
    if (!commands_.empty()) Violation("the event loop ended inside a command");
    commands_.clear();
    if (remaining_ <= 0 && quitSeen_) done_ = true;
}

void TMonkey::Violation(const std::string& what) {
    // Keeps the first 20 only, so a fault that repeats at every step can't flood the report. The
    // action's number and name show where in the stream it happened.
    if (report_.violations.size() < 20)
        report_.violations.push_back(what + " (action " + std::to_string(report_.actions) + ": " + lastAction_ + ")");
}

// A timer of zero runs Step from the event loop, nested loops included. With this as its context,
// a pending call is dropped if the monkey is destroyed.
void TMonkey::Schedule() { QTimer::singleShot(0, this, [this] { Step(); }); }

void TMonkey::Step() {
    // Ends the chain: a step still queued after Detach or after the quit returns without queuing
    // another.
    if (!attached_ || form_ == nullptr || quitSeen_) return;
    if (QuitRequested()) {
        quitSeen_ = true;
        return;
    }
    // Waits are measured from the first step on, so the time spent building and showing the window
    // does not count.
    if (!watching_) {
        watching_ = true;
        lastWallNs_ = wall_.nsecsElapsed();
        lastCpuNs_ = ThreadCpuNs();
    }
    Schedule();  // first: this action may not return before the next one is due
    if (remaining_ > 0) {
        --remaining_;
        ++report_.actions;
        Act();
    } else {
        Finish();
    }
    // The action itself may have ended the program. It has to be noted now, since the loop may not
    // run another step and Detach asks for it.
    if (QuitRequested()) quitSeen_ = true;
}

void TMonkey::Act() {
    // An open box is answered in only about 3 steps of 10. The other steps go on sending input to
    // the main window, which has to ignore it while the box is up.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box != nullptr && Chance(0.3)) {
        AnswerBox(*box);
        return;
    }
    // Weights, in tenths.
    struct Choice {
        int weight;
        void (TMonkey::*action)();
    };
    static constexpr Choice kChoices[] = {
        {280, &TMonkey::KeyOnMain},     {140, &TMonkey::ClickControl}, {30, &TMonkey::ClickEmptyArea},
        {120, &TMonkey::TypeIntoField}, {40, &TMonkey::FillProblem},   {30, &TMonkey::Paste},
        {80, &TMonkey::ClickCalcola},   {6, &TMonkey::RequestClose},
    };
    int total = 0;
    for (const Choice& choice : kChoices) total += choice.weight;
    int pick = Uniform(0, total - 1);
    for (const Choice& choice : kChoices) {
        // Walks the table, taking off the weights passed so far. They add up to 726; a pick of 300
        // is past the first 280, leaves 20, and falls within the 140 of ClickControl. RequestClose
        // comes up in 6 of 726 picks, so sessions last a while.
        if (pick < choice.weight) {
            (this->*choice.action)();
            return;
        }
        pick -= choice.weight;
    }
}

// Does one thing per step, in an order that matters: an open box blocks the main window and must
// go first, then Escape cancels what is running, and only an idle program is told to end. After
// 1000 such steps the loop is stopped with code 3, which Detach reports as well.
void TMonkey::Finish() {
    // The end of the stream: answer what is open, stop what runs, then end the
    // program as a user would.
    if (++endingSteps_ == 1000) {
        Violation("the program does not end");
        QCoreApplication::exit(3);
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        AnswerBox(*box);
    } else if (TBusyScope::Active()) {
        lastAction_ = "key Escape (end)";
        SendKey(MainWindow(), Qt::Key_Escape, {}, {});
    } else if (Chance(0.5)) {
        RequestClose();
    } else {
        lastAction_ = "ESCI (end)";
        Click(form_->Button1, false);
    }
}

// A widget has a window handle only once its native window exists, so the form must be shown
// before the first step sends input.
QWindow* TMonkey::MainWindow() const { return form_->windowHandle(); }

// Picks a point in the widget and sends the click to the window at that place. Qt then finds the
// receiver by position, as with a real mouse, so a control that is scrolled out of view does not
// get it.
void TMonkey::Click(QWidget* widget, bool randomPoint) {
    const QRect r = widget->rect();
    QPoint at = r.center();
    if (randomPoint && r.width() > 0 && r.height() > 0)
        at = QPoint(Uniform(0, r.width() - 1), Uniform(0, r.height() - 1));
    SendClick(MainWindow(), widget->mapTo(form_.data(), at));
}

// Sends one key per UTF-16 unit. Both a and A go out as Key_A, and the text carries the case; a
// character such as é has no code here and goes out as an unknown key with its text.
void TMonkey::Type(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int key = Qt::Key_unknown;
        if (u >= u'a' && u <= u'z')
            key = Qt::Key_A + (u - u'a');
        else if (u >= u'A' && u <= u'Z')
            key = Qt::Key_A + (u - u'A');
        else if (u < 0x80)
            key = u;  // digits and punctuation share their code
        SendKey(MainWindow(), key, {}, QString(c));
    }
}

// Half of the keys are characters, the other half come from the table. Escape stands there twice,
// which gives it 2 chances in 16.
void TMonkey::KeyOnMain() {
    struct Special {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    static const Special kSpecials[] = {
        {Qt::Key_Tab, {}, "Tab"},           {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Return, {}, "Return"},     {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
        {Qt::Key_Space, {}, "Space"},       {Qt::Key_Escape, {}, "Escape"},
        {Qt::Key_Escape, {}, "Escape"},     {Qt::Key_Backspace, {}, "Backspace"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"}, {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_Left, {}, "Left"},         {Qt::Key_Right, {}, "Right"},
        {Qt::Key_Up, {}, "Up"},             {Qt::Key_Down, {}, "Down"},
        {Qt::Key_Delete, {}, "Delete"},     {Qt::Key_Home, {}, "Home"},
    };
    if (Chance(0.5)) {
        // sizeof counts the closing zero, so the last real character is at sizeof - 2.
        const char c = kKeyChars[Uniform(0, int(sizeof kKeyChars) - 2)];
        lastAction_ = std::string("key '") + c + "'";
        Type(QString(QChar(c)));
        return;
    }
    const Special& special = kSpecials[Uniform(0, int(std::size(kSpecials)) - 1)];
    lastAction_ = std::string("key ") + special.name;
    // Space types a character in a field, so it needs its text; the other special keys work by
    // their code alone.
    const QString text = special.key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    SendKey(MainWindow(), special.key, special.modifiers, text);
}

void TMonkey::ClickControl() {
    // Direct children only: labels, edits and buttons, but not the parts inside them.
    const QList<QWidget*> controls = form_->Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (controls.isEmpty()) return;
    QWidget* control = controls[Uniform(0, int(controls.size()) - 1)];
    if (control == form_->Button1 && !Chance(0.15)) control = form_->Button2;  // "ESCI" ends a session
    lastAction_ = "click " + control->objectName().toStdString();
    Click(control, true);
}

void TMonkey::ClickEmptyArea() {
    // Tries up to 20 points and gives up quietly if each one hits a control; the step then does
    // nothing.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QPoint at(Uniform(0, form_->width() - 1), Uniform(0, form_->height() - 1));
        QWidget* under = form_->childAt(at);
        if (under != nullptr && under->parentWidget() == form_->Client()) continue;  // a control
        lastAction_ = "click the empty area";
        SendClick(MainWindow(), at);
        return;
    }
}

void TMonkey::TypeIntoField() {
    const TEdit* const fields[] = {form_->Edit1, form_->Edit2, form_->Edit3, form_->Edit4, form_->Edit5, form_->Edit6,
                                   form_->Edit7, form_->Edit8, form_->Edit9, form_->Edit10, form_->Edit11, form_->Edit12};
    TEdit* field = const_cast<TEdit*>(fields[Uniform(0, int(std::size(fields)) - 1)]);
    const QString text = QString::fromUtf8(kFieldTexts[Uniform(0, int(std::size(kFieldTexts)) - 1)]);
    lastAction_ = "type '" + text.toStdString() + "' into " + field->objectName().toStdString();
    // The click moves the focus into the field, and the two keys after it remove the old text. An
    // empty entry therefore leaves the field cleared.
    Click(field, true);
    SendKey(MainWindow(), Qt::Key_A, Qt::ControlModifier, {});
    SendKey(MainWindow(), Qt::Key_Backspace, {}, {});
    Type(text);
}

void TMonkey::FillProblem() {
    // c d e f p q r t a b eps, as typed; empty fields get the command's defaults.
    struct Problem {
        const char* name;
        const char* texts[11];
    };
    static const Problem kProblems[] = {
        {"1/x on [1, 2]", {"", "", "", "1", "", "", "1", "", "1", "2", "1e-14"}},
        {"1/x across its pole", {"0", "0", "0", "1", "0", "0", "1", "0", "-1", "2", "1e-14"}},
        {"1/x at its pole", {"", "", "", "1", "", "", "1", "", "0", "1", ""}},
        {"nothing", {"", "", "", "", "", "", "", "", "", "", ""}},
        {"an overflow", {"", "", "", "1e4000", "", "", "", "1e-4000", "1", "2", ""}},
    };
    const Problem& problem = kProblems[Uniform(0, int(std::size(kProblems)) - 1)];
    // Must stay in the order of the texts above: entry 3 is f in Edit8 and entry 6 is r in Edit11,
    // so a 1 in both gives 1/x, and entries 8 and 9 are the limits in Edit2 and Edit3. Nothing is
    // calculated here; that is left to a later step.
    TEdit* const fields[] = {form_->Edit1, form_->Edit6, form_->Edit7,  form_->Edit8, form_->Edit9, form_->Edit10,
                             form_->Edit11, form_->Edit12, form_->Edit2, form_->Edit3, form_->Edit4};
    lastAction_ = std::string("fill in ") + problem.name;
    for (int i = 0; i < 11; ++i) {
        Click(fields[i], true);
        SendKey(MainWindow(), Qt::Key_A, Qt::ControlModifier, {});
        SendKey(MainWindow(), Qt::Key_Backspace, {}, {});
        Type(QString::fromUtf8(problem.texts[i]));
    }
}

void TMonkey::Paste() {
    // The exponent is uniform, not the length, so every doubling is equally likely: 10.5 gives
    // 1448 characters, and the longest texts come close to 2^20 = 1048576. A uniform length would
    // hardly ever produce a short paste.
    const qsizetype length = static_cast<qsizetype>(std::exp2(std::uniform_real_distribution<double>(0, 20)(random_)));
    const QString text = RandomText(length);
    QGuiApplication::clipboard()->setText(text);
    ++report_.pastes;
    report_.longestPaste = std::max(report_.longestPaste, length);
    lastAction_ = "paste " + std::to_string(length) + " characters";
    // The test's own work is not the program's wait.
    lastWallNs_ = wall_.nsecsElapsed();
    lastCpuNs_ = ThreadCpuNs();
    // Goes to whatever has the focus in the main window, so the target depends on the steps
    // before.
    SendKey(MainWindow(), Qt::Key_V, Qt::ControlModifier, {});
}

void TMonkey::ClickCalcola() {
    lastAction_ = "click Calcola";
    // Any point of the button will do. The call returns after the click has been handled, and
    // further steps may have run in the meantime.
    Click(form_->Button2, true);
}

// Answers in one of four equally likely ways. The keys go to the box's own window, because the
// main window is blocked while the box is open.
void TMonkey::AnswerBox(QMessageBox& box) {
    ++report_.boxesAnswered;
    QWindow* window = box.windowHandle();
    if (window == nullptr) return;
    switch (Uniform(0, 3)) {
        case 0: {
            lastAction_ = "box: click OK";
            // This way counts on the box having a standard OK button.
            QAbstractButton* ok = box.button(QMessageBox::Ok);
            SendClick(window, ok->mapTo(&box, ok->rect().center()));
            break;
        }
        case 1:
            lastAction_ = "box: Return";
            SendKey(window, Qt::Key_Return, {}, {});
            break;
        case 2:
            lastAction_ = "box: Space";
            SendKey(window, Qt::Key_Space, {}, QStringLiteral(" "));
            break;
        default:
            lastAction_ = "box: Escape";
            SendKey(window, Qt::Key_Escape, {}, {});
            break;
    }
}

void TMonkey::RequestClose() {
    lastAction_ = "close the window";
    // Closes through the QWindow, so that the form gets a close event as it would from the window
    // system.
    MainWindow()->close();
}

// Only watches: the answer is always false, so no event is held back. The box's text is kept
// because the button filter later tells a cancelled calculation from an error by it.
bool TMonkey::eventFilter(QObject* watched, QEvent* event) {
    if (watching_) NoteWait();
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            ++boxesShown_;
            lastBoxText_ = box->text();
        }
    } else if (event->type() == QEvent::ToolTipChange && form_ != nullptr && watched == form_->Edit5 &&
               form_->Edit5->toolTip().startsWith(u"n = ")) {
        // A result's tooltip begins with its count; what is known exactly,
        // written there before the engine starts, is no result.
        ++resultsWritten_;
    }
    return false;
}

// Called at the start of each event, so a wait is the time since the event before. The smaller of
// wall time and CPU time counts: an idle pause of 500 ms that used 2 ms of CPU is a wait of 2 ms.
void TMonkey::NoteWait() {
    const qint64 wallNs = wall_.nsecsElapsed();
    const qint64 cpuNs = ThreadCpuNs();
    const qint64 waitMs = std::min(wallNs - lastWallNs_, cpuNs - lastCpuNs_) / 1000000;
    lastWallNs_ = wallNs;
    lastCpuNs_ = cpuNs;
    if (waitMs > report_.longestWaitMs) {
        report_.longestWaitMs = waitMs;
        report_.longestWaitAfter = lastAction_;
    }
    // A wait of exactly the limit still passes. Fractions of a millisecond have already been cut
    // off above.
    if (waitMs > kLongestWaitMs) Violation("the event loop waited " + std::to_string(waitMs) + " ms");
}

QString TMonkey::RandomText(qsizetype length) {
    QString text(length, Qt::Uninitialized);
    // Stops one short of the array's last element, which is the closing zero.
    std::uniform_int_distribution<int> pick(0, int(std::size(kPasteChars)) - 2);
    for (qsizetype i = 0; i < length; ++i) text[i] = QChar(kPasteChars[pick(random_)]);
    return text;
}

// Both ends can come up, and lowest must not exceed highest. All choices draw from the one
// generator, so adding, dropping or reordering a draw changes everything after it for the same
// seed. The standard leaves the distributions' method to the library, so a seed may give another
// stream elsewhere.
int TMonkey::Uniform(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(random_); }

bool TMonkey::Chance(double p) { return std::bernoulli_distribution(p)(random_); }

}  // namespace simps::test
