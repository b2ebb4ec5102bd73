/*
 * Reports an exception as one text with its class name, module, address and message.
 * ShowFatalError rethrows the exception to learn its type, FatalErrorText joins the parts within
 * byte limits, and ShowFatalBox uses a message box if a QApplication exists or can be made, and
 * standard error otherwise.
 */
#include "app/FatalError.h"

#include <cstdint>
#include <cstdio>
#include <typeinfo>

#include <QApplication>
#include <QMessageBox>

#include "numeric/Errors.h"
#include "ui/Application.h"
#include "ui/Platform.h"

namespace simps {

namespace {

// The longest prefix of `text` of at most `limit` bytes that does not end
// inside a UTF-8 sequence.
std::string_view Prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Steps back while the first byte cut off is a continuation byte. For the bytes 61 62 C3 A8
    // and a limit of 3, the cut moves from 3 to 2 and leaves "ab".
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

void ShowFatalBox(const QString& text) {
    const QString caption = QStringLiteral("Application Error");
    auto show = [&] {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    };
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        show();
        return;
    }
    std::string why;
    if (QCoreApplication::instance() == nullptr && DisplayAvailable(&why)) {
        // QApplication keeps using argc and argv, so they must outlive it; argc is declared before
        // it and is destroyed after it.
        static char name[] = "simps";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        QApplication windowing(argc, argv);
        ReleaseDisplayCheck();
        show();
        return;
    }
    // Reached with no usable display, or when the running application object is not a
    // QApplication.
    std::fprintf(stderr, "%s\n%s\n", qPrintable(caption), text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

std::string ModuleName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(Prefix(slash == std::string_view::npos ? path : path.substr(slash + 1), kMaxModuleName));
}

std::string FatalErrorText(std::string_view className, std::string_view module, std::uint32_t address,
                           std::string_view message) {
    // An empty message gets no full stop, and one that ends in a full stop gets no second.
    const bool fullStop = !message.empty() && message.back() != '.';
    const std::optional<std::string> text =
        FormatMessage("Exception %s in module %s at %p.\n%s%s",
                      {Prefix(className, kMaxFatalText), Prefix(module, kMaxModuleName), Address32{address},
                       Prefix(message, kMaxFatalText), std::string_view(fullStop ? "." : "")});
    // The parts were cut singly, but their sum can still exceed the limit. If formatting yields
    // nothing, the bare message is used.
    return std::string(Prefix(text.value_or(std::string(message)), kMaxFatalText));
}

SIMPS_NOINLINE void ShowFatalError(std::exception_ptr error, const void* address) {
    std::string className = "Exception";
    std::string message;
    try {
        // The pointer must not be null, since rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        className = e.ClassName();
        message = e.Message();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, so that it is reported under the
        // program's own out-of-memory name.
        className = OutOfMemoryError().ClassName();
        message = OutOfMemoryError().Message();
    } catch (const std::exception& e) {
        className = ReadableClassName(typeid(e));
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    // An error that no RaiseError remembered is reported at the handler that took it.
    if (address == nullptr) address = SIMPS_RETURN_ADDRESS();
    const std::uint32_t offset = ModuleOffset(address);
    const std::string module = ModuleName(ProgramFilePath(QStringLiteral("simps")).toStdString());
    ShowFatalBox(QString::fromStdString(FatalErrorText(className, module, offset, message)));
}

}  // namespace simps
