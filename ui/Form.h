#pragma once
// The form: a top-level window built from a layout description.
//
// The description is a Qt Designer file stored as a resource under the form
// class's name in upper case (":/TFORM1" for TForm1). Its top-level widget is
// the form itself, with these properties:
//   windowTitle               the caption
//   font                      family and style of the form's font
//   Left, Top, Width, Height  outer bounds in screen coordinates, frame included
//   Color, FontColor, FontHeight, PixelsPerInch, TextHeight
// and its children are TLabel, TEdit and TButton controls (Controls.h), with
// positions relative to the client area.
//
// After reading, the layout is scaled to the display: the description was made
// where P = PixelsPerInch and the text "0" in the form's font was TextHeight
// pixels high. If the screen's P differs, the form's font height becomes
// MulDiv(FontHeight, P, PixelsPerInch). T is then the line height of the form's
// font (the height of the text extent of "0", ascent plus descent); when T
// differs from TextHeight every control is scaled by T / TextHeight in the
// values its description sets (ScaleLayout). The form's own bounds are never
// scaled; its client area scrolls when the controls reach beyond it.

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include "ui/Controls.h"

class QScrollArea;

namespace simps {

struct TLayoutSource {
    QString resource;                // empty: the class name in upper case
    std::optional<int> textHeight;   // T to scale with instead of the measured one
};

class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)

public:
    // A click handler of the form, bound by name from the description.
    using THandler = std::function<void(QObject* Sender)>;

    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    int Left() const { return left_; }
    void SetLeft(int left) { left_ = left; }
    int Top() const { return top_; }
    void SetTop(int top) { top_ = top; }
    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    QColor Color() const;
    void SetColor(const QColor& color);
    QColor FontColor() const;
    void SetFontColor(const QColor& color);
    int FontHeight() const { return control::FontHeightOf(*this); }
    void SetFontHeight(int height);
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int height) { textHeight_ = height; }

    // The widget that holds the controls, inside the scrolling client area.
    QWidget* Client() const { return client_; }
    QScrollArea* ClientArea() const { return scrollArea_; }

    // The line height of the form's font now.
    int MeasureTextHeight() const;
    // Places every control as its description says, scaled by
    // textHeight / TextHeight (edges by MulDiv; own fonts by point size; edit
    // heights from their fonts). Any number of calls, each from the description.
    void ScaleLayout(int textHeight);

    // The edits and buttons ordered by TabOrder.
    std::vector<QWidget*> TabOrderList() const;

    // Shows the form at its placed outer bounds (PlacedBounds), in the normal
    // state, active, with the focus on the first control in tab order that can
    // take it.
    void ShowMain();
    // The outer bounds the form is shown at: the stored ones wherever they
    // fit in the available area of the screen that holds the stored top-left
    // corner (the primary screen when none does); otherwise FitIntoArea.
    QRect PlacedBounds() const;
    // `bounds` moved by the least amount that brings them into `area`, and
    // first cut to its size where they are larger, so that the top-left
    // corner, and with it the caption bar, is always inside. An empty area
    // leaves them as they are.
    static QRect FitIntoArea(QRect bounds, const QRect& area);

protected:
    // Reads the description of class `className` (Failure: EResNotFound
    // "Resource <className> not found", EReadError) and scales it.
    void LoadLayout(const QString& className, const TLayoutSource& source);

    // The handler named `name`; empty if the form has none of that name.
    virtual THandler MethodAddress(const QString& name);

    // Finds the component `name` of class T, for binding the form's fields.
    template <class T>
    void Bind(T*& field, const char* name) {
        field = FindComponent<T>(name);
    }

    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Described {
        QWidget* control;
        QRect bounds;
        int fontHeight;  // 0: the control shows the form's font
    };

    template <class T>
    T* FindComponent(const char* name) const {
        T* found = client_->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        if (found == nullptr) RaiseMissingComponent(name);
        return found;
    }
    [[noreturn]] static void RaiseMissingComponent(const char* name);
    void CollectDescription();
    void BindHandlers();
    void ApplyTabOrder();
    void UpdateClientSize();
    void SetLabelsAutoSizing(bool on);
    void FocusFirst();
    // The controls in tab order that can take the focus now.
    std::vector<QWidget*> FocusableInTabOrder() const;
    // P of the screen, or the description's when there is no screen object.
    int ScreenPixelsPerInch() const;
    void FitOuterSize();

    QScrollArea* scrollArea_;
    QWidget* client_;
    std::vector<Described> described_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    QRect placed_;  // the outer bounds ShowMain chose
    int pixelsPerInch_ = 96;
    int textHeight_ = 16;
    int descFontHeight_ = 0;
    bool outerFitPending_ = false;
};

}  // namespace simps
