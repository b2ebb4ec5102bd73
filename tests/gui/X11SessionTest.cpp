// The program on an X server of its own (Xvfb), started as the server's first
// client each time: an X server resets when its last client leaves, and the
// start-up display check must not leave Qt to meet it resetting.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "GuiTest.h"

namespace simps {
namespace {

class X11SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed (./dev.sh installs it)";
        server_.setStandardErrorFile(QProcess::nullDevice());
        // The server picks a free display and writes its number on standard output.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x800x24")});
        ASSERT_TRUE(server_.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; },
                                    10000));
        display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine()).trimmed();
        ASSERT_GT(display_.size(), 1);
    }

    void TearDown() override {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();  // by its pid
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }

    QProcess server_;
    QString display_;
};

TEST_F(X11SessionTest, WindowProgramStartsAsTheFirstClientAndCalculates) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "XAUTHORITY",
                             "QT_SCALE_FACTOR"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    for (int start = 1; start <= 3; ++start) {  // each after the last client has left
        SCOPED_TRACE(start);
        const test::ChildRun run = test::RunChild(QStringLiteral(SIMPS_SESSION_PROBE), environment);
        EXPECT_TRUE(run.finished) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QStringLiteral("platform xcb\nresult 0.69314718055995\n")) << run.err.toStdString();
    }
}

}  // namespace
}  // namespace simps
