#pragma once
// The application object: the program's title and icon, its main window, the
// event loop, and the error trap around every event.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <QApplication>
#include <QString>

#include "numeric/Errors.h"
#include "ui/Form.h"
#include "ui/Platform.h"

namespace simps {

// No display to open a window on.
SIMPS_ERROR_CLASS(ENoDisplay, Exception);

// The title for a program file: what follows the last "/", cut at its first
// ".", every character after the first in lower case. At most 255 characters
// of the path are looked at. "/opt/PROG.EXE" gives "Prog".
QString ApplicationTitleFromPath(const QString& path);

class TApplication : public QApplication {
    Q_OBJECT

public:
    // Starts the windowing layer for the program `argv0` (no arguments are
    // passed on). Failure: ENoDisplay where no display exists.
    static std::unique_ptr<TApplication> Start(const char* argv0);

    TApplication(int& argc, char** argv);
    ~TApplication() override;

    QString Title() const { return title_; }
    TForm* MainForm() const { return mainForm_.get(); }

    // Builds the first form, a `F`, from its description; `reference` points
    // to it while it lives and is null if the build fails.
    template <class F, class... Args>
    void CreateMainWindow(F*& reference, Args&&... args) {
        reference = nullptr;
        auto form = std::make_unique<F>(nullptr, std::forward<Args>(args)...);
        reference = form.get();
        mainForm_ = std::move(form);
        forgetReference_ = [&reference] { reference = nullptr; };
    }
    // Shows the main window and handles events until the program is asked to
    // end. Returns the exit code.
    int RunEventLoop();
    bool Terminated() const { return terminated_; }
    // Hides and destroys the main window.
    void DestroyMainWindow();

    // The error box: the message followed by "." under the title, a stop icon
    // and one OK button, application-modal; the focus returns afterwards.
    void ReportError(const Exception& error);

    bool notify(QObject* receiver, QEvent* event) override;

    // Called at the end of the constructor (start-up measurements, process tests).
    static void SetCreatedHook(void (*hook)(TApplication&));

protected:
    bool event(QEvent* event) override;

private:
    QString title_;
    std::unique_ptr<TForm> mainForm_;
    std::function<void()> forgetReference_;
    bool terminated_ = false;
};

// The one application object while it lives.
extern TApplication* Application;

// The application title (Application's, or the one the program file gives).
QString ApplicationTitle();

// Asks the program to end with exit code 0: the loop ends when it takes the
// posted request. Returns at once.
void RequestQuit();

// Whether the program has been asked to end since the event loop started. A
// command still running then is abandoned, and its error is not reported.
bool QuitRequested();

// Reports the error held by `error` with the application's error box.
void ReportException(std::exception_ptr error);

// The error trap: runs `action`; an error that escapes it is reported, and
// this returns normally.
template <class F>
void RunTrapped(F&& action) {
    if (std::exception_ptr error = CatchAll(std::forward<F>(action))) ReportException(std::move(error));
}

}  // namespace simps
