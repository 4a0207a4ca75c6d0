// The rectifier window, driven through its own controls the way a user drives
// it: keys and mouse clicks on the lists, Tab between the controls.

#include "common/gui/tests/window_checks.h"
#include "common/gui/window_setup.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"
#include "rectifier/tform1.h"
#include "common/gui/x11_window.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

const QString kTitle = QStringLiteral("Расчёт выпрямителя");

QStringList Entries(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
    return entries;
}

// What the core recommends for the inputs, as the window should list it.
QStringList CoreTypes(const QString& voltage, const QString& current, const QString& separator) {
    QStringList types;
    for (const std::string& type : rectifier::Count(voltage.toStdString(), current.toStdString(),
                                                    rectifier::BuiltInCatalogue(), separator.toStdString())
                                       .diodeTypes)
        types << QString::fromStdString(type);
    return types;
}

// True when `part` occurs in `whole` in the same order, other entries between.
bool InOrder(const QStringList& part, const QStringList& whole) {
    qsizetype at = 0;
    for (const QString& entry : part) {
        at = whole.indexOf(entry, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

QColor Background(const QWidget* window) { return window->palette().color(QPalette::Window); }

// What a screen reader is told about a control, through Qt's accessibility
// interfaces (the ones that AT-SPI and UI Automation serve).
QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

QStringList Names(const QList<QPair<QAccessibleInterface*, QAccessible::Relation>>& related) {
    QStringList names;
    for (const auto& entry : related) names << entry.first->text(QAccessible::Name);
    return names;
}


// ---------------------------------------------------------------------------
// The schematic on a scaled screen.

// The schematic as tools/pictures draws it for the scale, or a null image
// where it draws none.
QImage DrawnSchematic(qreal factor) {
    static const std::pair<qreal, const char*> kFiles[] = {
        {1, "schematic.xpm"}, {1.25, "schematic_125.xpm"}, {1.5, "schematic_150.xpm"},
        {1.75, "schematic_175.xpm"}, {2, "schematic_200.xpm"}};
    for (const auto& [scale, file] : kFiles)
        if (qFuzzyCompare(scale, factor))
            return QImage(QStringLiteral(":/rectifier/images/") + QLatin1String(file)).convertToFormat(QImage::Format_RGB32);
    return {};
}

// Where `picture` stands in `screen`, pixel for pixel, within a pixel of
// `around`. (Not `near`: Windows' headers define that name away.)
std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture, QPoint around) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRect place(around + QPoint(dx, dy), picture.size());
            if (screen.rect().contains(place) && screen.copy(place) == picture) return place.topLeft();
        }
    return std::nullopt;
}

constexpr QRgb kSchematicBlue = qRgb(0, 0, 255);
constexpr QRgb kSchematicBlack = qRgb(0, 0, 0);

// Straight pieces of the drawing, in its own pixels at scale 1, away from the
// joints, crossings and symbols where other shapes widen them.
struct Piece {
    const char* name;
    QPoint from, to;  // both included; horizontal, vertical or at 45 degrees
};

const Piece kWires[] = {
    {"upper input wire", {14, 8}, {42, 8}},   {"lower input wire", {13, 55}, {19, 55}},
    {"lower input wire", {23, 55}, {43, 55}}, {"upper rail", {64, 31}, {68, 31}},
    {"upper rail", {74, 31}, {86, 31}},       {"lower rail", {24, 61}, {68, 61}},
    {"lower rail", {74, 61}, {86, 61}},       {"left input lead", {10, 25}, {10, 53}},
    {"left rail", {21, 34}, {21, 53}},        {"left rail", {21, 57}, {21, 59}},
    {"upper output lead", {89, 33}, {89, 37}}, {"lower output lead", {89, 55}, {89, 59}},
    {"capacitor lead", {71, 34}, {71, 41}},   {"capacitor lead", {71, 49}, {71, 58}},
    {"top lead", {45, 10}, {45, 12}},         {"bottom lead", {45, 51}, {45, 53}},
    {"straight plate", {67, 43}, {69, 43}},   {"straight plate", {73, 43}, {76, 43}},
};
// The diamond's sides between its corners and its diodes.
const Piece kDiagonals[] = {
    {"upper left side", {29, 30}, {31, 28}}, {"upper left side", {41, 18}, {43, 16}},
    {"upper right side", {47, 16}, {49, 18}}, {"upper right side", {58, 27}, {60, 29}},
    {"lower left side", {29, 32}, {31, 34}}, {"lower left side", {41, 44}, {43, 46}},
    {"lower right side", {47, 46}, {49, 44}}, {"lower right side", {58, 35}, {60, 33}},
};
// The lettering's straight strokes.
const Piece kStrokes[] = {
    {"U of Uвх, left", {10, 11}, {10, 16}}, {"U of Uвх, right", {15, 11}, {15, 16}},
    {"U of Uвх, bottom", {12, 18}, {13, 18}}, {"D, stem", {62, 16}, {62, 23}},
    {"D, top", {63, 15}, {65, 15}},          {"D, back", {68, 18}, {68, 21}},
    {"C, back", {74, 52}, {74, 56}},          {"C, top", {76, 50}, {77, 50}},
    {"I, stem", {94, 22}, {94, 27}},          {"U of Uн, left", {93, 42}, {93, 48}},
    {"U of Uн, right", {98, 42}, {98, 48}},   {"U of Uн, bottom", {95, 50}, {96, 50}},
    {"в, stem", {17, 15}, {17, 15}},          {"в, stem", {17, 17}, {17, 17}},
    {"х, upper left", {21, 14}, {21, 14}},    {"х, lower right", {23, 18}, {23, 18}},
    {"н of Uн, left", {100, 46}, {100, 47}},  {"н of Uн, left", {100, 49}, {100, 50}},
    {"н of Iн, right", {99, 25}, {99, 26}},   {"н of Iн, right", {99, 28}, {99, 29}},
};
// Background pixels inside or between the letters' strokes: the counters of
// "в", the gaps of "х" and "н", the insides of "U", "D" and "C".
const QPoint kCounters[] = {{18, 15}, {18, 17}, {22, 14}, {22, 18}, {12, 14}, {65, 19},
                            {76, 54}, {101, 47}, {101, 49}, {98, 26}, {95, 46}};

// The faults of the schematic as the screen shows it at the scale `factor`:
// one message for each.
QStringList SchematicStrokeFaults(const QImage& shown, qreal factor) {
    QStringList faults;
    // The screen pixel at the middle of a pixel of the drawing.
    auto centre = [&](QPoint p) { return QPoint(qFloor((p.x() + 0.5) * factor), qFloor((p.y() + 0.5) * factor)); };
    auto is = [&](int x, int y, QRgb colour) { return shown.rect().contains(x, y) && shown.pixel(x, y) == colour; };
    // The length of the run of `colour` through (x, y) along (dx, dy), or 0.
    auto run = [&](QPoint p, QPoint step, QRgb colour) {
        if (!is(p.x(), p.y(), colour)) return 0;
        int n = 1;
        for (QPoint q = p + step; is(q.x(), q.y(), colour); q += step) ++n;
        for (QPoint q = p - step; is(q.x(), q.y(), colour); q -= step) ++n;
        return n;
    };
    // The pixel of `colour` nearest to p in its row, within two pixels.
    auto nearest = [&](QPoint p, QRgb colour) {
        for (int d : {0, -1, 1, -2, 2})
            if (is(p.x() + d, p.y(), colour)) return QPoint(p.x() + d, p.y());
        return p;
    };
    // Every pixel of each piece: its thickness across the piece, measured on
    // the screen at the middle of the pixel.
    auto widths = [&](const auto& pieces, QRgb colour, const char* kind) {
        std::map<int, QStringList> found;
        for (const Piece& piece : pieces) {
            const QPoint along((piece.to.x() > piece.from.x()) - (piece.to.x() < piece.from.x()),
                               (piece.to.y() > piece.from.y()) - (piece.to.y() < piece.from.y()));
            // Across a row of the screen, but down a column for a horizontal
            // piece. The screen's diagonal may pass a pixel beside the middle
            // of the drawing's pixel: the nearest run in the row counts.
            const bool horizontal = piece.from.y() == piece.to.y() && piece.from.x() != piece.to.x();
            const bool diagonal = piece.from.y() != piece.to.y() && piece.from.x() != piece.to.x();
            const QPoint across = horizontal ? QPoint(0, 1) : QPoint(1, 0);
            for (QPoint p = piece.from;; p += along) {
                QPoint at = centre(p);
                if (diagonal) at = nearest(at, colour);
                const int width = run(at, across, colour);
                found[width] << QStringLiteral("%1 at (%2, %3)").arg(QString::fromUtf8(piece.name)).arg(p.x()).arg(p.y());
                if (p == piece.to) break;
            }
        }
        if (found.size() != 1) {
            QStringList parts;
            for (const auto& [width, where] : found)
                parts << QStringLiteral("%1 px: %2 (first %3)").arg(width).arg(where.size()).arg(where.first());
            faults << QStringLiteral("%1 of more than one width: %2").arg(QLatin1String(kind), parts.join(u"; "));
        }
        return found.empty() ? 0 : found.begin()->first;
    };
    const int wire = widths(kWires, kSchematicBlue, "wires");
    const int diagonal = widths(kDiagonals, kSchematicBlue, "the diagonals' rows");
    widths(kStrokes, kSchematicBlack, "strokes of the lettering");
    if (wire == 0) faults << QStringLiteral("a wire is missing");
    if (diagonal != wire)
        faults << QStringLiteral("the diagonals' rows are %1 px, the wires %2 px").arg(diagonal).arg(wire);

    // Each diagonal runs unbroken at 45 degrees: from one screen row to the
    // next its run moves by exactly one pixel, the same way all along.
    for (const Piece& piece : kDiagonals) {
        const int sx = piece.to.x() > piece.from.x() ? 1 : -1;
        const QPoint a = nearest(centre(piece.from), kSchematicBlue), b = centre(piece.to);
        const int sy = b.y() > a.y() ? 1 : -1;
        int x = a.x();
        while (is(x - 1, a.y(), kSchematicBlue)) --x;  // the run's left end
        for (int y = a.y() + sy; y != b.y() + sy; y += sy) {
            const int next = x + sx;
            if (!is(next, y, kSchematicBlue) || is(next - 1, y, kSchematicBlue)) {
                faults << QStringLiteral("%1 breaks at screen row %2").arg(QString::fromUtf8(piece.name)).arg(y);
                break;
            }
            x = next;
        }
    }

    for (const QPoint& p : kCounters)
        if (const QPoint c = centre(p); !is(c.x(), c.y(), qRgb(192, 192, 192)))
            faults << QStringLiteral("the lettering is closed at (%1, %2)").arg(p.x()).arg(p.y());
    return faults;
}

}  // namespace

class RectifierWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithTheDefaultsCalculated();
    void startUpRunsOnceAtTheFirstShowOrActivation_data();
    void startUpRunsOnceAtTheFirstShowOrActivation();
    void captionsLabelTheirControls_data();
    void captionsLabelTheirControls();
    void recommendedTypeCanBeCopied();
    void controlsStandWhereTheLayoutPutsThem_data();
    void controlsStandWhereTheLayoutPutsThem();
    void labelsShowTheirWholeText_data();
    void labelsShowTheirWholeText();
    void windowIsFixedAndCentred();
    void focusIsShownFromTheStart();
    void openListShowsTheSelectionAtItsTop_data();
    void openListShowsTheSelectionAtItsTop();
    void listsOnlyOfferAChoiceAndFieldsOnlyCopy();
    void tabVisitsTheControlsInOrder();
    void userChoiceRunsCountOnce_data();
    void userChoiceRunsCountOnce();
    void noChangeOfSelectionRunsNothing();
    void activationFillsTheListsOnce();
    void conversionErrorShowsTheBoxAndTheWindowGoesOn();
    void separatorChangeRewritesTheLists();
    void showsTheSchematicAndTheIcon();
    void scaledWindowIsWhole();
    void schematicKeepsOneLineWidthAtTheScale();
    void iconIsDrawnForTheScale();
    void framesRunClearOfTheControls();
    void drawsTheSameWithoutTheSystemFont();
    void qtTextsAreRussianInAnyLocale();

private:
    template <class T>
    T* Control(const char* name) const {
        T* control = form_->findChild<T*>(QString::fromLatin1(name));
        if (!control) qFatal("no control %s", name);
        return control;
    }
    QComboBox* Box(const char* name) const { return Control<QComboBox>(name); }

    // Opens the list with a click on the closed box and clicks entry `index`.
    void ChooseWithMouse(QComboBox* box, int index);
    // Runs `action`, which is to raise the error box, and returns what it showed.
    struct Shown { QString text, caption; QMessageBox::Icon icon; int buttons; QWidget* owner; };
    std::optional<Shown> ErrorBoxOf(const std::function<void()>& action);

    std::unique_ptr<TForm1> form_;
};

void RectifierWindowTest::initTestCase() {
    QApplication::setApplicationDisplayName(kTitle);
    common::SetUpWindows();
}

void RectifierWindowTest::init() {
    // The Russian locale that the lists are written for, whatever this
    // machine's; a test that changes it changes it back here.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void RectifierWindowTest::cleanup() { form_.reset(); }

void RectifierWindowTest::startsWithTheDefaultsCalculated() {
    const QComboBox* voltage = Box("ComboBox1");
    QCOMPARE(voltage->count(), 241);
    QCOMPARE(voltage->currentIndex(), 22);
    QCOMPARE(voltage->currentText(), QStringLiteral("12"));
    QCOMPARE(Entries(voltage).mid(17, 5), QStringList({"9,5", "10", "10,5", "10", "11"}));
    QCOMPARE(voltage->itemText(240), QStringLiteral("1000"));

    const QComboBox* current = Box("ComboBox2");
    QCOMPARE(current->count(), 119);
    QCOMPARE(current->currentIndex(), 19);
    QCOMPARE(current->currentText(), QStringLiteral("1"));
    const QStringList entries = Entries(current);
    QCOMPARE(entries.mid(17, 4), QStringList({"0,9", "0,95", "1", "1,1"}));
    QCOMPARE(entries.mid(58, 3), QStringList({"4,9", "5", "10"}));
    QCOMPARE(entries.mid(77, 3), QStringList({"95", "100", "110"}));
    QCOMPARE(entries.last(), QStringLiteral("500"));

    QCOMPARE(Control<QLineEdit>("Edit1")->text(), QStringLiteral("15,6"));
    QCOMPARE(Control<QLineEdit>("Edit2")->text(), QStringLiteral("2666"));
    const QComboBox* types = Box("ComboBox3");
    QCOMPARE(Entries(types), CoreTypes("12", "1", ","));
    QVERIFY(InOrder({"2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КЦ402Е"}, Entries(types)));
    QCOMPARE(types->currentIndex(), 0);

    QCOMPARE(form_->countRuns(), 1);
    QCOMPARE(QApplication::focusWidget(), Box("ComboBox1"));
    QCOMPARE(form_->windowTitle(), kTitle);
}

void RectifierWindowTest::startUpRunsOnceAtTheFirstShowOrActivation_data() {
    QTest::addColumn<bool>("activatedFirst");
    QTest::newRow("shown first") << false;
    QTest::newRow("activated first") << true;
}

// Desktops that show a new window without the focus (X11 without a window
// manager, Wayland) never activate it by themselves: the start-up results
// must not wait for an activation.
void RectifierWindowTest::startUpRunsOnceAtTheFirstShowOrActivation() {
    QFETCH(bool, activatedFirst);
    TForm1 form;
    const auto control = [&form](const char* name) { return form.findChild<QWidget*>(QString::fromLatin1(name)); };
    auto* voltage = qobject_cast<QComboBox*>(control("ComboBox1"));
    auto* edit1 = qobject_cast<QLineEdit*>(control("Edit1"));
    QCOMPARE(form.countRuns(), 0);  // nothing runs at the window's creation
    QCOMPARE(voltage->count(), 0);
    QCOMPARE(edit1->text(), QStringLiteral("Edit1"));

    if (activatedFirst) {
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &activation);
        QCOMPARE(form.countRuns(), 1);
    }
    form.show();
    // At once, before any event is processed and so before the window can
    // have been activated, the window shows the defaults and their results.
    QCOMPARE(form.countRuns(), 1);
    QCOMPARE(voltage->currentText(), QStringLiteral("12"));
    QCOMPARE(qobject_cast<QComboBox*>(control("ComboBox2"))->currentText(), QStringLiteral("1"));
    QCOMPARE(edit1->text(), QStringLiteral("15,6"));
    QCOMPARE(qobject_cast<QLineEdit*>(control("Edit2"))->text(), QStringLiteral("2666"));
    QCOMPARE(qobject_cast<QComboBox*>(control("ComboBox3"))->currentText(), QStringLiteral("2Д202В"));

    // The activation that follows, and a second show, run nothing.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), voltage);
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.countRuns(), 1);
    QCOMPARE(voltage->count(), 241);
}

void RectifierWindowTest::captionsLabelTheirControls_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("ComboBox1") << "Напряжение, Uн";
    QTest::newRow("ComboBox2") << "Ток нагрузки, Iн";
    QTest::newRow("Edit1") << "Входное напряжение, Uвх";
    QTest::newRow("Edit2") << "Ёмкость конденсатора фильтра, C";
    QTest::newRow("ComboBox3") << "Рекомендуемый тип диодов, D";
}

// Every input and result is labelled by its caption, in both directions of
// the relation; a result field is named after its caption, not its frame.
// (Qt names a list after its current entry on Linux and after its caption
// elsewhere; the relation is what a Linux screen reader announces.)
void RectifierWindowTest::captionsLabelTheirControls() {
    QFETCH(QString, caption);
    QWidget* control = Control<QWidget>(QTest::currentDataTag());
    QAccessibleInterface* accessible = Accessible(control);
    QVERIFY(accessible);
    QVERIFY2(Names(accessible->relations(QAccessible::Label)).contains(caption),
             qPrintable(Names(accessible->relations(QAccessible::Label)).join(u'|')));

    const auto labels = form_->findChildren<QLabel*>();
    const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == caption; });
    QVERIFY(label != labels.end());
    bool labelsThis = false;
    for (const auto& [target, relation] : Accessible(*label)->relations(QAccessible::Labelled))
        labelsThis = labelsThis || target->object() == control;
    QVERIFY(labelsThis);

    if (qobject_cast<QLineEdit*>(control)) QCOMPARE(accessible->text(QAccessible::Name), caption);
}

void RectifierWindowTest::recommendedTypeCanBeCopied() {
    QComboBox* types = Box("ComboBox3");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    types->setFocus();
    QTest::keySequence(types, QKeySequence::Copy);
    QCOMPARE(clipboard->text(), QStringLiteral("2Д202В"));

    // Another type chosen, and copied through the list's context menu.
    QTest::keyClick(types, Qt::Key_Down);
    const QString shown = types->currentText();
    QCOMPARE(shown, types->itemText(1));
    QVERIFY(shown != QStringLiteral("2Д202В"));
    QStringList offered;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll.stop();
        for (QAction* action : menu->actions()) offered << action->text();
        // The entry chosen with the keyboard: on Qt 6.8's offscreen platform
        // a simulated click on it does not trigger it, the keys do on every Qt.
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() != menu->actions().value(0)) offered << QStringLiteral("(Down chose no first entry)");
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    const QPoint at = types->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, types->mapToGlobal(at));
    QCoreApplication::sendEvent(types, &request);  // returns when the menu has closed
    QCOMPARE(offered, QStringList{QStringLiteral("Копировать")});
    QCOMPARE(clipboard->text(), shown);

    // Copying changes nothing in the window.
    QCOMPARE(types->currentText(), shown);
    QCOMPARE(Control<QLineEdit>("Edit1")->text(), QStringLiteral("15,6"));
    QCOMPARE(form_->countRuns(), 1);
}

void RectifierWindowTest::controlsStandWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const char* container, int left, int top, int width, int height,
                        const char* text) {
        QTest::newRow(name) << QString::fromLatin1(container) << QRect(left, top, width, height)
                            << QString::fromUtf8(text);
    };
    row("Image1", "Form1", 184, 5, 113, 73, "");
    row("GroupBox1", "Form1", 0, 0, 177, 73, "Исходные данные");
    row("Label1", "GroupBox1", 8, 20, 84, 13, "Напряжение, Uн");
    row("Label2", "GroupBox1", 8, 44, 83, 13, "Ток нагрузки, Iн");
    row("Label3", "GroupBox1", 164, 20, 7, 13, "В");
    // 1 pixel wider than the layout's 7: on a screen scaled by 2 the
    // window font's "А" reaches into the eighth pixel.
    row("Label4", "GroupBox1", 164, 44, 8, 13, "А");
    row("ComboBox1", "GroupBox1", 99, 16, 62, 21, "");
    row("ComboBox2", "GroupBox1", 99, 40, 62, 21, "");
    row("GroupBox2", "Form1", 0, 80, 297, 97, "Результат расчёта");
    // 2 pixels wider than the layout's 132: the window font writes this
    // caption 133.4 pixels wide, and at 132 its last letter is cut.
    row("Label5", "GroupBox2", 8, 20, 134, 13, "Входное напряжение, Uвх");
    row("Label6", "GroupBox2", 8, 70, 157, 13, "Рекомендуемый тип диодов, D");
    row("Label7", "GroupBox2", 8, 45, 177, 13, "Ёмкость конденсатора фильтра, C");
    row("Label8", "GroupBox2", 264, 21, 7, 13, "В");
    row("Label9", "GroupBox2", 264, 45, 22, 13, "мкф");
    row("Edit1", "GroupBox2", 192, 16, 65, 21, "");
    row("Edit2", "GroupBox2", 192, 41, 65, 21, "");
    row("ComboBox3", "GroupBox2", 192, 66, 97, 21, "");
}

void RectifierWindowTest::controlsStandWhereTheLayoutPutsThem() {
    QFETCH(QString, container);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    const QWidget* control = form_->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(control->geometry(), geometry);
    QVERIFY(control->isVisible());
    if (const auto* label = qobject_cast<const QLabel*>(control); label && !text.isEmpty())
        QCOMPARE(label->text(), text);
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) QCOMPARE(frame->title(), text);
    // Only the lists and the fields take the focus.
    const bool takesFocus = qobject_cast<const QComboBox*>(control) || qobject_cast<const QLineEdit*>(control);
    QCOMPARE(control->focusPolicy() != Qt::NoFocus, takesFocus);
}

void RectifierWindowTest::labelsShowTheirWholeText_data() {
    QTest::addColumn<QString>("neighbour");  // empty: the frame's right edge
    QTest::newRow("Label1") << "ComboBox1";
    QTest::newRow("Label2") << "ComboBox2";
    QTest::newRow("Label3") << "";
    QTest::newRow("Label4") << "";
    QTest::newRow("Label5") << "Edit1";
    QTest::newRow("Label6") << "ComboBox3";
    QTest::newRow("Label7") << "Edit2";
    QTest::newRow("Label8") << "";
    QTest::newRow("Label9") << "";
}

void RectifierWindowTest::labelsShowTheirWholeText() {
    QFETCH(QString, neighbour);
    QCOMPARE(form_->logicalDpiX(), 96);
    const QLabel* label = Control<QLabel>(QTest::currentDataTag());
    // The carried font that the layout was checked with, not a fallback.
    QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(label->font().pointSize(), 8);

    // The text ends before the control to its right.
    const int textRight = label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
    const QWidget* frame = label->parentWidget();
    const int limit = neighbour.isEmpty() ? frame->contentsRect().right() + 1
                                          : frame->findChild<QWidget*>(neighbour)->x();
    QVERIFY2(textRight <= limit, qPrintable(QStringLiteral("%1 ends at %2, beyond %3")
                                                .arg(label->text()).arg(textRight).arg(limit)));
    QVERIFY(label->geometry().right() < limit);

    // Drawn without the label's edge, at this screen's scale, the text leaves
    // no ink right of the label's width: the label cuts none of it off. The
    // faint edge of antialiasing (under a quarter of full ink) is no letter.
    const qreal factor = form_->devicePixelRatioF();
    const QRect room(0, 0, label->width() + 20, label->height());
    QPixmap canvas(room.size() * factor);
    canvas.setDevicePixelRatio(factor);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(label->font());
        painter.setPen(Qt::black);
        painter.drawText(room, static_cast<int>(label->alignment()), label->text());
    }
    const QImage ink = canvas.toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < ink.height(); ++y)
        for (int x = qCeil(label->width() * factor); x < ink.width(); ++x)
            if (qGray(ink.pixel(x, y)) < 192)
                QFAIL(qPrintable(QStringLiteral("%1 is cut off at scale %2").arg(label->text()).arg(factor)));
}

void RectifierWindowTest::windowIsFixedAndCentred() {
    QCOMPARE(form_->size(), QSize(298, 178));
    QCOMPARE(form_->minimumSize(), QSize(298, 178));
    QCOMPARE(form_->maximumSize(), QSize(298, 178));
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    // What it asks an X window manager for: a title with the system menu,
    // minimise and close; moving; no resizing, no maximising.
    QCOMPARE(common::MotifHintsFor(flags, true), (common::MotifHints{0x3, 0x2c, 0x3a}));

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect frame = form_->frameGeometry();
    QCOMPARE(frame.left(), (screen.width() - frame.width()) / 2);
    QCOMPARE(frame.top(), (screen.height() - frame.height()) / 2);

    // The background is the button face, as on the classic dialog windows.
    QCOMPARE(Background(form_.get()), form_->palette().color(QPalette::Button));
}

// Run at QT_SCALE_FACTOR 1.5 and 2 as well, where it saves the window's
// picture for a person to look at.
void RectifierWindowTest::focusIsShownFromTheStart() {
    window_checks::CheckFocusShownFromTheStart(form_.get(), Box("ComboBox1"), Box("ComboBox2"),
                                               QStringLiteral("rectifier"));
}

void RectifierWindowTest::openListShowsTheSelectionAtItsTop_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("keys");  // pressed in the closed list first
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("topRow");
    const struct {
        const char* name;
        const char* list;
        const char* keys;
        int selected, topRow;
    } cases[] = {
        {"12 V", "ComboBox1", "", 22, 22},
        {"1 A", "ComboBox2", "", 19, 19},
        // Near the end the list shows its last 8 entries.
        {"500 A, the last", "ComboBox2", "End", 118, 111},
        {"490 A", "ComboBox2", "End Up Up Up Up Up Up Up Up Up", 109, 109},
        {"the first type", "ComboBox3", "", 0, 0},
        {"the third type", "ComboBox3", "Down Down", 2, 2},
    };
    const struct {
        const char* name;
        window_checks::Opening opening;
    } ways[] = {{"click", window_checks::Opening::Click},
                {"Alt+Down", window_checks::Opening::AltDown},
                {"F4", window_checks::Opening::F4}};
    QTest::addColumn<window_checks::Opening>("opening");
    for (const auto& way : ways)
        for (const auto& entry : cases)
            QTest::addRow("%s by %s", entry.name, way.name)
                << QString::fromUtf8(entry.list) << QString::fromLatin1(entry.keys) << entry.selected << entry.topRow
                << way.opening;
}

// An opened list scrolls so that the selected entry is its top row, as far
// as the end of the list allows, by the mouse and by the keyboard.
void RectifierWindowTest::openListShowsTheSelectionAtItsTop() {
    QFETCH(QString, list);
    QFETCH(QString, keys);
    QFETCH(int, selected);
    QFETCH(int, topRow);
    QFETCH(window_checks::Opening, opening);
    QComboBox* box = Box(qPrintable(list));
    box->setFocus();
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts))
        QTest::keyClick(box, key == u"End" ? Qt::Key_End : key == u"Up" ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(box->currentIndex(), selected);
    QVERIFY(box->count() >= 11);  // more than the 8 in view: a list that scrolls

    const window_checks::OpenedList opened = window_checks::Open(box, opening);
    QCOMPARE(opened.currentRow, selected);
    QCOMPARE(opened.topRow, topRow);
    QCOMPARE(box->currentIndex(), selected);  // opening and closing chose nothing
}

void RectifierWindowTest::listsOnlyOfferAChoiceAndFieldsOnlyCopy() {
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3"}) {
        const QComboBox* box = Box(name);
        QVERIFY(!box->isEditable());
        QVERIFY(!box->lineEdit());
        QCOMPARE(box->maxVisibleItems(), 8);
    }
    // An open list shows 8 entries and a scroll bar for the rest.
    QComboBox* voltage = Box("ComboBox1");
    voltage->showPopup();
    QAbstractItemView* view = voltage->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    QCOMPARE(view->viewport()->height() / view->sizeHintForRow(0), 8);
    voltage->hidePopup();

    for (const char* name : {"Edit1", "Edit2"}) {
        QLineEdit* field = Control<QLineEdit>(name);
        const QString before = field->text();
        QVERIFY(field->isReadOnly());
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("9"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(field->text(), before);
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keySequence(field, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), before);
        QTest::keySequence(field, QKeySequence::Paste);
        QCOMPARE(field->text(), before);
    }
}

void RectifierWindowTest::tabVisitsTheControlsInOrder() {
    const QStringList order = {"ComboBox2", "Edit1", "Edit2", "ComboBox3", "ComboBox1"};
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ComboBox1"));
    for (const QString& next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    for (qsizetype i = order.size() - 2; i >= -1; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), i >= 0 ? order[i] : order.last());
    }
    QCOMPARE(form_->countRuns(), 1);  // moving the focus calculates nothing
}

void RectifierWindowTest::ChooseWithMouse(QComboBox* box, int index) {
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* view = box->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex entry = view->model()->index(index, 0);
    view->scrollTo(entry);
    const QPoint at = view->visualRect(entry).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!view->window()->isVisible());
}

void RectifierWindowTest::userChoiceRunsCountOnce_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("input");  // keys, or "mouse:<index>"
    QTest::addColumn<int>("changes");    // selection changes the input makes
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("inputVoltage");
    QTest::addColumn<QString>("capacitance");
    QTest::addColumn<QStringList>("types");  // in this order among the others
    const QStringList defaults = {"2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КЦ402Е"};
    const QStringList highBand = {"2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202В",
                                  "КД202Г", "КД202Д", "КД202Е", "Д242Б"};
    const QStringList threeAmperes = {"Д10410", "КД202А", "КД202Б", "КД202В", "КД202Г",
                                      "КД202Д", "КД202Е", "Д242", "Д242А", "Д242Б"};
    QTest::newRow("Down in the current list") << "ComboBox2" << "Down" << 1 << "12" << "1,1" << "20,4" << "2933"
                                              << highBand;
    QTest::newRow("Up in the current list") << "ComboBox2" << "Up" << 1 << "12" << "0,95" << "15,6" << "2533"
                                            << defaults;
    QTest::newRow("Home in the current list")
        << "ComboBox2" << "Home" << 1 << "12" << "0,05" << "9,6" << "133"
        << QStringList{"2Д101А", "2ДМ101А", "Д11", "2Д925А", "2Д925Б"};
    QTest::newRow("End in the current list") << "ComboBox2" << "End" << 1 << "12" << "500" << "20,4" << "1333333"
                                             << QStringList{"Нет"};
    QTest::newRow("3 typed in the current list") << "ComboBox2" << "3" << 1 << "12" << "3" << "20,4" << "8000"
                                                 << threeAmperes;
    QTest::newRow("Up twice in the voltage list") << "ComboBox1" << "Up Up" << 2 << "10" << "1" << "13" << "3200"
                                                  << defaults;
    QTest::newRow("2 typed in the voltage list")
        << "ComboBox1" << "2" << 1 << "20" << "1" << "26" << "1600"
        << QStringList{"2Д202В", "2Д202Д", "2Д202Ж", "2Д202К", "КД202А", "КД202Б",
                       "КД202Г", "КД202Е", "КД202И", "КД202Л", "КЦ402Д", "КЦ402Е"};
    QTest::newRow("mouse on the first 10 V") << "ComboBox1" << "mouse:18" << 1 << "10" << "1" << "13" << "3200"
                                             << defaults;
    QTest::newRow("mouse on 0,1 A")
        << "ComboBox2" << "mouse:1" << 1 << "12" << "0,1" << "15,6" << "266"
        << QStringList{"2Д101А", "2ДМ101А", "Д11", "Д202", "Д7А", "Д7Б", "Д7В", "2Д925А", "2Д925Б"};
    QTest::newRow("mouse on 3 A") << "ComboBox2" << "mouse:39" << 1 << "12" << "3" << "20,4" << "8000"
                                  << threeAmperes;
}

void RectifierWindowTest::userChoiceRunsCountOnce() {
    QFETCH(QString, list);
    QFETCH(QString, input);
    QFETCH(int, changes);
    QFETCH(QString, voltage);
    QFETCH(QString, current);
    QFETCH(QString, inputVoltage);
    QFETCH(QString, capacitance);
    QFETCH(QStringList, types);

    QComboBox* box = Box(qPrintable(list));
    box->setFocus();
    if (input.startsWith(QStringLiteral("mouse:"))) {
        ChooseWithMouse(box, input.mid(6).toInt());
    } else {
        for (const QString& key : input.split(u' ')) {
            if (key.size() == 1)
                QTest::keyClick(box, key[0].toLatin1());
            else
                QTest::keyClick(box, key == u"Up" ? Qt::Key_Up : key == u"Down" ? Qt::Key_Down
                                     : key == u"Home"                          ? Qt::Key_Home
                                                                               : Qt::Key_End);
        }
    }
    QCOMPARE(form_->countRuns(), 1 + changes);
    QCOMPARE(Box("ComboBox1")->currentText(), voltage);
    QCOMPARE(Box("ComboBox2")->currentText(), current);
    QCOMPARE(Control<QLineEdit>("Edit1")->text(), inputVoltage);
    QCOMPARE(Control<QLineEdit>("Edit2")->text(), capacitance);
    const QComboBox* recommended = Box("ComboBox3");
    QCOMPARE(Entries(recommended), CoreTypes(voltage, current, ","));
    QVERIFY(InOrder(types, Entries(recommended)));
    QCOMPARE(recommended->currentIndex(), 0);
}

void RectifierWindowTest::noChangeOfSelectionRunsNothing() {
    QComboBox* voltage = Box("ComboBox1");
    QComboBox* current = Box("ComboBox2");
    QComboBox* recommended = Box("ComboBox3");
    QLineEdit* edit1 = Control<QLineEdit>("Edit1");

    // Re-choosing the selected entry with the mouse.
    ChooseWithMouse(voltage, 22);
    QCOMPARE(voltage->currentIndex(), 22);
    QCOMPARE(form_->countRuns(), 1);

    // Keys that find nothing to move to.
    QTest::keyClick(current, Qt::Key_End);
    QCOMPARE(form_->countRuns(), 2);
    QTest::keyClick(current, Qt::Key_End);
    QTest::keyClick(current, Qt::Key_Down);
    QCOMPARE(form_->countRuns(), 2);

    // A selection set by code.
    voltage->setCurrentIndex(5);
    current->setCurrentIndex(3);
    QCOMPARE(form_->countRuns(), 2);
    QCOMPARE(edit1->text(), QStringLiteral("20,4"));

    // Choosing a recommended type, by keyboard and by mouse, changes nothing else.
    current->setCurrentIndex(19);
    QTest::keyClick(current, Qt::Key_Down);  // 1,1 A: several types to choose from
    QCOMPARE(form_->countRuns(), 3);
    const QString edit2 = Control<QLineEdit>("Edit2")->text();
    QVERIFY(recommended->count() > 2);
    QTest::keyClick(recommended, Qt::Key_Down);
    QCOMPARE(recommended->currentIndex(), 1);
    ChooseWithMouse(recommended, 2);
    QCOMPARE(recommended->currentIndex(), 2);
    QCOMPARE(form_->countRuns(), 3);
    QCOMPARE(Control<QLineEdit>("Edit2")->text(), edit2);

    // The next recalculation selects the first type again.
    QTest::keyClick(voltage, Qt::Key_Down);
    QCOMPARE(form_->countRuns(), 4);
    QCOMPARE(recommended->currentIndex(), 0);
}

void RectifierWindowTest::activationFillsTheListsOnce() {
    QWidget other;
    other.show();
    for (int round = 0; round < 2; ++round) {
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    form_->showMinimized();
    QTRY_VERIFY(form_->isMinimized());
    form_->showNormal();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));

    QCOMPARE(Box("ComboBox1")->count(), 241);
    QCOMPARE(Box("ComboBox2")->count(), 119);
    QCOMPARE(form_->countRuns(), 1);
}

std::optional<RectifierWindowTest::Shown> RectifierWindowTest::ErrorBoxOf(const std::function<void()>& action) {
    std::optional<Shown> shown;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = Shown{box->text(), box->windowTitle(), box->icon(), static_cast<int>(box->buttons().size()),
                      box->parentWidget()};
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    action();
    poll.stop();
    return shown;
}

void RectifierWindowTest::conversionErrorShowsTheBoxAndTheWindowGoesOn() {
    QComboBox* voltage = Box("ComboBox1");
    QLineEdit* edit1 = Control<QLineEdit>("Edit1");
    QLineEdit* edit2 = Control<QLineEdit>("Edit2");
    const QStringList types = Entries(Box("ComboBox3"));
    voltage->setItemText(23, QStringLiteral("13 В"));  // an entry that is no number

    const auto shown = ErrorBoxOf([&] { QTest::keyClick(voltage, Qt::Key_Down); });
    QVERIFY(shown);
    QCOMPARE(shown->text, QStringLiteral("'13 В' is not a valid floating point value."));
    QCOMPARE(shown->caption, kTitle);
    QCOMPARE(shown->icon, QMessageBox::Critical);
    QCOMPARE(shown->buttons, 1);
    QCOMPARE(shown->owner, form_.get());
    QCOMPARE(form_->countRuns(), 2);
    // Nothing was written.
    QCOMPARE(edit1->text(), QStringLiteral("15,6"));
    QCOMPARE(edit2->text(), QStringLiteral("2666"));
    QCOMPARE(Entries(Box("ComboBox3")), types);

    // Back in the window (the window manager returns the focus to it), the
    // lists are still filled once, and it still works.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(voltage->count(), 241);
    QTest::keyClick(voltage, Qt::Key_Down);  // 14 V
    QCOMPARE(form_->countRuns(), 3);
    QCOMPARE(edit1->text(), QStringLiteral("18,2"));
    QCOMPARE(edit2->text(), QStringLiteral("2285"));
}

void RectifierWindowTest::separatorChangeRewritesTheLists() {
    const auto changeLocale = [&](const QLocale& locale) {
        QLocale::setDefault(locale);
#ifdef Q_OS_WIN
        // Windows reports the change to each top-level window as
        // WM_SETTINGCHANGE for the section "intl", through Qt's native event
        // filters; the set-up of the windows posts each a locale change.
        MSG message{};
        message.message = WM_SETTINGCHANGE;
        message.lParam = reinterpret_cast<LPARAM>(L"intl");
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &message, &result);
        QCoreApplication::sendPostedEvents(form_.get(), QEvent::LocaleChange);
#else
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
#endif
    };
    QComboBox* voltage = Box("ComboBox1");
    QComboBox* current = Box("ComboBox2");

    // Another locale with the same separator changes nothing.
    changeLocale(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(form_->countRuns(), 1);

    changeLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(form_->countRuns(), 2);
    QCOMPARE(voltage->currentIndex(), 22);
    QCOMPARE(current->currentIndex(), 19);
    QCOMPARE(Entries(voltage).mid(17, 3), QStringList({"9.5", "10", "10.5"}));
    QCOMPARE(Entries(current).mid(17, 4), QStringList({"0.9", "0.95", "1", "1.1"}));
    QCOMPARE(voltage->count(), 241);
    QCOMPARE(current->count(), 119);
    QCOMPARE(Control<QLineEdit>("Edit1")->text(), QStringLiteral("15.6"));
    QCOMPARE(Control<QLineEdit>("Edit2")->text(), QStringLiteral("2666"));
    // The catalogue keeps its commas and is read with them.
    QCOMPARE(Entries(Box("ComboBox3")), CoreTypes("12", "1", ","));

    // An entry with a fraction, chosen under the new separator, parses.
    const auto shown = ErrorBoxOf([&] { QTest::keyClick(current, Qt::Key_Down); });
    QVERIFY(!shown);
    QCOMPARE(Control<QLineEdit>("Edit1")->text(), QStringLiteral("20.4"));

    changeLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(current->currentText(), QStringLiteral("1,1"));
    QCOMPARE(Control<QLineEdit>("Edit1")->text(), QStringLiteral("20,4"));
    QCOMPARE(form_->countRuns(), 4);
}

void RectifierWindowTest::showsTheSchematicAndTheIcon() {
    const QLabel* image = Control<QLabel>("Image1");
    QImage schematic(QStringLiteral(":/rectifier/images/schematic.xpm"));
    QCOMPARE(schematic.size(), QSize(110, 70));
    schematic = schematic.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image->pixmap().toImage().convertToFormat(QImage::Format_RGB32), schematic);
    QVERIFY(!image->hasScaledContents());
    // A screen reader names the picture, which has no caption of its own.
    QCOMPARE(Accessible(const_cast<QLabel*>(image))->role(), QAccessible::Graphic);
    QCOMPARE(Accessible(const_cast<QLabel*>(image))->text(QAccessible::Name), QStringLiteral("Схема выпрямителя"));

    // What the window shows: the bitmap at the control's top-left, unscaled,
    // and the window's background in the strips right of it and below it.
    const QImage shown = form_->grab(image->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(113, 73));
    QCOMPARE(shown.copy(0, 0, 110, 70), schematic);
    const QRgb background = Background(form_.get()).rgb();
    for (int y = 0; y < 73; ++y)
        for (int x = 0; x < 113; ++x)
            if (x >= 110 || y >= 70) QCOMPARE(shown.pixel(x, y), background);

    const QIcon icon = form_->windowIcon();
    for (int size : {16, 32}) {
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage drawn(QStringLiteral(":/rectifier/images/icon_%1.xpm").arg(size));
        QCOMPARE(drawn.size(), QSize(size, size));
        QCOMPARE(icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                 drawn.convertToFormat(QImage::Format_ARGB32));
    }
}

// Run by ctest at QT_SCALE_FACTOR 1.5 and 2 as well as at 1, together with
// labelsShowTheirWholeText.
void RectifierWindowTest::scaledWindowIsWhole() {
    const qreal factor = form_->devicePixelRatioF();
    const QPixmap grab = form_->grab();
    QCOMPARE(grab.devicePixelRatio(), factor);
    QCOMPARE(grab.size(), (QSizeF(298, 178) * factor).toSize());
    if (const QByteArray dir = qgetenv("CALC_GRAB_DIR"); !dir.isEmpty())
        grab.save(QStringLiteral("%1/rectifier_window_x%2.png").arg(QString::fromLocal8Bit(dir)).arg(factor));

    // Every control lies inside its container, so nothing is cut off.
    for (const QWidget* control : form_->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->isWindow()) continue;
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
}

// Run by ctest at QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75 and 2. The window shows
// the schematic drawn for its scale, screen pixel for screen pixel, and on
// the screen every wire has one width, every diagonal of the bridge runs
// unbroken at 45 degrees in rows of that width, every stroke of the lettering
// has one width and the letters' counters stay open. Enlarged by a fraction
// pixel by pixel, the bitmap fails each of these.
void RectifierWindowTest::schematicKeepsOneLineWidthAtTheScale() {
    const qreal factor = form_->devicePixelRatioF();
    const QImage drawn = DrawnSchematic(factor);
    QVERIFY2(!drawn.isNull(), qPrintable(QStringLiteral("no schematic drawn for the scale %1").arg(factor)));
    QCOMPARE(drawn.size(), QSize(qCeil(110 * factor - 1e-9), qCeil(70 * factor - 1e-9)));
    const QImage screen = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = Control<QLabel>("Image1")->pos();
    const std::optional<QPoint> at = FindPicture(screen, drawn, QPoint(qFloor(origin.x() * factor), qFloor(origin.y() * factor)));
    QVERIFY2(at, "the window does not show the schematic drawn for its scale, pixel for pixel");
    if (const QByteArray dir = qgetenv("CALC_GRAB_DIR"); !dir.isEmpty()) {
        const QString name = QStringLiteral("%1/rectifier_schematic_x%2").arg(QString::fromLocal8Bit(dir)).arg(factor);
        screen.save(name + QStringLiteral("_window.png"));
        screen.copy(QRect(*at, drawn.size())).scaled(drawn.size() * 4).save(name + QStringLiteral("_4x.png"));
    }
    const QStringList faults = SchematicStrokeFaults(screen.copy(QRect(*at, drawn.size())), factor);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Run at QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75 and 2.
void RectifierWindowTest::iconIsDrawnForTheScale() {
    const QStringList faults =
        window_checks::IconFaults(form_->windowIcon(), QStringLiteral(":/rectifier/images"), form_->devicePixelRatioF());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Run at QT_SCALE_FACTOR 1.5 and 2 as well.
void RectifierWindowTest::framesRunClearOfTheControls() {
    const QStringList faults = window_checks::FrameFaults(form_.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// The window is drawn in the font that the program carries, so hiding the
// system's copy changes no pixel. Run at QT_SCALE_FACTOR 1.5 and 2 as well.
void RectifierWindowTest::drawsTheSameWithoutTheSystemFont() {
    window_checks::CheckDrawsTheSameWithoutTheSystemFont(form_.get(), Control<QLabel>("Label7"));
}

// ctest runs this program in an English locale: Qt's own texts are Russian
// all the same.
void RectifierWindowTest::qtTextsAreRussianInAnyLocale() {
    for (const char* name : {"Edit1", "Edit2"})
        QCOMPARE(window_checks::ContextMenuEntries(Control<QLineEdit>(name)),
                 QStringList({QStringLiteral("Копировать"), QStringLiteral("Выделить всё")}));
}

QTEST_MAIN(RectifierWindowTest)
#include "window_test.moc"
