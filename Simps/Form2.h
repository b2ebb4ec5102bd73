#pragma once
// The window "Grafico": the picture of the last calculation (F/G, the areas,
// the poles, the Simpson parabolas) and its table of refinements. It follows
// every calculation of the main window as it runs, never blocks it, and
// saves the picture as SVG or PNG.

#include <string>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "command/CalculationSession.h"

class QFileDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QSvgRenderer;
class QTableWidget;

namespace simps {

// The main window's last calculation, which the window "Grafico" follows:
// the session that runs it, and a signal at each of its steps, on the
// calculating (user-interface) thread.
class TCalculationTrace : public QObject {
    Q_OBJECT

public:
    CalculationSession& session() { return session_; }
    const CalculationSession& session() const { return session_; }

signals:
    // A calculation began, read its inputs, or ended.
    void Changed();
    // The table has a new row.
    void RowAdded();

private:
    CalculationSession session_;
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
