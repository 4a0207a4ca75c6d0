// The rectifier window under a storm of random user choices: keys into the
// focused list, Tab and Backtab between the controls, and mouse choices in the
// opened lists. After every action the window must show what rectifier::Count
// gives for the texts now selected, must have recalculated exactly once for
// each change of an input selection and never otherwise, and its heap must not
// grow from the end of a warm-up to the end of the storm.

#include "common/window_font.h"
#include "evidence/storm/storm_support.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"
#include "rectifier/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

#if defined(CALC_SANITIZED)
constexpr int kKeyboardActions = 12000;
constexpr int kMouseActions = 2500;
#else
constexpr int kKeyboardActions = 20000;
constexpr int kMouseActions = 2500;
#endif
// The focus chain of the window, in Tab order.
const char* const kFocusChain[] = {"ComboBox1", "ComboBox2", "Edit1", "Edit2", "ComboBox3"};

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
    template <class T>
    T* Control(const char* name) const {
        T* control = form_->findChild<T*>(QString::fromLatin1(name));
        if (!control) qFatal("no control %s", name);
        return control;
    }

    struct Selection {
        int voltage, current, type;
    };
    Selection Selected() const { return {voltage_->currentIndex(), current_->currentIndex(), types_->currentIndex()}; }
    // Empty when the window agrees with the core and ran as many
    // recalculations as the action changed input selections; else what differs.
    QString Check(const Selection& before, int runsBefore) const;
    // One action of a storm: acts as the user; returns what went wrong in the
    // act itself (a list that did not open), or an empty text.
    using Actions = std::function<QString()>;
    Actions KeyboardActions();
    Actions MouseActions();
    // Runs the storm twice, the second time on a new window, checking after
    // every action; fails the test at the first disagreement, or when the heap
    // grew in the second pass.
    void Storm(const char* name, int actions, const std::function<Actions()>& makeActions, bool settle);
    // Chooses entry `row` of `list` with the mouse.
    QString Choose(QComboBox* list, int row);
    void OpenWindow();

    std::unique_ptr<TForm1> form_;
    std::unique_ptr<storm::BoxWatcher> boxes_;
    QComboBox* voltage_ = nullptr;
    QComboBox* current_ = nullptr;
    QComboBox* types_ = nullptr;
    QLineEdit* inputVoltage_ = nullptr;
    QLineEdit* capacitance_ = nullptr;
};

void RectifierStormTest::initTestCase() {
    QApplication::setApplicationDisplayName(QStringLiteral("Расчёт выпрямителя"));
    common::InstallWindowFontSubstitutes();
    storm::SetUpInputTimings();
    storm::QuietOffscreenPopupWarnings();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    boxes_ = std::make_unique<storm::BoxWatcher>();
}

void RectifierStormTest::init() { OpenWindow(); }

void RectifierStormTest::OpenWindow() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    voltage_ = Control<QComboBox>("ComboBox1");
    current_ = Control<QComboBox>("ComboBox2");
    types_ = Control<QComboBox>("ComboBox3");
    inputVoltage_ = Control<QLineEdit>("Edit1");
    capacitance_ = Control<QLineEdit>("Edit2");
    QCOMPARE(voltage_->count(), 241);
    QCOMPARE(current_->count(), 119);
    QCOMPARE(form_->countRuns(), 1);
}

void RectifierStormTest::cleanup() {
    form_.reset();
    QVERIFY2(boxes_->Seen().isEmpty(), qPrintable(boxes_->Seen().join(QStringLiteral(" | "))));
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
        return QStringLiteral("Edit1 shows %1, the core gives %2")
            .arg(inputVoltage_->text(), QString::fromStdString(core.inputVoltage));
    if (capacitance_->text() != QString::fromStdString(core.filterCapacitance))
        return QStringLiteral("Edit2 shows %1, the core gives %2")
            .arg(capacitance_->text(), QString::fromStdString(core.filterCapacitance));
    if (types_->count() != static_cast<int>(core.diodeTypes.size()))
        return QStringLiteral("ComboBox3 lists %1 types, the core %2").arg(types_->count()).arg(core.diodeTypes.size());
    for (int i = 0; i < types_->count(); ++i)
        if (types_->itemText(i) != QString::fromStdString(core.diodeTypes[static_cast<std::size_t>(i)]))
            return QStringLiteral("ComboBox3 entry %1 is %2").arg(i).arg(types_->itemText(i));
    return {};
}

void RectifierStormTest::Storm(const char* name, int actions, const std::function<Actions()>& makeActions,
                               bool settle) {
    // One action as a step of the storm: act, let the window draw what a user
    // would see, then check it.
    const auto checked = [this](const Actions& act) -> QString {
        const Selection before = Selected();
        const int runsBefore = form_->countRuns();
        if (QString what = act(); !what.isEmpty()) return what;
        QCoreApplication::processEvents();
        return Check(before, runsBefore);
    };
    // The mouse storm settles on 12 V and 1 A, and opens the list of their
    // types once, so that this list's drop-down has the same size at both
    // measurements.
    const auto settleActions = [this, checked, settle]() -> QString {
        if (!settle) return {};
        const Actions steps[] = {
            [this] { return Choose(voltage_, static_cast<int>(rectifier::kDefaultVoltageIndex)); },
            [this] { return Choose(current_, static_cast<int>(rectifier::kDefaultCurrentIndex)); },
            [this] { return storm::OpenAndDismiss(types_) ? QString() : QStringLiteral("ComboBox3 did not open"); },
        };
        for (const Actions& step : steps)
            if (QString wrong = checked(step); !wrong.isEmpty()) return wrong;
        return {};
    };
    storm::Pass passes[2];
    for (storm::Pass& pass : passes) {
        if (&pass != passes) {
            form_.reset();
            OpenWindow();
            if (QTest::currentTestFailed()) return;
        }
        const Actions act = makeActions();
        const QString wrong = storm::RunPass(
            actions, pass, [this] { return form_->countRuns(); }, [&] { return checked(act); }, settleActions);
        if (!wrong.isEmpty()) QFAIL(qPrintable(QStringLiteral("%1 storm, %2").arg(QLatin1String(name), wrong)));
    }
    qInfo("%s", qPrintable(storm::Report(name, passes[0], passes[1])));
    const QString verdict = storm::HeapVerdict(passes[1]);
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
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

RectifierStormTest::Actions RectifierStormTest::KeyboardActions() {
    // The characters the entries begin with or contain: digits and the comma
    // of the ladders, the letters of the diode types.
    static const QString characters = QStringLiteral("0123456789,2ДКЦ");
    static const Qt::Key moves[] = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                    Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    static const Qt::Key inert[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Escape, Qt::Key_Return};
    auto random = std::make_shared<storm::Random>(storm::Seed());
    auto focusAt = std::make_shared<int>(0);  // in kFocusChain
    auto word = std::make_shared<QString>();  // the rest of the word being typed
    return [random, focusAt, word]() -> QString {
        if (word->isEmpty()) {
            const int kind = random->Below(100);
            if (kind < 60) {
                storm::PressKey(moves[random->Below(6)]);
                return {};
            }
            if (kind < 66) {
                for (int n = 1 + random->Below(3); n > 0; --n)
                    *word += characters[random->Below(static_cast<int>(characters.size()))];
                storm::PauseBeforeWord();
            } else if (kind < 72) {
                storm::PressKey(inert[random->Below(4)]);
                return {};
            } else {
                const bool back = random->Chance(40);
                storm::PressKey(back ? Qt::Key_Backtab : Qt::Key_Tab);
                *focusAt = (*focusAt + (back ? 4 : 1)) % 5;
                const QWidget* focus = QApplication::focusWidget();
                if (!focus || focus->objectName() != QLatin1String(kFocusChain[*focusAt]))
                    return QStringLiteral("the focus is on %1, expected on %2")
                        .arg(focus ? focus->objectName() : QStringLiteral("nothing"),
                             QLatin1String(kFocusChain[*focusAt]));
                return {};
            }
        }
        // One key of the word an action, so that each is checked on its own.
        storm::TypeText(word->left(1));
        word->remove(0, 1);
        return {};
    };
}

RectifierStormTest::Actions RectifierStormTest::MouseActions() {
    auto random = std::make_shared<storm::Random>(storm::Seed() + 1);
    return [this, random]() -> QString {
        QComboBox* const lists[] = {voltage_, current_, types_};
        QComboBox* list = lists[random->Below(3)];
        if (random->Chance(10)) {
            if (!storm::OpenAndDismiss(list)) return QStringLiteral("%1 did not open and close").arg(list->objectName());
            return {};
        }
        return Choose(list, random->Below(list->count()));
    };
}

void RectifierStormTest::keyboardStorm() { Storm("keyboard", storm::Scaled(kKeyboardActions), [this] { return KeyboardActions(); }, false); }

void RectifierStormTest::mouseStorm() { Storm("mouse", storm::Scaled(kMouseActions), [this] { return MouseActions(); }, true); }

int main(int argc, char* argv[]) {
    storm::RunWithoutThreadCache(argv);
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    RectifierStormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "rectifier_storm_test.moc"
