// The GUI tests run inside one application object, on the offscreen platform
// with one ordinary screen (1920 × 1080) unless another platform is chosen.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "ui/Application.h"

namespace {

// The offscreen platform says for every shown window that it cannot do some of
// what a window system does; thousands of those lines would bury a failure in a
// test log. Everything else Qt says goes on to the default handler.
QtMessageHandler g_defaultHandler = nullptr;

void DropUnsupportedNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support "))) return;
    g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    g_defaultHandler = qInstallMessageHandler(DropUnsupportedNotices);
    simps::ResetFpu();
    simps::InstallFaultMapping();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SIMPS_GUI_TEST_SCREENS "/ordinary.json");
    int appArgc = 1;
    simps::TApplication application(appArgc, argv);
    return RUN_ALL_TESTS();
}
