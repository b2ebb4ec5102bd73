// The main window built from its description matches the window's tables,
// and the layout scales by T / 16.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QXmlStreamReader>

#include "GuiTest.h"
#include "layout/MulDiv.h"
#include "ui/Screen.h"

namespace simps {
namespace {

// QColor compares the colour model as well as the channels, so these match only palette entries
// that are RGB colours too.
const QColor clTeal(0, 128, 128), clMaroon(128, 0, 0), clSilver(192, 192, 192), clRed(255, 0, 0),
    clAqua(0, 255, 255), clNavy(0, 0, 128), clWhite(255, 255, 255), clBlue(0, 0, 255);

// What a row expects of a widget's font. A negative height is a pixel size with its sign turned,
// so -19 means 19 pixels. Bold is not a column, because ExpectFont asks it of every widget it
// checks.
struct Font {
    QColor color;
    int height;  // 0: the form's font
    bool underline = false;
};
// Height 0 makes ExpectFont look for 13 pixels at any text height. Rows with this font are also
// the ones whose size stays the same when the layout scales.
const Font kFormFont{clMaroon, 0};

// One label as the description stores it: its rectangle in pixels at text height 16, the caption
// in UTF-8, the background colour and the font.
struct LabelRow {
    const char* name;
    int left, top, width, height;
    const char* caption;
    QColor color;
    Font font;
};

// The order of the rows counts. FieldsAreBoundByNameInDeclaredOrder compares it with the order in
// which the children were created, which is why Label2 stands between Label8 and Label9.
const LabelRow kLabels[] = {
    {"Label1", 112, 40, 273, 20, "INTEGRALE di F(x)/G(x), x in [a,b]", clSilver, {clMaroon, -16}},
    {"Label3", 8, 384, 128, 24, "INTEGRALE=", clSilver, {clRed, -19}},
    {"Label4", 168, 8, 167, 24, "ZEFIRAN MOLDU", clSilver, {clMaroon, -19}},
    {"Label5", 40, 168, 18, 16, "a=", clAqua, kFormFont},
    {"Label6", 192, 168, 18, 16, "b=", clAqua, kFormFont},
    {"Label7", 40, 208, 317, 24, "Precisione Epsilon (1E-2..1E-14)=", clAqua, {clNavy, -19}},
    {"Label8", 144, 240, 154, 20, "Metodo di Simpson", clWhite, {clRed, -16}},
    {"Label2", 96, 64, 431, 24, "F(x)=cx^3+dx^2+ex+f  ,  G(x)=px^3+qx^2+rx+t", clSilver, {clRed, -19}},
    {"Label9", 48, 96, 17, 16, "c=", clAqua, kFormFont},
    {"Label10", 120, 96, 18, 16, "d=", clAqua, kFormFont},
    {"Label11", 200, 96, 18, 16, "e=", clAqua, kFormFont},
    {"Label12", 264, 96, 13, 16, "f=", clAqua, kFormFont},
    {"Label13", 48, 128, 18, 16, "p=", clAqua, kFormFont},
    {"Label14", 120, 128, 18, 16, "q=", clAqua, kFormFont},
    {"Label15", 200, 128, 14, 16, "r=", clAqua, kFormFont},
    {"Label16", 264, 128, 13, 16, "t=", clAqua, kFormFont},
};

// One edit or button. For an edit the height is the stored one, which only
// DescriptionStoresEveryRectangle compares directly; the tests of a built form expect the height
// that follows from the font instead.
struct ControlRow {
    const char* name;
    int left, top, width, height, tabOrder;
    const char* role;       // edits: the accessible name; buttons: the caption
    QColor color;           // invalid: the standard window colour
    Font font;
    const char* cursor;     // buttons
};

// Sorted by tabOrder, which is also the order of creation after the labels. A new control needs a
// row here, a place in KeyboardTest's order, and a higher count of stored rectangles below.
const ControlRow kControls[] = {
    {"Edit2", 56, 160, 121, 24, 0, "a, lower limit", clWhite, {clRed, -13}, nullptr},
    {"Button1", 32, 432, 65, 33, 1, "ESCI", QColor(), {clRed, -19, true}, "crHSplit"},
    {"Button2", 144, 272, 105, 33, 2, "Calcola", QColor(), {clMaroon, -24}, "crHelp"},
    {"Edit3", 211, 160, 134, 24, 3, "b, upper limit", clWhite, {clRed, -13}, nullptr},
    {"Edit4", 360, 208, 65, 24, 4, "eps, precision", clWhite, {clRed, -13}, nullptr},
    {"Edit5", 136, 376, 201, 32, 5, "result", clWhite, {clBlue, -19}, nullptr},
    {"Edit1", 64, 88, 41, 24, 6, "c, coefficient of x³ in F", QColor(), kFormFont, nullptr},
    {"Edit6", 136, 88, 49, 24, 7, "d, coefficient of x² in F", QColor(), kFormFont, nullptr},
    {"Edit7", 216, 88, 41, 24, 8, "e, coefficient of x in F", QColor(), kFormFont, nullptr},
    {"Edit8", 280, 88, 41, 24, 9, "f, constant term of F", QColor(), kFormFont, nullptr},
    {"Edit9", 64, 120, 41, 24, 10, "p, coefficient of x³ in G", QColor(), kFormFont, nullptr},
    {"Edit10", 136, 120, 49, 24, 11, "q, coefficient of x² in G", QColor(), kFormFont, nullptr},
    {"Edit11", 216, 120, 41, 24, 12, "r, coefficient of x in G", QColor(), kFormFont, nullptr},
    {"Edit12", 280, 120, 41, 24, 13, "t, constant term of G", QColor(), kFormFont, nullptr},
};

QRect Bounds(int left, int top, int width, int height) { return QRect(left, top, width, height); }

// Turns a row's height into pixels, -16 into 16 and 0 into the form's 13, and compares it with the
// font the widget asks for. The family compared is likewise the requested one, so the check holds
// on a machine that substitutes another font when drawing.
void ExpectFont(const QWidget& w, const Font& expected, const char* name) {
    SCOPED_TRACE(name);
    const int pixels = expected.height != 0 ? -expected.height : 13;
    EXPECT_EQ(w.font().family(), QStringLiteral("MS Sans Serif"));  // requested as is
    EXPECT_EQ(w.font().pixelSize(), pixels);
    EXPECT_TRUE(w.font().bold());
    EXPECT_EQ(w.font().underline(), expected.underline);
}

// Fixture for the tests that build a form. Whole points turn into pixels by the screen's
// resolution, 10 pt being 10 · 96 / 72 = 13 pixels at 96 per inch, so on another screen the
// expected font sizes would not hold and each test stops in SetUp.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Screen->PixelsPerInch(), 96) << "the tables are for 96 pixels per inch"; }
};

TEST_F(LayoutTest, FormPropertiesAreTheDescriptions) {
    TForm1 form(nullptr, {QString(), 16});
    EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form.Caption(), QStringLiteral("INTEGRALE-Simpson"));
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), Bounds(483, 175, 640, 522));
    EXPECT_EQ(form.Color(), clTeal);
    EXPECT_EQ(form.FontColor(), clMaroon);
    EXPECT_EQ(form.palette().color(QPalette::Text), clMaroon);
    ExpectFont(form, kFormFont, "Form1");
    EXPECT_EQ(form.PixelsPerInch(), 96);
    EXPECT_EQ(form.TextHeight(), 16);
    // Building the form must not show it; the tests that need a visible window call ShowActive
    // themselves.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(LayoutTest, LabelsAreTheDescriptionsAtTextHeight16) {
    TForm1 form(nullptr, {QString(), 16});
    for (const LabelRow& row : kLabels) {
        SCOPED_TRACE(row.name);
        // Looked up by object name and not through the form's fields, so a field bound to the
        // wrong label can't hide a wrong rectangle. The fields have their own test below.
        auto* label = form.findChild<TLabel*>(row.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), Bounds(row.left, row.top, row.width, row.height));
        EXPECT_EQ(label->Caption(), QString::fromUtf8(row.caption));
        EXPECT_EQ(label->palette().color(QPalette::Window), row.color);
        EXPECT_TRUE(label->autoFillBackground());  // opaque
        EXPECT_EQ(label->palette().color(QPalette::WindowText), row.font.color);
        EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        ExpectFont(*label, row.font, row.name);
    }
}

TEST_F(LayoutTest, EditsAndButtonsAreTheDescriptionsAtTextHeight16) {
    TForm1 form(nullptr, {QString(), 16});
    // Stands for the rows without a colour, such as Edit1: those edits must keep the application's
    // own field background.
    const QColor standard = QApplication::palette().color(QPalette::Base);
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        QWidget* control = form.findChild<QWidget*>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(row.role));
        ExpectFont(*control, row.font, row.name);
        // The role column is the accessible name for both kinds. Past this point edits and buttons
        // differ: an edit's height comes from its font, while a button keeps the stored height and
        // has a caption and a cursor name to check.
        if (auto* edit = qobject_cast<TEdit*>(control)) {
            // The height follows the font: its line height plus 8 pixels.
            const int height = QFontMetrics(edit->font()).height() + 8;
            EXPECT_EQ(edit->geometry(), Bounds(row.left, row.top, row.width, height));
            EXPECT_EQ(edit->TabOrder(), row.tabOrder);
            EXPECT_EQ(edit->palette().color(QPalette::Base), row.color.isValid() ? row.color : standard);
            EXPECT_EQ(edit->palette().color(QPalette::Text), row.font.color);
            EXPECT_TRUE(edit->text().isEmpty());
            EXPECT_FALSE(edit->isReadOnly());
            EXPECT_TRUE(edit->hasFrame());
            EXPECT_EQ(edit->maxLength(), TEdit::kMaxLength);  // far beyond any text that converts
        } else {
            auto* button = qobject_cast<TButton*>(control);
            // Anything that is not a TEdit has to be a TButton. The assertion stops the test
            // before the null pointer would be used.
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->geometry(), Bounds(row.left, row.top, row.width, row.height));
            EXPECT_EQ(button->text(), QString::fromUtf8(row.role));
            EXPECT_EQ(button->TabOrder(), row.tabOrder);
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), row.font.color);
            EXPECT_EQ(button->CursorName(), QString::fromUtf8(row.cursor));
            EXPECT_FALSE(button->isDefault());
        }
    }
    // The cursor names checked in the loop are only text; here they must have become real shapes,
    // crHSplit the split cursor and crHelp the question mark.
    EXPECT_EQ(form.Button1->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(form.Button2->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(form.Button1->OnClick(), QStringLiteral("Button1Click"));
    EXPECT_EQ(form.Button2->OnClick(), QStringLiteral("Button2Click"));
}

// The description itself holds the stored edit heights (24, and 32 for Edit5),
// whatever the font on this machine gives.
TEST_F(LayoutTest, DescriptionStoresEveryRectangle) {
    // Reads the embedded description directly and builds no form, so what is compared are the raw
    // numbers before any scaling or font takes part.
    QFile file(QStringLiteral(":/TFORM1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QMap<QString, QRect> stored;
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        // A rect element does not say whose it is. The last widget start tag seen gives the name,
        // so a widget's rectangle has to come before any widget nested inside it.
        if (xml.name() == u"widget") current = xml.attributes().value(QStringLiteral("name")).toString();
        if (xml.name() == u"rect") {
            int v[4] = {};
            // Takes the four child elements by position, not by tag name, so the description must
            // list them as x, y, width, height.
            for (int& value : v) {
                xml.readNextStartElement();
                value = xml.readElementText().toInt();
            }
            stored[current] = QRect(v[0], v[1], v[2], v[3]);
        }
    }
    // A malformed description also ends the loop above. Without this check it would show up only
    // as missing rectangles.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // 16 labels and 14 controls. The count has to be checked before the loops below, because
    // stored[...] adds an empty rectangle for a name it doesn't find and so changes the size.
    EXPECT_EQ(stored.size(), 30);
    for (const LabelRow& row : kLabels) EXPECT_EQ(stored[row.name], Bounds(row.left, row.top, row.width, row.height)) << row.name;
    for (const ControlRow& row : kControls) EXPECT_EQ(stored[row.name], Bounds(row.left, row.top, row.width, row.height)) << row.name;
}

TEST_F(LayoutTest, FieldsAreBoundByNameInDeclaredOrder) {
    TForm1 form(nullptr, {QString(), 16});
    // Pairs each field of the form with the object name it must be bound to. A new control needs a
    // pair here as well as its table row.
    const std::pair<QWidget*, const char*> fields[] = {
        {form.Label1, "Label1"}, {form.Edit2, "Edit2"},   {form.Button1, "Button1"}, {form.Label3, "Label3"},
        {form.Button2, "Button2"}, {form.Label4, "Label4"}, {form.Label5, "Label5"}, {form.Label6, "Label6"},
        {form.Edit3, "Edit3"},   {form.Edit4, "Edit4"},   {form.Label7, "Label7"},   {form.Edit5, "Edit5"},
        {form.Label8, "Label8"}, {form.Label2, "Label2"}, {form.Label9, "Label9"},   {form.Edit1, "Edit1"},
        {form.Label10, "Label10"}, {form.Edit6, "Edit6"}, {form.Label11, "Label11"}, {form.Edit7, "Edit7"},
        {form.Label12, "Label12"}, {form.Edit8, "Edit8"}, {form.Label13, "Label13"}, {form.Edit9, "Edit9"},
        {form.Label14, "Label14"}, {form.Edit10, "Edit10"}, {form.Label15, "Label15"}, {form.Edit11, "Edit11"},
        {form.Label16, "Label16"}, {form.Edit12, "Edit12"},
    };
    for (const auto& [field, name] : fields) {
        // Stops at a field that was left unbound, since the next line reads through the pointer.
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->objectName(), QString::fromLatin1(name));
    }
    // Created in the order the description lists them: the labels, then the rest.
    QStringList created;
    // Qt keeps children in the order they were added, but raising or lowering a widget moves it in
    // that list. The test therefore also fails if a control is restacked during the build, or if
    // some other object becomes a child of the client area.
    for (QObject* child : form.Client()->children()) created << child->objectName();
    QStringList expected;
    for (const LabelRow& row : kLabels) expected << row.name;
    for (const ControlRow& row : kControls) expected << row.name;
    EXPECT_EQ(created, expected);
}

TEST_F(LayoutTest, MissingDescriptionFailsWithResNotFound) {
    try {
        TForm1 form(nullptr, {QStringLiteral("NO_SUCH_FORM"), 16});
        // Reached only if the constructor did not throw. An exception of any other type is not
        // caught here and fails the test through the framework.
        FAIL() << "built without a description";
    } catch (const EResNotFound& e) {
        // The message names the form's class, not the resource that was asked for.
        EXPECT_EQ(e.Message(), "Resource TForm1 not found");
    }
}

// MulDiv gives a · b / c rounded to the nearest integer: 65 · 20 / 16 = 81.25 gives 81, and -13 ·
// 144 / 96 = -19.5 gives -20. The product may exceed 32 bits, as in 2147483647 · 2 / 2, as long as
// the result fits. A zero divisor or a result that does not fit gives -1, which is also the proper
// answer for -1 · 1 / 2, so a caller can't take -1 alone as a sign of failure.
TEST(MulDivTest, RoundsHalvesAwayFromZero) {
    struct Row { int a, b, c, expected; };
    const Row rows[] = {
        {48, 20, 16, 60},   {65, 20, 16, 81},   {17, 20, 16, 21},  {1, 1, 2, 1},     {-1, 1, 2, -1},
        {3, 1, 2, 2},       {-3, 1, 2, -2},     {5, 1, 4, 1},      {6, 1, 4, 2},     {-6, 1, 4, -2},
        {-13, 120, 96, -16}, {-13, 144, 96, -20}, {7, 3, -2, -11}, {1, 1, 0, -1},
        {2147483647, 2, 2, 2147483647}, {2147483647, 2, 1, -1}, {-2147483647 - 1, 1, 1, -2147483647 - 1},
        {65536, 65536, 65536, 65536},
    };
    for (const Row& r : rows) EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.expected) << r.a << " " << r.b << " " << r.c;
}

// Edges scale, not widths and heights: at T = 20, Label9 (48, 17 wide) gets
// Left 60 and Width MulDiv(65, 20, 16) - 60 = 21.
TEST_F(LayoutTest, ScalesEdgesByTextHeight20) {
    TForm1 form(nullptr, {QString(), 20});
    EXPECT_EQ(form.Label9->geometry(), QRect(60, 120, 21, 20));
    EXPECT_EQ(form.Label2->geometry(), QRect(120, 80, 539, 30));
    // Left 32 and right 97 become 40 and 121.25, rounded to 121, which makes the width 81. Top 432
    // and bottom 465 become 540 and 581, which makes the height 41.
    EXPECT_EQ(form.Button1->geometry(), QRect(40, 540, 81, 41));
    // Only the corner and the width are compared, because an edit's height comes from its scaled
    // font and not from the scaled bottom edge.
    EXPECT_EQ(form.Edit3->geometry().topLeft(), QPoint(264, 200));
    // Scaling the width by itself would give 134 · 20 / 16 = 167.5, rounded to 168, so this value
    // tells the two rules apart.
    EXPECT_EQ(form.Edit3->width(), 167);  // MulDiv(345, 20, 16) - 264 = 431 - 264
    // Own fonts scale by whole points: -13 → 10 pt → 13 pt → 17 px; -16 → 12 → 15 → 20;
    // -19 → 14 → 18 → 24; -24 → 18 → 23 → 31.
    EXPECT_EQ(form.Edit2->font().pixelSize(), 17);
    EXPECT_EQ(form.Label1->font().pixelSize(), 20);
    EXPECT_EQ(form.Label3->font().pixelSize(), 24);
    EXPECT_EQ(form.Button2->font().pixelSize(), 31);
    // Controls showing the form's font keep it.
    EXPECT_EQ(form.Label9->font().pixelSize(), 13);
    EXPECT_EQ(form.Edit1->font().pixelSize(), 13);
    // The 8 pixels are added after the font has been scaled and don't grow with the text height.
    EXPECT_EQ(form.Edit2->height(), QFontMetrics(form.Edit2->font()).height() + 8);
    // The form's own bounds never scale.
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), Bounds(483, 175, 640, 522));
}

TEST_F(LayoutTest, ScalesEveryControlByTextHeight12) {
    TForm1 form(nullptr, {QString(), 12});
    // Works out the expected rectangle by the same rule as the layout: both edges are scaled and
    // rounded, then subtracted. For Edit3 the edges 211 and 345 become 158 and 259, a width of
    // 101.
    auto scaled = [](int left, int top, int width, int height) {
        const int l = MulDiv(left, 12, 16), t = MulDiv(top, 12, 16);
        return QRect(l, t, MulDiv(left + width, 12, 16) - l, MulDiv(top + height, 12, 16) - t);
    };
    for (const LabelRow& row : kLabels)
        EXPECT_EQ(form.findChild<QWidget*>(row.name)->geometry(), scaled(row.left, row.top, row.width, row.height)) << row.name;
    for (const ControlRow& row : kControls) {
        QWidget* control = form.findChild<QWidget*>(row.name);
        QRect expected = scaled(row.left, row.top, row.width, row.height);
        // The scaled bottom edge does not count for an edit. Its height is asked of the edit
        // itself, which by now has its scaled font.
        if (auto* edit = qobject_cast<TEdit*>(control)) expected.setHeight(edit->HeightForFont());
        EXPECT_EQ(control->geometry(), expected) << row.name;
    }
    EXPECT_EQ(form.Label9->geometry(), QRect(36, 72, 13, 12));  // 48·¾ = 36, 65·¾ = 48.75 → 49
    EXPECT_EQ(form.Label3->font().pixelSize(), 15);  // 14 pt → 10.5 → 11 pt → 14.67 → 15 px
}

// A second scaling must start from the stored numbers, not from what is on the screen, or rounding
// would add up. Button2's font has 31 pixels at text height 20; taking 16/20 of that gives 24.8,
// rounded to 25, while the description's own size is 24.
TEST_F(LayoutTest, ScalingAgainFromTheDescription) {
    TForm1 form(nullptr, {QString(), 20});
    form.ScaleLayout(16);
    EXPECT_EQ(form.Label9->geometry(), QRect(48, 96, 17, 16));
    EXPECT_EQ(form.Button2->font().pixelSize(), 24);
    EXPECT_EQ(form.Label4->geometry(), QRect(168, 8, 167, 24));  // labels keep their size while scaling
}

// Built without a given text height, the form measures its font and scales by that. The expected
// position is computed from the measured value, so the test holds for any font: a height of 13
// would put Label9 at 48 · 13 / 16 = 39.
TEST_F(LayoutTest, MeasuredTextHeightDecidesTheScale) {
    TForm1 measured;
    const int t = measured.MeasureTextHeight();
    EXPECT_EQ(t, QFontMetrics(measured.font()).height());
    EXPECT_EQ(measured.Label9->x(), MulDiv(48, t, 16));
}

TEST_F(LayoutTest, ClientAreaScrollsOnlyWhenControlsReachBeyondIt) {
    // At text height 16 the controls reach to x = 527 (Label2) and y = 465 (Button1), which fits
    // inside the window.
    TForm1 fits(nullptr, {QString(), 16});
    ASSERT_TRUE(test::ShowActive(fits));
    EXPECT_EQ(fits.frameGeometry(), Bounds(483, 175, 640, 522));  // frame included
    EXPECT_FALSE(fits.ClientArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(fits.ClientArea()->verticalScrollBar()->isVisible());

    // Text height 32 doubles every edge, to 1054 and 930. The window keeps its 640 by 522, so both
    // scroll bars have to appear.
    TForm1 large(nullptr, {QString(), 32});
    ASSERT_TRUE(test::ShowActive(large));
    EXPECT_EQ(large.frameGeometry(), Bounds(483, 175, 640, 522));
    EXPECT_TRUE(large.ClientArea()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(large.ClientArea()->verticalScrollBar()->isVisible());
    EXPECT_EQ(large.Button1->geometry().topLeft(), QPoint(64, 864));
}

// During the build a label keeps its stored size, 154 by 20 for Label8, whatever its text
// measures. A caption set later resizes it to the text's width and one line's height, with the top
// left corner staying in place.
TEST_F(LayoutTest, LabelSizesItselfToANewCaptionAfterTheBuild) {
    TForm1 form(nullptr, {QString(), 16});
    form.Label8->SetCaption(QStringLiteral("Simpson"));
    const QFontMetrics metrics(form.Label8->font());
    EXPECT_EQ(form.Label8->size(), QSize(metrics.horizontalAdvance(QStringLiteral("Simpson")), metrics.height()));
    EXPECT_EQ(form.Label8->pos(), QPoint(144, 240));
}

// The rows expect the part after the last slash, cut at its first dot, with the first character
// kept as it is and the rest in lower case: AREA.V2.EXE gives Area, while prog.exe stays prog. A
// dot in a directory name does not count, and a name that begins with a dot, or a path that ends
// in a slash, gives an empty title.
TEST(ApplicationTitleTest, FileNameRule) {
    struct Row { const char* path; const char* title; };
    const Row rows[] = {
        {"/PROGRAMMI/PROG.EXE", "Prog"}, {"prog.exe", "prog"},       {"/Tools/AREA.V2.EXE", "Area"},
        {"/usr/bin/simps", "simps"},     {"/opt/MyTool", "Mytool"},  {"/a.b/SIMPS", "Simps"},
        {"/x/.hidden", ""},              {"/x/", ""},                {"Z", "Z"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ApplicationTitleFromPath(QString::fromUtf8(r.path)), QString::fromUtf8(r.title)) << r.path;
    // At most 255 characters of the path are looked at.
    const QString longPath = QStringLiteral("/") + QString(300, u'A');
    // Of the 301 characters the first 255 count: the slash and 254 letters.
    EXPECT_EQ(ApplicationTitleFromPath(longPath).size(), 254);
    // These come from the application object that the test program's main created, so they depend
    // on the name of the test executable.
    EXPECT_EQ(Application->Title(), QStringLiteral("gui_tests"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("gui_tests"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

}  // namespace
}  // namespace simps
