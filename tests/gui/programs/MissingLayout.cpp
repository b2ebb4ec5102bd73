// The program's start-up with a layout description that does not exist. Every
// box that opens is written to standard output and closed; a shown form is
// reported as "shown <name>".
#include <cstdio>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "app/Startup.h"
#include "ui/Application.h"

namespace {

class Reporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QTimer::singleShot(0, box, [box] {
                    std::printf("caption=%s\nicon=%d\nbuttons=%d\nok=%d\ntext=%s\n", qPrintable(box->windowTitle()),
                                static_cast<int>(box->icon()), static_cast<int>(box->buttons().size()),
                                box->button(QMessageBox::Ok) != nullptr, qPrintable(box->text()));
                    std::fflush(stdout);
                    box->button(QMessageBox::Ok)->click();
                });
            } else if (qobject_cast<simps::TForm*>(watched) != nullptr) {
                std::printf("shown %s\n", qPrintable(watched->objectName()));
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

Reporter g_reporter;

}  // namespace

int main(int, char** argv) {
    simps::TApplication::SetCreatedHook([](simps::TApplication& app) { app.installEventFilter(&g_reporter); });
    return simps::RunProgram(argv[0], {QStringLiteral("NO_SUCH_FORM"), std::nullopt});
}
