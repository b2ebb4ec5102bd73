// The GUI tests run inside one application object, on the offscreen platform
// with one ordinary screen (1920 × 1080) unless another platform is chosen.
#include <gtest/gtest.h>

#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    simps::ResetFpu();
    simps::InstallFaultMapping();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SIMPS_GUI_TEST_SCREENS "/ordinary.json");
    int appArgc = 1;
    simps::TApplication application(appArgc, argv);
    return RUN_ALL_TESTS();
}
