#pragma once
// The window "Grafico": the picture of the last calculation (F/G, the areas,
// the poles, the Simpson parabolas) and its table of refinements. It follows
// every calculation of the main window as it runs, never blocks it, and
// saves the picture as SVG or PNG.

#include <exception>
#include <vector>
#include <string>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "command/CalculateCommand.h"
#include "engine/Simpson.h"
#include "exact/Exact.h"
#include "plot/Picture.h"
#include "plot/Refinement.h"

class QFileDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QSvgRenderer;
class QTableWidget;

namespace simps {

// What the last calculation did: the engine's record of it and how it ended.
// Changed() is emitted at each step, on the calculating (user-interface) thread.
class TCalculationTrace : public QObject, public RefinementObserver {
    Q_OBJECT

public:
    enum class State { None, Running, Done, Failed };

    // A calculation begins: the previous one is forgotten.
    void Begin();
    // The inputs are read and the integral is known exactly (or known not to exist).
    void Solved(const CalculationInputs& inputs, const exact::Integral& integral);
    void Started(const CalculationState& state, Extended eps) override;
    void Computed(std::int32_t n, Extended value) override;
    // It ended with the result text, or with the error `error`.
    void Succeeded(const std::string& text);
    void Failed(std::exception_ptr error);

    State state() const { return state_; }
    const plot::RefinementRecord& record() const { return record_; }
    const std::string& result() const { return result_; }  // Done
    const std::string& error() const { return error_; }    // Failed
    // The table's column of true errors S_n - I, where the integral is known.
    const plot::TrueErrorColumn& TrueErrorColumn() const { return trueError_; }
    // The poles of F/G, once the inputs are read.
    const std::vector<Extended>& Poles() const { return poles_; }

signals:
    void Changed();
    void RowAdded();

private:
    plot::RefinementRecord record_;
    plot::TrueErrorColumn trueError_;
    std::vector<Extended> poles_;
    State state_ = State::None;
    std::string result_, error_;
};

// Shows an SVG picture at the largest size that keeps its proportions.
class TPictureView : public QWidget {
public:
    explicit TPictureView(QWidget* parent = nullptr);
    ~TPictureView() override;
    // An empty picture shows `note` instead.
    void SetPicture(const QByteArray& svg, const QString& note = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* renderer_;
    QString note_;
};

class TForm2 : public QWidget {
    Q_OBJECT

public:
    // Follows `trace` from now on; `parent` is the main window, which owns it.
    TForm2(TCalculationTrace& trace, QWidget* parent);

    TPictureView* Picture = nullptr;
    QTableWidget* Table = nullptr;
    QSpinBox* ParabolaCount = nullptr;  // 0: the default count
    QPushButton* SaveSvgButton = nullptr;
    QPushButton* SavePngButton = nullptr;
    QLabel* Status = nullptr;

    // The SVG text shown; empty when there is no picture.
    const std::string& Svg() const { return svg_; }

    // The file dialogs of the two buttons: not modal, so the main window and
    // a running calculation go on while one is open.
    void SaveSvgClick();
    void SavePngClick();
    // Writes the picture now shown; an empty text, or a message saying why not.
    QString SaveSvg(const QString& path) const;
    QString SavePng(const QString& path) const;

protected:
    // A new locale: the numbers again, in its separator (the application has
    // read it before its windows hear of the change).
    void changeEvent(QEvent* event) override;

private:
    void Follow();      // the trace changed: a new picture, the table again
    void AddRow();      // the trace has a new row
    void Draw();        // the picture, from the trace and the count chosen
    void OpenDialog(QPointer<QFileDialog>& dialog, const QString& filter, const QString& suffix,
                    QString (TForm2::*save)(const QString&) const);

    TCalculationTrace& trace_;
    std::string svg_;
    int drawnDefault_ = 0;  // the default count the picture was drawn with
    QPointer<QFileDialog> svgDialog_, pngDialog_;
};

}  // namespace simps
