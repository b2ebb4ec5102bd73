// How the running program names itself to the desktop: the application id that
// names the installed desktop entry, AppStream metadata and icon, and the
// program's own icon in every size it carries.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QSize>

namespace {

TEST(DesktopEntryTest, TheApplicationNamesItsDesktopEntry) {
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), SIMPS_APP_ID);
}

TEST(DesktopEntryTest, TheWindowIconCarriesEverySmallSize) {
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // Drawn, not empty: the middle of the integral sign is opaque.
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    }
}

}  // namespace
