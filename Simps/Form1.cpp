#include "Simps/Form1.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>

#include "Simps/Form2.h"
#include "command/CalculationSession.h"
#include "command/FieldDescription.h"
#include "numeric/DecimalSeparator.h"
#include "ui/Accessible.h"
#include "ui/Application.h"
#include "ui/Busy.h"
#include "ui/MemoryReserve.h"

namespace simps {

TForm1* Form1 = nullptr;

namespace {

// The edit field that holds `field` (building the form found every one).
TEdit* EditOf(const TForm1& form, Field field) {
    const std::string_view name = ControlNameOf(field);
    return form.findChild<TEdit*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace

TForm1::TForm1(QWidget* parent, const TLayoutSource& source) : TForm(parent) {
    LoadLayout(QStringLiteral("TForm1"), source);
    Bind(Label1, "Label1");
    Bind(Edit2, "Edit2");
    Bind(Button1, "Button1");
    Bind(Label3, "Label3");
    Bind(Button2, "Button2");
    Bind(Label4, "Label4");
    Bind(Label5, "Label5");
    Bind(Label6, "Label6");
    Bind(Edit3, "Edit3");
    Bind(Edit4, "Edit4");
    Bind(Label7, "Label7");
    Bind(Edit5, "Edit5");
    Bind(Label8, "Label8");
    Bind(Label2, "Label2");
    Bind(Label9, "Label9");
    Bind(Edit1, "Edit1");
    Bind(Label10, "Label10");
    Bind(Edit6, "Edit6");
    Bind(Label11, "Label11");
    Bind(Edit7, "Edit7");
    Bind(Label12, "Label12");
    Bind(Edit8, "Edit8");
    Bind(Label13, "Label13");
    Bind(Edit9, "Edit9");
    Bind(Label14, "Label14");
    Bind(Edit10, "Edit10");
    Bind(Label15, "Label15");
    Bind(Edit11, "Edit11");
    Bind(Label16, "Label16");
    Bind(Edit12, "Edit12");

    trace_ = std::make_unique<TCalculationTrace>();
    auto* graph = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    connect(graph, &QShortcut::activated, this, &TForm1::ShowForm2);
    Edit5->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit5, &QWidget::customContextMenuRequested, this, &TForm1::Edit5ContextMenu);
    DescribeFields();
}

void TForm1::DescribeFields() {
    const char separator = DecimalSeparator();
    for (Field field : kFields)
        EditOf(*this, field)->setAccessibleDescription(QString::fromStdString(FieldDescription(field, separator)));
}

void TForm1::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    // The application reads the separator again before its windows hear of a
    // new locale.
    if (event->type() == QEvent::LocaleChange) DescribeFields();
}

TForm1::~TForm1() { delete form2_; }  // before the trace it follows

TForm::THandler TForm1::MethodAddress(const QString& name) {
    if (name == u"Button1Click") return [this](QObject* sender) { Button1Click(sender); };
    if (name == u"Button2Click") return [this](QObject* sender) { Button2Click(sender); };
    return {};
}

void TForm1::Button1Click(QObject*) { RequestQuit(); }

void TForm1::ShowForm2() {
    if (form2_ == nullptr) {
        form2_ = new TForm2(*trace_, this);
        // Beside the main window, right or left, where the screen has room.
        const QRect outer = frameGeometry();
        const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect area = screen->availableGeometry();
            const int top = std::max(area.top(), std::min(outer.top(), area.bottom() - form2_->height()));
            const int right = outer.right() + 8, left = outer.left() - 8 - form2_->width();
            if (right + form2_->width() <= area.right() + 1)
                form2_->move(right, top);
            else if (left >= area.left())
                form2_->move(left, top);
        }
    }
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
}

void TForm1::Edit5ContextMenu(const QPoint& position) {
    QMenu* menu = Edit5->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* graph = menu->addAction(QStringLiteral("Grafico"), this, &TForm1::ShowForm2);
    graph->setObjectName(QStringLiteral("ShowForm2"));
    graph->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));  // shown beside it; the form's shortcut acts
    menu->popup(Edit5->mapToGlobal(position));
}

namespace {

// The command's fields are the window's edit fields.
class FormFields : public CalculatorFields {
public:
    explicit FormFields(TForm1& form) : form_(form) {}

    std::string Text(Field field) const override {
        const TEdit* edit = EditOf(form_, field);
        return FieldText(edit->Text(), edit->Full());
    }
    void SetText(Field field, std::string_view text) override { EditOf(form_, field)->SetText(text); }

private:
    TForm1& form_;
};

// Memory that ran out while a field was read or written (inside Qt, where the
// memory reserve let the allocation succeed) ends the command right there.
class MemoryCheckedFields : public CalculatorFields {
public:
    explicit MemoryCheckedFields(CalculatorFields& fields) : fields_(fields) {}

    std::string Text(Field field) const override {
        std::string text = fields_.Text(field);
        CheckMemory();
        return text;
    }
    void SetText(Field field, std::string_view text) override {
        fields_.SetText(field, text);
        CheckMemory();
    }

private:
    CalculatorFields& fields_;
};

// Lines of at most about 80 characters, broken at spaces.
QString Wrapped(const std::vector<std::string>& lines) {
    constexpr qsizetype kWidth = 80;
    QStringList out;
    for (const std::string& line : lines) {
        QString rest = QString::fromStdString(line);
        while (rest.size() > kWidth) {
            qsizetype cut = rest.lastIndexOf(u' ', kWidth);
            if (cut <= 0) cut = rest.indexOf(u' ', kWidth);
            if (cut <= 0) break;
            out << rest.left(cut);
            rest = rest.mid(cut + 1);
        }
        out << rest;
    }
    return out.join(u'\n');
}

// What the window shows of a calculation while it runs: what is known
// exactly goes into the result field's tooltip as soon as the inputs are read
// (and stays there when the calculation ends with an error); a long
// calculation of an integral that does not exist says why in that tooltip
// once the wait cursor would appear; every step goes to the window "Grafico"
// through the trace; the busy scope's events are handled between stretches
// of work.
class WindowView final : public CalculationView {
public:
    static constexpr qint64 kWarnAfterMs = 250;

    WindowView(TBusyScope& busy, TEdit& result, TCalculationTrace& trace) : busy_(busy), result_(result), trace_(trace) {
        clock_.start();
    }

    void Begun(const CalculationSession&) override { emit trace_.Changed(); }
    void InputsRead(const CalculationSession& session) override {
        const QString summary = Wrapped({session.ExactSummary()});
        result_.setToolTip(summary);
        if (session.integral()->verdict != exact::Verdict::Value) warning_ = summary;
        emit trace_.Changed();
    }
    void RowAdded(const CalculationSession&, std::size_t) override { emit trace_.RowAdded(); }
    bool Continue(std::int32_t) override {
        if (!warned_ && !warning_.isEmpty() && clock_.elapsed() >= kWarnAfterMs) {
            warned_ = true;
            QToolTip::showText(result_.mapToGlobal(QPoint(0, result_.height())), warning_, &result_);
            Announce(*result_.window(), warning_);  // and a screen reader says it
        }
        return busy_.Continue();
    }
    void Ended(const CalculationSession&) override { emit trace_.Changed(); }

private:
    TBusyScope& busy_;
    TEdit& result_;
    TCalculationTrace& trace_;
    QElapsedTimer clock_;
    QString warning_;
    bool warned_ = false;
};

}  // namespace

void TForm1::Button2Click(QObject*) {
    if (TBusyScope::Active()) return;  // never entered twice
    TBusyScope busy({Button1});  // "ESCI" ends the program even now
    FormFields formFields(*this);
    MemoryCheckedFields fields(formFields);
    WindowView view(busy, *Edit5, *trace_);
    CalculationSession& session = trace_->session();
    // An error stays in the window "Grafico"; the trap reports it.
    if (!session.Run(fields, view)) session.RethrowError();
    Edit5->setToolTip(Wrapped(session.ResultTooltip()));
    // A screen reader says the result where the user is; an error is said by its box.
    Announce(*this, Edit5->accessibleName() + QStringLiteral(": ") + Edit5->text());
}

}  // namespace simps
