// The program in a Wayland session without X: a real compositor (weston with
// its headless back end) in a private runtime directory, and the start-up
// display check, which must refuse only where Qt could open no window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "GuiTest.h"
#include "ui/Platform.h"

namespace simps {
namespace {

// The variables that choose a session, for Qt and for the display check.
const char* const kSessionVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                         "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR", "QT_SCALE_FACTOR"};

// A session's variables; those not named are unset.
struct Session {
    const char* what;
    std::vector<std::pair<const char*, const char*>> variables;
};

// Sets this process's session variables to `session`'s (and XDG_RUNTIME_DIR)
// while it lives.
class ScopedSession {
public:
    ScopedSession(const Session& session, const QString& runtimeDir) {
        for (const char* name : kSessionVariables) {
            if (qEnvironmentVariableIsSet(name))
                saved_.emplace_back(name, qgetenv(name));
            else
                saved_.emplace_back(name, std::nullopt);
            qunsetenv(name);
        }
        qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
        for (const auto& [name, value] : session.variables) qputenv(name, value);
    }
    ~ScopedSession() {
        for (const auto& [name, value] : saved_)
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
    }
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

class WaylandSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty()) GTEST_SKIP() << "weston is not installed (./dev.sh installs it)";
        ASSERT_TRUE(runtimeDir_.isValid());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        ASSERT_FALSE(QFileInfo(runtimeDir_.path()).permissions() & others) << "the runtime directory must be private";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : kSessionVariables) environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
        compositor_.setProcessEnvironment(environment);
        compositor_.setStandardOutputFile(QProcess::nullDevice());
        compositor_.setStandardErrorFile(runtimeDir_.filePath(QStringLiteral("weston.log")));
        compositor_.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--shell=kiosk-shell.so"),
                                   QStringLiteral("--socket=wayland-0"), QStringLiteral("--no-config"),
                                   QStringLiteral("--idle-time=0")});
        ASSERT_TRUE(compositor_.waitForStarted(10000));
        const QString socket = runtimeDir_.filePath(QStringLiteral("wayland-0"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(socket) || compositor_.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(compositor_.state(), QProcess::Running) << Log();
        ASSERT_TRUE(QFileInfo::exists(socket)) << Log();
    }

    void TearDown() override {
        if (compositor_.state() == QProcess::NotRunning) return;
        compositor_.terminate();  // by its pid
        if (!compositor_.waitForFinished(10000)) {
            compositor_.kill();
            compositor_.waitForFinished();
        }
    }

    std::string Log() const {
        QFile log(runtimeDir_.filePath(QStringLiteral("weston.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    }

    // The environment of a program started in `session`.
    QProcessEnvironment Environment(const Session& session) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : kSessionVariables) environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
        for (const auto& [name, value] : session.variables)
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        return environment;
    }

    QTemporaryDir runtimeDir_;  // made private (0700), removed at the end
    QProcess compositor_;
};

TEST_F(WaylandSessionTest, WindowProgramCalculatesWithWaylandDisplayAndNoX) {
    const Session wayland{"Wayland only", {{"WAYLAND_DISPLAY", "wayland-0"}}};
    const test::ChildRun run = test::RunChild(QStringLiteral(SIMPS_SESSION_PROBE), Environment(wayland));
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("platform wayland\nresult 0.69314718055995\n")) << run.err.toStdString();
}

// Each session as the check sees it, beside what Qt itself makes of it in a
// program of its own.
TEST_F(WaylandSessionTest, DisplayCheckFollowsQtsChoiceOfPlatform) {
    struct Row {
        Session session;
        bool available;
        const char* why;  // when not available
    };
    const Row rows[] = {
        {{"Wayland display named", {{"WAYLAND_DISPLAY", "wayland-0"}}}, true, ""},
        {{"Wayland session type, default display", {{"XDG_SESSION_TYPE", "wayland"}}}, true, ""},
        {{"Wayland platform asked for", {{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", "wayland-0"}}},
         true, ""},
        {{"fallback after a missing compositor", {{"QT_QPA_PLATFORM", "wayland;offscreen"}, {"WAYLAND_DISPLAY", "nosuch"}}},
         true, ""},
        {{"no session at all", {}}, false, "DISPLAY is not set"},
        {{"X11 session type", {{"XDG_SESSION_TYPE", "x11"}}}, false, "DISPLAY is not set"},
        {{"missing compositor", {{"WAYLAND_DISPLAY", "nosuch"}}},
         false, "cannot connect to the Wayland display nosuch; DISPLAY is not set"},
        {{"X11 asked for in a Wayland session", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}},
         false, "DISPLAY is not set"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.session.what);
        std::string why;
        bool available;
        {
            const ScopedSession session(row.session, runtimeDir_.path());
            available = DisplayAvailable(&why);
        }
        EXPECT_EQ(available, row.available);
        if (!row.available) {
            EXPECT_EQ(why, row.why);
        }

        // Where Qt finds no platform it aborts: in the runtime directory, so
        // that whatever the abort leaves goes with it.
        const test::ChildRun qt = test::RunChild(QStringLiteral(SIMPS_SESSION_PROBE), Environment(row.session),
                                                 {QStringLiteral("--platform")}, runtimeDir_.path());
        EXPECT_EQ(qt.finished && qt.exitCode == 0, available) << qt.out.toStdString() << qt.err.toStdString();
    }
}

}  // namespace
}  // namespace simps
