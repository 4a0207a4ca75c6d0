#include "common/gui/tests/window_checks.h"

#include "common/gui/window_font.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <cmath>

#if CALC_WITH_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace window_checks {
namespace {

// Whether the window font should have been registered: not where every
// regular face of its family that fontconfig knows is byte for byte the
// carried file (then the system's copy is drawn), and always elsewhere.
bool CarriedFontMustBeRegistered() {
#if CALC_WITH_FONTCONFIG
    QFile carried(QString::fromLatin1(common::kWindowFontResource));
    if (!carried.open(QIODevice::ReadOnly)) return true;
    const QByteArray bytes = carried.readAll();
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, common::kWindowFontFamily, FC_SLANT,
                                        FcTypeInteger, FC_SLANT_ROMAN, FC_WEIGHT, FcTypeInteger, FC_WEIGHT_REGULAR,
                                        nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* faces = FcFontList(nullptr, pattern, objects);
    bool copies = faces && faces->nfont > 0;
    for (int i = 0; copies && i < faces->nfont; ++i) {
        FcChar8* name = nullptr;
        QFile file;
        copies = FcPatternGetString(faces->fonts[i], FC_FILE, 0, &name) == FcResultMatch;
        if (copies) file.setFileName(QString::fromUtf8(reinterpret_cast<const char*>(name)));
        copies = copies && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
    }
    if (faces) FcFontSetDestroy(faces);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return !copies;
#else
    return true;
#endif
}

constexpr char kGrabFileVariable[] = "CALC_GRAB_WITH_SYSTEM_FONTS_HIDDEN";

// The option that QGroupBox hands its style for a frame like these.
QStyleOptionGroupBox FrameOption(const QGroupBox* frame) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = frame->alignment();
    option.features = frame->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!option.text.isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
    option.activeSubControls = QStyle::SC_None;
    return option;
}

QImage Canvas(const QWidget* frame, qreal scale, const QColor& background) {
    QImage canvas((QSizeF(frame->size()) * scale).toSize(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(background);
    return canvas;
}

// The device pixels whose centres lie inside `area`, given in logical pixels.
QRect DevicePixels(const QRectF& area, qreal scale) {
    const int left = qCeil(area.left() * scale - 0.5), top = qCeil(area.top() * scale - 0.5);
    const int right = qCeil(area.right() * scale - 0.5), bottom = qCeil(area.bottom() * scale - 0.5);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int InkIn(const QImage& drawn, const QRect& pixels, QRgb background) {
    int ink = 0;
    const QRect inside = pixels & drawn.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (drawn.pixel(x, y) != background) ++ink;
    return ink;
}

void CheckFrame(QGroupBox* frame, const QWidget* window, QStringList& faults) {
    const qreal scale = frame->devicePixelRatioF();
    const QColor background = frame->palette().color(frame->backgroundRole());
    const QString name = frame->objectName();

    // The frame as its own paint event draws it, without its controls: no
    // pixel of it may be hidden under one of them.
    QImage alone = Canvas(frame, scale, background);
    frame->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());
    for (const QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisibleTo(window)) continue;
        if (const int ink = InkIn(alone, DevicePixels(QRectF(control->geometry()), scale), background.rgb()))
            faults << QStringLiteral("%1: %2 pixels of the frame lie under %3").arg(name).arg(ink).arg(
                          control->objectName());
    }

    // The lines alone: the frame drawn without its caption's text.
    QStyleOptionGroupBox option = FrameOption(frame);
    const QRect caption =
        frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    if (caption.isEmpty()) {
        faults << QStringLiteral("%1: the style gives the caption no room").arg(name);
        return;
    }
    option.subControls &= ~QStyle::SC_GroupBoxLabel;
    QImage lines = Canvas(frame, scale, background);
    {
        QPainter painter(&lines);
        painter.setFont(frame->font());
        frame->style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, frame);
    }
    const QRgb paper = background.rgb();

    // The top line: the first ink from the top, right of the caption.
    const int column = qFloor((caption.right() + 1 + frame->width()) / 2.0 * scale);
    int lineRow = -1;
    for (int y = 0; y < lines.height() && lineRow < 0; ++y)
        if (lines.pixel(column, y) != paper) lineRow = y;
    if (lineRow < 0) {
        faults << QStringLiteral("%1: no top line").arg(name);
        return;
    }
    const qreal lineY = (lineRow + 0.5) / scale;
    const qreal middle = caption.top() + caption.height() / 2.0;
    if (std::abs(lineY - middle) > 1.5)
        faults << QStringLiteral("%1: the top line runs at %2, the caption's middle is at %3")
                      .arg(name)
                      .arg(lineY)
                      .arg(middle);
    if (const int ink = InkIn(lines, DevicePixels(QRectF(caption), scale), paper))
        faults << QStringLiteral("%1: %2 pixels of line behind the caption").arg(name).arg(ink);
    // The line starts at the frame's left edge, before the caption.
    const QRect beforeCaption = DevicePixels(QRectF(2, 0, caption.left() - 3, 0), scale);
    if (!InkIn(lines, QRect(beforeCaption.left(), lineRow, beforeCaption.width(), 1), paper))
        faults << QStringLiteral("%1: no line left of the caption").arg(name);
}

}  // namespace

QStringList FrameFaults(QWidget* window) {
    QStringList faults;
    const QList<QGroupBox*> frames = window->findChildren<QGroupBox*>();
    if (frames.isEmpty()) faults << QStringLiteral("no group frame");
    for (QGroupBox* frame : frames)
        if (frame->isVisibleTo(window)) CheckFrame(frame, window, faults);
    return faults;
}

QImage GrabWithTheSystemFontsHidden(const char* testFunction, QString* error) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary directory");
        return {};
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    // On Windows the offscreen platform the tests run on reads the fonts of
    // one folder, QT_QPA_FONTDIR, rather than the system's: an empty folder
    // hides them all.
    const QString noFonts = dir.filePath(QStringLiteral("fonts"));
    if (!QDir().mkpath(noFonts)) {
        *error = QStringLiteral("cannot make %1").arg(noFonts);
        return {};
    }
    environment.insert(QStringLiteral("QT_QPA_FONTDIR"), QDir::toNativeSeparators(noFonts));
#else
    // The system's own configuration, with every Liberation font rejected,
    // whether found by its file name or by its family.
    const QString configuration = dir.filePath(QStringLiteral("fonts.conf"));
    const QString system = qEnvironmentVariable("FONTCONFIG_FILE", QStringLiteral("/etc/fonts/fonts.conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(configuration);
        return {};
    }
    QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n"
        "  <include ignore_missing=\"yes\">%1</include>\n"
        "  <selectfont>\n"
        "    <rejectfont>\n"
        "      <glob>*[Ll]iberation*</glob>\n").arg(system.toHtmlEscaped());
    for (const char* family : {"Liberation Sans", "Liberation Serif", "Liberation Mono", "Liberation Sans Narrow"})
        text += QStringLiteral("      <pattern><patelt name=\"family\"><string>%1</string></patelt></pattern>\n")
                    .arg(QString::fromLatin1(family));
    text += QStringLiteral("    </rejectfont>\n  </selectfont>\n</fontconfig>\n");
    file.write(text.toUtf8());
    file.close();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration);
#endif

    const QString grabFile = dir.filePath(QStringLiteral("grab.png"));
    environment.insert(QString::fromLatin1(kGrabFileVariable), grabFile);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(testFunction)});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *error = QStringLiteral("the run with the system fonts hidden failed:\n") +
                 QString::fromLocal8Bit(child.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return {};
    }
    QImage grab(grabFile);
    if (grab.isNull()) *error = QStringLiteral("the run with the system fonts hidden saved no picture");
    return grab;
}

bool IsChildWithTheSystemFontsHidden() { return qEnvironmentVariableIsSet(kGrabFileVariable); }

bool SaveGrabForParent(const QImage& grab) {
    return grab.save(qEnvironmentVariable(kGrabFileVariable), "PNG");
}

qsizetype DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return qMax(a.width() * a.height(), b.width() * b.height());
    const QImage left = a.convertToFormat(QImage::Format_RGB32), right = b.convertToFormat(QImage::Format_RGB32);
    qsizetype different = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            if (left.pixel(x, y) != right.pixel(x, y)) ++different;
    return different;
}

void CheckDrawsTheSameWithoutTheSystemFont(QWidget* window, const QWidget* sample) {
    const QImage grab = window->grab().toImage();
    QCOMPARE(QFontInfo(sample->font()).family(), QString::fromLatin1(common::kWindowFontFamily));
    // Registered only where the system has no copy of the very file; with
    // the system's fonts hidden, always. The pixels are the same either way.
    const bool registered = !QFontDatabase::applicationFontFamilies(0).isEmpty();
    QCOMPARE(registered, CarriedFontMustBeRegistered());
    if (IsChildWithTheSystemFontsHidden()) {
        QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Liberation Serif")));  // hidden indeed
        QVERIFY(SaveGrabForParent(grab));
        return;
    }
    QString error;
    const QImage hidden = GrabWithTheSystemFontsHidden(QTest::currentTestFunction(), &error);
    QVERIFY2(!hidden.isNull(), qPrintable(error));
    QCOMPARE(DifferentPixels(grab, hidden), qsizetype{0});
}

namespace {

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The device pixels of exactly that colour, and the rectangle around them.
struct Coloured {
    int count = 0;
    QRect around;
};
Coloured PixelsOf(const QImage& image, QColor colour) {
    Coloured found;
    const QRgb rgb = colour.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == rgb) {
                ++found.count;
                found.around |= QRect(x, y, 1, 1);
            }
    return found;
}

void SaveForALook(const QImage& image, const QString& name, qreal scale) {
    if (const QByteArray dir = qgetenv("CALC_GRAB_DIR"); !dir.isEmpty())
        image.save(QStringLiteral("%1/%2_x%3.png").arg(QString::fromLocal8Bit(dir), name).arg(scale));
}

}  // namespace

void CheckFocusShownFromTheStart(QWidget* window, QComboBox* first, QComboBox* other, const QString& name) {
    QCOMPARE(QApplication::focusWidget(), first);
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
    const QPalette& palette = first->palette();
    const qreal scale = first->devicePixelRatioF();
    SaveForALook(Grab(window), name + QStringLiteral("_focus"), scale);

    // Most of the list's text field is the highlight, and inside it the
    // text is written light on it (in the highlighted text's colour, which
    // antialiasing blends at the edges), not dark.
    const QImage atStart = Grab(first);
    const Coloured highlight = PixelsOf(atStart, palette.color(QPalette::Highlight));
    QVERIFY2(highlight.count * 3 >= atStart.width() * atStart.height(),
             qPrintable(QStringLiteral("%1 of %2 pixels highlighted").arg(highlight.count).arg(atStart.width() * atStart.height())));
    int light = 0, dark = 0;
    for (int y = highlight.around.top(); y <= highlight.around.bottom(); ++y)
        for (int x = highlight.around.left(); x <= highlight.around.right(); ++x) {
            const int grey = qGray(atStart.pixel(x, y));
            light += grey > 200 ? 1 : 0;
            dark += grey < 60 ? 1 : 0;
        }
    QVERIFY2(light > 0 && dark == 0, qPrintable(QStringLiteral("%1 light, %2 dark pixels").arg(light).arg(dark)));
    QCOMPARE(PixelsOf(Grab(other), palette.color(QPalette::Highlight)).count, 0);

    // The same picture as once the focus has gone round the window by Tab.
    for (int presses = 0; presses < 20; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first) break;
    }
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(window_checks::DifferentPixels(Grab(first), atStart), 0);

    // Hidden and shown again (Qt forgets the keyboard's use at every show),
    // the window shows its focus again at once.
    window->hide();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
}

OpenedList Open(QComboBox* list, Opening opening) {
    switch (opening) {
        case Opening::Click:
            QTest::mouseClick(list, Qt::LeftButton);
            break;
        case Opening::AltDown:
            QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            break;
        case Opening::F4:
            QTest::keyClick(list, Qt::Key_F4);
            break;
    }
    QAbstractItemView* view = list->view();
    if (!QTest::qWaitForWindowExposed(view->window())) return {};
    const OpenedList opened{view->indexAt(QPoint(1, 1)).row(), view->currentIndex().row()};
    QTest::keyClick(view, Qt::Key_Escape);
    if (!QTest::qWaitFor([view] { return !view->window()->isVisible(); })) return {};
    return opened;
}

QStringList IconFaults(const QIcon& icon, const QString& folder, qreal factor) {
    QStringList faults;
    for (const int base : {16, 32}) {
        for (const int size : {base, qRound(base * factor)}) {
            const QImage drawn = QImage(QStringLiteral("%1/icon_%2.xpm").arg(folder).arg(size));
            if (drawn.isNull()) {
                faults << QStringLiteral("no icon drawn at %1").arg(size);
                continue;
            }
            if (!icon.availableSizes().contains(QSize(size, size))) {
                faults << QStringLiteral("the icon has no picture of %1").arg(size);
                continue;
            }
            const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            if (shown != drawn.convertToFormat(QImage::Format_ARGB32))
                faults << QStringLiteral("the icon's picture of %1 is not the one drawn").arg(size);
        }
    }
    return faults;
}

QStringList ContextMenuEntries(QWidget* field) {
    const QPoint at = field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QCoreApplication::sendEvent(field, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return {};
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        QString text = action->text().section(u'\t', 0, 0);
        entries << text.remove(u'&');
    }
    menu->close();
    return entries;
}

}  // namespace window_checks
