// The window program in whatever session its environment names.
//   session-probe             starts as the program does (display check
//                             included), then drives the window from inside:
//                             1/x over [1, 2] with eps 1e-14 typed into the
//                             fields, a click on "Calcola", and "ESCI"; writes
//                             the platform's name and the result.
//   session-probe --platform  starts Qt alone, without the display check, and
//                             writes the platform's name: where Qt can open no
//                             window, it aborts instead.
#include <cstdio>
#include <cstring>

#include <QTest>
#include <QTimer>

#include "Simps/Form1.h"
#include "app/Startup.h"
#include "ui/Application.h"
#include "ui/Platform.h"

namespace {

void Type(simps::TEdit* edit, const char* text) {
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

void Drive() {
    simps::TForm1* form = simps::Form1;
    if (form == nullptr || !form->isVisible()) {  // not shown yet: the loop is about to
        QTimer::singleShot(10, Drive);
        return;
    }
    if (!QTest::qWaitForWindowExposed(form)) std::printf("never exposed\n");
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    Type(form->Edit8, "1");
    Type(form->Edit11, "1");
    Type(form->Edit4, "1e-14");
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    std::printf("result %s\n", qPrintable(form->Edit5->text()));
    std::fflush(stdout);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--platform") == 0) {
        int qtArgc = 1;
        QApplication application(qtArgc, argv);
        std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
        simps::EndProcess(0);  // as the program ends: Qt's Wayland teardown can hang
    }
    simps::TApplication::SetCreatedHook([](simps::TApplication& app) { QTimer::singleShot(0, &app, Drive); });
    return simps::RunProgram(argv[0]);
}
