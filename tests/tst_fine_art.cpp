#include "controls/BitCont.h"
#include "controls/Knob.h"
#include "controls/Led.h"
#include "controls/PictureLabel.h"
#include "editor/ControlFactory.h"
#include "harness/EditorRig.h"
#include "harness/TestMain.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using Harness::TEditorRig;

namespace {

// Two screens side by side: "plain" with one device pixel to a pixel, "fine" with two.
constexpr char ScreensConfig[] = R"({"screens": [
    {"name": "plain", "x": 0, "y": 0, "width": 1200, "height": 900,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "fine", "x": 1200, "y": 0, "width": 1200, "height": 900,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}]})";

QScreen *ScreenNamed(const QString &name) {
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Puts the window on the screen and waits until the control paints for that screen.
bool MoveTo(TEditorRig &rig, QWidget &control, const QString &screenName) {
    QScreen *screen = ScreenNamed(screenName);
    if (!screen)
        return false;
    rig.Window().setScreen(screen);
    return QTest::qWaitFor(
        [&] { return control.devicePixelRatioF() == screen->devicePixelRatio(); });
}

QImage Shot(QWidget &control) {
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A colour with alpha drawn over an opaque one.
QColor Over(const QColor &source, const QColor &background) {
    const auto mix = [&source](int top, int bottom) {
        return qRound(top * source.alphaF() + bottom * (1 - source.alphaF()));
    };
    return QColor(mix(source.red(), background.red()), mix(source.green(), background.green()),
                  mix(source.blue(), background.blue()));
}

// Equal but for the rounding of blending.
bool Near(const QColor &one, const QColor &other) {
    return std::abs(one.red() - other.red()) <= 2 && std::abs(one.green() - other.green()) <= 2 &&
           std::abs(one.blue() - other.blue()) <= 2;
}

// The spot's dark pixels inside the knob's face, averaged, in logical pixels.
QPointF DarkCentreInFace(const QImage &knob) {
    const qreal ratio = knob.devicePixelRatio();
    const QPointF centre(10, 10);
    QPointF sum;
    int count = 0;
    for (int y = 0; y < knob.height(); ++y) {
        for (int x = 0; x < knob.width(); ++x) {
            const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
            const QPointF fromCentre = at - centre;
            if (std::hypot(fromCentre.x(), fromCentre.y()) < 7.5 &&
                qGray(knob.pixel(x, y)) < 0x40) {
                sum += at;
                ++count;
            }
        }
    }
    return count == 0 ? QPointF(-100, -100) : sum / count;
}

} // namespace

class TstFineArt : public QObject {
    Q_OBJECT
private slots:
    void imagesForTheRatio_data();
    void imagesForTheRatio();
    void finerScreenPaintsSmoothEdges_data();
    void finerScreenPaintsSmoothEdges();
    void logoPaintsTheArtOfItsScreen_data();
    void logoPaintsTheArtOfItsScreen();
    void fineSpotFollowsTheValue_data();
    void fineSpotFollowsTheValue();
};

void TstFineArt::imagesForTheRatio_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("scalable");
    QTest::newRow("lamps") << "TLed" << true;
    QTest::newRow("dial") << "KNOB" << true;
    QTest::newRow("spot") << "KNOB_SPOT" << true;
    QTest::newRow("mask") << "KNOB_MASK" << false;
    QTest::newRow("fader cap") << "NEWTHUMB" << false;
}

void TstFineArt::imagesForTheRatio() {
    QFETCH(QString, key);
    QFETCH(bool, scalable);
    const TBitmapContainer &container = TBitmapContainer::Shared();
    const auto pixelArt = container.GetBitmap(key);
    QVERIFY(!pixelArt.empty());

    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        const auto images = container.GetBitmap(key, ratio);
        QCOMPARE(images.size(), pixelArt.size());
        const bool fine = scalable && ratio > 1.5;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const QPixmap &image = images[i];
            if (!fine) {
                QCOMPARE(image.cacheKey(), pixelArt[i].cacheKey());
                continue;
            }
            QCOMPARE(image.devicePixelRatio(), ratio);
            QCOMPARE(image.size(), pixelArt[i].size() * ratio);
            QCOMPARE(image.deviceIndependentSize(), QSizeF(pixelArt[i].size()));
            // Rendered once for a ratio and kept.
            QCOMPARE(container.GetBitmap(key, ratio)[i].cacheKey(), image.cacheKey());
        }
    }
}

void TstFineArt::finerScreenPaintsSmoothEdges_data() {
    QTest::addColumn<QString>("control");
    // A lamp lit or a switch down.
    QTest::addColumn<bool>("lit");
    // The scalable art at a ratio of 2, and where the control draws it, in logical pixels.
    QTest::addColumn<QImage>("art");
    QTest::addColumn<QPoint>("artCorner");
    // A device pixel on a slanted edge: the knob's rim toward the lower right, the glint's
    // round edge in a lamp's corner, the right stroke of the logo's last letter, the left edge
    // of the cross's falling bar.
    QTest::addColumn<QPoint>("edge");
    // A device pixel where only the control's background shows.
    QTest::addColumn<QPoint>("background");
    const TBitmapContainer &container = TBitmapContainer::Shared();
    const auto image = [&container](QStringView key) {
        return container.GetBitmap(key, 2).front().toImage();
    };
    const auto glyph = [](const char *name) {
        return ControlFactory::Glyph(name).For(2).toImage();
    };
    QTest::newRow("knob") << "knMaster" << false << image(u"KNOB") << QPoint(0, 0) << QPoint(32, 32)
                          << QPoint(0, 0);
    QTest::newRow("dark lamp") << "ledOut" << false << image(u"RLEDOFF") << QPoint(1, 1)
                               << QPoint(6, 6) << QPoint(0, 0);
    QTest::newRow("lit lamp") << "ledOut" << true << image(u"RLEDON") << QPoint(1, 1)
                              << QPoint(6, 6) << QPoint(0, 0);
    QTest::newRow("logo") << "imLogo" << false << glyph("LOGO") << QPoint(0, 0) << QPoint(171, 28)
                          << QPoint(0, 0);
    QTest::newRow("switch lamp") << "buReverb" << true << glyph("LAMP_DOWN") << QPoint(6, 5)
                                 << QPoint(16, 14) << QPoint(8, 8);
    QTest::newRow("cross") << "SpeedButton1" << false << glyph("CROSS") << QPoint(5, 4)
                           << QPoint(15, 16) << QPoint(0, 0);
}

void TstFineArt::finerScreenPaintsSmoothEdges() {
    QFETCH(QString, control);
    QFETCH(bool, lit);
    QFETCH(QImage, art);
    QFETCH(QPoint, artCorner);
    QFETCH(QPoint, edge);
    QFETCH(QPoint, background);
    TEditorRig rig;
    auto *widget = rig.Find<QWidget>(control);
    if (auto *led = qobject_cast<TLED *>(widget))
        led->SetLedOn(lit);
    // A switch is drawn lit while it is down: reverb is on in the default set-up.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->isChecked(), lit);
    rig.Window().setScreen(ScreenNamed(QStringLiteral("plain")));
    QVERIFY(rig.Show());
    const QImage plain = Shot(*widget);
    QCOMPARE(plain.devicePixelRatio(), 1.0);
    QCOMPARE(plain.size(), widget->size());

    QVERIFY(MoveTo(rig, *widget, QStringLiteral("fine")));
    const QImage fine = Shot(*widget);
    QCOMPARE(fine.devicePixelRatio(), 2.0);
    QCOMPARE(fine.size(), widget->size() * 2);
    // Doubled pixel art repeats every pixel beside itself; a smooth edge blends the two sides
    // into a shade between them.
    const int left = qGray(fine.pixel(edge - QPoint(1, 0)));
    const int right = qGray(fine.pixel(edge + QPoint(1, 0)));
    const int blend = qGray(fine.pixel(edge));
    QVERIFY2(std::min(left, right) < blend && blend < std::max(left, right),
             qPrintable(QStringLiteral("%1 %2 %3").arg(left).arg(blend).arg(right)));
    // And that shade is the scalable art's own pixel over the background, not pixel art
    // smoothed by scaling.
    const QColor expected =
        Over(art.convertToFormat(QImage::Format_ARGB32).pixelColor(edge - 2 * artCorner),
             fine.pixelColor(background));
    const QColor shown = fine.pixelColor(edge);
    QVERIFY2(
        Near(shown, expected),
        qPrintable(QStringLiteral("%1 where the art gives %2").arg(shown.name(), expected.name())));
}

void TstFineArt::logoPaintsTheArtOfItsScreen_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("fine") << "fine"
                          << "plain" << QSize(204, 44);
    QTest::newRow("plain") << "plain"
                           << "fine" << QSize(102, 22);
}

void TstFineArt::logoPaintsTheArtOfItsScreen() {
    QFETCH(QString, screen);
    QFETCH(QString, before);
    QFETCH(QSize, pixels);
    TEditorRig rig;
    auto *logo = rig.Find<TPictureLabel>(QStringLiteral("imLogo"));
    QVERIFY(MoveTo(rig, *logo, before));
    QVERIFY(rig.Show());
    QVERIFY(MoveTo(rig, *logo, screen));

    const QPixmap shown = logo->Shown();
    QCOMPARE(shown.size(), pixels);
    const QImage pixelArt(QStringLiteral(":/glyphs/LOGO.xpm"), "XPM");
    if (screen == QLatin1String("plain")) {
        QCOMPARE(shown.cacheKey(), logo->pixmap().cacheKey());
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                 pixelArt.convertToFormat(QImage::Format_ARGB32));
    }
    // The label holds nothing but the picture, pixel for pixel over its background.
    QImage expected(pixels, QImage::Format_RGB32);
    expected.fill(logo->palette().color(QPalette::Window));
    QImage picture = shown.toImage();
    picture.setDevicePixelRatio(1);
    QPainter painter(&expected);
    painter.drawImage(0, 0, picture);
    painter.end();
    QImage shot = Shot(*logo);
    shot.setDevicePixelRatio(1);
    QCOMPARE(shot, expected);
}

void TstFineArt::fineSpotFollowsTheValue_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("minimum") << 0;
    QTest::newRow("middle") << 64;
    QTest::newRow("maximum") << 127;
}

void TstFineArt::fineSpotFollowsTheValue() {
    QFETCH(int, value);
    TEditorRig rig;
    auto *knob = rig.Find<TKnob>(QStringLiteral("knMaster"));
    knob->SetValue(value);
    rig.Window().setScreen(ScreenNamed(QStringLiteral("plain")));
    QVERIFY(rig.Show());
    const QPointF plain = DarkCentreInFace(Shot(*knob));
    QVERIFY(MoveTo(rig, *knob, QStringLiteral("fine")));
    const QPointF fine = DarkCentreInFace(Shot(*knob));
    // The scalable spot sits within a pixel and a half of the pixel art's.
    const QPointF apart = fine - plain;
    QVERIFY2(std::hypot(apart.x(), apart.y()) < 1.5,
             qPrintable(QStringLiteral("pixel art at %1,%2, scalable art at %3,%4")
                            .arg(plain.x())
                            .arg(plain.y())
                            .arg(fine.x())
                            .arg(fine.y())));
}

int main(int argc, char **argv) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(ScreensConfig) < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    return Harness::RunTests<TstFineArt>(argc, argv);
}

#include "tst_fine_art.moc"
