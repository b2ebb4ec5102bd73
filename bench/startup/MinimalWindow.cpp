// The yardstick for start-up time: a Qt Widgets program showing one empty window.
#include <QApplication>
#include <QWidget>

#include "FirstPaint.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    QWidget window;
    window.resize(640, 522);
    window.show();
    return application.exec();
}
