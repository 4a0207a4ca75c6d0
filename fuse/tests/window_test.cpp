// The fuse window driven through its controls, as a user drives it: start-up
// state, the mode switch, choices made with the keyboard and the mouse, focus,
// layout, captions, icon and the error path.

#include "common/gui/error_box.h"
#include "common/number_text.h"
#include "common/gui/tests/window_checks.h"
#include "common/gui/window_setup.h"
#include "common/gui/x11_window.h"
#include "fuse/form1.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

template <class T>
T* Control(QWidget& form, const char* name) {
    return form.findChild<T*>(QString::fromLatin1(name));
}

// The lightness of the darkest pixel: the text of a label is its darkest part.
int DarkestLightness(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) darkest = qMin(darkest, QColor(image.pixel(x, y)).lightness());
    return darkest;
}

// Counts selection changes and recalculations while a user acts, so a test
// can check that every change ran exactly one Calculate.
class ChangeCounter {
public:
    explicit ChangeCounter(fuse::Form1& form) : form_(form), runsBefore_(form.CalculateRuns()) {
        for (const char* name : {"Combo1", "Combo2", "Combo3", "Combo4"})
            spies_.push_back(std::make_unique<QSignalSpy>(Control<QComboBox>(form, name),
                                                          &QComboBox::currentIndexChanged));
    }
    int Changes() const {
        int changes = 0;
        for (const auto& spy : spies_) changes += static_cast<int>(spy->count());
        return changes;
    }
    int Runs() const { return form_.CalculateRuns() - runsBefore_; }

private:
    fuse::Form1& form_;
    int runsBefore_;
    std::vector<std::unique_ptr<QSignalSpy>> spies_;
};

// What a screen reader is told about a control, through Qt's accessibility
// interfaces (the ones that AT-SPI and UI Automation serve): the names of the
// controls that label it.
QStringList LabelledBy(QWidget* control) {
    QStringList names;
    for (const auto& [label, relation] : QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    return names;
}

}  // namespace

class FuseWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsInTheDiameterModeWithOneCalculation();
    void readsTheLocalesSeparatorOnceAtStart();
    void modeSwitchesBackAndForth();
    void resultCaptionAndUnitAreCopiedFromTheInputLabels();
    void diameterRowChosenWithTheKeyboard();
    void currentRowChosenWithTheMouse();
    void disabledListCannotBeOpenedOrFocused();
    void disabledLabelIsDrawnGreyed();
    void tabOrderSkipsTheDisabledList();
    void resultCanBeCopiedButNotEdited();
    void captionsLabelTheirControls_data();
    void captionsLabelTheirControls();
    void resultIsNamedAfterTheCaptionOfTheMode();
    void geometryFollowsTheLayoutTable_data();
    void geometryFollowsTheLayoutTable();
    void windowIsFixedWithCloseBoxOnly();
    void captionsAreShownWhole();
    void iconHoldsBothImages();
    void iconIsDrawnForTheScale();
    void errorInAHandlerShowsTheBoxAndEndsTheProgram();
    void listOpensBelowItsBox();
    void openListShowsTheSelectionAtItsTop_data();
    void openListShowsTheSelectionAtItsTop();
    void focusIsShownFromTheStart();
    void framesRunClearOfTheControls();
    void drawsTheSameWithoutTheSystemFont();
    void qtTextsAreRussianInAnyLocale();

private:
    // Closes any error box that a test did not ask for, so that a fault fails
    // that test at once instead of leaving the box waiting for a user.
    QTimer boxWatcher_;
    bool boxExpected_ = false;
    QStringList unexpectedBoxes_;

    // Shows the window and waits until it has the keyboard.
    static bool ShowActive(QWidget& form);
    static bool ChooseWithMouse(QComboBox* list, const QString& text);
};

void FuseWindowTest::initTestCase() {
    QApplication::setApplicationDisplayName(QStringLiteral("Предохранитель"));
    common::SetUpWindows();
    boxWatcher_.setInterval(100);
    connect(&boxWatcher_, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || boxExpected_) return;
        unexpectedBoxes_ << box->text();
        box->reject();
    });
    boxWatcher_.start();
}

void FuseWindowTest::init() {
    QLocale::setDefault(kRussian);
    common::SetAfterError(common::AfterError::KeepRunning);
    boxExpected_ = false;
    unexpectedBoxes_.clear();
}

void FuseWindowTest::cleanup() {
    QVERIFY2(unexpectedBoxes_.isEmpty(), qPrintable(unexpectedBoxes_.join(QStringLiteral(" | "))));
}

bool FuseWindowTest::ShowActive(QWidget& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// Opens the list with a click and clicks the entry in the drop-down.
bool FuseWindowTest::ChooseWithMouse(QComboBox* list, const QString& text) {
    const int row = list->findText(text);
    if (row < 0) return false;
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView* view = list->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); })) return false;
    const QModelIndex entry = view->model()->index(row, 0);
    view->scrollTo(entry);
    // The drop-down ignores a release that comes within a double-click time of
    // its opening, as it does for a real user's quick second click.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QPoint where = view->visualRect(entry).center();
    QTest::mouseMove(view->viewport(), where);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
    return QTest::qWaitFor([view] { return !view->isVisible(); }) && list->currentIndex() == row;
}

void FuseWindowTest::startsInTheDiameterModeWithOneCalculation() {
    fuse::Form1 form;
    auto* combo1 = Control<QComboBox>(form, "Combo1");
    auto* combo2 = Control<QComboBox>(form, "Combo2");
    auto* combo3 = Control<QComboBox>(form, "Combo3");
    auto* combo4 = Control<QComboBox>(form, "Combo4");

    QCOMPARE(form.CalculateRuns(), 1);
    QCOMPARE(form.IsFormReady(), std::int16_t{1});
    QCOMPARE(Control<QLineEdit>(form, "Text1")->text(), QStringLiteral("0,039"));

    QCOMPARE(combo1->count(), 2);
    QCOMPARE(combo1->itemText(0), QStringLiteral("Диаметр провода"));
    QCOMPARE(combo1->itemText(1), QStringLiteral("Ток плавления"));
    QCOMPARE(combo2->count(), 140);
    QCOMPARE(combo3->count(), 153);
    QCOMPARE(combo4->count(), 4);
    const QStringList materials = {QStringLiteral("Медь"), QStringLiteral("Латунь"), QStringLiteral("Алюминий"),
                                   QStringLiteral("Железо")};
    for (int i = 0; i < materials.size(); ++i) QCOMPARE(combo4->itemText(i), materials[i]);
    QCOMPARE(combo2->itemText(48), QStringLiteral("0,49"));
    QCOMPARE(combo2->itemText(139), QStringLiteral("5"));
    QCOMPARE(combo3->itemText(115), QStringLiteral("0,9"));
    QCOMPARE(combo3->itemText(152), QStringLiteral("100"));

    QCOMPARE(combo1->currentIndex(), 0);
    QCOMPARE(combo2->currentIndex(), 3);
    QCOMPARE(combo2->currentText(), QStringLiteral("0,04"));
    QCOMPARE(combo3->currentIndex(), 116);
    QCOMPARE(combo3->currentText(), QStringLiteral("1"));
    QCOMPARE(combo4->currentIndex(), 0);

    QVERIFY(combo1->isEnabled());
    QVERIFY(!combo2->isEnabled());
    QVERIFY(!Control<QLabel>(form, "Label2")->isEnabled());
    QVERIFY(combo3->isEnabled());
    QVERIFY(Control<QLabel>(form, "Label4")->isEnabled());
    QVERIFY(combo4->isEnabled());
    QCOMPARE(Control<QLabel>(form, "Label8")->text(), QStringLiteral("Диаметр провода:"));
    QCOMPARE(Control<QLabel>(form, "Label7")->text(), QStringLiteral("мм"));

    // Showing the window computes nothing more.
    QVERIFY(ShowActive(form));
    QCOMPARE(form.CalculateRuns(), 1);
    QCOMPARE(QApplication::focusWidget(), combo1);
}

void FuseWindowTest::readsTheLocalesSeparatorOnceAtStart() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    fuse::Form1 form;
    auto* combo3 = Control<QComboBox>(form, "Combo3");
    QCOMPARE(Control<QComboBox>(form, "Combo2")->currentText(), QStringLiteral("0.04"));
    QCOMPARE(Control<QComboBox>(form, "Combo2")->count(), 140);
    QCOMPARE(combo3->count(), 153);
    QCOMPARE(combo3->currentIndex(), 116);
    QCOMPARE(Control<QLineEdit>(form, "Text1")->text(), QStringLiteral("0.039"));

    // A later change of the locale leaves the window with the separator its
    // lists were written with, so every entry still converts.
    QLocale::setDefault(kRussian);
    combo3->setCurrentIndex(combo3->findText(QStringLiteral("4.5")));
    QCOMPARE(Control<QLineEdit>(form, "Text1")->text(), QStringLiteral("0.158"));
}

void FuseWindowTest::modeSwitchesBackAndForth() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* combo1 = Control<QComboBox>(form, "Combo1");
    auto* combo2 = Control<QComboBox>(form, "Combo2");
    auto* combo3 = Control<QComboBox>(form, "Combo3");
    auto* label2 = Control<QLabel>(form, "Label2");
    auto* label4 = Control<QLabel>(form, "Label4");
    auto* label7 = Control<QLabel>(form, "Label7");
    auto* label8 = Control<QLabel>(form, "Label8");
    auto* text1 = Control<QLineEdit>(form, "Text1");
    const ChangeCounter counter(form);

    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(combo1, Qt::Key_Down);
        QCOMPARE(combo1->currentText(), QStringLiteral("Ток плавления"));
        QVERIFY(combo2->isEnabled());
        QVERIFY(label2->isEnabled());
        QVERIFY(!combo3->isEnabled());
        QVERIFY(!label4->isEnabled());
        QCOMPARE(label8->text(), QStringLiteral("Ток плавления:"));
        QCOMPARE(label7->text(), QStringLiteral("А"));
        // 0,04 mm of copper, thin-wire law: (0.04 - 0.005) / 0.034.
        QCOMPARE(text1->text(), QStringLiteral("1,029"));

        QTest::keyClick(combo1, Qt::Key_Up);
        QCOMPARE(combo1->currentText(), QStringLiteral("Диаметр провода"));
        QVERIFY(!combo2->isEnabled());
        QVERIFY(!label2->isEnabled());
        QVERIFY(combo3->isEnabled());
        QVERIFY(label4->isEnabled());
        QCOMPARE(label8->text(), QStringLiteral("Диаметр провода:"));
        QCOMPARE(label7->text(), QStringLiteral("мм"));
        QCOMPARE(text1->text(), QStringLiteral("0,039"));
    }
    // The switch changes no other selection, and each change computed once.
    QCOMPARE(combo2->currentText(), QStringLiteral("0,04"));
    QCOMPARE(combo3->currentText(), QStringLiteral("1"));
    QCOMPARE(Control<QComboBox>(form, "Combo4")->currentText(), QStringLiteral("Медь"));
    QCOMPARE(counter.Changes(), 4);
    QCOMPARE(counter.Runs(), 4);
}

void FuseWindowTest::resultCaptionAndUnitAreCopiedFromTheInputLabels() {
    fuse::Form1 form;
    auto* combo1 = Control<QComboBox>(form, "Combo1");
    Control<QLabel>(form, "Label2")->setText(QStringLiteral("d:"));
    Control<QLabel>(form, "Label5")->setText(QStringLiteral("mm"));
    Control<QLabel>(form, "Label4")->setText(QStringLiteral("I:"));
    Control<QLabel>(form, "Label6")->setText(QStringLiteral("A"));
    combo1->setCurrentIndex(1);
    QCOMPARE(Control<QLabel>(form, "Label8")->text(), QStringLiteral("I:"));
    QCOMPARE(Control<QLabel>(form, "Label7")->text(), QStringLiteral("A"));
    combo1->setCurrentIndex(0);
    QCOMPARE(Control<QLabel>(form, "Label8")->text(), QStringLiteral("d:"));
    QCOMPARE(Control<QLabel>(form, "Label7")->text(), QStringLiteral("mm"));
}

// The 4,5 A row of the diameter table, where the thin-wire law still holds:
// the current typed into the list, the material stepped through with Down.
void FuseWindowTest::diameterRowChosenWithTheKeyboard() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* combo3 = Control<QComboBox>(form, "Combo3");
    auto* combo4 = Control<QComboBox>(form, "Combo4");
    auto* text1 = Control<QLineEdit>(form, "Text1");
    const ChangeCounter counter(form);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), combo3);
    QTest::keyClicks(combo3, QStringLiteral("4,5"));
    QCOMPARE(combo3->currentText(), QStringLiteral("4,5"));
    QCOMPARE(text1->text(), QStringLiteral("0,158"));

    QTest::keyClick(combo3, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), combo4);
    const char* const expected[] = {"0,23", "0,41", "0,576"};
    for (const char* result : expected) {
        QTest::keyClick(combo4, Qt::Key_Down);
        QCOMPARE(text1->text(), QString::fromLatin1(result));
    }
    QCOMPARE(combo4->currentText(), QStringLiteral("Железо"));
    QCOMPARE(counter.Runs(), counter.Changes());
    QVERIFY(counter.Runs() >= 4);
}

// The 0,2 mm row of the current table, where the thick-wire law begins, all
// chosen with the mouse in the opened lists.
void FuseWindowTest::currentRowChosenWithTheMouse() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* text1 = Control<QLineEdit>(form, "Text1");
    auto* combo4 = Control<QComboBox>(form, "Combo4");
    const ChangeCounter counter(form);

    QVERIFY(ChooseWithMouse(Control<QComboBox>(form, "Combo1"), QStringLiteral("Ток плавления")));
    QVERIFY(ChooseWithMouse(Control<QComboBox>(form, "Combo2"), QStringLiteral("0,2")));
    QCOMPARE(text1->text(), QStringLiteral("7,155"));
    const char* const materials[] = {"Латунь", "Алюминий", "Железо", "Медь"};
    const char* const expected[] = {"6,26", "5,295", "2,2", "7,155"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(ChooseWithMouse(combo4, QString::fromUtf8(materials[i])));
        QCOMPARE(text1->text(), QString::fromLatin1(expected[i]));
    }
    QCOMPARE(counter.Changes(), 6);
    QCOMPARE(counter.Runs(), 6);
}

void FuseWindowTest::disabledListCannotBeOpenedOrFocused() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* combo2 = Control<QComboBox>(form, "Combo2");
    QTest::mouseClick(combo2, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(!combo2->view()->isVisible());
    QVERIFY(!combo2->hasFocus());
    QCOMPARE(combo2->currentText(), QStringLiteral("0,04"));
    QCOMPARE(form.CalculateRuns(), 1);
}

void FuseWindowTest::disabledLabelIsDrawnGreyed() {
    fuse::Form1 form;
    auto* label2 = Control<QLabel>(form, "Label2");
    auto* label4 = Control<QLabel>(form, "Label4");
    QVERIFY(DarkestLightness(label2) > DarkestLightness(label4) + 40);
    Control<QComboBox>(form, "Combo1")->setCurrentIndex(1);
    QVERIFY(DarkestLightness(label4) > DarkestLightness(label2) + 40);
}

void FuseWindowTest::tabOrderSkipsTheDisabledList() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* combo1 = Control<QComboBox>(form, "Combo1");
    const auto tabCycle = [] {
        QList<QWidget*> cycle;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            cycle << QApplication::focusWidget();
        }
        return cycle;
    };
    QCOMPARE(QApplication::focusWidget(), combo1);
    QCOMPARE(tabCycle(), (QList<QWidget*>{Control<QWidget>(form, "Combo3"), Control<QWidget>(form, "Combo4"),
                                         Control<QWidget>(form, "Text1"), combo1}));

    QTest::keyClick(combo1, Qt::Key_Down);  // the current mode
    QCOMPARE(QApplication::focusWidget(), combo1);
    QCOMPARE(tabCycle(), (QList<QWidget*>{Control<QWidget>(form, "Combo2"), Control<QWidget>(form, "Combo4"),
                                         Control<QWidget>(form, "Text1"), combo1}));
    QTest::keyClick(combo1, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(form, "Text1"));
}

void FuseWindowTest::resultCanBeCopiedButNotEdited() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* text1 = Control<QLineEdit>(form, "Text1");
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), text1);
    QTest::keyClicks(text1, QStringLiteral("12"));
    QTest::keyClick(text1, Qt::Key_Backspace);
    QCOMPARE(text1->text(), QStringLiteral("0,039"));
    QApplication::clipboard()->clear();
    QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0,039"));
}

void FuseWindowTest::captionsLabelTheirControls_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Combo1") << "Label1" << "Расчёт";
    QTest::newRow("Combo2") << "Label2" << "Диаметр провода:";
    QTest::newRow("Combo3") << "Label4" << "Ток плавления:";
    QTest::newRow("Combo4") << "Label3" << "Материал:";
    QTest::newRow("Text1") << "Label8" << "Диаметр провода:";
}

// Every input and the result are labelled by their captions, in both
// directions of the relation. (Qt names a list after its current entry on
// Linux and after its caption elsewhere; the relation is what a Linux screen
// reader announces.)
void FuseWindowTest::captionsLabelTheirControls() {
    QFETCH(QString, label);
    QFETCH(QString, caption);
    fuse::Form1 form;
    QWidget* control = Control<QWidget>(form, QTest::currentDataTag());
    QCOMPARE(Control<QLabel>(form, qPrintable(label))->text(), caption);
    QVERIFY2(LabelledBy(control).contains(caption), qPrintable(LabelledBy(control).join(u'|')));
    bool labelsThis = false;
    for (const auto& [target, relation] : QAccessible::queryAccessibleInterface(Control<QLabel>(form, qPrintable(label)))
                                              ->relations(QAccessible::Labelled))
        labelsThis = labelsThis || target->object() == control;
    QVERIFY(labelsThis);
}

// The result field takes the caption that its mode shows, not the frame's
// title. (That screen readers are told of the change is seen from outside,
// through AT-SPI, in tests/desktop: Qt hands such events on only while a
// screen reader listens.)
void FuseWindowTest::resultIsNamedAfterTheCaptionOfTheMode() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* combo1 = Control<QComboBox>(form, "Combo1");
    auto* text1 = Control<QLineEdit>(form, "Text1");
    QAccessibleInterface* result = QAccessible::queryAccessibleInterface(text1);
    QCOMPARE(result->text(QAccessible::Name), QStringLiteral("Диаметр провода:"));

    QTest::keyClick(combo1, Qt::Key_Down);
    QCOMPARE(result->text(QAccessible::Name), QStringLiteral("Ток плавления:"));
    QVERIFY(LabelledBy(text1).contains(QStringLiteral("Ток плавления:")));
    QTest::keyClick(combo1, Qt::Key_Up);
    QCOMPARE(result->text(QAccessible::Name), QStringLiteral("Диаметр провода:"));
    QVERIFY(LabelledBy(text1).contains(QStringLiteral("Диаметр провода:")));
}

void FuseWindowTest::geometryFollowsTheLayoutTable_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("rect");
    const auto row = [](const char* name, const char* kind, const char* container, int x, int y, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(container) << QRect(x, y, w, h);
    };
    row("Frame1", "QGroupBox", "Form1", 0, 0, 233, 109);
    row("Label1", "QLabel", "Frame1", 8, 20, 41, 17);
    row("Combo1", "QComboBox", "Frame1", 56, 16, 145, 21);
    row("Label2", "QLabel", "Frame1", 8, 41, 97, 17);
    row("Combo2", "QComboBox", "Frame1", 112, 37, 89, 21);
    row("Label5", "QLabel", "Frame1", 208, 41, 17, 17);
    row("Label4", "QLabel", "Frame1", 8, 62, 89, 17);
    row("Combo3", "QComboBox", "Frame1", 112, 58, 89, 21);
    row("Label6", "QLabel", "Frame1", 208, 62, 17, 17);
    row("Label3", "QLabel", "Frame1", 8, 83, 81, 17);
    row("Combo4", "QComboBox", "Frame1", 112, 79, 89, 21);
    row("Frame2", "QGroupBox", "Form1", 0, 112, 233, 57);
    row("Label8", "QLabel", "Frame2", 8, 25, 97, 17);
    row("Text1", "QLineEdit", "Frame2", 112, 24, 89, 19);
    row("Label7", "QLabel", "Frame2", 208, 25, 17, 17);
}

void FuseWindowTest::geometryFollowsTheLayoutTable() {
    QFETCH(QString, kind);
    QFETCH(QString, container);
    QFETCH(QRect, rect);
    fuse::Form1 form;
    QWidget* control = Control<QWidget>(form, QTest::currentDataTag());
    QVERIFY(control);
    QVERIFY(control->inherits(kind.toLatin1().constData()));
    QVERIFY(control->parentWidget());
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(control->geometry(), rect);
    QVERIFY(control->isVisibleTo(&form));
    if (auto* list = qobject_cast<QComboBox*>(control)) QVERIFY(!list->isEditable());
    if (auto* field = qobject_cast<QLineEdit*>(control)) QVERIFY(field->isReadOnly());
    if (qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control))
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
}

void FuseWindowTest::windowIsFixedWithCloseBoxOnly() {
    fuse::Form1 form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Предохранитель"));
    QVERIFY(form.isWindow());
    QCOMPARE(form.size(), QSize(234, 170));
    QCOMPARE(form.minimumSize(), QSize(234, 170));
    QCOMPARE(form.maximumSize(), QSize(234, 170));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // What it asks an X window manager for: a title with the system menu and
    // close; moving; no minimising, resizing or maximising.
    QCOMPARE(common::MotifHintsFor(flags, true), (common::MotifHints{0x3, 0x24, 0x1a}));
    // Exactly the fifteen controls of the layout.
    QCOMPARE(form.findChildren<QGroupBox*>().size(), 2);
    QCOMPARE(form.findChildren<QLabel*>().size(), 8);
    QCOMPARE(form.findChildren<QComboBox*>().size(), 4);
    QCOMPARE(form.findChildren<QLineEdit*>().size(), 1);
}

// The layout was made for the classic 8-point interface font; every caption
// must fit its label and stop short of the control to its right, and every
// entry must fit the closed box of its list.
void FuseWindowTest::captionsAreShownWhole() {
    fuse::Form1 form;
    const QFontInfo used(form.font());
    QCOMPARE(used.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(used.pointSize(), 8);

    const auto fits = [&form](const char* name, const char* rightNeighbour) {
        auto* label = Control<QLabel>(form, name);
        const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
        const int limit = rightNeighbour ? Control<QWidget>(form, rightNeighbour)->x() : label->parentWidget()->width();
        if (advance > label->width() || label->x() + advance > limit) {
            qWarning("%s: \"%s\" is %d px wide", name, qPrintable(label->text()), advance);
            return false;
        }
        return QFontMetrics(label->font()).height() <= label->height();
    };
    const auto allLabelsFit = [&] {
        return fits("Label1", "Combo1") && fits("Label2", "Combo2") && fits("Label4", "Combo3") &&
               fits("Label3", "Combo4") && fits("Label8", "Text1") && fits("Label5", nullptr) &&
               fits("Label6", nullptr) && fits("Label7", nullptr);
    };
    QVERIFY(allLabelsFit());

    for (const char* name : {"Frame1", "Frame2"}) {
        auto* frame = Control<QGroupBox>(form, name);
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        QVERIFY2(label.width() >= QFontMetrics(frame->font()).horizontalAdvance(frame->title()), name);
        QVERIFY2(frame->rect().contains(label), name);
    }

    for (const char* name : {"Combo1", "Combo2", "Combo3", "Combo4"}) {
        auto* list = Control<QComboBox>(form, name);
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(QFontMetrics(list->font()).horizontalAdvance(list->itemText(i)) <= field.width(),
                     qPrintable(list->itemText(i)));
    }

    // The other mode's caption, and the widest result (5 mm of copper).
    auto* combo2 = Control<QComboBox>(form, "Combo2");
    Control<QComboBox>(form, "Combo1")->setCurrentIndex(1);
    combo2->setCurrentIndex(combo2->count() - 1);
    QVERIFY(allLabelsFit());
    auto* text1 = Control<QLineEdit>(form, "Text1");
    QCOMPARE(text1->text(), QStringLiteral("894,427"));
    QStyleOptionFrame option;
    option.initFrom(text1);
    const QRect contents = text1->style()->subElementRect(QStyle::SE_LineEditContents, &option, text1);
    QVERIFY(QFontMetrics(text1->font()).horizontalAdvance(text1->text()) < contents.width());
}

void FuseWindowTest::iconHoldsBothImages() {
    fuse::Form1 form;
    const QIcon icon = form.windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    for (int side : {16, 32}) {
        const QImage drawn(QStringLiteral(FUSE_IMAGES_DIR "/icon_%1.xpm").arg(side));
        QVERIFY(!drawn.isNull());
        const QImage shown = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(side, side));
        QCOMPARE(shown, drawn.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);  // the mask is kept
    }
}

// Run at QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75 and 2.
void FuseWindowTest::iconIsDrawnForTheScale() {
    fuse::Form1 form;
    const QStringList faults =
        window_checks::IconFaults(form.windowIcon(), QStringLiteral(":/fuse/images"), form.devicePixelRatioF());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// A list left without a selection gives an empty text that does not convert:
// the standard box shows the conversion's message, and once it is closed the
// event loop is told to end the program with exit code 1.
void FuseWindowTest::errorInAHandlerShowsTheBoxAndEndsTheProgram() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    common::SetAfterError(common::AfterError::EndProgram);
    boxExpected_ = true;

    QString expectedMessage;
    try {
        common::ParseNumber("", ",");
    } catch (const std::exception& e) {
        expectedMessage = common::ErrorBoxText(QString::fromUtf8(e.what()));
    }
    QVERIFY(!expectedMessage.isEmpty());

    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        closer.stop();
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        owner = box->parentWidget();
        box->accept();
    });
    closer.start();

    QEventLoop loop;
    QTimer::singleShot(0, [&form] { Control<QComboBox>(form, "Combo2")->setCurrentIndex(-1); });
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(99); });  // only if the error never came
    const int exitCode = loop.exec();
    common::SetAfterError(common::AfterError::KeepRunning);

    QCOMPARE(exitCode, 1);
    QCOMPARE(text, expectedMessage);
    QCOMPARE(caption, QStringLiteral("Предохранитель"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(owner, &form);
    QCOMPARE(form.CalculateRuns(), 2);
}

// The list drops down below its box with 8 entries in view, so a second
// click at the spot that opened it lands on the box again and closes the
// list without choosing anything.
void FuseWindowTest::listOpensBelowItsBox() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    auto* combo3 = Control<QComboBox>(form, "Combo3");
    QCOMPARE(combo3->maxVisibleItems(), 8);
    // Clicks go to the window, as the user's do, so that the open list sees them.
    QWindow* window = form.windowHandle();
    const QPoint spot = combo3->mapTo(&form, combo3->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, spot);
    QAbstractItemView* view = combo3->view();
    QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
    const QPoint spotOnScreen = combo3->mapToGlobal(combo3->rect().center());
    QVERIFY(view->window()->geometry().top() > spotOnScreen.y());
    QCOMPARE(view->viewport()->height() / view->sizeHintForRow(0), 8);
    if (const QByteArray dir = qgetenv("CALC_GRAB_DIR"); !dir.isEmpty())
        view->window()->grab().save(QStringLiteral("%1/fuse_list_open.png").arg(QString::fromLocal8Bit(dir)));

    QTest::qWait(QApplication::doubleClickInterval() + 100);  // a second click, not a double click
    QTest::mouseClick(window, Qt::LeftButton, {}, spot);
    QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
    QCOMPARE(combo3->currentText(), QStringLiteral("1"));
    QCOMPARE(Control<QLineEdit>(form, "Text1")->text(), QStringLiteral("0,039"));
    QCOMPARE(form.CalculateRuns(), 1);
}

void FuseWindowTest::openListShowsTheSelectionAtItsTop_data() {
    QTest::addColumn<bool>("currentMode");  // the melting current computed: Combo2 enabled
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("keys");  // pressed in the closed list first
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<window_checks::Opening>("opening");
    const struct {
        const char* name;
        bool currentMode;
        const char* list;
        const char* keys;
        int selected, topRow;
    } cases[] = {
        {"1 A", false, "Combo3", "", 116, 116},
        // Near the end the list shows its last 8 entries.
        {"100 A, the last", false, "Combo3", "End", 152, 145},
        {"0,04 mm", true, "Combo2", "", 3, 3},
        {"4,9 mm", true, "Combo2", "End Up", 138, 132},
        // Lists shorter than the 8 in view do not scroll.
        {"the current mode", false, "Combo1", "Down", 1, 0},
        {"iron", false, "Combo4", "End", 3, 0},
    };
    const struct {
        const char* name;
        window_checks::Opening opening;
    } ways[] = {{"click", window_checks::Opening::Click},
                {"Alt+Down", window_checks::Opening::AltDown},
                {"F4", window_checks::Opening::F4}};
    for (const auto& way : ways)
        for (const auto& entry : cases)
            QTest::addRow("%s by %s", entry.name, way.name)
                << entry.currentMode << QString::fromLatin1(entry.list) << QString::fromLatin1(entry.keys)
                << entry.selected << entry.topRow << way.opening;
}

// An opened list scrolls so that the selected entry is its top row, as far
// as the end of the list allows, by the mouse and by the keyboard.
void FuseWindowTest::openListShowsTheSelectionAtItsTop() {
    QFETCH(bool, currentMode);
    QFETCH(QString, list);
    QFETCH(QString, keys);
    QFETCH(int, selected);
    QFETCH(int, topRow);
    QFETCH(window_checks::Opening, opening);
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    if (currentMode) QTest::keyClick(Control<QComboBox>(form, "Combo1"), Qt::Key_Down);
    QComboBox* box = Control<QComboBox>(form, qPrintable(list));
    QVERIFY(box->isEnabled());
    box->setFocus();
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts))
        QTest::keyClick(box, key == u"End" ? Qt::Key_End : key == u"Up" ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(box->currentIndex(), selected);

    const int runs = form.CalculateRuns();
    const window_checks::OpenedList opened = window_checks::Open(box, opening);
    QCOMPARE(opened.currentRow, selected);
    QCOMPARE(opened.topRow, topRow);
    QCOMPARE(box->currentIndex(), selected);  // opening and closing chose nothing
    QCOMPARE(form.CalculateRuns(), runs);
}

// Run at QT_SCALE_FACTOR 1.5 and 2 as well, where it saves the window's
// picture for a person to look at.
void FuseWindowTest::focusIsShownFromTheStart() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    window_checks::CheckFocusShownFromTheStart(&form, Control<QComboBox>(form, "Combo1"),
                                               Control<QComboBox>(form, "Combo4"), QStringLiteral("fuse"));
}

// Run at QT_SCALE_FACTOR 1.5 and 2 as well, where it saves what the window
// draws for a person to look at.
void FuseWindowTest::framesRunClearOfTheControls() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    if (const QByteArray dir = qgetenv("CALC_GRAB_DIR"); !dir.isEmpty())
        form.grab().save(QStringLiteral("%1/fuse_window_x%2.png")
                             .arg(QString::fromLocal8Bit(dir))
                             .arg(form.devicePixelRatioF()));
    const QStringList faults = window_checks::FrameFaults(&form);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// The window is drawn in the font that the program carries, so hiding the
// system's copy changes no pixel. Run at QT_SCALE_FACTOR 1.5 and 2 as well.
void FuseWindowTest::drawsTheSameWithoutTheSystemFont() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    window_checks::CheckDrawsTheSameWithoutTheSystemFont(&form, Control<QLabel>(form, "Label2"));
}

// ctest runs this program in an English locale: Qt's own texts are Russian
// all the same.
void FuseWindowTest::qtTextsAreRussianInAnyLocale() {
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    QCOMPARE(window_checks::ContextMenuEntries(Control<QLineEdit>(form, "Text1")),
             QStringList({QStringLiteral("Копировать"), QStringLiteral("Выделить всё")}));
}

QTEST_MAIN(FuseWindowTest)
#include "window_test.moc"
