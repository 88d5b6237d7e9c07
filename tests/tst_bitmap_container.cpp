/*
 * Tests the shared container of the controls' images and cursors. The first control creates it as
 * a child of the application, later ones share it, and images are asked for by key and cursors by
 * number. The tests compare what the container hands out with the XPM resources, then check the
 * images themselves pixel by pixel: sizes, palette, lamp frames and faces, the knob's mask and
 * shading, the fader cap and the cursors' outlines.
 */
#include "controls/BitCont.h"
#include "controls/Led.h"
#include "harness/TestMain.h"

#include <QImage>
#include <QTest>
#include <QWidget>

namespace {

// The colours carry full alpha, since the images are compared as ARGB32 pixels.
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Maroon = 0xFF800000;
constexpr QRgb DarkGreen = 0xFF008000;
constexpr QRgb Olive = 0xFF808000;
constexpr QRgb Navy = 0xFF000080;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr QRgb Grey = 0xFF808080;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Lime = 0xFF00FF00;
constexpr QRgb Yellow = 0xFFFFFF00;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb White = 0xFFFFFFFF;

// The sixteen colours that the images may use; those without a name are given by value.
const QList<QRgb> StandardPalette = {Black,      Maroon,     DarkGreen,  Olive, Navy, 0xFF800080,
                                     0xFF008080, Silver,     Grey,       Red,   Lime, Yellow,
                                     Blue,       0xFFFF00FF, 0xFF00FFFF, White};

// QImage's comparison takes the format into account, so both sides are brought to one format
// first.
QImage Argb(const QImage &image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage Resource(const QString &name) {
    return Argb(QImage(QStringLiteral(":/controls/%1.xpm").arg(name), "XPM"));
}

} // namespace

class TstBitmapContainer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order of their declaration, so this one must stay first: a
    // later test would find the container that an earlier one made.
    void firstControlCreatesTheOneContainer();
    void findOrCreateTakesTheOwnersContainer();
    void keys_data();
    void keys();
    void imagesHaveTheirSizesInTheStandardPalette_data();
    void imagesHaveTheirSizesInTheStandardPalette();
    void ledLamps_data();
    void ledLamps();
    void knobDialMaskAndSpot();
    void faderCapAndMidiImages();
    void cursors_data();
    void cursors();
};

// Runs first: no control exists yet, so no container either.
void TstBitmapContainer::firstControlCreatesTheOneContainer() {
    QVERIFY(!qApp->findChild<TBitmapContainer *>());
    QWidget form;
    new TLED(&form);
    // Looked for among direct children only, so it must belong to the application and not to the
    // form.
    auto *container = qApp->findChild<TBitmapContainer *>(QStringLiteral("ToolBitmapContainer"),
                                                          Qt::FindDirectChildrenOnly);
    QVERIFY(container);
    QCOMPARE(container->parent(), qApp);
    // The key changes when a pixmap is made anew, so the same key later shows that the cursor was
    // kept.
    const qint64 pointHand = container->Cursor(5).pixmap().cacheKey();

    for (int i = 0; i < 20; ++i)
        new TLED(&form);
    QCOMPARE(qApp->findChildren<TBitmapContainer *>().size(), 1);
    QCOMPARE(&TBitmapContainer::Shared(), container);
    // The cursors were registered once, not again for each control.
    QCOMPARE(container->Cursor(5).pixmap().cacheKey(), pointHand);
}

void TstBitmapContainer::findOrCreateTakesTheOwnersContainer() {
    QObject owner;
    // Has the right name but the wrong type. The search must pass it over and still create a
    // container.
    QObject impostor(&owner);
    impostor.setObjectName(QStringLiteral("ToolBitmapContainer"));
    TBitmapContainer &first = TBitmapContainer::FindOrCreate(owner);
    QCOMPARE(first.parent(), &owner);
    QCOMPARE(first.objectName(), QStringLiteral("ToolBitmapContainer"));
    QCOMPARE(&TBitmapContainer::FindOrCreate(owner), &first);
    QCOMPARE(owner.findChildren<TBitmapContainer *>().size(), 1);
}

void TstBitmapContainer::keys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("resources");
    // The key gives all eight lamp images, and the order, off before on for each colour, is part
    // of the check.
    QTest::newRow("TLed") << "TLed"
                          << QStringList{"RED_OFF",  "RED_ON",  "GREEN_OFF",  "GREEN_ON",
                                         "BLUE_OFF", "BLUE_ON", "YELLOW_OFF", "YELLOW_ON"};
    QTest::newRow("RLEDON") << "RLEDON" << QStringList{"RED_ON"};
    QTest::newRow("RLEDOFF") << "RLEDOFF" << QStringList{"RED_OFF"};
    QTest::newRow("GLEDON") << "GLEDON" << QStringList{"GREEN_ON"};
    QTest::newRow("GLEDOFF") << "GLEDOFF" << QStringList{"GREEN_OFF"};
    for (const char *name : {"NEWTHUMB", "NEWTHUMB_GRAY", "NEWTHUMB_MASK", "KNOB", "KNOB_MASK",
                             "KNOB_SPOT", "MIDI", "MIDI_IN", "MIDI_OUT", "MIDI_STOP"})
        QTest::newRow(name) << name << QStringList{name};
    // Near misses: keys match by exact case and without trimming, and a resource name such as
    // RED_ON is no key by itself. Each must give an empty result.
    for (const char *unknown :
         {"knob", "Knob", "tled", "TLED", "BLEDON", "YLEDON", "RED_ON", "KNOB ", ""})
        QTest::addRow("unknown '%s'", unknown) << unknown << QStringList{};
}

void TstBitmapContainer::keys() {
    QFETCH(QString, key);
    QFETCH(QStringList, resources);
    const std::span<const QPixmap> bitmaps = TBitmapContainer::Shared().GetBitmap(key);
    QCOMPARE(bitmaps.size(), static_cast<std::size_t>(resources.size()));
    for (qsizetype i = 0; i < resources.size(); ++i)
        QCOMPARE(Argb(bitmaps[i].toImage()), Resource(resources[i]));
}

void TstBitmapContainer::imagesHaveTheirSizesInTheStandardPalette_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const char *name : {"RED_ON", "GREEN_ON", "BLUE_ON", "YELLOW_ON", "RED_OFF", "GREEN_OFF",
                             "BLUE_OFF", "YELLOW_OFF"})
        QTest::newRow(name) << name << QSize(13, 8);
    QTest::newRow("KNOB") << "KNOB" << QSize(20, 20);
    QTest::newRow("KNOB_MASK") << "KNOB_MASK" << QSize(20, 20);
    QTest::newRow("KNOB_SPOT") << "KNOB_SPOT" << QSize(3, 3);
    for (const char *name : {"NEWTHUMB", "NEWTHUMB_GRAY", "NEWTHUMB_MASK"})
        QTest::newRow(name) << name << QSize(19, 30);
    for (const char *name : {"MIDI", "MIDI_IN", "MIDI_OUT"})
        QTest::newRow(name) << name << QSize(24, 24);
    QTest::newRow("MIDI_STOP") << "MIDI_STOP" << QSize(12, 12);
}

void TstBitmapContainer::imagesHaveTheirSizesInTheStandardPalette() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    TBitmapContainer::Shared();
    const QImage image = Resource(name);
    QCOMPARE(image.size(), size);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The test stops at the first foreign pixel and reports its place and its value as
            // eight hex digits.
            if (!StandardPalette.contains(image.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

void TstBitmapContainer::ledLamps_data() {
    QTest::addColumn<QString>("name");
    // Lit and dark lamps of a colour share face and shade; this flag alone decides which pixels
    // use them.
    QTest::addColumn<bool>("lit");
    QTest::addColumn<QRgb>("face");
    QTest::addColumn<QRgb>("shade");
    QTest::newRow("RED_ON") << "RED_ON" << true << Red << Maroon;
    QTest::newRow("GREEN_ON") << "GREEN_ON" << true << Lime << DarkGreen;
    QTest::newRow("BLUE_ON") << "BLUE_ON" << true << Blue << Navy;
    QTest::newRow("YELLOW_ON") << "YELLOW_ON" << true << Yellow << Olive;
    QTest::newRow("RED_OFF") << "RED_OFF" << false << Red << Maroon;
    QTest::newRow("GREEN_OFF") << "GREEN_OFF" << false << Lime << DarkGreen;
    QTest::newRow("BLUE_OFF") << "BLUE_OFF" << false << Blue << Navy;
    QTest::newRow("YELLOW_OFF") << "YELLOW_OFF" << false << Yellow << Olive;
}

void TstBitmapContainer::ledLamps() {
    QFETCH(QString, name);
    QFETCH(bool, lit);
    QFETCH(QRgb, face);
    QFETCH(QRgb, shade);
    TBitmapContainer::Shared();
    const QImage lamp = Resource(name);

    // Sunken frame: grey top and left, white bottom and right; white highlight at upper left.
    for (int x = 0; x < 12; ++x) {
        // The shift by one leaves out the corners at 12, 0 and 0, 7, where grey and white sides
        // meet.
        QCOMPARE(lamp.pixel(x, 0), Grey);
        QCOMPARE(lamp.pixel(x + 1, 7), White);
    }
    for (int y = 0; y < 7; ++y) {
        QCOMPARE(lamp.pixel(0, y), Grey);
        QCOMPARE(lamp.pixel(12, y + 1), White);
    }
    QCOMPARE(lamp.pixel(1, 1), White);

    // Inner edge at the bottom and right: the dark shade of the colour when lit, black when dark.
    const QRgb edge = lit ? shade : Black;
    for (int x = 1; x < 12; ++x)
        QCOMPARE(lamp.pixel(x, 6), edge);
    for (int y = 3; y < 7; ++y)
        QCOMPARE(lamp.pixel(11, y), edge);

    // The face: the full colour when lit, a checker of the dark shade and grey when dark.
    for (int y = 3; y < 6; ++y) {
        for (int x = 3; x < 11; ++x) {
            // In a dark red lamp, pixel 3, 3 has an even sum and is maroon; 4, 3 is odd and grey.
            const QRgb expected = lit ? face : ((x + y) % 2 == 0 ? shade : Grey);
            QCOMPARE(lamp.pixel(x, y), expected);
        }
    }
}

void TstBitmapContainer::knobDialMaskAndSpot() {
    TBitmapContainer &container = TBitmapContainer::Shared();
    const QImage dial = Argb(container.GetBitmap(u"KNOB")[0].toImage());
    const QImage mask = Argb(container.GetBitmap(u"KNOB_MASK")[0].toImage());
    QVERIFY(dial != mask);

    QCOMPARE(mask.pixel(10, 10), White);
    QCOMPARE(dial.pixel(10, 10), Silver);
    // Counted over the disc only. The line x + y = 19 runs from lower left to upper right, so
    // smaller sums lie towards the upper left corner and larger ones towards the lower right.
    int blackUpperLeft = 0, blackLowerRight = 0, whiteUpperLeft = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const QRgb maskPixel = mask.pixel(x, y);
            QVERIFY(maskPixel == White || maskPixel == Black);
            // Drawn ANDed over the white disc of the mask: outside it the dial must be white.
            if (maskPixel == Black)
                QCOMPARE(dial.pixel(x, y), White);
            const bool inDisc = maskPixel == White;
            // Highlights are counted only well above the diagonal, sums up to 14, and black
            // shading only well below it, from 24.
            if (inDisc && x + y < 15 && dial.pixel(x, y) == White)
                ++whiteUpperLeft;
            // Here the whole upper left half counts, as no black at all is allowed in it.
            if (inDisc && x + y < 19 && dial.pixel(x, y) == Black)
                ++blackUpperLeft;
            if (inDisc && x + y > 23 && dial.pixel(x, y) == Black)
                ++blackLowerRight;
        }
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)})
        QCOMPARE(mask.pixel(corner), Black);
    // Light from the upper left: highlights there, black shading only toward the lower right.
    QVERIFY(whiteUpperLeft >= 10);
    QCOMPARE(blackUpperLeft, 0);
    QVERIFY(blackLowerRight >= 10);

    const QImage spot = Argb(container.GetBitmap(u"KNOB_SPOT")[0].toImage());
    QCOMPARE(spot.pixel(0, 0), Black);
    QCOMPARE(spot.pixel(2, 2), White);
}

void TstBitmapContainer::faderCapAndMidiImages() {
    TBitmapContainer &container = TBitmapContainer::Shared();
    const QImage thumb = Argb(container.GetBitmap(u"NEWTHUMB")[0].toImage());
    // The grey cap is the same picture as the normal one.
    QCOMPARE(Argb(container.GetBitmap(u"NEWTHUMB_GRAY")[0].toImage()), thumb);
    for (const QPoint corner : {QPoint(0, 0), QPoint(18, 0), QPoint(0, 29), QPoint(18, 29)})
        QCOMPARE(thumb.pixel(corner), Black);
    // Unlike the knob's disc, the cap's mask is white over the full 19 by 30 pixels.
    QImage allWhite(19, 30, QImage::Format_ARGB32);
    allWhite.fill(White);
    QCOMPARE(Argb(container.GetBitmap(u"NEWTHUMB_MASK")[0].toImage()), allWhite);

    // The letters stand in white on the black socket, under its pins.
    const auto whiteInLabelArea = [&container](QStringView key) {
        const QImage image = Argb(container.GetBitmap(key)[0].toImage());
        int white = 0;
        // The label area spans columns 6 to 17 and rows 13 to 17, 60 pixels in all; each white one
        // adds 1.
        for (int y = 13; y < 18; ++y)
            for (int x = 6; x < 18; ++x)
                white += image.pixel(x, y) == White;
        return white;
    };
    const QImage socket = Argb(container.GetBitmap(u"MIDI")[0].toImage());
    QCOMPARE(socket.pixel(0, 0), Silver);
    QCOMPARE(socket.pixel(12, 12), Black);
    // The plain socket has no letters, so white found in the other two comes from theirs.
    QCOMPARE(whiteInLabelArea(u"MIDI"), 0);
    QVERIFY(whiteInLabelArea(u"MIDI_IN") >= 10);
    // Three letters against two, so OUT must show more white than IN.
    QVERIFY(whiteInLabelArea(u"MIDI_OUT") > whiteInLabelArea(u"MIDI_IN"));
    QCOMPARE(Argb(container.GetBitmap(u"MIDI_STOP")[0].toImage()).pixel(6, 6), Red);
}

void TstBitmapContainer::cursors_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("PointHand") << 5 << QPoint(5, 0);
    QTest::newRow("FadeHand") << 6 << QPoint(7, 0);
    QTest::newRow("MoveHand") << 7 << QPoint(0, 0);
}

void TstBitmapContainer::cursors() {
    QFETCH(int, number);
    QFETCH(QPoint, hotSpot);
    const QCursor cursor = TBitmapContainer::Shared().Cursor(number);
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), hotSpot);
    const QImage image = Argb(cursor.pixmap().toImage());
    QCOMPARE(image.size(), QSize(32, 32));

    // Black outline, white fill, transparent elsewhere; the drawing in the upper left.
    QRect drawing;
    int fill = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Transparent pixels belong to neither outline nor fill, so they do not widen the
            // drawing.
            if (qAlpha(pixel) == 0)
                continue;
            QVERIFY(pixel == Black || pixel == White);
            fill += pixel == White;
            // Starts from an empty rectangle and grows to the smallest one around all drawn
            // pixels.
            drawing |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(fill >= 60);
    // right() and bottom() name the last pixel inside, so the drawing keeps to columns and rows 0
    // to 19.
    QVERIFY(drawing.right() < 20);
    QVERIFY(drawing.bottom() < 20);

    // 0 and the numbers just outside 5 to 7 have no cursor of their own.
    for (int none : {0, 4, 8})
        QCOMPARE(TBitmapContainer::Shared().Cursor(none).shape(), Qt::ArrowCursor);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstBitmapContainer>(argc, argv);
}

#include "tst_bitmap_container.moc"
