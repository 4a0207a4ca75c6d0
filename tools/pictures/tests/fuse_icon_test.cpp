// Pixel checks of the fuse icon: both sizes against a table of what each
// pixel must be, every pixel not in the table transparent, and the .ico file
// against the XPMs it is built from.

#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QtTest>

#include "tools/pictures/tests/icon_file.h"

#include <set>
#include <vector>

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kTransparent = qRgba(0, 0, 0, 0);

QString picturePath(const QString& name) { return QStringLiteral(PICTURES_DIR "/") + name; }

QString colourText(QRgb c) {
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// One entry of an icon's drawing: a filled rectangle or the one-pixel outline
// of one, corners included, painted in table order over a transparent square.
struct Paint {
    enum Kind { Fill, Outline } kind;
    int x0, y0, x1, y1;
    QRgb colour;
};

const std::vector<Paint> kIcon16 = {
    {Paint::Outline, 3, 2, 12, 6, kYellow},  // fuse body, rows 2-6, columns 3-12
    {Paint::Fill, 0, 4, 15, 4, kYellow},     // the wire through the whole width
    {Paint::Fill, 3, 9, 6, 9, kRed},         // П: top bar
    {Paint::Fill, 3, 9, 3, 13, kRed},        //    left leg
    {Paint::Fill, 6, 9, 6, 13, kRed},        //    right leg
    {Paint::Fill, 9, 9, 9, 13, kRed},        // Р: stem
    {Paint::Outline, 9, 9, 12, 11, kRed},    //    closed bowl, rows 9-11
};

const std::vector<Paint> kIcon32 = {
    // Fuse body: a red frame two pixels wide over rows 4-14, columns 4-26 ...
    {Paint::Outline, 4, 4, 26, 14, kRed},
    {Paint::Outline, 5, 5, 25, 13, kRed},
    // ... with yellow lines the full length of its top and left outer edges
    // and of its bottom and right inner edges.
    {Paint::Fill, 4, 4, 26, 4, kYellow},
    {Paint::Fill, 4, 4, 4, 14, kYellow},
    {Paint::Fill, 5, 13, 25, 13, kYellow},
    {Paint::Fill, 25, 5, 25, 13, kYellow},
    // The wire: rows 8-10 unbroken across the whole width, over the frame.
    {Paint::Fill, 0, 8, 31, 8, kYellow},
    {Paint::Fill, 0, 9, 31, 10, kRed},
    // П over columns 5-14, rows 17-29: black strokes 3 pixels wide, a yellow
    // line along the left and the top edge of each.
    {Paint::Fill, 6, 18, 14, 20, kBlack},
    {Paint::Fill, 6, 21, 8, 29, kBlack},
    {Paint::Fill, 12, 21, 14, 29, kBlack},
    {Paint::Fill, 5, 17, 14, 17, kYellow},
    {Paint::Fill, 5, 17, 5, 29, kYellow},
    {Paint::Fill, 11, 21, 11, 29, kYellow},
    // Р over columns 17-26, rows 17-29: stem and a closed bowl over rows
    // 17-26, lit the same way, inside the bowl too.
    {Paint::Fill, 18, 18, 20, 29, kBlack},
    {Paint::Fill, 21, 18, 26, 20, kBlack},
    {Paint::Fill, 24, 21, 26, 26, kBlack},
    {Paint::Fill, 21, 24, 23, 26, kBlack},
    {Paint::Fill, 17, 17, 26, 17, kYellow},
    {Paint::Fill, 17, 17, 17, 29, kYellow},
    {Paint::Fill, 23, 21, 23, 23, kYellow},
    {Paint::Fill, 21, 23, 23, 23, kYellow},
};

QImage paint(int size, const std::vector<Paint>& table) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(kTransparent);
    for (const Paint& p : table)
        for (int y = p.y0; y <= p.y1; ++y)
            for (int x = p.x0; x <= p.x1; ++x) {
                const bool edge = x == p.x0 || x == p.x1 || y == p.y0 || y == p.y1;
                if (p.kind == Paint::Fill || edge) image.setPixel(x, y, p.colour);
            }
    return image;
}

QImage loadPicture(const QString& name) {
    QImageReader reader(picturePath(name));
    QImage image = reader.read();
    if (image.isNull()) qWarning("%s: %s", qPrintable(name), qPrintable(reader.errorString()));
    return image;
}

// Every difference between the images, where all fully transparent pixels
// count as the same; empty when they match.
QStringList differences(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size())
        return {QStringLiteral("size %1x%2, expected %3x%4")
                    .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height())};
    QStringList found;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y), a = actual.pixel(x, y);
            if ((qAlpha(e) == 0 && qAlpha(a) == 0) || e == a) continue;
            found << QStringLiteral("(%1, %2) is %3, expected %4").arg(x).arg(y).arg(colourText(a), colourText(e));
        }
    return found;
}

}  // namespace

class FuseIconTest : public QObject {
    Q_OBJECT
private slots:
    void xpmMatchesTheDrawing_data();
    void xpmMatchesTheDrawing();
    void scaledIconsKeepTheDesign_data();
    void scaledIconsKeepTheDesign();
    void icoFileHoldsTheXpms();
};

void FuseIconTest::xpmMatchesTheDrawing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::newRow("16x16") << "icon_16.xpm" << 16;
    QTest::newRow("32x32") << "icon_32.xpm" << 32;
}

void FuseIconTest::xpmMatchesTheDrawing() {
    QFETCH(QString, file);
    QFETCH(int, size);
    const QImage icon = loadPicture(file);
    QVERIFY(!icon.isNull());
    const QImage expected = paint(size, size == 16 ? kIcon16 : kIcon32);
    const QStringList wrong = differences(expected, icon);
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 wrong pixels: %2")
                                             .arg(wrong.size()).arg(wrong.mid(0, 10).join(QStringLiteral("; ")))));
}

// The icon drawn for the screens scaled by 1.25, 1.5, 1.75 and 2: the 16
// design at 20, 24 and 28, the 32 design at 40 to 64. In the three colours
// and the mask; the wire runs unbroken across the whole width and the
// letters stand below the fuse body in their colour, red for the small
// design, black edged with yellow for the large one.
void FuseIconTest::scaledIconsKeepTheDesign_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("base");
    for (int size : {20, 24, 28}) QTest::addRow("%d", size) << size << 16;
    for (int size : {40, 48, 56, 64}) QTest::addRow("%d", size) << size << 32;
}

void FuseIconTest::scaledIconsKeepTheDesign() {
    QFETCH(int, size);
    QFETCH(int, base);
    const QImage icon = loadPicture(QStringLiteral("icon_%1.xpm").arg(size)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(size, size));
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0);
    int wireRows = 0;
    std::set<QRgb> lettering;
    for (int y = 0; y < size; ++y) {
        bool whole = true;
        for (int x = 0; x < size; ++x) {
            const QRgb c = icon.pixel(x, y);
            QVERIFY2(qAlpha(c) == 0 || c == black || c == red || c == yellow,
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(colourText(c))));
            whole = whole && qAlpha(c) != 0;
            if (y > size / 2 && qAlpha(c) != 0) lettering.insert(c);
        }
        wireRows += whole;
    }
    QVERIFY2(wireRows >= 1, "no row runs opaque across the whole width");
    if (base == 16)
        QCOMPARE(lettering, (std::set<QRgb>{red}));
    else
        QCOMPARE(lettering, (std::set<QRgb>{black, yellow}));
}

void FuseIconTest::icoFileHoldsTheXpms() {
    QString error;
    const QList<QImage> pictures = icon_file::Read(picturePath(QStringLiteral("fuse.ico")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pictures.size(), 2);
    std::set<int> sizes;
    for (const QImage& decoded : pictures) {
        QVERIFY(decoded.width() == 16 || decoded.width() == 32);
        sizes.insert(decoded.width());
        const QImage xpm = loadPicture(decoded.width() == 16 ? QStringLiteral("icon_16.xpm")
                                                             : QStringLiteral("icon_32.xpm"));
        const QStringList wrong = differences(xpm, decoded);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(QStringLiteral("; "))));
    }
    QCOMPARE(sizes, (std::set<int>{16, 32}));
}

QTEST_MAIN(FuseIconTest)
#include "fuse_icon_test.moc"
