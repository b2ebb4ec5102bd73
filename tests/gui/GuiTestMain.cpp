// The GUI tests run inside one application object, on the offscreen platform
// unless another one is chosen.
#include <gtest/gtest.h>

#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    simps::ResetFpu();
    simps::InstallFaultMapping();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    simps::TApplication application(appArgc, argv);
    return RUN_ALL_TESTS();
}
