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

// Logo art from text rows: 'k' is ink, '.' nothing.
QImage Art(const QStringList &rows) {
    QImage art(static_cast<int>(rows.first().size()), static_cast<int>(rows.size()),
               QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            if (rows[y][x] == QLatin1Char('k'))
                art.setPixel(x, y, qRgb(0, 0, 0));
    return art;
}

QRgb PixelOf(const QImage &image, QPoint point) {
    const QRgb pixel = image.pixel(point);
    return qAlpha(pixel) == 0 ? Transparent : pixel;
}

// The drawn icon at one size: square, clear in the corners, and both body and ink within.
bool LooksLikeTheIcon(const QImage &icon, int size) {
    if (icon.size() != QSize(size, size) || qAlpha(icon.pixel(0, 0)) != 0)
        return false;
    bool body = false;
    bool ink = false;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            body = body || icon.pixel(x, y) == Body;
            ink = ink || qGray(icon.pixel(x, y)) > qGray(Body) * 2;
        }
    return body && ink;
}
} // namespace

class TstProgramIcon : public QObject {
    Q_OBJECT
private slots:
    void drawsTheArtOnTheBody_data();
    void drawsTheArtOnTheBody();
    void everySizeIsDrawnFromTheLogo();
    void everyWindowShowsTheIconOfTheIconTheme();
};

void TstProgramIcon::drawsTheArtOnTheBody_data() {
    QTest::addColumn<QStringList>("logo");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRgb>("colour");

    // Cut at the empty column into a 2 x 5 stack (the rows one column's width apart), at 64
    // pixels enlarged eight times to 16 x 40 and centred on the body from (4, 4) to (60, 60).
    const QStringList two{QStringLiteral(".kk.kk."), QStringLiteral(".kk.kk.")};
    QTest::newRow("corner") << two << QPoint(0, 0) << Transparent;
    QTest::newRow("left margin") << two << QPoint(2, 32) << Transparent;
    QTest::newRow("right margin") << two << QPoint(61, 32) << Transparent;
    QTest::newRow("body") << two << QPoint(8, 32) << Body;
    QTest::newRow("first row, top left") << two << QPoint(24, 12) << Ink;
    QTest::newRow("first row, bottom right") << two << QPoint(39, 27) << Ink;
    QTest::newRow("gap between the rows, top") << two << QPoint(24, 28) << Body;
    QTest::newRow("gap between the rows, bottom") << two << QPoint(39, 35) << Body;
    QTest::newRow("second row, top left") << two << QPoint(24, 36) << Ink;
    QTest::newRow("second row, bottom right") << two << QPoint(39, 51) << Ink;
    QTest::newRow("left of the art") << two << QPoint(23, 20) << Body;
    QTest::newRow("right of the art") << two << QPoint(40, 20) << Body;
    QTest::newRow("below the art") << two << QPoint(31, 52) << Body;

    // No empty column inside the ink: one row of 3 x 1, enlarged 14 times to 42 x 14.
    const QStringList one{QStringLiteral(".kkk")};
    QTest::newRow("one row, top left") << one << QPoint(11, 25) << Ink;
    QTest::newRow("one row, bottom right") << one << QPoint(52, 38) << Ink;
    QTest::newRow("one row, left of it") << one << QPoint(10, 25) << Body;
    QTest::newRow("one row, above it") << one << QPoint(11, 24) << Body;
    QTest::newRow("one row, right of it") << one << QPoint(53, 38) << Body;
    QTest::newRow("one row, below it") << one << QPoint(52, 39) << Body;
}

void TstProgramIcon::drawsTheArtOnTheBody() {
    QFETCH(QStringList, logo);
    QFETCH(QPoint, point);
    QFETCH(QRgb, colour);

    const QImage icon = ProgramIcon::Draw(Art(logo), 64);
    QCOMPARE(icon.size(), QSize(64, 64));
    QCOMPARE(PixelOf(icon, point), colour);
}

void TstProgramIcon::everySizeIsDrawnFromTheLogo() {
    const QIcon icon = ProgramIcon::FromResources();
    QList<QSize> expected;
    for (const int size : {16, 32, 48, 64, 128, 256})
        expected.append(QSize(size, size));
    QCOMPARE(icon.availableSizes(), expected);
    for (const QSize &size : expected)
        QVERIFY2(LooksLikeTheIcon(icon.pixmap(size).toImage(), size.width()),
                 qPrintable(QStringLiteral("%1 px").arg(size.width())));
}

// The icon files of the build are drawn by the same code from the same art as the windows'
// icon: each window's icon is the file's image.
void TstProgramIcon::everyWindowShowsTheIconOfTheIconTheme() {
    Harness::TEditorRig rig;
    const TTableVersionSource versions;
    TFrmAbout about(rig.Store, versions, [](TFrmAbout &) {});
    TFrmGauge gauge;
    const QList<QWidget *> windows{&rig.Window(), &about, &gauge};

    for (const int size : {16, 48, 256}) {
        const QString file = QCoreApplication::applicationDirPath() +
                             QStringLiteral("/icons/%1x%1/apps/pultrion.png").arg(size);
        const QImage themed(file, "PNG");
        QVERIFY2(!themed.isNull(), qPrintable(file));
        for (QWidget *window : windows) {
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
