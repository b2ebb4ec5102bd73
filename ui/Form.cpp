/*
 * Builds a form from a layout description in the resources, scales it to the screen's font and
 * manages its placement, focus and closing. LoadLayout reads the widgets, records their unscaled
 * bounds and font heights in described_, and the later steps (handlers, tab order, scaling, client
 * size) all work from that record. The controls sit on a client widget inside a scroll area, so a
 * window smaller than the layout can scroll. ShowMain then places the window, and the event
 * overrides finish the work that depends on the window manager: subtracting the frame and giving
 * the first control the focus.
 */
#include "ui/Form.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QWindow>

#include "layout/LayoutRules.h"
#include "layout/MulDiv.h"
#include "ui/Accessible.h"
#include "ui/Application.h"
#include "ui/RaiseError.h"
#include "ui/Screen.h"

namespace simps {

namespace {

// The description uses no Qt Designer plugins, but a QUiLoader loads every one
// found on the library paths when it is made (QtQuick's among them: several
// milliseconds of start-up). This hides the library paths meanwhile.
class WithoutLibraryPaths {
public:
    WithoutLibraryPaths() : saved_(QCoreApplication::libraryPaths()) { QCoreApplication::setLibraryPaths({}); }
    ~WithoutLibraryPaths() { QCoreApplication::setLibraryPaths(saved_); }
    WithoutLibraryPaths(const WithoutLibraryPaths&) = delete;
    WithoutLibraryPaths& operator=(const WithoutLibraryPaths&) = delete;

private:
    QStringList saved_;
};

// Whether a modal window (an error box) holds the input while `control` is
// outside it. The window system's input does not reach `control` then, but a
// press can come another way: a screen reader's press action, a click from
// code, events sent to the control itself.
bool HeldByModal(const QWidget& control) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && !modal->isAncestorOf(&control);
}

// No parent for the loader; the argument lives until the loader is made.
QObject* NoParent(const WithoutLibraryPaths&) { return nullptr; }

// Builds the description's widgets: the top-level widget is the form being
// read, the controls are our own classes, placed on the form's client widget.
class TFormReader final : public QUiLoader {
public:
    TFormReader(TForm& form, const QString& className)
        : QUiLoader(NoParent(WithoutLibraryPaths())), form_(form), className_(className) {
        clearPluginPaths();
        // Captions are taken as the description has them, without a lookup in translations.
        setTranslationEnabled(false);
    }

    // A null parent means the description's top-level widget. The existing form is handed back for
    // it instead of a new widget, so the loader sets the properties on the form itself and load()
    // returns that same pointer, which LoadLayout checks.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (parent == nullptr) {
            if (className != className_)
                RaiseError(EReadError("Invalid class " + className.toStdString() + " in the description of " +
                                      className_.toStdString()));
            return &form_;
        }
        // Controls described directly under the form go on the client widget, where
        // CollectDescription looks for them and where they scroll.
        QWidget* owner = parent == &form_ ? form_.Client() : parent;
        QWidget* widget = nullptr;
        if (className == u"TLabel")
            widget = new TLabel(owner);
        else if (className == u"TEdit")
            widget = new TEdit(owner);
        else if (className == u"TButton")
            widget = new TButton(owner);
        else
            RaiseError(EReadError("Invalid class " + className.toStdString() + " for " + name.toStdString()));
        widget->setObjectName(name);
        return widget;
    }

private:
    TForm& form_;
    QString className_;
};

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    InstallAccessibleRoles();
    // Closing must not delete the form: the main one is owned by a unique_ptr in the application.
    setAttribute(Qt::WA_DeleteOnClose, false);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("ClientArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    // The client keeps the size UpdateClientSize gives it rather than following the viewport;
    // scroll bars appear when it does not fit.
    scrollArea_->setWidgetResizable(false);
    scrollArea_->viewport()->setBackgroundRole(QPalette::Window);
    scrollArea_->viewport()->setAutoFillBackground(true);
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("Client"));
    scrollArea_->setWidget(client_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);
    setAutoFillBackground(true);
}

TForm::~TForm() = default;

QColor TForm::Color() const { return palette().color(QPalette::Window); }
void TForm::SetColor(const QColor& color) { control::SetRoleColor(*this, {QPalette::Window}, color); }
QColor TForm::FontColor() const { return palette().color(QPalette::WindowText); }
// Three roles, because labels draw their text with WindowText, edits with Text and buttons with
// ButtonText. Controls without a colour of their own inherit it from here.
void TForm::SetFontColor(const QColor& color) {
    control::SetRoleColor(*this, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, color);
}
void TForm::SetFontHeight(int height) {
    descFontHeight_ = height;
    control::SetFontHeight(*this, height);
}

// The order matters: the record must exist before handlers, tab order and scaling use it, and the
// form's font must have its final size before the text height is measured. Without a resource name
// the class name in upper case is used, so "TMainForm" reads ":/TMAINFORM".
void TForm::LoadLayout(const QString& className, const TLayoutSource& source) {
    const QString resource = source.resource.isEmpty() ? className.toUpper() : source.resource;
    QFile file(QStringLiteral(":/") + resource);
    if (!file.open(QIODevice::ReadOnly)) {
        const std::string name = className.toStdString();
        RaiseError(EResNotFound(FormatMessage(LoadMessage(msg::kResNotFound), {std::string_view(name)}).value()));
    }
    {
        TFormReader reader(*this, className);
        QWidget* root = reader.load(&file, nullptr);
        if (root != this)
            RaiseError(EReadError("Invalid layout description " + resource.toStdString() + ": " +
                                  reader.errorString().toStdString()));
    }
    CollectDescription();
    BindHandlers();
    ApplyTabOrder();

    const int ppi = ScreenPixelsPerInch();
    // The helper is called directly so that descFontHeight_ keeps the described value. For
    // example, -13 described at 96 pixels per inch becomes about -16 at 120.
    if (ppi != pixelsPerInch_ && descFontHeight_ != 0)
        control::SetFontHeight(*this, MulDiv(descFontHeight_, ppi, pixelsPerInch_));
    ScaleLayout(source.textHeight.value_or(MeasureTextHeight()));
    SetLabelsAutoSizing(true);
}

// Records the bounds as described, before any scaling. ScaleLayout computes from these and not
// from the current geometry, so scaling again does not add up rounding errors. A font height of 0
// marks a control that shows the form's font.
void TForm::CollectDescription() {
    described_.clear();
    for (QObject* child : client_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr) continue;
        int fontHeight = 0;
        if (auto* label = qobject_cast<TLabel*>(widget))
            fontHeight = label->OwnFontHeight();
        else if (auto* edit = qobject_cast<TEdit*>(widget))
            fontHeight = edit->OwnFontHeight();
        else if (auto* button = qobject_cast<TButton*>(widget))
            fontHeight = button->OwnFontHeight();
        described_.push_back({widget, widget->geometry(), fontHeight});
    }
}

// Names are resolved while loading, so an unknown handler fails the load and not a later click. A
// button without OnClick is left unconnected.
void TForm::BindHandlers() {
    for (const Described& d : described_) {
        auto* button = qobject_cast<TButton*>(d.control);
        if (button == nullptr || button->OnClick().isEmpty()) continue;
        THandler handler = MethodAddress(button->OnClick());
        if (!handler)
            RaiseError(EReadError("Invalid property value: OnClick " + button->OnClick().toStdString()));
        // While a modal box is open no handler is entered, whatever pressed
        // the button: the box runs its loop inside the handling of another
        // event, and one handling is never entered inside another.
        connect(button, &QAbstractButton::clicked, this, [handler, button] {
            if (HeldByModal(*button)) return;
            // An error in the handler is reported here and does not unwind through Qt's signal
            // code.
            RunTrapped([&] { handler(button); });
        });
    }
}

// Knows no handler: with this answer BindHandlers raises for a button that names one.
TForm::THandler TForm::MethodAddress(const QString&) { return {}; }

void TForm::RaiseMissingComponent(const char* name) {
    RaiseError(EReadError(std::string("Component ") + name + " not found in the layout description"));
}

// The sort is stable, so controls with equal orders keep their order in the description. A control
// that was given no TabOrder has -1 and comes first: A=1, B=-1, C=1 gives B, A, C. Labels take no
// part.
std::vector<QWidget*> TForm::TabOrderList() const {
    std::vector<std::pair<int, QWidget*>> ordered;
    for (const Described& d : described_) {
        if (auto* edit = qobject_cast<TEdit*>(d.control))
            ordered.emplace_back(edit->TabOrder(), edit);
        else if (auto* button = qobject_cast<TButton*>(d.control))
            ordered.emplace_back(button->TabOrder(), button);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> list;
    for (const auto& entry : ordered) list.push_back(entry.second);
    return list;
}

void TForm::ApplyTabOrder() {
    const std::vector<QWidget*> list = TabOrderList();
    for (std::size_t i = 1; i < list.size(); ++i) QWidget::setTabOrder(list[i - 1], list[i]);
}

// Without a Screen the design value is returned, which makes LoadLayout skip the font scaling.
int TForm::ScreenPixelsPerInch() const { return Screen != nullptr ? Screen->PixelsPerInch() : pixelsPerInch_; }

int TForm::MeasureTextHeight() const { return QFontMetrics(font()).height(); }

void TForm::ScaleLayout(int textHeight) {
    // With sizing on, each font change below would shrink or stretch a label to one line through
    // its changeEvent.
    SetLabelsAutoSizing(false);
    const int ppi = ScreenPixelsPerInch();
    const bool scaled = textHeight != textHeight_;
    for (const Described& d : described_) {
        if (d.fontHeight != 0) {
            // Described heights are negative by convention, while the calculation takes positive
            // pixels; hence the sign changes on the way in and out.
            const int pixels = scaled ? ScaledFontPixels(-d.fontHeight, textHeight, textHeight_, ppi) : -d.fontHeight;
            control::SetFontHeight(*d.control, -pixels);
        }
        QRect r = d.bounds;
        if (scaled) {
            const DesignBounds s = ScaleBounds({r.left(), r.top(), r.width(), r.height()}, textHeight, textHeight_);
            r = QRect(s.left, s.top, s.width, s.height);
        }
        d.control->setGeometry(r);
        // Comes after setGeometry because it keeps the width just set and replaces the scaled
        // height with the one the font needs.
        if (auto* edit = qobject_cast<TEdit*>(d.control)) edit->AdjustHeight();
    }
    UpdateClientSize();
    SetLabelsAutoSizing(true);
}

void TForm::SetLabelsAutoSizing(bool on) {
    for (const Described& d : described_)
        if (auto* label = qobject_cast<TLabel*>(d.control)) label->SetAutoSizing(on);
}

// The 1 by 1 start keeps the origin inside and the size above zero even with no controls. QRect's
// right and bottom are the last pixels inside, hence the + 1: a control at (10, 20) sized 100 by
// 30 ends at 109 and 49 and gives a client of 110 by 50.
void TForm::UpdateClientSize() {
    QRect extent(0, 0, 1, 1);
    for (const Described& d : described_) extent = extent.united(d.control->geometry());
    client_->resize(extent.right() + 1, extent.bottom() + 1);
}

// Shrinks before moving, since std::clamp needs its lower limit not above the upper one. In an
// area from 0 with width 1920, bounds at left 1800 with width 400 move to 1920 - 400 = 1520. An
// empty area leaves the bounds alone.
QRect TForm::FitIntoArea(QRect bounds, const QRect& area) {
    if (area.isEmpty()) return bounds;
    bounds.setSize(bounds.size().boundedTo(area.size()));
    bounds.moveLeft(std::clamp(bounds.left(), area.left(), area.right() + 1 - bounds.width()));
    bounds.moveTop(std::clamp(bounds.top(), area.top(), area.bottom() + 1 - bounds.height()));
    return bounds;
}

QRect TForm::PlacedBounds() const {
    const QRect stored(left_, top_, width_, height_);
    // The screen is chosen by the stored top-left corner; a corner on no screen, as after a
    // monitor was removed, falls back to the primary one.
    const QScreen* screen = QGuiApplication::screenAt(stored.topLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? FitIntoArea(stored, screen->availableGeometry()) : stored;
}

void TForm::ShowMain() {
    setWindowState(Qt::WindowNoState);
    placed_ = PlacedBounds();
    move(placed_.topLeft());  // the frame's position
    resize(placed_.size());
    // Set before show(), because events sent while showing may already call FitOuterSize.
    outerFitPending_ = true;
    show();
    FitOuterSize();
    raise();
    activateWindow();
    // If activation comes later, changeEvent sets the focus then.
    if (isActiveWindow()) FocusFirst();
}

void TForm::FitOuterSize() {
    // The stored size includes the frame; the frame is known once the window
    // manager has framed the window (never under a platform without frames).
    if (!outerFitPending_ || windowHandle() == nullptr) return;
    const QMargins frame = windowHandle()->frameMargins();
    // No frame yet: the fit stays pending and event() tries again.
    if (frame.isNull()) return;
    // Cleared first, because the resize and move below send events that lead back here.
    outerFitPending_ = false;
    // A placed size of 640 by 480 with a frame of 4 left, right and bottom and 30 on top leaves
    // 632 by 446.
    resize(placed_.width() - frame.left() - frame.right(), placed_.height() - frame.top() - frame.bottom());
    move(placed_.topLeft());
}

// Worked out afresh on each call, so controls hidden or disabled meanwhile are skipped. Visibility
// is judged relative to the form, which works before the form is shown.
std::vector<QWidget*> TForm::FocusableInTabOrder() const {
    std::vector<QWidget*> list;
    for (QWidget* w : TabOrderList())
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) list.push_back(w);
    return list;
}

void TForm::FocusFirst() {
    // A control that already had the focus in this form keeps it when the window is activated
    // again.
    if (QWidget* focus = focusWidget(); focus != nullptr && focus != this) return;
    const std::vector<QWidget*> list = FocusableInTabOrder();
    if (!list.empty()) list.front()->setFocus(Qt::TabFocusReason);
}

// Tab and the buttons' arrow keys end up here, and the focus wraps at both ends. Adding n - 1
// steps back without a negative remainder: among 4 controls, back from 0 gives (0 + 3) % 4 = 3,
// and forward from 3 gives 0. If the focus is on none of them, forward starts at the first and
// backward at the last.
bool TForm::focusNextPrevChild(bool next) {
    const std::vector<QWidget*> list = FocusableInTabOrder();
    if (list.empty()) return false;
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    const auto it = std::find(list.begin(), list.end(), focusWidget());
    std::ptrdiff_t i;
    if (it == list.end())
        i = next ? 0 : n - 1;
    else
        i = ((it - list.begin()) + (next ? 1 : n - 1)) % n;
    list[static_cast<std::size_t>(i)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The new control may lie in a part of the client that is scrolled out of view.
    scrollArea_->ensureWidgetVisible(list[static_cast<std::size_t>(i)]);
    return true;
}

void TForm::closeEvent(QCloseEvent* event) {
    // The main window is never hidden by closing: it asks the program to end
    // and stays until the end.
    if (Application != nullptr && Application->MainForm() == this) {
        RequestQuit();
        event->ignore();
        return;
    }
    // Other forms close as usual, which only hides them, as deletion on close is off.
    QWidget::closeEvent(event);
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FocusFirst();
}

// Qt handles the event first, and its answer is returned unchanged. Any of the events listed may
// be the first to arrive once the frame is known; when no fit is pending the call returns at once.
bool TForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Expose:
    case QEvent::WindowActivate:
        FitOuterSize();
        break;
    default:
        break;
    }
    return handled;
}

}  // namespace simps
