#include "ui/Busy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/Application.h"
#include "ui/MemoryReserve.h"

namespace simps {

namespace {
constexpr qint64 kPollIntervalMs = 15;
constexpr qint64 kWaitCursorAfterMs = 250;
int g_active = 0;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}
}  // namespace

TBusyScope::TBusyScope(std::initializer_list<QWidget*> live) : live_(live.begin(), live.end()) {
    clock_.start();
    qApp->installEventFilter(this);  // may run out of memory: then nothing is counted
    ++g_active;
}

TBusyScope::~TBusyScope() {
    qApp->removeEventFilter(this);
    if (waitCursor_) QApplication::restoreOverrideCursor();
    --g_active;
}

bool TBusyScope::Active() { return g_active > 0; }

bool TBusyScope::Abandoned() const { return cancelled_ || QuitRequested(); }

bool TBusyScope::Continue() {
    CheckMemory();
    if (Abandoned()) return false;
    const qint64 now = clock_.elapsed();
    if (now - lastPoll_ < kPollIntervalMs) return true;
    lastPoll_ = now;
    if (!waitCursor_ && now >= kWaitCursorAfterMs) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    CheckMemory();  // memory that ran out inside the events just handled ends the command
    return !Abandoned();
}

bool TBusyScope::eventFilter(QObject* watched, QEvent* event) {
    if (!IsUserInput(event->type())) return QObject::eventFilter(watched, event);
    // An error box opened meanwhile (an error that escaped another event the
    // poll handled) takes its answer as usual; its modality keeps the input
    // from the other windows.
    if (QApplication::activeModalWidget() != nullptr) return QObject::eventFilter(watched, event);
    if (PassesThrough(watched, event)) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        cancelled_ = true;
    return true;  // dropped
}

bool TBusyScope::IsLive(const QWidget* widget) const {
    for (; widget != nullptr; widget = widget->parentWidget())
        for (const QPointer<QWidget>& live : live_)
            if (live == widget) return true;
    return false;
}

bool TBusyScope::PassesThrough(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            // Seen by the window, the focus widget and its parents in turn:
            // decided by the key and the focus widget alone.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
            const QWidget* focus = QApplication::focusWidget();
            switch (key->key()) {
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    return true;
                case Qt::Key_Left:
                case Qt::Key_Right:
                case Qt::Key_Up:
                case Qt::Key_Down:
                    return qobject_cast<const QAbstractButton*>(focus) != nullptr;
                case Qt::Key_Space:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    return IsLive(focus);
                default:
                    return false;
            }
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            // The platform's events reach the window first, then the widget
            // under the pointer (a release: the widget the button went down on).
            const auto* widget = qobject_cast<const QWidget*>(watched);
            const bool release = event->type() == QEvent::MouseButtonRelease;
            if (widget == nullptr && release) return livePressed_;
            if (widget == nullptr)
                widget = QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            const bool live = IsLive(widget);
            if (!release && live) livePressed_ = true;
            if (release) livePressed_ = false;
            return live;
        }
        default:
            return false;
    }
}

}  // namespace simps
