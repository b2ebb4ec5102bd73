#pragma once
// Keeps the program alive while a long command runs on the user-interface thread.
//
// While a TBusyScope lives, Continue() (called by the command every few
// milliseconds of work) lets Qt repaint the windows and answer the window
// manager. User input is dropped, with two exceptions: Escape abandons the
// command, and closing the main window (which asks the program to end) abandons
// it too. While an error box is open (an error escaped another event handled
// meanwhile), input is the box's, as always. From about a quarter of a second on the pointer shows the wait cursor.

#include <QElapsedTimer>
#include <QObject>

namespace simps {

class TBusyScope : public QObject {
public:
    TBusyScope();
    ~TBusyScope() override;
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

    // Handles pending events when enough time has passed since the last time.
    // False once the command is to be abandoned (Escape, or the program ending).
    bool Continue();

    // Whether a TBusyScope is alive.
    static bool Active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Abandoned() const;

    QElapsedTimer clock_;
    qint64 lastPoll_ = 0;
    bool cancelled_ = false;
    bool waitCursor_ = false;
};

}  // namespace simps
