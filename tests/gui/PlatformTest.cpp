// The system-specific pieces (ui/Platform.h) on this system.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <QFileInfo>

#if defined(__GLIBC__)
#include <pthread.h>
#include <unistd.h>
#endif

#include "ui/Platform.h"

namespace simps {
namespace {

TEST(PlatformTest, ProgramFileAndClassNames) {
    const QString path = ProgramFilePath(QStringLiteral("unknown"));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("gui_tests"));
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    EXPECT_EQ(ReadableClassName(typeid(std::runtime_error)), "std::runtime_error");
    EXPECT_EQ(ReadableClassName(typeid(QFileInfo)), "QFileInfo");
}

TEST(PlatformTest, ModuleOffsetIsCountedFromTheModulesStart) {
    const auto function = reinterpret_cast<const void*>(&ModuleOffset);
    const std::uint32_t offset = ModuleOffset(function);
    EXPECT_GT(offset, 0u);
    EXPECT_LT(offset, static_cast<std::uint64_t>(QFileInfo(ProgramFilePath()).size()));  // inside the file's image
    EXPECT_EQ(ModuleOffset(nullptr), 0u);  // no module holds it
}

TEST(PlatformTest, CatchAllReturnsTheEscapedError) {
    EXPECT_EQ(CatchAll([] {}), nullptr);
    const std::exception_ptr error = CatchAll([] { throw std::runtime_error("out"); });
    ASSERT_NE(error, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "out");
    }
}

#if defined(__GLIBC__)
// A cancelled thread's unwinding goes through CatchAll (were it caught, the
// runtime would end the process).
TEST(PlatformTest, CatchAllLetsAThreadsCancellationThrough) {
    std::atomic<bool> started{false}, returned{false};
    std::thread thread([&] {
        const std::exception_ptr error = CatchAll([&] {
            started = true;
            for (;;) pause();  // a cancellation point
        });
        returned = true;
    });
    while (!started) std::this_thread::yield();
    ASSERT_EQ(pthread_cancel(thread.native_handle()), 0);
    thread.join();
    EXPECT_FALSE(returned);
}
#endif

}  // namespace
}  // namespace simps
