#include "rectifier/tform1.h"

#include "common/gui/error_box.h"
#include "common/gui/form_support.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"
#include "ui_form1.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QStringListModel>

#include <string_view>
#include <vector>

namespace {

// Rewrites the entries in place: the selection stays on the same index.
void Rewrite(QComboBox* box, const std::vector<std::string>& texts) {
    for (int i = 0; i < box->count() && i < static_cast<int>(texts.size()); ++i)
        box->setItemText(i, common::ToQString(texts[static_cast<std::size_t>(i)]));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
    ui_->setupUi(this);
    // A fixed single border with the system menu, minimise and close, and no
    // maximise; the fixed size itself comes from form1.ui. Without the
    // fixed-size hint Windows would draw a sizing border around a window that
    // cannot be resized; on X11 the window's Motif hints are made from these
    // flags and the fixed size (common/gui/x11_window.h).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    common::SetUpMainWindow(this, u":/rectifier/images");
    ui_->Image1->setDrawnPictures(u":/rectifier/images/schematic.xpm");

    // Every recalculation replaces all of ComboBox3's entries. A plain list
    // of texts as its model takes them in one step, where the list's own
    // model would make, and later free, an item with its data for each entry.
    recommendedTypes_ = new QStringListModel(ui_->ComboBox3);
    ui_->ComboBox3->setModel(recommendedTypes_);

    decimalSeparator_ = common::LocaleDecimalSeparator();
    OnUserSelectionChange(ui_->ComboBox1, &TForm1::ComboBox1Change);
    OnUserSelectionChange(ui_->ComboBox2, &TForm1::ComboBox2Change);

    // A designer takes the recommended type into a parts list: Ctrl+C on the
    // list, or "Копировать" in its context menu, copies the type it shows.
    auto* copy = new QAction(QStringLiteral("Копировать"), ui_->ComboBox3);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TForm1::CopyRecommendedType);
    ui_->ComboBox3->addAction(copy);
    ui_->ComboBox3->setContextMenuPolicy(Qt::ActionsContextMenu);
}

TForm1::~TForm1() = default;

// QComboBox::activated is the notification of a choice by the user, with the
// mouse or the keyboard; a selection set from code emits nothing. It comes
// also when the user picks the entry that is already selected, which changes
// nothing and so must not recalculate.
void TForm1::OnUserSelectionChange(QComboBox* box, void (TForm1::*handler)(QObject*)) {
    connect(box, &QComboBox::activated, this, [this, box, handler](int index) {
        int& selected = userSelection_[box];
        if (index == selected) return;
        selected = index;
        common::Guard(this, [this, box, handler] { (this->*handler)(box); })();
    });
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
            // FormActivate runs once per run, at the first show or the first
            // activation, whichever comes first. Many desktops show a new
            // window without giving it the focus (X11 without a window
            // manager, Wayland compositors, focus-stealing prevention, a start
            // from a terminal); waiting for the activation there would leave
            // the window without results until the user clicks into it. The
            // show event comes before the window is mapped, so its first
            // picture already has them. Qt also reports later shows (a
            // restore from the task bar) and every return of the focus (after
            // an error box, another program); none of them fills the input
            // lists again.
            if (!activated_) {
                activated_ = true;
                common::Guard(this, [this] { FormActivate(this); })();
            }
            break;
        case QEvent::LocaleChange:
            common::Guard(this, [this] { LocaleChange(); })();
            break;
        default:
            break;
    }
    return handled;
}

void TForm1::FormActivate(QObject* /*sender*/) {
    common::AppendEntries(ui_->ComboBox1, rectifier::VoltageLadder(decimalSeparator_));
    common::AppendEntries(ui_->ComboBox2, rectifier::CurrentLadder(decimalSeparator_));
    ui_->ComboBox1->setCurrentIndex(static_cast<int>(rectifier::kDefaultVoltageIndex));
    ui_->ComboBox2->setCurrentIndex(static_cast<int>(rectifier::kDefaultCurrentIndex));
    userSelection_[ui_->ComboBox1] = ui_->ComboBox1->currentIndex();
    userSelection_[ui_->ComboBox2] = ui_->ComboBox2->currentIndex();
    Count();
}

void TForm1::ComboBox1Change(QObject* /*sender*/) { Count(); }

void TForm1::ComboBox2Change(QObject* /*sender*/) { Count(); }

void TForm1::CopyRecommendedType() { QGuiApplication::clipboard()->setText(ui_->ComboBox3->currentText()); }

void TForm1::Count() {
    ++countRuns_;
    // Throws common::ConversionError before anything is written when an input
    // text does not parse; the error box then reports it and the window keeps
    // the results it showed.
    const rectifier::Results results =
        rectifier::Count(ui_->ComboBox1->currentText().toStdString(), ui_->ComboBox2->currentText().toStdString(),
                         rectifier::BuiltInCatalogue(), decimalSeparator_);
    ui_->Edit1->setText(common::ToQString(results.inputVoltage));
    ui_->Edit2->setText(common::ToQString(results.filterCapacitance));
    // The new entries replace the old ones; the list selects the first.
    recommendedTypes_->setStringList(common::ToQStrings(results.diodeTypes));
    ui_->ComboBox3->setCurrentIndex(0);
}

// The lists were written with the separator in force when they were filled.
// When the user's settings bring another one, the entries are rewritten with
// it, at the same selections, and the results recalculated, so that every
// number on the window reads in the new form and every entry still parses.
void TForm1::LocaleChange() {
    const std::string separator = common::LocaleDecimalSeparator();
    if (separator == decimalSeparator_) return;
    decimalSeparator_ = separator;
    if (!activated_) return;  // FormActivate fills the lists with the new one
    Rewrite(ui_->ComboBox1, rectifier::VoltageLadder(decimalSeparator_));
    Rewrite(ui_->ComboBox2, rectifier::CurrentLadder(decimalSeparator_));
    Count();
}
