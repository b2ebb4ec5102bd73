#include "ui/Busy.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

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

TBusyScope::TBusyScope() {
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
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        cancelled_ = true;
    return true;  // dropped
}

}  // namespace simps
