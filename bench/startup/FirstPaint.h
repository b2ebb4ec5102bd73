#pragma once
// Start-up measurement: on the first paint of any widget, print the wall-clock
// time in nanoseconds and end the process at once.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QEvent>
#include <QObject>
#include <QWidget>

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};
