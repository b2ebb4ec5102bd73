/*
 * Scales an SVG picture into a widget, and builds a window that shows this picture above a table
 * of calculation rows. Both come from the session inside the trace: Changed leads to Follow, which
 * refills the table and draws, while RowAdded appends a single row and redraws only when the
 * automatic parabola count has moved. Draw keeps the SVG text in svg_, and both save methods write
 * from that text, so a file holds the last drawn picture and not a copy of the screen.
 */
#include "Simps/Form2.h"

#include <iterator>

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include "numeric/Errors.h"

namespace simps {

// ---------------------------------------------------------------------------

namespace {

// The <desc> of an SVG document: what the picture shows, in words.
QString DescriptionOf(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    while (reader.readNextStartElement()) {
        // Going on without skipping steps into the root, so the next start element is its first
        // child. Other children are skipped whole, so a desc nested inside a group is not found.
        if (reader.name() == u"svg") continue;
        if (reader.name() == u"desc") return reader.readElementText();
        reader.skipCurrentElement();
    }
    return {};
}

}  // namespace

// The renderer is a child of the widget, which deletes it; the destructor has nothing to do.
TPictureView::TPictureView(QWidget* parent) : QWidget(parent), renderer_(new QSvgRenderer(this)) {
    setMinimumSize(400, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Grafico"));
}

TPictureView::~TPictureView() = default;

void TPictureView::SetPicture(const QByteArray& svg, const QString& note) {
    // A note has priority in paintEvent, so passing an SVG together with a note shows the note.
    // The default empty note clears the one left by an earlier call.
    note_ = note;
    if (svg.isEmpty()) {
        renderer_->load(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
        setAccessibleDescription(note);
    } else {
        renderer_->load(svg);
        setAccessibleDescription(DescriptionOf(svg));
    }
    update();
}

void TPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!note_.isEmpty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, note_);
        return;
    }
    const QSizeF size = renderer_->defaultSize();
    // Nothing but the white background is painted when the renderer has no size to scale from.
    if (size.isEmpty()) return;
    // The smaller of the two ratios wins and the rest becomes equal margins. An 800 by 600 picture
    // in a 400 by 260 widget is drawn about 346.7 by 260, with its corner at x = 26.7, y = 0.
    QSizeF target = size.scaled(QSizeF(rect().size()), Qt::KeepAspectRatio);
    const QPointF corner((width() - target.width()) / 2, (height() - target.height()) / 2);
    renderer_->render(&painter, QRectF(corner, target));
}

// ---------------------------------------------------------------------------

namespace {

constexpr int kPngScale = 2;  // PNG pixels per picture unit

QString Italian(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TForm2::TForm2(TCalculationTrace& trace, QWidget* parent) : QWidget(parent, Qt::Window), trace_(trace) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Grafico"));
    // Closing only hides the window, so the pointer held by the main window stays valid and the
    // same window can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Picture = new TPictureView;
    Picture->setObjectName(QStringLiteral("Picture"));

    Table = new QTableWidget(0, static_cast<int>(std::size(plot::kTableColumns)));
    Table->setObjectName(QStringLiteral("Table"));
    Table->setAccessibleName(Italian("Tabella dei raffinamenti"));
    // Every column of the table; the last one, the true error, stays empty
    // where the integral is not known.
    QStringList headings;
    // The headings come from the same array that set the column count, so the two cannot differ.
    for (const plot::TableColumn& column : plot::kTableColumns) headings << Italian(column.window);
    Table->setHorizontalHeaderLabels(headings);
    Table->verticalHeader()->setVisible(false);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(Picture);
    splitter->addWidget(Table);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({560, 200});

    auto* countLabel = new QLabel(Italian("Parabole di Simpson, n ="));
    ParabolaCount = new QSpinBox;
    ParabolaCount->setObjectName(QStringLiteral("ParabolaCount"));
    // The minimum has to stay 0: a spin box shows its special text at its minimum, and Draw and
    // AddRow take 0 as the automatic count.
    ParabolaCount->setRange(0, plot::kMaxParabolas);
    ParabolaCount->setSingleStep(2);
    ParabolaCount->setSpecialValueText(Italian("automatico"));
    ParabolaCount->setAccessibleName(Italian("Parabole di Simpson, n"));
    countLabel->setBuddy(ParabolaCount);
    SaveSvgButton = new QPushButton(Italian("Salva SVG\u2026"));
    SaveSvgButton->setObjectName(QStringLiteral("SaveSvgButton"));
    SavePngButton = new QPushButton(Italian("Salva PNG\u2026"));
    SavePngButton->setObjectName(QStringLiteral("SavePngButton"));
    Status = new QLabel;
    Status->setObjectName(QStringLiteral("Status"));
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* controls = new QHBoxLayout;
    controls->addWidget(countLabel);
    controls->addWidget(ParabolaCount);
    controls->addStretch(1);
    controls->addWidget(SaveSvgButton);
    controls->addWidget(SavePngButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(controls);
    layout->addWidget(Status);
    resize(780, 800);

    connect(&trace_, &TCalculationTrace::Changed, this, &TForm2::Follow);
    connect(&trace_, &TCalculationTrace::RowAdded, this, &TForm2::AddRow);
    connect(ParabolaCount, &QSpinBox::valueChanged, this, [this](int value) {
        if (value % 2 != 0) {  // typed: the next even count
            // Typing 5 sets 6, and that change emits valueChanged again, which does the drawing.
            // Returning here avoids drawing for the odd count as well.
            ParabolaCount->setValue(value + 1);
            return;
        }
        Draw();
    });
    connect(SaveSvgButton, &QPushButton::clicked, this, [this] { SaveSvgClick(); });
    connect(SavePngButton, &QPushButton::clicked, this, [this] { SavePngClick(); });
    // The window may be made after a calculation has begun or ended, so it catches up with the
    // trace at once.
    Follow();
}

void TForm2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) Follow();
}

void TForm2::Follow() {
    // AddRow takes the next index from the table's own row count, so the table must be emptied for
    // the refill to start at row 0.
    Table->setRowCount(0);
    for (std::size_t i = 0; i < trace_.session().record().rows().size(); ++i) AddRow();
    Draw();
}

void TForm2::AddRow() {
    const CalculationSession& session = trace_.session();
    const int row = Table->rowCount();
    // The table may already hold every recorded row, for instance when Follow has copied them.
    // With 5 rows recorded and 5 shown, the call does nothing.
    if (static_cast<std::size_t>(row) >= session.record().rows().size()) return;
    const std::vector<std::string> cells = session.TableCells(static_cast<std::size_t>(row));
    Table->insertRow(row);
    for (std::size_t column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(QString::fromStdString(cells[column]));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Table->setItem(row, static_cast<int>(column), item);
    }
    // Keeps the newest refinement in view while a calculation runs.
    Table->scrollToItem(Table->item(row, 0));
    // The default count of parabolas grows with the counts computed.
    if (ParabolaCount->value() == 0 && session.InputsKnown() &&
        plot::DefaultParabolas(session.inputs(), session.record().LastCount()) != drawnDefault_)
        Draw();
}

// Sets the status line from the session's state, then chooses picture or note by whether the
// inputs are known. A failed calculation that had read its inputs therefore still gets a picture,
// beside its error text.
void TForm2::Draw() {
    const CalculationSession& session = trace_.session();
    switch (session.state()) {
        case CalculationSession::State::None:
            Status->setText(Italian("Nessun calcolo: premere \u00ABCalcola\u00BB nella finestra principale."));
            break;
        case CalculationSession::State::Running:
            Status->setText(Italian("Calcolo in corso\u2026"));
            break;
        case CalculationSession::State::Done:
            Status->setText(QStringLiteral("INTEGRALE = ") + QString::fromStdString(session.outcome().text));
            break;
        case CalculationSession::State::Failed:
            Status->setText(Italian("Errore: ") + QString::fromStdString(Sentence(session.error().message)));
            break;
    }
    if (!session.InputsKnown()) {
        // An empty svg_ makes both save methods refuse, so an earlier calculation's picture cannot
        // be saved under the new status.
        svg_.clear();
        Picture->SetPicture({}, session.state() == CalculationSession::State::None
                                    ? Italian("Il grafico segue l\u2019ultimo calcolo.")
                                    : Italian("Nessun grafico: il calcolo \u00E8 finito prima di leggere i dati."));
        return;
    }
    const plot::PictureRequest request = session.Picture(ParabolaCount->value());
    // Stored for AddRow, which compares it with the default for the newest count and skips the
    // redraw while the two agree. It is updated even when the user has chosen a count.
    drawnDefault_ = plot::DefaultParabolas(request.problem, request.lastCount);
    svg_ = plot::PictureSvg(request);
    Picture->SetPicture(QByteArray::fromStdString(svg_));
}

void TForm2::OpenDialog(QPointer<QFileDialog>& dialog, const QString& filter, const QString& suffix,
                        QString (TForm2::*save)(const QString&) const) {
    // The dialog deletes itself on close and the QPointer then turns null, so the next click
    // builds a new one. While it is still open, a click just brings it to the front. The pointer
    // is taken by reference so that the member itself is set.
    if (dialog == nullptr) {
        dialog = new QFileDialog(this, Italian("Salva il grafico"), QString(), filter);
        dialog->setObjectName(QStringLiteral("SaveDialog") + suffix.toUpper());
        dialog->setOption(QFileDialog::DontUseNativeDialog);  // Qt's own: input as every window's
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(suffix);
        dialog->setWindowModality(Qt::NonModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this, [this, save](const QString& path) {
            // Runs when the file is chosen, not when the dialog opens, so it saves the picture
            // drawn by then, even one from a later calculation.
            const QString failure = (this->*save)(path);
            Status->setText(failure.isEmpty() ? Italian("Salvato in ") + path : failure);
        });
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TForm2::SaveSvgClick() { OpenDialog(svgDialog_, QStringLiteral("SVG (*.svg)"), QStringLiteral("svg"), &TForm2::SaveSvg); }

void TForm2::SavePngClick() { OpenDialog(pngDialog_, QStringLiteral("PNG (*.png)"), QStringLiteral("png"), &TForm2::SavePng); }

QString TForm2::SaveSvg(const QString& path) const {
    if (svg_.empty()) return Italian("Nessun grafico da salvare.");
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(svg_.data(), static_cast<qint64>(svg_.size()));
        // QSaveFile writes to a temporary file and replaces the target only in commit, which also
        // fails if an earlier write failed. An existing file thus survives an unsuccessful save.
        if (file.commit()) return {};
    }
    return Italian("Impossibile scrivere ") + path + QStringLiteral(": ") + file.errorString();
}

QString TForm2::SavePng(const QString& path) const {
    if (svg_.empty()) return Italian("Nessun grafico da salvare.");
    QImage image(plot::kPictureWidth * kPngScale, plot::kPictureHeight * kPngScale, QImage::Format_RGB32);
    // The format has no alpha channel and a new QImage is uninitialized, so the background must be
    // filled before drawing.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is written.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(QByteArray::fromStdString(svg_));
        // Without a target rectangle the picture fills the whole image, which is what enlarges it
        // by kPngScale.
        renderer.render(&painter);
    }
    // Naming the format gives a PNG whatever suffix the path has.
    QImageWriter writer(path, "png");
    if (writer.write(image)) return {};
    return Italian("Impossibile scrivere ") + path + QStringLiteral(": ") + writer.errorString();
}

}  // namespace simps
