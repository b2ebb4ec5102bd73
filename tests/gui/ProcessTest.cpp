// The program as a process: a missing layout description, no display, and
// the start-up error box's text.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "app/FatalError.h"

namespace simps {
namespace {

// Starts whole programs as child processes and compares how they end and what they print with the
// expected start-up errors. Each process test prepares an environment and passes it to Start,
// which hands back the outcome as a ChildRun to be matched against a pattern. The last test needs
// no child: it calls the functions that build the error text and the module name directly.
struct ChildRun {
    int exitCode = -1;
    // A run that did not finish keeps these values, so a test's check for NormalExit stops it
    // before the output is looked at.
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out, err;
};

ChildRun Start(const QString& program, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ChildRun run;
    // False after 20 seconds, and also when the program could not be started. The second wait lets
    // a killed child end before `process` is destroyed.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(ProcessTest, MissingDescriptionShowsTheStartUpBoxAndExitsWithOne) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ChildRun run = Start(QStringLiteral(SIMPS_MISSING_LAYOUT), environment);
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.contains(QStringLiteral("shown"))) << "the main window was shown";
    // Only the address may vary. Icon 3 is QMessageBox::Critical, and buttons=1 with ok=1 means
    // that OK is the sole button. The anchors span the whole output, so a second box would fail
    // the match.
    const QRegularExpression expected(QStringLiteral(
        "^caption=Application Error\nicon=3\nbuttons=1\nok=1\n"
        "text=Exception EResNotFound in module simps_missing_layout at [0-9A-F]{8}\\.\n"
        "Resource TForm1 not found\\.\n$"));
    EXPECT_TRUE(expected.match(run.out).hasMatch()) << run.out.toStdString();
}

TEST(ProcessTest, WithoutADisplayTheProgramSaysSoAndExitsNonZero) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go too: an inherited "offscreen" would let Qt start without a
    // display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    const ChildRun run = Start(QStringLiteral(SIMPS_EXECUTABLE), environment);
    ASSERT_EQ(run.status, QProcess::NormalExit);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.exitCode, 1);
    const QRegularExpression expected(QStringLiteral(
        "^Application Error\nException ENoDisplay in module simps at [0-9A-F]{8}\\.\n"
        "No display to open the window on: DISPLAY is not set\\.\n$"));
    EXPECT_TRUE(expected.match(run.err).hasMatch()) << run.err.toStdString();
}

TEST(FatalErrorTextTest, LinesAndLimits) {
    // The address is padded to eight digits and a full stop is added; a message that ends with one
    // gets no second, and an empty message gets none.
    EXPECT_EQ(FatalErrorText("EResNotFound", "PROG.EXE", 0x0040A1B2, "Resource TForm1 not found"),
              "Exception EResNotFound in module PROG.EXE at 0040A1B2.\nResource TForm1 not found.");
    EXPECT_EQ(FatalErrorText("EConvertError", "simps", 0xABCDEF01, "Ends with a stop."),
              "Exception EConvertError in module simps at ABCDEF01.\nEnds with a stop.");
    EXPECT_EQ(FatalErrorText("Exception", "simps", 0, ""), "Exception Exception in module simps at 00000000.\n");
    const std::string longMessage(1000, 'm');
    const std::string text = FatalErrorText("EConvertError", "simps", 1, longMessage);
    EXPECT_EQ(text.size(), kMaxFatalText);
    // The cut falls on the message: the first line, 52 characters here, stays whole.
    EXPECT_EQ(text.substr(0, 52), "Exception EConvertError in module simps at 00000001.");
    // Cut at a character boundary: 'é' is two bytes.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
    const std::string cut = FatalErrorText("E", "m", 2, accents);
    EXPECT_LE(cut.size(), kMaxFatalText);
    // Half a character would decode to U+FFFD and come back as other bytes.
    EXPECT_TRUE(QString::fromStdString(cut).toStdString() == cut);
    EXPECT_NE(static_cast<unsigned char>(cut.back()), 0xC3);

    EXPECT_EQ(ModuleName("/usr/local/bin/simps"), "simps");
    EXPECT_EQ(ModuleName("PROG.EXE"), "PROG.EXE");
    EXPECT_EQ(ModuleName("/x/" + std::string(100, 'n')), std::string(63, 'n'));
}

}  // namespace
}  // namespace simps
