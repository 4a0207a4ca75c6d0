// What a screen reader is told of every list, result field and picture of
// both windows, asked of Qt's accessibility interfaces, which Windows' UI
// Automation and Linux's AT-SPI both serve.
//
// The two read a control differently. UI Automation reads the control's
// accessible name (and its description as the full description): on Windows
// every list and field must be named by its caption. AT-SPI announces a
// control with the captions that label it ("labelled by"), and Qt names a list
// there after its current entry; the result fields and the schematic are
// named as on Windows. Each check is run twice: as the window stands when no
// screen reader has come, and after one has made itself known, when Qt turns
// on its notifications (as the Windows platform does at a screen reader's
// first request and the AT-SPI bridge when the desktop reports one), with an
// update handler standing for the platform's bridge.

#include "common/gui/window_setup.h"
#include "fuse/form1.h"
#include "rectifier/tform1.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QtTest>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

namespace {

const QString kSchematicDescription = QStringLiteral(
    "Диодный мост D, питаемый переменным напряжением Uвх, конденсатор фильтра C на выходе моста, "
    "нагрузка с напряжением Uн и током Iн");

struct Event {
    QObject* object;
    QAccessible::Event type;
    QString name;  // the object's name when the event was sent
};
QList<Event>* sentEvents = nullptr;

// The platform's bridge: what would go to the screen reader.
void RecordEvent(QAccessibleEvent* event) {
    if (!sentEvents) return;
    QAccessibleInterface* accessible = event->accessibleInterface();
    sentEvents->append({event->object(), event->type(), accessible ? accessible->text(QAccessible::Name) : QString()});
}

// As the platform does when a screen reader makes itself known, and back.
void SetScreenReaderActive(bool active) {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

QStringList LabelledBy(QAccessibleInterface* accessible) {
    QStringList names;
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    return names;
}

// The whole check of one control against its caption and description.
void CheckTold(QWidget* form, const char* control, const QString& caption, const QString& description) {
    QWidget* widget = form->findChild<QWidget*>(QString::fromLatin1(control));
    QVERIFY2(widget, control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible && accessible->isValid());
    const QString name = accessible->text(QAccessible::Name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    auto* list = qobject_cast<QComboBox*>(widget);
#ifdef Q_OS_WIN
    QCOMPARE(name, caption);
#else
    QCOMPARE(name, list ? list->currentText() : caption);
#endif
    // The picture has no caption of its own; every other control is also
    // labelled by its caption, which AT-SPI reads.
    if (qobject_cast<QLabel*>(widget)) {
        QCOMPARE(accessible->role(), QAccessible::Graphic);
    } else {
        QVERIFY2(LabelledBy(accessible).contains(caption), qPrintable(LabelledBy(accessible).join(u'|')));
    }
    if (list) QCOMPARE(accessible->role(), QAccessible::ComboBox);
    if (qobject_cast<QLineEdit*>(widget)) QCOMPARE(accessible->role(), QAccessible::EditableText);
}

bool ShowActive(QWidget& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rectifierControlsAreNamedByTheirCaptions_data();
    void rectifierControlsAreNamedByTheirCaptions();
    void fuseControlsAreNamedByTheirCaptions_data();
    void fuseControlsAreNamedByTheirCaptions();
    void fuseResultIsNamedByTheCaptionOfTheMode_data();
    void fuseResultIsNamedByTheCaptionOfTheMode();

private:
    void startScreenReader();
    QList<Event> events_;
    QAccessible::UpdateHandler previousHandler_ = nullptr;
    bool screenReader_ = false;
};

void AccessibleNamesTest::initTestCase() {
    common::SetUpWindows();
    QVERIFY(!QAccessible::isActive());
}

void AccessibleNamesTest::init() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    events_.clear();
}

void AccessibleNamesTest::startScreenReader() {
    sentEvents = &events_;
    previousHandler_ = QAccessible::installUpdateHandler(RecordEvent);
    SetScreenReaderActive(true);
    screenReader_ = true;
}

void AccessibleNamesTest::cleanup() {
    if (screenReader_) {
        SetScreenReaderActive(false);
        QAccessible::installUpdateHandler(previousHandler_);
        sentEvents = nullptr;
        screenReader_ = false;
    }
    QVERIFY(!QAccessible::isActive());
}

void AccessibleNamesTest::rectifierControlsAreNamedByTheirCaptions_data() {
    QTest::addColumn<bool>("screenReader");
    for (const bool screenReader : {false, true})
        QTest::newRow(screenReader ? "screen reader" : "no screen reader") << screenReader;
}

// Every input list, result field and the schematic, in the window as it
// opens; the screen reader, when there is one, comes before the window.
void AccessibleNamesTest::rectifierControlsAreNamedByTheirCaptions() {
    QFETCH(bool, screenReader);
    if (screenReader) startScreenReader();
    QCOMPARE(QAccessible::isActive(), screenReader);
    TForm1 form;
    QVERIFY(ShowActive(form));
    CheckTold(&form, "ComboBox1", QStringLiteral("Напряжение, Uн"), QString());
    CheckTold(&form, "ComboBox2", QStringLiteral("Ток нагрузки, Iн"), QString());
    CheckTold(&form, "Edit1", QStringLiteral("Входное напряжение, Uвх"), QString());
    CheckTold(&form, "Edit2", QStringLiteral("Ёмкость конденсатора фильтра, C"), QString());
    CheckTold(&form, "ComboBox3", QStringLiteral("Рекомендуемый тип диодов, D"), QString());
    CheckTold(&form, "Image1", QStringLiteral("Схема выпрямителя"), kSchematicDescription);
    // Only a screen reader that has made itself known is sent anything.
    QCOMPARE(events_.isEmpty(), !screenReader);
}

void AccessibleNamesTest::fuseControlsAreNamedByTheirCaptions_data() {
    rectifierControlsAreNamedByTheirCaptions_data();
}

void AccessibleNamesTest::fuseControlsAreNamedByTheirCaptions() {
    QFETCH(bool, screenReader);
    if (screenReader) startScreenReader();
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    CheckTold(&form, "Combo1", QStringLiteral("Расчёт"), QString());
    CheckTold(&form, "Combo2", QStringLiteral("Диаметр провода:"), QString());
    CheckTold(&form, "Combo3", QStringLiteral("Ток плавления:"), QString());
    CheckTold(&form, "Combo4", QStringLiteral("Материал:"), QString());
    CheckTold(&form, "Text1", QStringLiteral("Диаметр провода:"), QString());
    QCOMPARE(events_.isEmpty(), !screenReader);
}

void AccessibleNamesTest::fuseResultIsNamedByTheCaptionOfTheMode_data() {
    rectifierControlsAreNamedByTheirCaptions_data();
}

// The result field takes the caption of the mode in force, both ways and
// back, and a screen reader is told that its name changed, with the new name.
// The screen reader comes when the window is already open, as when one is
// started over a running program.
void AccessibleNamesTest::fuseResultIsNamedByTheCaptionOfTheMode() {
    QFETCH(bool, screenReader);
    fuse::Form1 form;
    QVERIFY(ShowActive(form));
    if (screenReader) startScreenReader();
    auto* mode = form.findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* result = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
    QVERIFY(mode && result);
    mode->setFocus();
    const struct {
        int key;
        QString caption;
    } steps[] = {{Qt::Key_Down, QStringLiteral("Ток плавления:")}, {Qt::Key_Up, QStringLiteral("Диаметр провода:")}};
    for (const auto& step : steps) {
        events_.clear();
        QTest::keyClick(mode, static_cast<Qt::Key>(step.key));
        CheckTold(&form, "Text1", step.caption, QString());
        bool told = false;
        for (const Event& event : events_)
            told = told || (event.object == result && event.type == QAccessible::NameChanged && event.name == step.caption);
        QCOMPARE(told, screenReader);
    }
}

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
