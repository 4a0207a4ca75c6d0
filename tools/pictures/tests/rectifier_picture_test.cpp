// Pixel checks of the rectifier's schematic and of its icon.
//
// The schematic is drawn to fixed coordinates. Every item that the drawing
// fixes is listed below with its pixels and colour; the lettering is held to
// its boxes (the glyph shapes inside are free); and every pixel outside all of
// them must be background, so a stray, missing or shifted pixel is caught.
// The icon is checked by its structure (diamond rows, outline, diode profile)
// rather than pixel by pixel, and the .ico file must decode to the XPMs.

#include <QImage>
#include <QImageReader>
#include <QPoint>
#include <QRect>
#include <QtTest>

#include "tools/pictures/tests/icon_file.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr QRgb kGrey = qRgb(192, 192, 192);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);

QString picturePath(const char* name) {
    return QStringLiteral(PICTURES_DIR "/") + QLatin1String(name);
}

QString colourText(QRgb c) {
    return QStringLiteral("(%1, %2, %3, alpha %4)")
        .arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

QString pointText(QPoint p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

using Pixels = std::vector<QPoint>;

Pixels operator+(Pixels a, const Pixels& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Pixels hline(int x0, int x1, int y) {
    Pixels p;
    for (int x = x0; x <= x1; ++x) p.emplace_back(x, y);
    return p;
}

Pixels vline(int x, int y0, int y1) {
    Pixels p;
    for (int y = y0; y <= y1; ++y) p.emplace_back(x, y);
    return p;
}

// A 45-degree line, both ends included.
Pixels diagonal(QPoint from, QPoint to) {
    const int n = std::abs(to.x() - from.x());
    Q_ASSERT(n == std::abs(to.y() - from.y()));
    const QPoint step((to.x() > from.x()) ? 1 : -1, (to.y() > from.y()) ? 1 : -1);
    Pixels p;
    for (int i = 0; i <= n; ++i) p.push_back(from + i * step);
    return p;
}

Pixels block(int x0, int y0, int x1, int y1) {
    Pixels p;
    for (int y = y0; y <= y1; ++y) p = p + hline(x0, x1, y);
    return p;
}

Pixels points(std::initializer_list<QPoint> list) { return Pixels(list); }

// ---------------------------------------------------------------------------
// The schematic as the drawing fixes it.

constexpr QPoint kTop(45, 14), kRight(62, 31), kBottom(45, 49), kLeft(28, 31);
// The diamond is 34 pixels wide but 35 high, so 45-degree sides from the left
// and right corners meet one pixel above the bottom corner, mirroring the top
// corner about the centre line y = 31; the bottom corner itself is the end of
// the lead that comes up from y = 55.
constexpr QPoint kLowerMeet(45, 48);

struct Item {
    const char* name;
    QRgb colour;
    Pixels pixels;
};

std::vector<Item> terminalItems() {
    std::vector<Item> items;
    static const std::pair<const char*, QPoint> terminals[] = {
        {"upper input terminal", {10, 8}},
        {"lower input terminal", {10, 21}},
        {"upper output terminal", {89, 40}},
        {"lower output terminal", {89, 52}},
    };
    for (const auto& [name, c] : terminals) {
        Pixels ring;
        for (const QPoint& p : block(c.x() - 1, c.y() - 1, c.x() + 1, c.y() + 1))
            if (p != c) ring.push_back(p);
        items.push_back({name, kBlue, ring});
        items.push_back({name, kWhite, {c}});
    }
    return items;
}

std::vector<Item> schematicItems() {
    std::vector<Item> items = terminalItems();
    const std::vector<Item> rest = {
        {"upper input wire", kBlue, hline(12, 45, 8) + vline(45, 9, kTop.y())},
        {"lower input wire", kBlue, vline(10, 23, 55) + hline(11, 45, 55) + vline(45, kBottom.y(), 54)},
        {"diamond corners", kBlue, points({kTop, kRight, kBottom, kLeft})},
        {"upper left side", kBlue, diagonal(kLeft, kTop)},
        {"upper right side", kBlue, diagonal(kTop, kRight)},
        {"lower left side", kBlue, diagonal(kLeft, kLowerMeet)},
        {"lower right side", kBlue, diagonal(kRight, kLowerMeet)},
        {"upper rail", kBlue, hline(kRight.x(), 89, 31) + vline(89, 32, 38)},
        {"lower rail", kBlue, hline(21, kLeft.x(), 31) + vline(21, 32, 61) + hline(22, 89, 61) + vline(89, 54, 60)},
        {"capacitor junction dots", kBlue, block(70, 30, 72, 32) + block(70, 60, 72, 62)},
        {"straight plate", kBlue, hline(66, 77, 43)},
        {"curved plate", kBlue,
         hline(69, 74, 45) + points({{67, 46}, {68, 46}, {75, 46}, {76, 46}, {66, 47}, {77, 47}})},
        {"capacitor leads", kBlue, vline(71, 33, 42) + vline(71, 46, 59)},
        {"plus sign", kBlue, hline(74, 78, 39) + vline(76, 37, 41)},
        {"current arrow", kRed, hline(79, 91, 28)},
        {"arrow barbs", kRed, points({{90, 27}, {90, 29}})},
    };
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
}

struct LetteringBox {
    const char* name;
    QRect box;
};

const LetteringBox kLettering[] = {
    {"tilde", QRect(QPoint(2, 14), QPoint(7, 15))},
    {"U of Uвх", QRect(QPoint(10, 11), QPoint(15, 18))},
    {"вх", QRect(QPoint(17, 14), QPoint(23, 18))},
    {"D", QRect(QPoint(62, 15), QPoint(68, 24))},
    {"U of Uн", QRect(QPoint(93, 42), QPoint(98, 50))},
    {"н of Uн", QRect(QPoint(100, 46), QPoint(102, 50))},
    {"C", QRect(QPoint(74, 50), QPoint(79, 58))},
    {"I of Iн", QRect(QPoint(93, 20), QPoint(95, 29))},
    {"н of Iн", QRect(QPoint(97, 25), QPoint(99, 29))},
};

// Each diode points from one corner of the diamond to the next; `corner` is
// the right-angle corner of its triangle, which lies on that side. Where along
// the side the diode sits is the drawing's choice, everything else follows
// from the direction.
struct Diode {
    const char* name;
    QPoint from;
    QPoint to;
    QPoint corner;
};

const Diode kDiodes[] = {
    {"upper left", kLeft, kTop, {38, 21}},
    {"upper right", kTop, kRight, {55, 24}},
    {"lower left", kLeft, kLowerMeet, {38, 41}},
    {"lower right", kLowerMeet, kRight, {55, 38}},
};

QPoint pointing(const Diode& d) {
    return {(d.to.x() > d.from.x()) ? 1 : -1, (d.to.y() > d.from.y()) ? 1 : -1};
}

// The triangle's pixels: back from the corner by a horizontally and b
// vertically, with a + b <= 6, so each leg is 7 pixels long.
QPoint trianglePixel(const Diode& d, int a, int b) {
    const QPoint dir = pointing(d);
    return d.corner - QPoint(a * dir.x(), b * dir.y());
}

// Pixel k of the bar across the wire through the corner, parallel to the
// triangle's long side.
QPoint barPixel(const Diode& d, int k) {
    const QPoint dir = pointing(d);
    return d.corner + QPoint(k * dir.x(), -k * dir.y());
}

// Everything the schematic may draw: the fixed items, the diodes (with both
// places that an 8-pixel bar can take its eighth pixel) and the lettering.
std::set<std::pair<int, int>> drawnArea() {
    std::set<std::pair<int, int>> area;
    auto add = [&](QPoint p) { area.emplace(p.x(), p.y()); };
    for (const Item& item : schematicItems())
        for (const QPoint& p : item.pixels) add(p);
    for (const Diode& d : kDiodes) {
        for (int a = 0; a <= 6; ++a)
            for (int b = 0; a + b <= 6; ++b) add(trianglePixel(d, a, b));
        for (int k = -4; k <= 4; ++k) add(barPixel(d, k));
    }
    for (const LetteringBox& l : kLettering)
        for (const QPoint& p : block(l.box.left(), l.box.top(), l.box.right(), l.box.bottom())) add(p);
    return area;
}

// ---------------------------------------------------------------------------

QImage loadPicture(const char* name) {
    QImageReader reader(picturePath(name));
    QImage image = reader.read();
    if (image.isNull())
        qWarning("%s: %s", name, qPrintable(reader.errorString()));
    return image;
}

// Empty when both images have the same size and the same pixels, where all
// fully transparent pixels count as the same.
QString firstDifference(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y), a = actual.pixel(x, y);
            const bool same = (qAlpha(e) == 0 && qAlpha(a) == 0) || e == a;
            if (!same)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x).arg(y).arg(colourText(a), colourText(e));
        }
    return {};
}

}  // namespace

class PictureTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void schematicHasItsSizeAndColours();
    void schematicForEachScaleHasItsSizeAndColours_data();
    void schematicForEachScaleHasItsSizeAndColours();
    void schematicDrawsEachFixedItem_data();
    void schematicDrawsEachFixedItem();
    void diodesPointFromCornerToCorner_data();
    void diodesPointFromCornerToCorner();
    void letteringFillsItsBoxes_data();
    void letteringFillsItsBoxes();
    void nothingIsDrawnOutsideTheItems();
    void regionsHoldTheirColourCounts_data();
    void regionsHoldTheirColourCounts();

    void iconIsADiamondWithADiode_data();
    void iconIsADiamondWithADiode();
    void icoFileHoldsTheIconXpms();

private:
    QImage schematic_;
};

void PictureTest::initTestCase() {
    schematic_ = loadPicture("schematic.xpm");
    QVERIFY(!schematic_.isNull());
}

void PictureTest::schematicHasItsSizeAndColours() {
    // Exactly the bitmap: the 3-pixel strips right of and below it belong to
    // the picture control, not to the picture.
    QCOMPARE(schematic_.size(), QSize(110, 70));
    const std::set<QRgb> allowed = {kGrey, kBlue, kBlack, kRed, kWhite};
    std::set<QRgb> used;
    for (int y = 0; y < schematic_.height(); ++y)
        for (int x = 0; x < schematic_.width(); ++x) {
            const QRgb c = schematic_.pixel(x, y);
            QVERIFY2(allowed.count(c) == 1,
                     qPrintable(QStringLiteral("pixel (%1, %2) has colour %3").arg(x).arg(y).arg(colourText(c))));
            used.insert(c);
        }
    QCOMPARE(used, allowed);
    if (schematic_.format() == QImage::Format_Indexed8)
        QVERIFY(schematic_.colorCount() <= 16);
}

// The schematic drawn for a screen scale covers the bitmap's 110 x 70 pixels
// at that scale, the last screen pixel partly, in the same five colours. How
// it looks on the screen is the window test's (lines of one width, the
// lettering open); here, that each file is there and decodes.
void PictureTest::schematicForEachScaleHasItsSizeAndColours_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1.25") << "schematic_125.xpm" << QSize(138, 88);
    QTest::newRow("1.5") << "schematic_150.xpm" << QSize(165, 105);
    QTest::newRow("1.75") << "schematic_175.xpm" << QSize(193, 123);
    QTest::newRow("2") << "schematic_200.xpm" << QSize(220, 140);
}

void PictureTest::schematicForEachScaleHasItsSizeAndColours() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QImage picture = loadPicture(qPrintable(file));
    QCOMPARE(picture.size(), size);
    const std::set<QRgb> allowed = {kGrey, kBlue, kBlack, kRed, kWhite};
    std::set<QRgb> used;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) used.insert(picture.pixel(x, y));
    QCOMPARE(used, allowed);
}

void PictureTest::schematicDrawsEachFixedItem_data() {
    QTest::addColumn<int>("index");
    const std::vector<Item> items = schematicItems();
    for (int i = 0; i < int(items.size()); ++i)
        QTest::addRow("%s%s", items[i].name, items[i].colour == kWhite ? " centre" : "") << i;
}

void PictureTest::schematicDrawsEachFixedItem() {
    QFETCH(int, index);
    const Item item = schematicItems()[index];
    for (const QPoint& p : item.pixels) {
        const QRgb c = schematic_.pixel(p);
        QVERIFY2(c == item.colour, qPrintable(QStringLiteral("pixel %1 is %2, expected %3")
                                                  .arg(pointText(p), colourText(c), colourText(item.colour))));
    }
}

void PictureTest::diodesPointFromCornerToCorner_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kDiodes)); ++i) QTest::addRow("%s", kDiodes[i].name) << i;
}

void PictureTest::diodesPointFromCornerToCorner() {
    QFETCH(int, index);
    const Diode& d = kDiodes[index];
    auto colourAt = [&](QPoint p) { return schematic_.pixel(p); };
    QStringList problems;
    auto expect = [&](QPoint p, QRgb colour, const char* what) {
        if (colourAt(p) != colour)
            problems << QStringLiteral("%1 %2 is %3, expected %4")
                            .arg(QLatin1String(what), pointText(p), colourText(colourAt(p)), colourText(colour));
    };

    // The triangle's right-angle corner lies on its side, strictly between
    // the two diamond corners.
    const QPoint dir = pointing(d);
    const QPoint along = d.corner - d.from;
    const int steps = along.x() * dir.x();
    QVERIFY(along == steps * dir);
    QVERIFY(steps > 0 && steps < std::abs(d.to.x() - d.from.x()));

    // Filled, legs of 7 pixels; the row of pixels just past the long side and
    // the two pixels just past the legs are background.
    for (int a = 0; a <= 7; ++a)
        for (int b = 0; a + b <= 7; ++b) {
            const bool inside = a + b <= 6;
            expect(trianglePixel(d, a, b), inside ? kBlue : kGrey,
                   inside ? "triangle pixel" : "pixel outside the triangle");
        }

    // The bar crosses the wire through the corner: 8 pixels, so 3 on one side
    // of the wire and 4 on the other.
    for (int k = -3; k <= 3; ++k)
        expect(barPixel(d, k), kBlue, "bar pixel");
    const QRgb before = colourAt(barPixel(d, -4)), after = colourAt(barPixel(d, 4));
    QVERIFY2((before == kBlue && after == kGrey) || (before == kGrey && after == kBlue),
             "the bar must be exactly 8 pixels long");
    expect(barPixel(d, -5), kGrey, "pixel past the bar");
    expect(barPixel(d, 5), kGrey, "pixel past the bar");

    // The wire goes on past the bar towards the corner the diode points to,
    // and into the middle of the long side from the corner it comes from.
    expect(d.corner + dir, kBlue, "wire past the bar");
    expect(d.corner - 4 * dir, kBlue, "wire before the triangle");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void PictureTest::letteringFillsItsBoxes_data() {
    QTest::addColumn<QRect>("box");
    for (const LetteringBox& l : kLettering) QTest::addRow("%s", l.name) << l.box;
}

void PictureTest::letteringFillsItsBoxes() {
    QFETCH(QRect, box);
    bool top = false, bottom = false, left = false, right = false;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = schematic_.pixel(x, y);
            QVERIFY2(c == kBlack || c == kGrey,
                     qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(colourText(c))));
            if (c != kBlack) continue;
            top |= y == box.top();
            bottom |= y == box.bottom();
            left |= x == box.left();
            right |= x == box.right();
        }
    QVERIFY2(top, "no black pixel on the box's top row");
    QVERIFY2(bottom, "no black pixel on the box's bottom row");
    QVERIFY2(left, "no black pixel in the box's left column");
    QVERIFY2(right, "no black pixel in the box's right column");
}

void PictureTest::nothingIsDrawnOutsideTheItems() {
    const auto area = drawnArea();
    int stray = 0;
    QString first;
    for (int y = 0; y < schematic_.height(); ++y)
        for (int x = 0; x < schematic_.width(); ++x) {
            if (area.count({x, y}) || schematic_.pixel(x, y) == kGrey) continue;
            if (stray++ == 0)
                first = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(colourText(schematic_.pixel(x, y)));
        }
    QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 pixels drawn outside every item, first %2").arg(stray).arg(first)));
}

void PictureTest::regionsHoldTheirColourCounts_data() {
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("count");
    const QRect all(0, 0, 110, 70);
    QTest::newRow("terminal centres are the only white") << all << kWhite << 4;
    QTest::newRow("arrow and barbs are the only red") << all << kRed << 13 + 2;
    QTest::newRow("empty rows above the drawing") << QRect(0, 0, 110, 7) << kGrey << 110 * 7;
    QTest::newRow("empty rows below the drawing") << QRect(0, 63, 110, 7) << kGrey << 110 * 7;
    QTest::newRow("empty columns right of the lettering") << QRect(103, 0, 7, 70) << kGrey << 7 * 70;
    QTest::newRow("empty columns left of the tilde") << QRect(0, 0, 2, 70) << kGrey << 2 * 70;
    QTest::newRow("gap between the plates") << QRect(66, 44, 12, 1) << kGrey << 12;
}

void PictureTest::regionsHoldTheirColourCounts() {
    QFETCH(QRect, region);
    QFETCH(QRgb, colour);
    QFETCH(int, count);
    int found = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) found += schematic_.pixel(x, y) == colour;
    QCOMPARE(found, count);
}

// ---------------------------------------------------------------------------
// The icon: a diamond filling the square, yellow with a red outline of two
// pixels at each end of every row, and a red diode on the centre line.

void PictureTest::iconIsADiamondWithADiode_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::newRow("16x16") << "icon_16.xpm" << 16;
    QTest::newRow("32x32") << "icon_32.xpm" << 32;
    // The sizes of 16 and 32 on screens scaled by 1.25, 1.5, 1.75 and 2.
    for (int size : {20, 24, 28, 40, 48, 56, 64})
        QTest::addRow("%dx%d", size, size) << QStringLiteral("icon_%1.xpm").arg(size) << size;
}

void PictureTest::iconIsADiamondWithADiode() {
    QFETCH(QString, file);
    QFETCH(int, size);
    const QImage icon = loadPicture(qPrintable(file));
    QCOMPARE(icon.size(), QSize(size, size));
    const int n = size;
    const int c0 = n / 2 - 1, c1 = n / 2;  // the two rows (and columns) at the centre
    auto spanStart = [&](int y) { return c0 - std::min(y, n - 1 - y); };
    auto spanEnd = [&](int y) { return c1 + std::min(y, n - 1 - y); };
    auto interior = [&](int x, int y) { return x >= spanStart(y) + 2 && x <= spanEnd(y) - 2; };
    auto at = [&](int x, int y) { return icon.pixel(x, y); };
    auto where = [](int x, int y) { return QStringLiteral("at (%1, %2)").arg(x).arg(y).toLatin1(); };

    // Diamond: each row is one opaque span, centred, widening by one pixel
    // each side per row towards the middle; transparent outside; two red
    // pixels at each end.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool inDiamond = x >= spanStart(y) && x <= spanEnd(y);
            if (!inDiamond) {
                QVERIFY2(qAlpha(at(x, y)) == 0, where(x, y).constData());
            } else if (!interior(x, y)) {
                QVERIFY2(at(x, y) == kRed, where(x, y).constData());
            } else {
                QVERIFY2(at(x, y) == kYellow || at(x, y) == kRed, where(x, y).constData());
            }
        }

    // The diode: every column inside the outline has a red run through the
    // centre rows, symmetric about them; its height along the row reads lead,
    // triangle (heights falling to the right: it points right), bar, lead.
    std::vector<int> height(n, 0);
    for (int x = 2; x <= n - 3; ++x) {
        QVERIFY2(at(x, c0) == kRed && at(x, c1) == kRed, where(x, c0).constData());
        int up = 0, down = 0;
        while (interior(x, c0 - up - 1) && at(x, c0 - up - 1) == kRed) ++up;
        while (interior(x, c1 + down + 1) && at(x, c1 + down + 1) == kRed) ++down;
        QVERIFY2(up == down, where(x, c0).constData());
        height[x] = 2 + up + down;
    }
    const int lead = height[2];
    int x = 2;
    while (x <= n - 3 && height[x] == lead) ++x;
    QVERIFY2(x > 2 && x <= n - 3, "no lead before the triangle");
    const int base = height[x];
    QVERIFY2(base > lead, "the triangle is no taller than the lead");
    const int triangleStart = x;
    while (x + 1 <= n - 3 && height[x + 1] < height[x]) ++x;
    QVERIFY2(x - triangleStart + 1 >= 2, "the triangle is not narrowing to the right");
    ++x;
    const int barStart = x;
    while (x <= n - 3 && height[x] >= base) ++x;
    QVERIFY2(x > barStart, "no bar after the triangle");
    QVERIFY2(x <= n - 3, "no lead after the bar");
    for (; x <= n - 3; ++x) QVERIFY2(height[x] == lead, where(x, c0).constData());

    // Everything else inside the outline is yellow.
    for (int y = 0; y < n; ++y)
        for (int x2 = 0; x2 < n; ++x2) {
            if (!interior(x2, y)) continue;
            const int reach = (height[x2] - 2) / 2;
            const bool diode = y >= c0 - reach && y <= c1 + reach;
            QVERIFY2(at(x2, y) == (diode ? kRed : kYellow), where(x2, y).constData());
        }
}

void PictureTest::icoFileHoldsTheIconXpms() {
    QString error;
    const QList<QImage> pictures = icon_file::Read(picturePath("rectifier.ico"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pictures.size(), 2);
    std::set<int> sizes;
    for (const QImage& decoded : pictures) {
        QVERIFY(decoded.width() == 16 || decoded.width() == 32);
        sizes.insert(decoded.width());
        const QImage xpm = loadPicture(decoded.width() == 16 ? "icon_16.xpm" : "icon_32.xpm");
        const QString difference = firstDifference(xpm, decoded);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    QCOMPARE(sizes, (std::set<int>{16, 32}));
}

QTEST_MAIN(PictureTest)
#include "rectifier_picture_test.moc"
