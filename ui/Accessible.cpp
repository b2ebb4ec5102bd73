#include "ui/Accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QWidget>

#include "ui/Form.h"

namespace simps {

namespace {

// The object that carries a window's announcements; one per window, made on
// its first announcement.
class TAnnouncer final : public QObject {
public:
    explicit TAnnouncer(QWidget& window) : QObject(&window) {}
    QString message;
};

TAnnouncer* AnnouncerOf(const QWidget& window) {
    for (QObject* child : window.children())
        if (auto* announcer = dynamic_cast<TAnnouncer*>(child)) return announcer;
    return nullptr;
}

// The announcer as assistive technologies see it: a notification named by the
// message, a child of its window's frame, without extent or actions.
class TAnnouncerAccessible final : public QAccessibleObject {
public:
    explicit TAnnouncerAccessible(TAnnouncer& announcer) : QAccessibleObject(&announcer) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<const TAnnouncer*>(object())->message : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

// A form's window: a frame, whose children are its widgets and, once it has
// announced something, its announcer.
class TFormAccessible final : public QAccessibleWidget {
public:
    explicit TFormAccessible(TForm& form) : QAccessibleWidget(&form, QAccessible::Window) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + (AnnouncerOf(*widget()) != nullptr ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        if (index == QAccessibleWidget::childCount())
            if (TAnnouncer* announcer = AnnouncerOf(*widget())) return QAccessible::queryAccessibleInterface(announcer);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const TAnnouncer* announcer = AnnouncerOf(*widget());
        if (child != nullptr && announcer != nullptr && child->object() == announcer)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
};

// Asked once for each class of an object's class chain, most derived first.
QAccessibleInterface* FormAsFrame(const QString& className, QObject* object) {
    if (className != QLatin1StringView(TForm::staticMetaObject.className())) return nullptr;
    auto* form = qobject_cast<TForm*>(object);
    if (form == nullptr || !form->isWindow()) return nullptr;
    return new TFormAccessible(*form);
}

}  // namespace

void InstallAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(FormAsFrame);
        return true;
    }();
    static_cast<void>(installed);
}

void Announce(QWidget& window, const QString& message) {
    if (!QAccessible::isActive()) return;  // no assistive technology listens
    TAnnouncer* announcer = AnnouncerOf(window);
    if (announcer == nullptr) {
        announcer = new TAnnouncer(window);
        // Owned by Qt's cache of accessible objects from here on; it goes when the announcer goes.
        QAccessible::registerAccessibleInterface(new TAnnouncerAccessible(*announcer));
        QAccessibleEvent created(announcer, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
    announcer->message = message;
    QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace simps
