// Shows the main window as the program does, on the screens the platform
// gives, and writes where it went: its outer bounds, the available area of its
// screen, the client area's scroll bars, and whether "ESCI", reached with Tab,
// lies inside both the screen and the window's visible client area.
#include <cstdio>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "Simps/Form1.h"
#include "ui/Application.h"

int main(int, char** argv) {
    int argc = 1;
    simps::TApplication application(argc, argv);
    simps::TForm1 form(nullptr, {QString(), 16});
    form.ShowMain();
    if (!QTest::qWaitForWindowActive(&form)) return 2;
    QTest::keyClick(form.Edit2, Qt::Key_Tab);  // a → "ESCI"
    if (QApplication::focusWidget() != form.Button1) return 3;

    const QRect frame = form.frameGeometry();
    const QRect area = form.screen()->availableGeometry();
    const QWidget* viewport = form.ClientArea()->viewport();
    const QRect esci(form.Button1->mapToGlobal(QPoint(0, 0)), form.Button1->size());
    const QRect visible(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    std::printf("frame %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
    std::printf("area %d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
    std::printf("scroll bars %d %d\n", form.ClientArea()->horizontalScrollBar()->isVisible(),
                form.ClientArea()->verticalScrollBar()->isVisible());
    std::printf("ESCI reachable %d\n", area.contains(esci) && visible.contains(esci));
    return 0;
}
