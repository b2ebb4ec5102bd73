#pragma once
// The main window: sixteen labels, twelve edit fields and two buttons, built
// from the layout description "TFORM1" (TForm1.ui).

#include <memory>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace simps {

class TCalculationTrace;
class TForm2;

class TForm1 : public TForm {
    Q_OBJECT

public:
    // Builds the window from its description. Failure: EResNotFound
    // "Resource TForm1 not found" when the description is missing.
    explicit TForm1(QWidget* parent = nullptr, const TLayoutSource& source = {});
    ~TForm1() override;

    TLabel* Label1 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TEdit* Edit3 = nullptr;
    TEdit* Edit4 = nullptr;
    TLabel* Label7 = nullptr;
    TEdit* Edit5 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label9 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label10 = nullptr;
    TEdit* Edit6 = nullptr;
    TLabel* Label11 = nullptr;
    TEdit* Edit7 = nullptr;
    TLabel* Label12 = nullptr;
    TEdit* Edit8 = nullptr;
    TLabel* Label13 = nullptr;
    TEdit* Edit9 = nullptr;
    TLabel* Label14 = nullptr;
    TEdit* Edit10 = nullptr;
    TLabel* Label15 = nullptr;
    TEdit* Edit11 = nullptr;
    TLabel* Label16 = nullptr;
    TEdit* Edit12 = nullptr;

    // "ESCI": asks the program to end.
    void Button1Click(QObject* Sender);
    // "Calcola": the calculate command.
    void Button2Click(QObject* Sender);

    // Shows the window "Grafico", made the first time: Ctrl+G, or "Grafico"
    // in the result field's context menu. Null until then.
    void ShowForm2();
    TForm2* Form2() const { return form2_; }

protected:
    THandler MethodAddress(const QString& name) override;
    void changeEvent(QEvent* event) override;

private:
    // Gives every edit field the accessible description of what it takes, in
    // the decimal separator in force.
    void DescribeFields();
    void Edit5ContextMenu(const QPoint& position);

    std::unique_ptr<TCalculationTrace> trace_;  // what the last calculation did
    TForm2* form2_ = nullptr;
};

// The main window while it lives.
extern TForm1* Form1;

}  // namespace simps
