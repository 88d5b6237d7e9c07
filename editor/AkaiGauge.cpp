/*
 * Lays out a small fixed window with a line of activity text above a progress gauge, and centres
 * it on its screen the first time it is shown. Both rows sit on a raised panel that fills the
 * window.
 */
#include "editor/AkaiGauge.h"

#include "controls/Panel.h"
#include "editor/Gauge.h"

#include <QScreen>

namespace {
constexpr QRgb Teal = qRgb(0, 128, 128);
constexpr QRect ActivityBounds(8, 5, 250, 19);
// Starts two pixels below the activity row, which ends at 5 + 19 = 24.
constexpr QRect GaugeBounds(8, 26, 250, 19);

// Sized in pixels rather than points, so the text does not grow with the font resolution while the
// bounds stay fixed.
QFont ArialPixels(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}
} // namespace

TFrmGauge::TFrmGauge(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Panel1(new TPanel(this)), paGauge(new TPanel(Panel1)), m_gauge(new TGauge(Panel1)) {
    setObjectName(QStringLiteral("FrmGauge"));
    setWindowTitle(QStringLiteral("Pultrion"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(ArialPixels(11));

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetBevel(TPanel::TBevel::Raised);
    Panel1->setGeometry(0, 0, ClientWidth, ClientHeight);

    paGauge->setObjectName(QStringLiteral("paGauge"));
    paGauge->SetBevel(TPanel::TBevel::None);
    paGauge->setGeometry(ActivityBounds);

    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setGeometry(GaugeBounds);
    // The palette is changed as a copy and set on this gauge alone, so other widgets keep their
    // highlight colour.
    QPalette bar = m_gauge->palette();
    bar.setColor(QPalette::Highlight, QColor::fromRgb(Teal));
    m_gauge->setPalette(bar);

    m_gauge->SetProgress(0);
    SetActivity(QString());
}

QString TFrmGauge::Activity() const {
    return paGauge->Caption();
}

void TFrmGauge::SetActivity(const QString &text) {
    paGauge->SetCaption(text);
}

void TFrmGauge::showEvent(QShowEvent *event) {
    // Later shows leave the window where it was last.
    if (!m_placed) {
        m_placed = true;
        CentreOnScreen();
    }
    QDialog::showEvent(event);
}

void TFrmGauge::CentreOnScreen() {
    const QRect area = screen()->geometry();
    const QSize outer = frameGeometry().size();
    // The screen's own origin is added so that this also works on a second monitor. On a screen
    // 1920 wide, a frame 266 wide starts 827 pixels from its left edge.
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
}
