#include "ui/Application.h"

#include <cstdio>

#include <QDir>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QWidget>

#include "numeric/DecimalSeparator.h"
#include "ui/MemoryReserve.h"
#include "ui/RaiseError.h"
#include "ui/Screen.h"

namespace simps {

TApplication* Application = nullptr;

namespace {

void (*g_createdHook)(TApplication&) = nullptr;
bool g_quitRequested = false;

constexpr qsizetype kMaxPath = 255;

}  // namespace

QString ApplicationTitleFromPath(const QString& path) {
    QString name = path.left(kMaxPath);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

std::unique_ptr<TApplication> TApplication::Start(const char* argv0) {
    std::string why;
    if (!DisplayAvailable(&why)) RaiseError(ENoDisplay("No display to open the window on: " + why));
    static std::string program;
    static char* argv[2] = {nullptr, nullptr};
    static int argc = 1;
    program = argv0 != nullptr ? argv0 : "simps";
    argv[0] = program.data();
    argc = 1;
    struct Release {
        ~Release() { ReleaseDisplayCheck(); }
    } release;
    return std::make_unique<TApplication>(argc, argv);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Application = this;
    Screen = new TScreen;
    const QString file = ProgramFilePath(QString::fromLocal8Bit(argv[0]));
    title_ = ApplicationTitleFromPath(file);
    setApplicationName(title_);
    setDesktopFileName(QStringLiteral(SIMPS_APP_ID));  // the desktop entry: name and icon
    setQuitOnLastWindowClosed(false);
    // "MS Sans Serif" is not on Linux. Prefer a sans serif of Arial's metrics,
    // close to its widths, over fontconfig's general default, so that captions
    // fit the sizes the layout gives them; without one fontconfig chooses.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});

    QIcon icon;
    const QDir icons(QStringLiteral(":/MAINICON"));
    for (const QString& entry : icons.entryList(QDir::Files)) icon.addFile(icons.filePath(entry));
    if (!icon.isNull()) setWindowIcon(icon);

    // Log-off and shutdown: the question is answered yes; the end ends the loop.
    connect(this, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) {});
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { terminated_ = true; });

    InstallMemoryReserve();
    if (g_createdHook != nullptr) g_createdHook(*this);
}

TApplication::~TApplication() {
    DestroyMainWindow();
    delete Screen;
    Screen = nullptr;
    Application = nullptr;
}

void TApplication::SetCreatedHook(void (*hook)(TApplication&)) { g_createdHook = hook; }

int TApplication::RunEventLoop() {
    terminated_ = false;
    g_quitRequested = false;
    if (mainForm_ != nullptr) mainForm_->ShowMain();
    const int code = exec();
    terminated_ = true;
    g_quitRequested = false;
    return code;
}

void TApplication::DestroyMainWindow() {
    if (mainForm_ == nullptr) return;
    mainForm_->hide();
    mainForm_.reset();
    if (forgetReference_) forgetReference_();
    forgetReference_ = nullptr;
}

void TApplication::ReportError(const Exception& error) {
    if (g_quitRequested) return;  // the program is ending: nothing more to show
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();

    const QString text = QString::fromStdString(Sentence(error.Message()));
    QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setAccessibleDescription(text);  // an alert named by the title: what it says is read with it
    box.setWindowModality(Qt::ApplicationModal);  // the windows repaint but take no input
    box.exec();

    if (active != nullptr) active->activateWindow();
    if (focus != nullptr) focus->setFocus(Qt::OtherFocusReason);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    static int depth = 0;
    bool result = false;
    ++depth;
    RunTrapped([&] { result = QApplication::notify(receiver, event); });
    // Memory that ran out inside Qt is reported once its frames are left: at
    // the loop's own level (a running command checks in its polls).
    if (--depth == 0) RunTrapped(CheckMemory);
    return result;
}

bool TApplication::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) ReadSeparatorSetting();
    return QApplication::event(event);
}

QString ApplicationTitle() {
    return Application != nullptr ? Application->Title() : ApplicationTitleFromPath(ProgramFilePath());
}

bool QuitRequested() { return g_quitRequested; }

void RequestQuit() {
    g_quitRequested = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void ReportException(std::exception_ptr error) {
    const Exception* report = nullptr;
    std::unique_ptr<Exception> made;
    try {
        std::rethrow_exception(error);  // the same object: it lives as long as `error`
    } catch (const Exception& e) {
        report = &e;
    } catch (const std::bad_alloc&) {
        report = &OutOfMemoryError();
    } catch (const std::exception& e) {
        try {
            made = std::make_unique<Exception>(e.what());
            report = made.get();
        } catch (...) {
            report = &OutOfMemoryError();
        }
    } catch (...) {
        try {
            made = std::make_unique<Exception>("Unknown error");
            report = made.get();
        } catch (...) {
            report = &OutOfMemoryError();
        }
    }
    if (Application != nullptr)
        Application->ReportError(*report);
    else
        std::fprintf(stderr, "%s.\n", report->Message().c_str());
    RenewMemoryReserve();
}

}  // namespace simps
