/*
 * Gives QLabel, QLineEdit and QPushButton the properties of a layout description, keeping colours,
 * fonts and cursors in Qt's own widget state through helpers that the form uses too. Labels and
 * edits also react to font changes: an auto-sizing label takes the size of its caption, an edit
 * the height its font needs. Label sizing starts off, and the form keeps it off while it places
 * the controls, so that described rectangles survive loading.
 */
#include "ui/Controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include "ui/RaiseError.h"
#include "ui/Screen.h"

namespace simps {

namespace control {

void SetRoleColor(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& color) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : roles) palette.setColor(role, color);  // every colour group
    widget.setPalette(palette);
}

// The sign is dropped, so -13 and 13 both give 13 pixels. Zero is refused because a pixel size
// must be positive.
void SetFontHeight(QWidget& widget, int height) {
    if (height == 0) RaiseError(EReadError("Invalid property value: FontHeight 0"));
    QFont font = widget.font();
    font.setPixelSize(height < 0 ? -height : height);
    widget.setFont(font);
}

// Qt reports -1 for a font sized in points; that becomes 0 here. A 13-pixel font reads back as
// -13, whichever sign it was set with.
int FontHeightOf(const QWidget& widget) {
    const int pixels = widget.font().pixelSize();
    return pixels > 0 ? -pixels : 0;
}

void SetCursorByName(QWidget& widget, const QString& name) {
    const std::optional<TCursor> id = TScreen::CursorFromName(name);
    if (!id) RaiseError(EReadError("Invalid property value: Cursor " + name.toStdString()));
    // The name is checked even without a Screen, so a bad description fails either way.
    if (Screen != nullptr)
        widget.setCursor(Screen->Cursors(*id));
}

}  // namespace control

// ---- TLabel

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);  // opaque: the rectangle is filled with Color
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    setMargin(0);
    setIndent(0);
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    if (autoSizing_) AutoSize();
}

QColor TLabel::Color() const { return palette().color(QPalette::Window); }
void TLabel::SetColor(const QColor& color) { control::SetRoleColor(*this, {QPalette::Window}, color); }
QColor TLabel::FontColor() const { return palette().color(QPalette::WindowText); }
void TLabel::SetFontColor(const QColor& color) { control::SetRoleColor(*this, {QPalette::WindowText}, color); }

// The name is stored only after it was accepted: if the helper raises, the old name stays.
void TLabel::SetCursorName(const QString& name) {
    control::SetCursorByName(*this, name);
    cursorName_ = name;
}

void TLabel::AutoSize() {
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && autoSizing_) AutoSize();
}

// ---- TEdit

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) { setMaxLength(kMaxLength); }

std::string TEdit::Text() const { return text().toStdString(); }

void TEdit::SetText(std::string_view text) {
    setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QColor TEdit::Color() const { return palette().color(QPalette::Base); }
void TEdit::SetColor(const QColor& color) { control::SetRoleColor(*this, {QPalette::Base}, color); }
QColor TEdit::FontColor() const { return palette().color(QPalette::Text); }
void TEdit::SetFontColor(const QColor& color) { control::SetRoleColor(*this, {QPalette::Text}, color); }

void TEdit::SetCursorName(const QString& name) {
    control::SetCursorByName(*this, name);
    cursorName_ = name;
}

// With a line height of 16 pixels the edit becomes 24 high, 8 more than the line.
int TEdit::HeightForFont() const { return QFontMetrics(font()).height() + kEditHeightOverLine; }

void TEdit::AdjustHeight() { resize(width(), HeightForFont()); }

// Runs for a font inherited from the form as well as for the edit's own, and changes the height
// only.
void TEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) AdjustHeight();
}

// ---- TButton

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    // Neither default nor cancel; an auto-default button takes Enter and is
    // drawn with the default frame while it has the focus.
    setAutoDefault(true);
    setDefault(false);
}

QColor TButton::FontColor() const { return palette().color(QPalette::ButtonText); }
void TButton::SetFontColor(const QColor& color) { control::SetRoleColor(*this, {QPalette::ButtonText}, color); }

void TButton::SetCursorName(const QString& name) {
    control::SetCursorByName(*this, name);
    cursorName_ = name;
}

// Qt hands focusNextPrevChild up the parents to the window, so the arrows follow the form's own
// order. The event is accepted even if no focus moved, which keeps the key from travelling on to
// the parents.
void TButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusNextPrevChild(false);
        event->accept();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

}  // namespace simps
