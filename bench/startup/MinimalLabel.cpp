// A second yardstick: a Qt Widgets program showing one window with one line
// of text, so that its start-up includes the font system's.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "FirstPaint.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    QWidget window;
    window.resize(640, 522);
    QLabel label(QStringLiteral("INTEGRALE-Simpson"), &window);
    window.show();
    return application.exec();
}
