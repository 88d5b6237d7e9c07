/*
 * Checks the program's icon at three levels: single pixels of the drawn image, the set of sizes in
 * the finished icon, and the icons that the windows show against the PNG files of the build.
 * ProgramIcon::Draw takes its art from the resources, using the small bitmap at 16 pixels and the
 * scalable art at the larger sizes tested. The colours are compared exactly, so the sample points
 * lie on flat areas and not on smoothed edges.
 */
#include "about/AkaiAbout.h"
#include "controls/ProgramIcon.h"
#include "editor/AkaiGauge.h"
#include "harness/EditorRig.h"
#include "harness/TestMain.h"
#include "platform/TableVersionSource.h"

namespace {
constexpr QRgb Transparent = qRgba(0, 0, 0, 0);
constexpr QRgb Body = qRgb(0, 128, 128);
constexpr QRgb Ink = qRgb(255, 255, 255);

// A fully clear pixel may still carry colour bits, so each one is reduced to the same value before
// it is compared.
QRgb PixelOf(const QImage &image, QPoint point) {
    const QRgb pixel = image.pixel(point);
    return qAlpha(pixel) == 0 ? Transparent : pixel;
}

// The drawn icon at one size: square, clear in the corners, and both body and ink within.
bool LooksLikeTheIcon(const QImage &icon, int size) {
    // The size is compared first, so a null or wrongly sized image is turned down before a pixel
    // is read.
    if (icon.size() != QSize(size, size) || qAlpha(icon.pixel(0, 0)) != 0)
        return false;
    bool body = false;
    bool ink = false;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Only exact colours count; blended edge pixels match neither, so each colour needs at
            // least one pure pixel.
            body = body || icon.pixel(x, y) == Body;
            ink = ink || icon.pixel(x, y) == Ink;
        }
    return body && ink;
}
} // namespace

class TstProgramIcon : public QObject {
    Q_OBJECT
private slots:
    void drawsTheKnobOnTheBody_data();
    void drawsTheKnobOnTheBody();
    void artThatCannotBeDrawnGivesNoImage();
    void everySizeIsDrawn();
    void everyWindowShowsTheIconOfTheIconTheme();
};

void TstProgramIcon::drawsTheKnobOnTheBody_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRgb>("colour");

    // 16 pixels, drawn pixel by pixel: a body of 14 x 14 with its corners cut, the scale's marks
    // at the top, the sides and the ends, the knob of 8 x 8 in the middle with its pointer up.
    QTest::newRow("16: outside the body") << 16 << QPoint(0, 7) << Transparent;
    // The body covers pixels 1 to 14 each way. Its corner pixel (1, 1) is cut away, while (2, 1)
    // beside it is already body.
    QTest::newRow("16: cut corner") << 16 << QPoint(1, 1) << Transparent;
    QTest::newRow("16: body beside the corner") << 16 << QPoint(2, 1) << Body;
    QTest::newRow("16: top mark") << 16 << QPoint(7, 2) << Ink;
    QTest::newRow("16: upper left mark") << 16 << QPoint(3, 3) << Ink;
    QTest::newRow("16: left mark") << 16 << QPoint(2, 8) << Ink;
    QTest::newRow("16: lower right mark") << 16 << QPoint(12, 12) << Ink;
    QTest::newRow("16: below the scale") << 16 << QPoint(7, 12) << Body;
    QTest::newRow("16: between mark and knob") << 16 << QPoint(3, 8) << Body;
    // The knob covers pixels 4 to 11 each way, so column 4 is its left edge and row 11 its bottom.
    QTest::newRow("16: knob, left edge") << 16 << QPoint(4, 8) << Ink;
    QTest::newRow("16: knob, bottom") << 16 << QPoint(8, 11) << Ink;
    // The pointer is drawn in the body's colour on the knob, from row 4 down to row 7; row 8 is
    // ink again.
    QTest::newRow("16: pointer, top") << 16 << QPoint(7, 4) << Body;
    QTest::newRow("16: pointer, centre") << 16 << QPoint(8, 7) << Body;
    QTest::newRow("16: knob below the pointer") << 16 << QPoint(8, 8) << Ink;
    // Inside the knob's square of 8 x 8, but left as body to make the corner round.
    QTest::newRow("16: knob's round corner") << 16 << QPoint(4, 5) << Body;

    // 64 pixels, from the scalable art: a quarter of its 256 units.
    QTest::newRow("64: corner") << 64 << QPoint(0, 0) << Transparent;
    QTest::newRow("64: left of the body") << 64 << QPoint(2, 32) << Transparent;
    QTest::newRow("64: body") << 64 << QPoint(12, 20) << Body;
    // Pixel (32, 9) stands for the art's units from (128, 36), four units to a pixel.
    QTest::newRow("64: top mark") << 64 << QPoint(32, 9) << Ink;
    QTest::newRow("64: left mark") << 64 << QPoint(9, 32) << Ink;
    QTest::newRow("64: between mark and knob") << 64 << QPoint(32, 14) << Body;
    QTest::newRow("64: knob") << 64 << QPoint(22, 36) << Ink;
    QTest::newRow("64: pointer") << 64 << QPoint(32, 24) << Body;
    QTest::newRow("64: knob below the pointer") << 64 << QPoint(32, 40) << Ink;
}

void TstProgramIcon::drawsTheKnobOnTheBody() {
    QFETCH(int, size);
    QFETCH(QPoint, point);
    QFETCH(QRgb, colour);

    const QImage icon = ProgramIcon::Draw(ProgramIcon::ArtFromResources(), size);
    // Compared before the pixel is read, since an image that could not be drawn is null and has no
    // such point.
    QCOMPARE(icon.size(), QSize(size, size));
    QCOMPARE(PixelOf(icon, point), colour);
}

void TstProgramIcon::artThatCannotBeDrawnGivesNoImage() {
    const ProgramIcon::TArt art = ProgramIcon::ArtFromResources();
    ProgramIcon::TArt broken = art;
    // A tag that is cut short cannot be parsed, so sizes drawn from the scalable art fail, while
    // 16 still works from the bitmap.
    broken.Scalable = QByteArrayLiteral("<svg");
    QVERIFY(ProgramIcon::Draw(broken, 48).isNull());
    QVERIFY(!ProgramIcon::Draw(broken, 16).isNull());
    // Restores the scalable art, so that the bitmap of the wrong size, 32 instead of 16, is the
    // only reason left to fail.
    broken = art;
    broken.Small = art.Small.scaled(32, 32);
    QVERIFY(ProgramIcon::Draw(broken, 16).isNull());
}

void TstProgramIcon::everySizeIsDrawn() {
    const QIcon icon = ProgramIcon::FromResources();
    QList<QSize> expected;
    for (const int size : {16, 32, 48, 64, 128, 256})
        expected.append(QSize(size, size));
    // Compares the order too, so the sizes have to be listed from the smallest up.
    QCOMPARE(icon.availableSizes(), expected);
    for (const QSize &size : expected)
        QVERIFY2(LooksLikeTheIcon(icon.pixmap(size).toImage(), size.width()),
                 qPrintable(QStringLiteral("%1 px").arg(size.width())));
}

// The icon files of the build are drawn by the same code from the same art as the windows'
// icon: each window's icon is the file's image.
void TstProgramIcon::everyWindowShowsTheIconOfTheIconTheme() {
    // Comes first because the about window is built on the rig's store and must not outlive it.
    Harness::TEditorRig rig;
    const TTableVersionSource versions;
    TFrmAbout about(rig.Store, versions, [](TFrmAbout &) {});
    TFrmGauge gauge;
    const QList<QWidget *> windows{&rig.Window(), &about, &gauge};

    for (const int size : {16, 48, 256}) {
        // The one argument fills both places, as in "icons/16x16"; the files are looked for beside
        // the test program.
        const QString file = QCoreApplication::applicationDirPath() +
                             QStringLiteral("/icons/%1x%1/apps/com.zorvek.Pultrion.png").arg(size);
        const QImage themed(file, "PNG");
        QVERIFY2(!themed.isNull(), qPrintable(file));
        for (QWidget *window : windows) {
            // Images of different formats do not compare equal even when they look the same, so
            // both sides are brought to ARGB32 first.
            const QImage shown =
                window->windowIcon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(shown == themed.convertToFormat(QImage::Format_ARGB32),
                     qPrintable(QStringLiteral("%1 at %2 px").arg(window->objectName()).arg(size)));
        }
    }
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstProgramIcon>(argc, argv);
}

#include "tst_program_icon.moc"
