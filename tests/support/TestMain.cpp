/*
 * Calls ResetFpu once, then lets GoogleTest run the tests.
 */
#include <gtest/gtest.h>

#include "numeric/Fpu.h"

int main(int argc, char** argv) {
    simps::ResetFpu();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
