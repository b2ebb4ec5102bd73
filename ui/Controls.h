#pragma once
// The label, edit and button controls: Qt's widgets with the properties that a
// layout description sets on them.
//
// Properties read from a description:
//   Color       background (labels: the label's rectangle; edits: the field)
//   FontColor   colour of the text
//   FontHeight  negative: the character height in pixels without internal
//               leading; setting it gives the control a font of its own
//   TabOrder    position in the form's focus order (edits, buttons)
//   Cursor      mouse pointer by identifier ("crHSplit", "crHelp")
//   OnClick     name of the form's handler for a click (buttons)

#include <string>
#include <string_view>

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "layout/LayoutRules.h"
#include "numeric/Errors.h"

namespace simps {

// A layout description that cannot be read: a bad value, an unknown class,
// component or handler.
SIMPS_ERROR_CLASS(EReadError, Exception);

// Shared by the controls and the form.
namespace control {
void SetRoleColor(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& color);
void SetFontHeight(QWidget& widget, int height);
int FontHeightOf(const QWidget& widget);
void SetCursorByName(QWidget& widget, const QString& name);
}  // namespace control

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QString Cursor READ CursorName WRITE SetCursorName)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    // After the form is built, a new caption or font sizes the label to its
    // caption as one line.
    void SetCaption(const QString& caption);

    QColor Color() const;
    void SetColor(const QColor& color);
    QColor FontColor() const;
    void SetFontColor(const QColor& color);
    int FontHeight() const { return control::FontHeightOf(*this); }
    void SetFontHeight(int height) { control::SetFontHeight(*this, height); ownFontHeight_ = height; }
    // The height the description set; 0 when the control shows the form's font.
    int OwnFontHeight() const { return ownFontHeight_; }
    QString CursorName() const { return cursorName_; }
    void SetCursorName(const QString& name);

    // The form calls these around reading and scaling its description.
    void SetAutoSizing(bool on) { autoSizing_ = on; }
    void AutoSize();

protected:
    void changeEvent(QEvent* event) override;

private:
    int ownFontHeight_ = 0;
    bool autoSizing_ = false;
    QString cursorName_;
};

class TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(QString Cursor READ CursorName WRITE SetCursorName)

public:
    // What a field holds at most, in UTF-16 units (LayoutRules.h says why).
    static constexpr int kMaxLength = kEditMaxLength;

    explicit TEdit(QWidget* parent = nullptr);

    // Whether the field holds all it can: its text may then be what is left
    // of a longer one.
    bool Full() const { return text().size() >= maxLength(); }

    // The field's text as 8-bit characters (UTF-8).
    std::string Text() const;
    // Replaces the whole text.
    void SetText(std::string_view text);

    QColor Color() const;
    void SetColor(const QColor& color);
    QColor FontColor() const;
    void SetFontColor(const QColor& color);
    int FontHeight() const { return control::FontHeightOf(*this); }
    void SetFontHeight(int height) { control::SetFontHeight(*this, height); ownFontHeight_ = height; }
    // The height the description set; 0 when the control shows the form's font.
    int OwnFontHeight() const { return ownFontHeight_; }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    QString CursorName() const { return cursorName_; }
    void SetCursorName(const QString& name);

    // The height that follows from the font: its line height plus 8 pixels.
    int HeightForFont() const;
    void AdjustHeight();

protected:
    void changeEvent(QEvent* event) override;

private:
    int ownFontHeight_ = 0;
    int tabOrder_ = -1;
    QString cursorName_;
};

class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(QString Cursor READ CursorName WRITE SetCursorName)
    Q_PROPERTY(QString OnClick READ OnClick WRITE SetOnClick)

public:
    explicit TButton(QWidget* parent = nullptr);

    QColor FontColor() const;
    void SetFontColor(const QColor& color);
    int FontHeight() const { return control::FontHeightOf(*this); }
    void SetFontHeight(int height) { control::SetFontHeight(*this, height); ownFontHeight_ = height; }
    // The height the description set; 0 when the control shows the form's font.
    int OwnFontHeight() const { return ownFontHeight_; }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    QString CursorName() const { return cursorName_; }
    void SetCursorName(const QString& name);
    QString OnClick() const { return onClick_; }
    void SetOnClick(const QString& handler) { onClick_ = handler; }

protected:
    // Enter and Return click the button; the arrow keys move the focus along
    // the tab order (Right, Down: next; Left, Up: previous).
    void keyPressEvent(QKeyEvent* event) override;

private:
    int ownFontHeight_ = 0;
    int tabOrder_ = -1;
    QString cursorName_;
    QString onClick_;
};

}  // namespace simps
