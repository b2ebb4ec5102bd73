// The window "Grafico": opened from the main window by its shortcut and by the
// result field's context menu, it follows every calculation (while it runs
// too), saves its picture, and never keeps the main window from working.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "GuiTest.h"
#include "Simps/Form2.h"
#include "numeric/DecimalSeparator.h"
#include "ui/Busy.h"

namespace simps {
namespace {

class Form2Test : public ::testing::Test {
protected:
    void SetUp() override {
        SetDecimalSeparator('.');
        ASSERT_TRUE(test::ShowActive(form));
    }

    void Type(TEdit* edit, const char* text) { test::TypeInto(edit, text); }
    void Calcola() { QTest::mouseClick(form.Button2, Qt::LeftButton); }
    QString CalcolaFails() { return test::CalcolaFails(form); }
    // F/G = 1/(x - t0) with f = 1, r = 1, t = `t` over [a, b].
    void Reciprocal(const char* a, const char* b, const char* t = "0") {
        Type(form.Edit8, "1");
        Type(form.Edit11, "1");
        Type(form.Edit12, t);
        Type(form.Edit2, a);
        Type(form.Edit3, b);
    }
    TForm2* OpenByShortcut() {
        QTest::keyClick(form.Edit2, Qt::Key_G, Qt::ControlModifier);
        EXPECT_NE(form.Form2(), nullptr);
        if (form.Form2() != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form.Form2()));
        }
        return form.Form2();
    }
    static QString Cell(const TForm2& graph, int row, int column) {
        const QTableWidgetItem* item = graph.Table->item(row, column);
        return item != nullptr ? item->text() : QString();
    }

    TForm1 form{nullptr, TLayoutSource{QString(), 16}};
};

// Waits until `window` is the active window, the one that the keys go to.
// (QTest::qWaitForWindowActive does not serve a dialog: a window counts as
// active for it while its transient parent is, before the dialog's own
// activation has been handled.)
bool WaitUntilActive(const QWidget* window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Saves through `dialog` as a person does: once it is the active window, the
// name goes into the field that holds the cursor, its file name field, and the
// dialog's "Save" (its button or Return) is given. QFileDialog::selectFile
// cannot stand in for that: it leaves a name field that has the focus alone,
// and whether the field has it yet would depend on when the event loop last
// ran.
void SaveAs(QFileDialog& dialog, const QString& path) {
    ASSERT_TRUE(WaitUntilActive(&dialog));
    auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(name, nullptr) << "the cursor is in the file name field";
    ASSERT_EQ(name->window(), &dialog);
    name->setText(path);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
}

// Whether `svg` is well-formed XML with a <desc>; its text.
QString WellFormedDescription(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    QString desc;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"desc") desc = reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return desc;
}

TEST_F(Form2Test, OpensByShortcutAndByTheResultFieldsContextMenu) {
    EXPECT_EQ(form.Form2(), nullptr) << "made only when asked for";
    TForm2* graph = OpenByShortcut();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_EQ(graph->windowTitle(), "Grafico");
    EXPECT_TRUE(graph->isWindow());
    EXPECT_EQ(graph->windowModality(), Qt::NonModal);
    graph->close();
    ASSERT_FALSE(graph->isVisible());

    QContextMenuEvent event(QContextMenuEvent::Mouse, form.Edit5->rect().center(),
                            form.Edit5->mapToGlobal(form.Edit5->rect().center()));
    QApplication::sendEvent(form.Edit5, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    QAction* show = menu->findChild<QAction*>(QStringLiteral("ShowForm2"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text(), "Grafico");
    bool copyKept = false;  // the field's own entries stay
    for (QAction* action : menu->actions()) copyKept = copyKept || action->text().contains(QStringLiteral("Copy"));
    EXPECT_TRUE(copyKept);
    menu->close();
    show->trigger();
    EXPECT_EQ(form.Form2(), graph) << "one window, shown again";
    EXPECT_TRUE(graph->isVisible());
}

// The texts of the rows from MPFR (the refinement's own tests say how).
TEST_F(Form2Test, FollowsTheLastCalculation) {
    TForm2* graph = OpenByShortcut();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->Table->rowCount(), 0);
    EXPECT_TRUE(graph->Svg().empty());

    Reciprocal("1", "2");
    Calcola();
    EXPECT_EQ(form.Edit5->text(), "0.69");
    ASSERT_EQ(graph->Table->rowCount(), 2);
    EXPECT_EQ(Cell(*graph, 0, 0), "4");
    EXPECT_EQ(Cell(*graph, 0, 1), "0.693253968253968254");
    EXPECT_EQ(Cell(*graph, 0, 2), "");
    EXPECT_EQ(Cell(*graph, 1, 0), "8");
    EXPECT_EQ(Cell(*graph, 1, 1), "0.693154530654530655");
    EXPECT_EQ(Cell(*graph, 1, 2), "-9.94375994375994556E-5");
    // S_n - ln 2, with ln 2 = 0.693147180559945309417232...
    EXPECT_EQ(Cell(*graph, 0, 4), "0.000106787694022945");
    EXPECT_EQ(Cell(*graph, 1, 4), "7.35009458534514E-6");
    EXPECT_EQ(graph->Status->text(), "INTEGRALE = 0.69");
    const QString desc = WellFormedDescription(QByteArray::fromStdString(graph->Svg()));
    EXPECT_TRUE(desc.contains(QStringLiteral("is 0.69."))) << desc.toStdString();
    EXPECT_EQ(graph->Picture->accessibleDescription(), desc);

    // A new locale's separator: the numbers are written again.
    SetDecimalSeparator(',');
    QEvent localeChange(QEvent::LocaleChange);
    QApplication::sendEvent(graph, &localeChange);
    EXPECT_EQ(Cell(*graph, 1, 1), "0,693154530654530655");
    EXPECT_NE(graph->Svg().find("INTEGRALE = 0.69"), std::string::npos) << "the result as the main window shows it";
    EXPECT_NE(graph->Svg().find("a = 1 \u00B7 b = 2"), std::string::npos);
    EXPECT_NE(graph->Svg().find(">1,2<"), std::string::npos) << "an axis number";
    SetDecimalSeparator('.');
    QApplication::sendEvent(graph, &localeChange);

    Type(form.Edit4, "1e-14");
    Calcola();
    ASSERT_EQ(graph->Table->rowCount(), 11);
    EXPECT_EQ(Cell(*graph, 10, 0), "4096");
    EXPECT_EQ(graph->Status->text(), "INTEGRALE = 0.69314718055995");

    Type(form.Edit7, "abc");
    EXPECT_EQ(CalcolaFails(), "'abc' is not a valid floating point value.");
    EXPECT_EQ(graph->Table->rowCount(), 0);
    EXPECT_TRUE(graph->Svg().empty()) << "no inputs, no picture";
    EXPECT_EQ(graph->Status->text(), "Errore: 'abc' is not a valid floating point value.");

    Type(form.Edit7, "0");
    Type(form.Edit2, "0");  // 1/x from its pole
    EXPECT_EQ(CalcolaFails(), "Floating point division by zero.");
    EXPECT_EQ(graph->Table->rowCount(), 0);
    const QByteArray svg = QByteArray::fromStdString(graph->Svg());
    EXPECT_TRUE(WellFormedDescription(svg).contains(QStringLiteral("G(x) is zero at x = 0")));
    EXPECT_TRUE(svg.contains("INTEGRALE: Floating point division by zero"));
}

TEST_F(Form2Test, ShowsTheRowsWhileTheCalculationRuns) {
    TForm2* graph = OpenByShortcut();
    ASSERT_NE(graph, nullptr);
    Reciprocal("-1", "2");  // across the pole: it runs long
    Type(form.Edit4, "1e-14");
    int rowsSeen = 0;
    QString statusSeen;
    bool pictureSeen = false;
    test::PaintCounter counter([] { return TBusyScope::Active(); });
    graph->Table->viewport()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    auto watch = std::make_shared<std::function<void()>>();
    *watch = [&, watch] {
        rowsSeen = graph->Table->rowCount();
        if (rowsSeen < 12 && clock.elapsed() < 60000) {
            QTimer::singleShot(20, *watch);
            return;
        }
        statusSeen = graph->Status->text();
        pictureSeen = graph->Svg().find("class=\"pole\"") != std::string::npos;
        QTest::keyClick(form.Button2, Qt::Key_Escape);
        *watch = nullptr;
    };
    QTimer::singleShot(20, *watch);
    EXPECT_EQ(CalcolaFails(), "Calculation cancelled.");
    EXPECT_GE(rowsSeen, 12);
    EXPECT_EQ(statusSeen, QString::fromUtf8("Calcolo in corso\u2026"));
    EXPECT_TRUE(pictureSeen) << "the pole is drawn while the calculation runs";
    EXPECT_GT(counter.paints, 0) << "the table painted while the calculation ran";
    EXPECT_GE(graph->Table->rowCount(), rowsSeen) << "the rows up to the cancel stay";
    EXPECT_EQ(graph->Status->text(), "Errore: Calculation cancelled.");
}

TEST_F(Form2Test, SavesSvgAndPngWithoutBlockingTheMainWindow) {
    TForm2* graph = OpenByShortcut();
    ASSERT_NE(graph, nullptr);
    Reciprocal("0.5", "1", "-0.3");
    Type(form.Edit4, "1e-3");
    Calcola();
    EXPECT_EQ(form.Edit5->text(), "1.253") << "the integral of 1/(x - 0.3) over [0.5, 1] is ln 3.5 = 1.25276...";
    ASSERT_FALSE(graph->Svg().empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QTest::mouseClick(graph->SaveSvgButton, Qt::LeftButton);
    auto* dialog = graph->findChild<QFileDialog*>(QStringLiteral("SaveDialogSVG"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(WaitUntilActive(dialog)) << "the dialog comes to the front";

    // With the dialog open and in front the main window calculates as ever, and the picture follows.
    Type(form.Edit12, "0");
    Type(form.Edit2, "1");
    Type(form.Edit3, "2");
    Calcola();
    EXPECT_EQ(form.Edit5->text(), "0.693") << "ln 2 = 0.693147...";
    EXPECT_NE(graph->Svg().find("INTEGRALE = 0.693"), std::string::npos);
    EXPECT_TRUE(dialog->isVisible());

    const QString svgPath = dir.filePath(QStringLiteral("picture.svg"));
    SaveAs(*dialog, svgPath);
    QFile svgFile(svgPath);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly)) << "not written";
    const QByteArray saved = svgFile.readAll();
    EXPECT_EQ(saved.toStdString(), graph->Svg());
    EXPECT_TRUE(WellFormedDescription(saved).contains(QStringLiteral("is 0.693.")));
    EXPECT_EQ(graph->Status->text(), QStringLiteral("Salvato in ") + svgPath);

    QTest::mouseClick(graph->SavePngButton, Qt::LeftButton);
    auto* pngDialog = graph->findChild<QFileDialog*>(QStringLiteral("SaveDialogPNG"));
    ASSERT_NE(pngDialog, nullptr);
    const QString pngPath = dir.filePath(QStringLiteral("picture"));  // the suffix is added
    SaveAs(*pngDialog, pngPath);
    const QImage image(pngPath + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull()) << "no PNG written";
    EXPECT_EQ(image.size(), QSize(2 * plot::kPictureWidth, 2 * plot::kPictureHeight));
    int bluish = 0, white = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            white += c == Qt::white;
            bluish += c.blue() > c.red() + 40 && c.blue() > 150;
        }
    EXPECT_GT(bluish, 500) << "the positive area is drawn";
    EXPECT_GT(white, 10000);

    EXPECT_TRUE(graph->SaveSvg(dir.filePath(QStringLiteral("no/such/folder.svg"))).startsWith("Impossibile scrivere"));
}

TEST_F(Form2Test, ChosenParabolas) {
    TForm2* graph = OpenByShortcut();
    ASSERT_NE(graph, nullptr);
    Reciprocal("1", "2");
    Type(form.Edit4, "1e-14");
    Calcola();
    auto nodes = [graph] {
        const std::string& svg = graph->Svg();
        int count = 0;
        for (std::size_t at = 0; (at = svg.find("class=\"node\"", at)) != std::string::npos; ++at) ++count;
        return count;
    };
    EXPECT_EQ(nodes(), 33) << "by default 32 subintervals";
    graph->ParabolaCount->setValue(6);
    EXPECT_EQ(nodes(), 7);
    graph->ParabolaCount->setValue(7);  // typed: the next even count
    EXPECT_EQ(graph->ParabolaCount->value(), 8);
    EXPECT_EQ(nodes(), 9);
    graph->ParabolaCount->setValue(0);
    EXPECT_EQ(graph->ParabolaCount->text(), "automatico");
    EXPECT_EQ(nodes(), 33);
}

TEST(Form2Ending, ClosingTheMainWindowWithTheGraphOpenEndsWithCodeZero) {
    TForm1* form = nullptr;
    Application->CreateMainWindow(form, TLayoutSource{QString(), 16});
    QPointer<TForm2> graph;
    QTimer::singleShot(0, form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->Edit2, Qt::Key_G, Qt::ControlModifier);
        graph = form->Form2();
        QTimer::singleShot(100, form, [&] { form->windowHandle()->close(); });
    });
    EXPECT_EQ(Application->RunEventLoop(), 0);
    EXPECT_FALSE(graph.isNull()) << "it was open";
    Application->DestroyMainWindow();
    EXPECT_TRUE(graph.isNull()) << "it goes with the main window";
}

}  // namespace
}  // namespace simps
