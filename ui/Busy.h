#pragma once
// Keeps the program alive while a long command runs on the user-interface thread.
//
// While a TBusyScope lives, Continue() (called by the command every few
// milliseconds of work) lets Qt repaint the windows and answer the window
// manager. User input is dropped, with these exceptions: Escape abandons the
// command; closing the main window (which asks the program to end) abandons it
// too; the controls named live (the button that ends the program) still take
// a click, and Space, Enter or Return while they have the focus; and Tab,
// Shift+Tab and, on a button, the arrow keys move the focus as ever, so that
// the keyboard reaches those controls. A live control's handler that asks the
// program to end abandons the command. While an error box is open (an error
// escaped another event handled meanwhile), input is the box's, as always.
// From about a quarter of a second on the pointer shows the wait cursor.

#include <initializer_list>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace simps {

class TBusyScope : public QObject {
public:
    explicit TBusyScope(std::initializer_list<QWidget*> live = {});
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
    // Whether the input `event`, on its way to `watched`, goes through.
    bool PassesThrough(QObject* watched, QEvent* event);
    bool IsLive(const QWidget* widget) const;

    QElapsedTimer clock_;
    qint64 lastPoll_ = 0;
    bool cancelled_ = false;
    bool waitCursor_ = false;
    std::vector<QPointer<QWidget>> live_;
    bool livePressed_ = false;  // a mouse button went down on a live control and is not up yet
};

}  // namespace simps
