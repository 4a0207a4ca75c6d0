// The fuse window under a storm of random user choices: keys into the focused
// list, Tab and Backtab between the controls (past the list the mode
// disables), and mouse choices in the opened lists, clicks on the disabled one
// included. After every action the window must show what fuse::Calculate
// gives for the four texts now selected, with the controls of the selected
// mode enabled and captioned, must have calculated exactly once for each
// change of a selection and never otherwise, and its heap must not grow (see
// storm_support.h for how that is measured).

#include "common/gui/error_box.h"
#include "common/gui/window_setup.h"
#include "evidence/storm/storm_support.h"
#include "fuse/calculation.h"
#include "fuse/form1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <array>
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

class FuseStormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardStorm();
    void mouseStorm();

private:
    QString OpenWindow();
    storm::Window Window();
    storm::Action KeyboardActions();
    storm::Action MouseActions();

    using Selection = std::array<int, 4>;  // Combo1 to Combo4
    Selection Selected() const;
    QString Check(const Selection& before, int runsBefore) const;

    std::unique_ptr<fuse::Form1> form_;
    std::unique_ptr<storm::BoxWatcher> boxes_;
    std::array<QComboBox*, 4> lists_{};  // Combo1 (mode), Combo2 (diameter), Combo3 (current), Combo4 (material)
    QLineEdit* result_ = nullptr;
    QLabel *diameterLabel_ = nullptr, *diameterUnit_ = nullptr, *currentLabel_ = nullptr, *currentUnit_ = nullptr;
    QLabel *resultLabel_ = nullptr, *resultUnit_ = nullptr;
    QList<QWidget*> focusChain_;
};

void FuseStormTest::initTestCase() {
    QApplication::setApplicationDisplayName(QStringLiteral("Предохранитель"));
    common::SetUpWindows();
    common::SetAfterError(common::AfterError::KeepRunning);
    storm::SetUp();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    boxes_ = std::make_unique<storm::BoxWatcher>();
}

void FuseStormTest::init() {
    const QString wrong = OpenWindow();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void FuseStormTest::cleanup() {
    form_.reset();
    QVERIFY2(boxes_->Seen().isEmpty(), qPrintable(boxes_->Seen().join(QStringLiteral(" | "))));
}

QString FuseStormTest::OpenWindow() {
    form_.reset();
    form_ = std::make_unique<fuse::Form1>();
    form_->show();
    form_->activateWindow();
    if (!QTest::qWaitForWindowActive(form_.get())) return QStringLiteral("the window did not become active");
    const auto control = [this](const char* name) { return form_->findChild<QWidget*>(QLatin1String(name)); };
    const char* const names[] = {"Combo1", "Combo2", "Combo3", "Combo4"};
    for (std::size_t i = 0; i < lists_.size(); ++i) lists_[i] = qobject_cast<QComboBox*>(control(names[i]));
    result_ = qobject_cast<QLineEdit*>(control("Text1"));
    diameterLabel_ = qobject_cast<QLabel*>(control("Label2"));
    currentLabel_ = qobject_cast<QLabel*>(control("Label4"));
    diameterUnit_ = qobject_cast<QLabel*>(control("Label5"));
    currentUnit_ = qobject_cast<QLabel*>(control("Label6"));
    resultUnit_ = qobject_cast<QLabel*>(control("Label7"));
    resultLabel_ = qobject_cast<QLabel*>(control("Label8"));
    for (QWidget* widget : std::initializer_list<QWidget*>{lists_[0], lists_[1], lists_[2], lists_[3], result_,
                                                          diameterLabel_, currentLabel_, diameterUnit_,
                                                          currentUnit_, resultUnit_, resultLabel_})
        if (!widget) return QStringLiteral("a control is missing");
    focusChain_ = {lists_[0], lists_[1], lists_[2], lists_[3], result_};
    if (lists_[1]->count() != 140 || lists_[2]->count() != 153 || form_->CalculateRuns() != 1 ||
        QApplication::focusWidget() != lists_[0])
        return QStringLiteral("the window did not start with its lists filled, one calculation and the focus on Combo1");
    return {};
}

FuseStormTest::Selection FuseStormTest::Selected() const {
    Selection selection{};
    for (std::size_t i = 0; i < lists_.size(); ++i) selection[i] = lists_[i]->currentIndex();
    return selection;
}

QString FuseStormTest::Check(const Selection& before, int runsBefore) const {
    const Selection now = Selected();
    int changes = 0;
    for (std::size_t i = 0; i < now.size(); ++i) changes += now[i] != before[i];
    const int runs = form_->CalculateRuns() - runsBefore;
    if (runs != changes) return QStringLiteral("%1 calculations for %2 changed selections").arg(runs).arg(changes);

    const QString mode = lists_[0]->currentText();
    const QString expected = QString::fromStdString(
        fuse::Calculate(mode.toStdString(), lists_[1]->currentText().toStdString(),
                        lists_[2]->currentText().toStdString(), lists_[3]->currentText().toStdString(), ","));
    if (result_->text() != expected)
        return QStringLiteral("%1 of %2 at %3 mm, %4 A: Text1 shows %5, the core gives %6")
            .arg(mode, lists_[3]->currentText(), lists_[1]->currentText(), lists_[2]->currentText(),
                 result_->text(), expected);

    // The quantity computed is the one whose input is disabled, its caption
    // and unit those of the result.
    const bool diameterMode = mode == QString::fromUtf8(fuse::kModeDiameter.data(), fuse::kModeDiameter.size());
    QLabel* const computedLabel = diameterMode ? diameterLabel_ : currentLabel_;
    QLabel* const computedUnit = diameterMode ? diameterUnit_ : currentUnit_;
    QComboBox* const computed = diameterMode ? lists_[1] : lists_[2];
    QComboBox* const input = diameterMode ? lists_[2] : lists_[1];
    QLabel* const inputLabel = diameterMode ? currentLabel_ : diameterLabel_;
    if (computed->isEnabled() || computedLabel->isEnabled() || !input->isEnabled() || !inputLabel->isEnabled())
        return QStringLiteral("in the mode %1, %2 is enabled or %3 disabled")
            .arg(mode, computed->objectName(), input->objectName());
    if (resultLabel_->text() != computedLabel->text() || resultUnit_->text() != computedUnit->text())
        return QStringLiteral("in the mode %1 the result reads %2 ... %3").arg(mode, resultLabel_->text(), resultUnit_->text());
    if (QWidget* focus = QApplication::focusWidget(); !focus || !focus->isEnabled() || !focusChain_.contains(focus))
        return QStringLiteral("the focus is on %1").arg(focus ? focus->objectName() : QStringLiteral("nothing"));
    return {};
}

storm::Window FuseStormTest::Window() {
    storm::Window window;
    window.reopen = [this] { return OpenWindow(); };
    window.runs = [this] { return form_->CalculateRuns(); };
    window.checked = [this](const storm::Action& act) -> QString {
        const Selection before = Selected();
        const int runsBefore = form_->CalculateRuns();
        if (QString wrong = act(); !wrong.isEmpty()) return wrong;
        QCoreApplication::processEvents();
        return Check(before, runsBefore);
    };
    // Every drop-down keeps its size, its list never changing: nothing to settle.
    return window;
}

storm::Action FuseStormTest::KeyboardActions() {
    // Digits and the comma of the numbers, the first letters of the modes and
    // the materials.
    return storm::KeyboardActions(QStringLiteral("0123456789,ДТМЛАЖ"), &focusChain_);
}

storm::Action FuseStormTest::MouseActions() {
    auto random = std::make_shared<storm::Random>(storm::Seed() + 1);
    return [this, random]() -> QString {
        QComboBox* list = lists_[static_cast<std::size_t>(random->Below(4))];
        if (!list->isEnabled()) {
            // A click on the list the mode disables opens nothing and takes
            // no focus.
            QWidget* focus = QApplication::focusWidget();
            QTest::mouseClick(list, Qt::LeftButton);
            QCoreApplication::processEvents();
            if (list->view()->isVisible() || QApplication::focusWidget() != focus)
                return QStringLiteral("a click on the disabled %1 opened it or took the focus").arg(list->objectName());
            return {};
        }
        if (random->Chance(10))
            return storm::OpenAndDismiss(list) ? QString() : QStringLiteral("%1 did not open and close").arg(list->objectName());
        const int row = random->Below(list->count());
        if (!storm::ChooseWithMouse(list, row))
            return QStringLiteral("%1 did not open and close for entry %2").arg(list->objectName()).arg(row);
        if (list->currentIndex() != row)
            return QStringLiteral("clicking entry %1 of %2 selected %3").arg(row).arg(list->objectName()).arg(list->currentIndex());
        return {};
    };
}

void FuseStormTest::keyboardStorm() {
    const QString wrong = storm::RunStorm("keyboard", storm::Scaled(kKeyboardActions),
                                          [this] { return KeyboardActions(); }, Window());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void FuseStormTest::mouseStorm() {
    const QString wrong =
        storm::RunStorm("mouse", storm::Scaled(kMouseActions), [this] { return MouseActions(); }, Window());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

int main(int argc, char* argv[]) {
    storm::RunWithoutThreadCache(argv);
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    FuseStormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fuse_storm_test.moc"
