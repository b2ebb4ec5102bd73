#include "Simps/Form1.h"

#include "ui/Application.h"

namespace simps {

TForm1* Form1 = nullptr;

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
}

TForm::THandler TForm1::MethodAddress(const QString& name) {
    if (name == u"Button1Click") return [this](QObject* sender) { Button1Click(sender); };
    if (name == u"Button2Click") return [this](QObject* sender) { Button2Click(sender); };
    return {};
}

void TForm1::Button1Click(QObject*) { RequestQuit(); }

void TForm1::Button2Click(QObject*) {}

}  // namespace simps
