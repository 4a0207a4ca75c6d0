// The rectifier window under a storm of random user choices: keys into the
// focused list, Tab and Backtab between the controls, and mouse choices in the
// opened lists. After every action the window must show what rectifier::Count
// gives for the texts now selected, must have recalculated exactly once for
// each change of an input selection and never otherwise, and its heap must not
// grow (see storm_support.h for how that is measured).

#include "common/gui/window_setup.h"
#include "evidence/storm/storm_support.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"
#include "rectifier/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Actions a pass; every storm runs two passes.
#if defined(CALC_SANITIZED)
constexpr int kKeyboardActions = 12000;
constexpr int kMouseActions = 5500;
#else
constexpr int kKeyboardActions = 20000;
constexpr int kMouseActions = 5500;
#endif

}  // namespace

class RectifierStormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardStorm();
    void mouseStorm();

private:
    QString OpenWindow();
    storm::Window Window(bool settle);
    storm::Action KeyboardActions();
    storm::Action MouseActions();

    struct Selection {
        int voltage, current, type;
    };
    Selection Selected() const { return {voltage_->currentIndex(), current_->currentIndex(), types_->currentIndex()}; }
    // Empty when the window agrees with the core and ran as many
    // recalculations as the action changed input selections; else what differs.
    QString Check(const Selection& before, int runsBefore) const;
    // Chooses entry `row` of `list` with the mouse.
    static QString Choose(QComboBox* list, int row);

    std::unique_ptr<TForm1> form_;
    std::unique_ptr<storm::BoxWatcher> boxes_;
    QComboBox* voltage_ = nullptr;
    QComboBox* current_ = nullptr;
    QComboBox* types_ = nullptr;
    QLineEdit* inputVoltage_ = nullptr;
    QLineEdit* capacitance_ = nullptr;
    QList<QWidget*> focusChain_;
};

void RectifierStormTest::initTestCase() {
    QApplication::setApplicationDisplayName(QStringLiteral("Расчёт выпрямителя"));
    common::SetUpWindows();
    storm::SetUp();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    boxes_ = std::make_unique<storm::BoxWatcher>();
}

void RectifierStormTest::init() {
    const QString wrong = OpenWindow();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void RectifierStormTest::cleanup() {
    form_.reset();
    QVERIFY2(boxes_->Seen().isEmpty(), qPrintable(boxes_->Seen().join(QStringLiteral(" | "))));
}

QString RectifierStormTest::OpenWindow() {
    form_.reset();
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    if (!QTest::qWaitForWindowActive(form_.get())) return QStringLiteral("the window did not become active");
    const auto control = [this](const char* name) { return form_->findChild<QWidget*>(QLatin1String(name)); };
    voltage_ = qobject_cast<QComboBox*>(control("ComboBox1"));
    current_ = qobject_cast<QComboBox*>(control("ComboBox2"));
    types_ = qobject_cast<QComboBox*>(control("ComboBox3"));
    inputVoltage_ = qobject_cast<QLineEdit*>(control("Edit1"));
    capacitance_ = qobject_cast<QLineEdit*>(control("Edit2"));
    if (!voltage_ || !current_ || !types_ || !inputVoltage_ || !capacitance_) return QStringLiteral("a control is missing");
    focusChain_ = {voltage_, current_, inputVoltage_, capacitance_, types_};
    if (voltage_->count() != 241 || current_->count() != 119 || form_->countRuns() != 1 ||
        QApplication::focusWidget() != voltage_)
        return QStringLiteral("the window did not start with its lists filled, one recalculation and the focus on ComboBox1");
    return {};
}

QString RectifierStormTest::Check(const Selection& before, int runsBefore) const {
    const Selection now = Selected();
    const int changes = (now.voltage != before.voltage) + (now.current != before.current);
    const int runs = form_->countRuns() - runsBefore;
    if (runs != changes)
        return QStringLiteral("%1 recalculations for %2 changed input selections").arg(runs).arg(changes);
    if (changes > 0 && now.type != 0) return QStringLiteral("the recommended type %1 is selected").arg(now.type);

    const rectifier::Results core =
        rectifier::Count(voltage_->currentText().toStdString(), current_->currentText().toStdString(),
                         rectifier::BuiltInCatalogue(), ",");
    if (inputVoltage_->text() != QString::fromStdString(core.inputVoltage))
        return QStringLiteral("at %1 V, %2 A Edit1 shows %3, the core gives %4")
            .arg(voltage_->currentText(), current_->currentText(), inputVoltage_->text(),
                 QString::fromStdString(core.inputVoltage));
    if (capacitance_->text() != QString::fromStdString(core.filterCapacitance))
        return QStringLiteral("at %1 V, %2 A Edit2 shows %3, the core gives %4")
            .arg(voltage_->currentText(), current_->currentText(), capacitance_->text(),
                 QString::fromStdString(core.filterCapacitance));
    if (types_->count() != static_cast<int>(core.diodeTypes.size()))
        return QStringLiteral("at %1 V, %2 A ComboBox3 lists %3 types, the core %4")
            .arg(voltage_->currentText(), current_->currentText())
            .arg(types_->count())
            .arg(core.diodeTypes.size());
    for (int i = 0; i < types_->count(); ++i)
        if (types_->itemText(i) != QString::fromStdString(core.diodeTypes[static_cast<std::size_t>(i)]))
            return QStringLiteral("at %1 V, %2 A ComboBox3 entry %3 is %4, the core's %5")
                .arg(voltage_->currentText(), current_->currentText())
                .arg(i)
                .arg(types_->itemText(i), QString::fromStdString(core.diodeTypes[static_cast<std::size_t>(i)]));
    return {};
}

QString RectifierStormTest::Choose(QComboBox* list, int row) {
    if (!storm::ChooseWithMouse(list, row))
        return QStringLiteral("%1 did not open and close for entry %2").arg(list->objectName()).arg(row);
    if (list->currentIndex() != row)
        return QStringLiteral("clicking entry %1 of %2 selected %3")
            .arg(row)
            .arg(list->objectName())
            .arg(list->currentIndex());
    return {};
}

storm::Window RectifierStormTest::Window(bool settle) {
    storm::Window window;
    window.reopen = [this] { return OpenWindow(); };
    window.runs = [this] { return form_->countRuns(); };
    window.checked = [this](const storm::Action& act) -> QString {
        const Selection before = Selected();
        const int runsBefore = form_->countRuns();
        if (QString wrong = act(); !wrong.isEmpty()) return wrong;
        QCoreApplication::processEvents();
        return Check(before, runsBefore);
    };
    // The mouse storm settles on 12 V and 1 A and opens the list of their
    // types once, so that this list's drop-down has the same size at both
    // measurements; the other lists' drop-downs never change size, and the
    // keyboard storm opens none.
    if (settle) {
        window.settle = [this, checked = window.checked]() -> QString {
            const storm::Action steps[] = {
                [this] { return Choose(voltage_, static_cast<int>(rectifier::kDefaultVoltageIndex)); },
                [this] { return Choose(current_, static_cast<int>(rectifier::kDefaultCurrentIndex)); },
                [this] { return storm::OpenAndDismiss(types_) ? QString() : QStringLiteral("ComboBox3 did not open"); },
            };
            for (const storm::Action& step : steps)
                if (QString wrong = checked(step); !wrong.isEmpty()) return wrong;
            return {};
        };
    }
    return window;
}

storm::Action RectifierStormTest::KeyboardActions() {
    // The characters the entries begin with or contain: digits and the comma
    // of the ladders, the letters of the diode types.
    return storm::KeyboardActions(QStringLiteral("0123456789,ДКЦ"), &focusChain_);
}

storm::Action RectifierStormTest::MouseActions() {
    auto random = std::make_shared<storm::Random>(storm::Seed() + 1);
    return [this, random]() -> QString {
        QComboBox* const lists[] = {voltage_, current_, types_};
        QComboBox* list = lists[random->Below(3)];
        if (random->Chance(10))
            return storm::OpenAndDismiss(list) ? QString() : QStringLiteral("%1 did not open and close").arg(list->objectName());
        return Choose(list, random->Below(list->count()));
    };
}

void RectifierStormTest::keyboardStorm() {
    const QString wrong = storm::RunStorm("keyboard", storm::Scaled(kKeyboardActions),
                                          [this] { return KeyboardActions(); }, Window(false));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void RectifierStormTest::mouseStorm() {
    const QString wrong =
        storm::RunStorm("mouse", storm::Scaled(kMouseActions), [this] { return MouseActions(); }, Window(true));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

int main(int argc, char* argv[]) {
    storm::RunWithoutThreadCache(argv);
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    RectifierStormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "rectifier_storm_test.moc"
