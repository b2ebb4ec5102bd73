// Where the main window opens: at its stored bounds (483, 175; 640 × 522)
// wherever they fit in the screen's available area, else moved by the least
// amount that makes them fit, and cut to the area where it is smaller, so
// that the caption bar, the close box and "ESCI" can be reached. Each screen
// set-up is the offscreen platform's, in a program of its own.
#include <gtest/gtest.h>

#include <QRect>

#include "GuiTest.h"

namespace simps {
namespace {

TEST(FitIntoAreaTest, LeastMoveThenCut) {
    struct Row {
        QRect bounds, area, expected;
    };
    const Row rows[] = {
        {{483, 175, 640, 522}, {0, 0, 1920, 1080}, {483, 175, 640, 522}},  // fits: kept
        {{483, 175, 640, 522}, {0, 0, 1123, 697}, {483, 175, 640, 522}},   // fits exactly
        {{483, 175, 640, 522}, {0, 0, 1024, 600}, {384, 78, 640, 522}},    // moved left and up
        {{483, 175, 640, 522}, {0, 0, 1024, 768}, {384, 175, 640, 522}},   // moved left only
        {{-50, -20, 640, 522}, {0, 0, 1024, 768}, {0, 0, 640, 522}},       // moved right and down
        {{483, 175, 640, 522}, {0, 0, 640, 400}, {0, 0, 640, 400}},        // cut to the area
        {{483, 175, 640, 522}, {0, 32, 600, 1000}, {0, 175, 600, 522}},    // narrower: cut, moved
        {{483, 175, 640, 522}, {1000, 300, 1280, 1024}, {1000, 300, 640, 522}},
        {{483, 175, 640, 522}, {}, {483, 175, 640, 522}},                  // no area: kept
    };
    for (const Row& r : rows) EXPECT_EQ(TForm::FitIntoArea(r.bounds, r.area), r.expected) << r.area.width();
}

struct Placed {
    QRect frame, area;
    bool horizontalBar = false, verticalBar = false, esciReachable = false;
};

// Runs the placement program on the screens of `screens` (tests/gui/screens).
Placed PlaceOn(const char* screens, const char* scaleFactor = nullptr) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=" SIMPS_GUI_TEST_SCREENS "/") + QLatin1String(screens));
    if (scaleFactor != nullptr)
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(scaleFactor));
    else
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    const test::ChildRun run = test::RunChild(QStringLiteral(SIMPS_PLACEMENT), environment);
    Placed placed;
    EXPECT_TRUE(run.finished && run.exitCode == 0) << run.exitCode << run.err.toStdString();
    int f[4] = {}, a[4] = {}, bars[2] = {}, esci = 0;
    const QByteArray out = run.out.toLatin1();
    EXPECT_EQ(std::sscanf(out.constData(), "frame %d %d %d %d\narea %d %d %d %d\nscroll bars %d %d\nESCI reachable %d",
                          &f[0], &f[1], &f[2], &f[3], &a[0], &a[1], &a[2], &a[3], &bars[0], &bars[1], &esci),
              11)
        << out.constData();
    placed.frame = QRect(f[0], f[1], f[2], f[3]);
    placed.area = QRect(a[0], a[1], a[2], a[3]);
    placed.horizontalBar = bars[0] != 0;
    placed.verticalBar = bars[1] != 0;
    placed.esciReachable = esci != 0;
    return placed;
}

TEST(PlacementTest, OrdinaryScreenKeepsTheStoredBounds) {
    const Placed placed = PlaceOn("ordinary.json");
    EXPECT_EQ(placed.area, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(placed.frame, QRect(483, 175, 640, 522));
    EXPECT_FALSE(placed.horizontalBar);
    EXPECT_FALSE(placed.verticalBar);
    EXPECT_TRUE(placed.esciReachable);
}

TEST(PlacementTest, SmallScreenMovesTheWindowByTheLeastAmount) {
    const Placed placed = PlaceOn("netbook.json");
    EXPECT_EQ(placed.area, QRect(0, 0, 1024, 600));
    EXPECT_EQ(placed.frame, QRect(384, 78, 640, 522));  // right and bottom edges on the screen's
    EXPECT_FALSE(placed.verticalBar);
    EXPECT_TRUE(placed.esciReachable);
}

TEST(PlacementTest, ScaleFactorTwoCutsTheWindowToTheScreenAndTheClientAreaScrolls) {
    const Placed placed = PlaceOn("wxga.json", "2");  // 1280 × 800 pixels: 640 × 400 for the window
    EXPECT_EQ(placed.area, QRect(0, 0, 640, 400));
    EXPECT_EQ(placed.frame, QRect(0, 0, 640, 400));
    EXPECT_TRUE(placed.verticalBar);
    EXPECT_TRUE(placed.esciReachable);
}

TEST(PlacementTest, TheScreenHoldingTheStoredCornerIsTheOneFitInto) {
    // A 1024 × 768 screen beside a large one: the window stays on the first.
    const Placed beside = PlaceOn("two.json");
    EXPECT_EQ(beside.area, QRect(0, 0, 1024, 768));
    EXPECT_EQ(beside.frame, QRect(384, 175, 640, 522));
    EXPECT_TRUE(beside.esciReachable);
    // No screen holds (483, 175): the window comes onto the primary one.
    const Placed away = PlaceOn("offset.json");
    EXPECT_EQ(away.frame, QRect(1000, 300, 640, 522));
    EXPECT_TRUE(away.esciReachable);
}

}  // namespace
}  // namespace simps
