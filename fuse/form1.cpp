#include "fuse/form1.h"

#include "common/gui/error_box.h"
#include "common/gui/form_support.h"
#include "fuse/calculation.h"
#include "ui_form1.h"

#include <QAccessible>
#include <QComboBox>

#include <string_view>

namespace fuse {
Form1::Form1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Form1>()) {
    ui->setupUi(this);
    // A fixed single border with the close box and the system menu only:
    // neither minimise nor maximise (the fixed size in form1.ui already keeps
    // the user from resizing). On X11 the window's Motif hints are made from
    // these flags and the fixed size (common/gui/x11_window.h).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    common::SetUpMainWindow(this, u":/fuse/images");

    DecimalSeparator = common::LocaleDecimalSeparator();

    // currentIndexChanged, unlike activated, is also raised when code sets the
    // selection, which Form_Load relies on.
    connect(ui->Combo1, &QComboBox::currentIndexChanged, this, common::Guard(this, [this] { Combo1_Click(); }));
    connect(ui->Combo2, &QComboBox::currentIndexChanged, this, common::Guard(this, [this] { Combo2_Click(); }));
    connect(ui->Combo3, &QComboBox::currentIndexChanged, this, common::Guard(this, [this] { Combo3_Click(); }));
    connect(ui->Combo4, &QComboBox::currentIndexChanged, this, common::Guard(this, [this] { Combo4_Click(); }));

    common::Guard(this, [this] { Form_Load(); })();
}

Form1::~Form1() = default;

void Form1::Form_Load() {
    FormReady = 0;
    common::AppendEntries(ui->Combo1, kModes);
    common::AppendEntries(ui->Combo2, DiameterList(DecimalSeparator));
    common::AppendEntries(ui->Combo3, CurrentList(DecimalSeparator));
    common::AppendEntries(ui->Combo4, kMaterials);
    // Each setting raises that list's click handler before it returns; with
    // FormReady still 0 only Combo1_Click's mode switch has an effect.
    ui->Combo1->setCurrentIndex(static_cast<int>(kDefaultModeIndex));
    ui->Combo2->setCurrentIndex(static_cast<int>(kDefaultDiameterIndex));
    ui->Combo3->setCurrentIndex(static_cast<int>(kDefaultCurrentIndex));
    ui->Combo4->setCurrentIndex(static_cast<int>(kDefaultMaterialIndex));
    FormReady = 1;
    Combo1_Click();
}

// The mode switch: the input of the quantity being computed is disabled with
// its label, and that label's caption and unit become the result's.
void Form1::Combo1_Click() {
    if (ui->Combo1->currentText() == common::ToQString(kModeDiameter)) {
        ui->Combo3->setEnabled(true);
        ui->Label4->setEnabled(true);
        ui->Combo2->setEnabled(false);
        ui->Label2->setEnabled(false);
        ui->Label8->setText(ui->Label2->text());
        ui->Label7->setText(ui->Label5->text());
    } else {
        ui->Combo3->setEnabled(false);
        ui->Label4->setEnabled(false);
        ui->Combo2->setEnabled(true);
        ui->Label2->setEnabled(true);
        ui->Label8->setText(ui->Label4->text());
        ui->Label7->setText(ui->Label6->text());
    }
    // Text1 is named after Label8, its caption. Screen readers keep the names
    // they have read, so they are told that the result's name changed with
    // the caption.
    if (ui->Text1->accessibleName().isEmpty()) {
        QAccessibleEvent nameChanged(ui->Text1, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
    if (FormReady == 1) Calculate();
}

void Form1::Combo2_Click() {
    if (FormReady == 1) Calculate();
}

void Form1::Combo3_Click() {
    if (FormReady == 1) Calculate();
}

void Form1::Combo4_Click() {
    if (FormReady == 1) Calculate();
}

// A list without a selection gives an empty text, which does not convert: the
// ConversionError goes up through the handler's Guard to the error box.
void Form1::Calculate() {
    ++calculateRuns_;
    const std::string current = ui->Combo3->currentText().toStdString();
    const std::string diameter = ui->Combo2->currentText().toStdString();
    const std::string material = ui->Combo4->currentText().toStdString();
    const std::string mode = ui->Combo1->currentText().toStdString();
    ui->Text1->setText(common::ToQString(fuse::Calculate(mode, diameter, current, material, DecimalSeparator)));
}

}  // namespace fuse
