#pragma once
// A monkey for the main window: from a seed, a long random stream of what a
// user (or a cat on the keyboard) can do to the real TForm1 through its window
// — keys, clicks on every control and on the empty area, pastes of up to 1 MB,
// "Calcola" on contents that sometimes start long calculations, answers to the
// error boxes at random moments, close requests and "ESCI" — while it watches
// what must always hold:
//  - never two commands at once: no button's click handler runs inside another's,
//    but for "ESCI", which ends the program even while a calculation runs;
//  - every calculation ends with its result written, an error box, or the
//    program ending (a close or "ESCI" while it ran);
//  - the event loop ends only when a close or "ESCI" asked for it;
//  - the event loop is never kept from repainting for long (kLongestWaitMs;
//    the longest wait of every run is in its report).
//
// Every action is a separate zero-time timer, so the stream goes on inside
// the nested loops of a running calculation and of an open error box. The
// stream is fixed by the seed; where it meets a calculation depends on speed,
// so only invariants are checked.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include "Simps/Form1.h"

class QMessageBox;
class QWidget;
class QWindow;

namespace simps::test {

struct MonkeyReport {
    std::uint64_t seed = 0;
    int actions = 0;
    int sessions = 0;        // event loops run (each ended by a close or "ESCI")
    int calculations = 0;    // "Calcola" clicks that reached the handler
    int results = 0;         // ... that wrote a result
    int errorBoxes = 0;      // ... that showed an error box
    int cancelled = 0;       // ... of those, "Calculation cancelled"
    int endedByQuit = 0;     // ... that the program's end cut short
    int boxesAnswered = 0;
    int pastes = 0;
    qsizetype longestPaste = 0;
    qint64 longestWaitMs = 0;  // the longest stretch the event loop was kept from running
    std::string longestWaitAfter;  // the action before it
    std::vector<std::string> violations;

    std::string Summary() const;
};

class TMonkey : public QObject {
public:
    // A stream of `actions` actions from `seed`, then the ones that end the program.
    TMonkey(std::uint64_t seed, int actions);
    ~TMonkey() override;

    // Acts on `form` from the next turn of its event loop until the loop ends.
    void Attach(TForm1* form);
    // After the loop ended: checks that it was asked to end, and stops watching.
    void Detach(int exitCode);

    // Whether the whole stream, and the end that follows it, has been played.
    bool Done() const { return done_; }
    const MonkeyReport& Report() const { return report_; }

    // Waits longer than this are violations: a window that has stopped
    // answering. The event loop's own target, no wait over 100 ms, is a speed
    // target and is measured by scripts/monkey-wait-bench.sh on a quiet
    // machine (15 ms here): on a shared virtual machine even a thread's own
    // processor time grows tenfold under load (9 ms of work counted as
    // 112 ms), so no bound near 100 ms can hold in every test run. Under the
    // sanitizers Qt's allocation-heavy text layout is about eight times
    // slower, and with the engine's kernels cross-checked every stretch of
    // 2^16 pairs between two polls is also replayed operation by operation
    // (0.6 to 1 s).
#if SIMPS_CHECK_KERNELS || defined(__SANITIZE_ADDRESS__)
    static constexpr qint64 kLongestWaitMs = 5000;
#else
    static constexpr qint64 kLongestWaitMs = 1000;
#endif

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule();
    void Step();
    void Act();
    void Finish();
    void Violation(const std::string& what);

    // Actions.
    void KeyOnMain();
    void ClickControl();
    void ClickEmptyArea();
    void TypeIntoField();
    void FillProblem();
    void Paste();
    void ClickCalcola();
    void AnswerBox(QMessageBox& box);
    void RequestClose();

    void NoteWait();

    QWindow* MainWindow() const;
    void Click(QWidget* widget, bool randomPoint);
    void Type(const QString& text);
    QString RandomText(qsizetype length);
    int Uniform(int lowest, int highest);
    bool Chance(double p);

    std::mt19937_64 random_;
    int remaining_;
    MonkeyReport report_;
    QPointer<TForm1> form_;
    bool attached_ = false;
    bool done_ = false;
    bool quitSeen_ = false;
    int endingSteps_ = 0;
    std::string lastAction_;

    struct Command {
        int results, boxes;  // written and shown before it
        int clicked;         // clicks its delivery made
    };
    std::vector<Command> commands_;  // click handlers running, outermost first
    int resultsWritten_ = 0;
    int boxesShown_ = 0;
    QString lastBoxText_;

    // The repaint watch: the time between two events the loop delivers, the
    // lesser of wall time and the processor time of the thread that runs the
    // loop (robust to a loaded machine, and to the engine's helper threads).
    QElapsedTimer wall_;
    qint64 lastWallNs_ = 0;
    qint64 lastCpuNs_ = 0;
    bool watching_ = false;
};

}  // namespace simps::test
