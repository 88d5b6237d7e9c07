#include "controls/Knob.h"

#include "controls/BitCont.h"
#include "controls/FineArt.h"
#include "controls/KnobAccessible.h"
#include "platform/HandlerErrors.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace {

constexpr int KnobSize = 20;
constexpr int HideDelayMs = 350;
constexpr int WheelNotch = 120;
constexpr int LabelGap = 2;
constexpr int LabelPadding = 8;

// The dial's geometry: the spot circles the centre at 240 degrees for Minimum down to -30
// degrees for Maximum.
constexpr double DialCentre = 9.5;
constexpr double SpotRadius = 6.3;
constexpr double SpotOffset = 1.6;
constexpr double MinimumAngle = 240.0;
constexpr double AngleSpan = 270.0;

const QPixmap &KnobBitmap(const TBitmapContainer &container, QStringView key, qreal ratio = 1.0) {
    const auto bitmap = container.GetBitmap(key, ratio);
    if (bitmap.empty())
        throw std::logic_error("The bitmap container has no knob image " +
                               key.toString().toStdString());
    return bitmap.front();
}

int ClampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

} // namespace

TKnob::TKnob(QWidget *parent)
    : QWidget(parent), m_images(TBitmapContainer::Shared()),
      m_mask(KnobBitmap(m_images, u"KNOB_MASK")), m_hideTimer(new QTimer(this)) {
    // A missing image fails here rather than at the first paint.
    for (const QStringView key : {u"KNOB", u"KNOB_SPOT"})
        KnobBitmap(m_images, key);
    resize(KnobSize, KnobSize);
    TKnobAccessible::Install();
    // Hover moves set the cursor as drag moves do.
    setMouseTracking(true);
    setCursor(TBitmapContainer::Shared().Cursor(TBitmapContainer::PointHandCursor));
    ValueLabel();
    m_hideTimer->setInterval(HideDelayMs);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &TKnob::HideValueLabel);
}

TKnob::~TKnob() {
    // A label standing on another window goes with the knob. Taking it back with setParent
    // here would run focus bookkeeping on a widget that is half destroyed.
    if (m_valueLabel && m_valueLabel->parent() != this)
        delete m_valueLabel.data();
}

void TKnob::SetMinimum(int minimum) {
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    if (m_value < minimum)
        SetValue(minimum);
    repaint();
}

void TKnob::SetMaximum(int maximum) {
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    if (maximum < m_value)
        SetValue(maximum);
    repaint();
}

void TKnob::SetValue(int value) {
    int clamped = value;
    if (value < m_minimum)
        clamped = m_minimum;
    else if (value > m_maximum)
        clamped = m_maximum;
    const bool rewriteDisplay = clamped != value || clamped != m_value;

    if (clamped == m_value) {
        if (rewriteDisplay)
            UpdateDisplay();
        return;
    }
    m_change = {m_cause, m_value, m_gesture};
    m_value = clamped;
    if (m_showLabel && !m_dragging) {
        ShowValueLabel();
        m_hideTimer->start();
    }
    UpdateValueLabel();
    // The knob and its display follow the stored value even when the handler fails.
    try {
        if (OnValueChange)
            OnValueChange(this);
    } catch (...) {
        FinishChange(rewriteDisplay);
        throw;
    }
    FinishChange(rewriteDisplay);
}

void TKnob::SetValueFor(TChangeCause cause, int value) {
    const QScopedValueRollback caused(m_cause, cause);
    SetValue(value);
}

void TKnob::FinishChange(bool rewriteDisplay) {
    repaint();
    if (rewriteDisplay)
        UpdateDisplay();
}

void TKnob::SetDefault(int value) {
    if (value == m_default)
        return;
    m_default = value;
    SetValue(value);
    update();
}

void TKnob::SetDisplay(QWidget *display) {
    disconnect(m_displayConnection);
    disconnect(m_editingFinishedConnection);
    m_display = display;
    if (!display)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(display)) {
        edit->installEventFilter(this);
        m_displayConnection = connect(edit, &QLineEdit::textChanged, this, &TKnob::DisplayChanged);
        // What is typed until the box is left is one typing.
        m_editingFinishedConnection =
            connect(edit, &QLineEdit::editingFinished, this, [this] { ++m_gesture; });
    }
    UpdateDisplay();
}

void TKnob::UpdateDisplay() {
    if (!m_display)
        return;
    const QString text = QString::number(m_value);
    if (auto *edit = qobject_cast<QLineEdit *>(m_display.data())) {
        // Writing the text moves the cursor to the end; someone typing into the box would
        // otherwise lose the place of the next digit.
        const int cursor = edit->cursorPosition();
        edit->setText(text);
        if (edit->hasFocus())
            edit->setCursorPosition(cursor);
    } else if (auto *caption = qobject_cast<QLabel *>(m_display.data())) {
        caption->setText(text);
    }
}

void TKnob::DisplayChanged() {
    try {
        auto *edit = qobject_cast<QLineEdit *>(m_display.data());
        if (!edit)
            return;
        // A masked box reads back with its literal spaces around the digits.
        bool isNumber = false;
        const int typed = edit->text().trimmed().toInt(&isNumber, 10);
        if (isNumber)
            SetValueFor(TChangeCause::Typed, typed);
    } catch (...) {
        // A typed value is taken as far as it goes; a failing handler does not stop typing.
    }
}

QSize TKnob::sizeHint() const {
    return {KnobSize, KnobSize};
}

const QPixmap &TKnob::Picture(QStringView key) const {
    return KnobBitmap(m_images, key, devicePixelRatioF());
}

void TKnob::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPixmap &dial = Picture(u"KNOB");
    if (FineArt::IsFine(dial)) {
        // The scalable dial holds its outline in its alpha and its edges blend with the
        // background, which ORing and ANDing cannot do: it and the spot are drawn over.
        painter.drawPixmap(QPointF(0, 0), dial);
    } else {
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        painter.drawPixmap(0, 0, m_mask);
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawPixmap(0, 0, dial);
    }
    DrawSpot(painter);
}

void TKnob::DrawSpot(QPainter &painter) {
    const double span = std::abs(static_cast<double>(m_maximum) - m_minimum);
    // An empty range shows its only value at the Minimum position.
    const double fraction = span == 0.0 ? 0.0 : (static_cast<double>(m_value) - m_minimum) / span;
    const double angle = (MinimumAngle - AngleSpan * fraction) * std::numbers::pi / 180.0;
    const double x = DialCentre + SpotRadius * std::cos(angle) + SpotOffset * std::sin(angle);
    const double y = DialCentre - SpotRadius * std::sin(angle) + SpotOffset * std::cos(angle);
    m_spotCorner = {static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y))};
    const QPixmap &spot = Picture(u"KNOB_SPOT");
    if (!FineArt::IsFine(spot)) {
        painter.drawPixmap(m_spotCorner, spot);
        return;
    }
    // The finer spot moves on the same circle in steps of a device pixel.
    const qreal ratio = spot.devicePixelRatio();
    painter.drawPixmap(QPointF(std::floor(x * ratio) / ratio, std::floor(y * ratio) / ratio), spot);
}

void TKnob::mousePressEvent(QMouseEvent *event) {
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        ++m_gesture;
        RunHandler([&] { SetValueFor(TChangeCause::Default, m_default); });
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    ++m_gesture;
    m_lastY = event->position().toPoint().y();
    if (m_showLabel) {
        // A hide timer still running from an earlier change would take the label away mid-drag.
        m_hideTimer->stop();
        UpdateValueLabel();
        ShowValueLabel();
    }
}

void TKnob::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
    setCursor(TBitmapContainer::Shared().Cursor(TBitmapContainer::PointHandCursor));
    if (!m_dragging)
        return;
    const int y = event->position().toPoint().y();
    const int steps = m_lastY - y;
    // Taken before the change, so a failing handler cannot make the next move count twice.
    m_lastY = y;
    RunHandler(
        [&] { SetValueFor(TChangeCause::Drag, ClampToInt(static_cast<qint64>(m_value) + steps)); });
}

void TKnob::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    HideValueLabel();
}

bool TKnob::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_display || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    int steps = 0;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
        steps = 1;
        break;
    case Qt::Key_Down:
        steps = -1;
        break;
    case Qt::Key_PageUp:
        steps = PageStep;
        break;
    case Qt::Key_PageDown:
        steps = -PageStep;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    RunHandler([&] {
        SetValueFor(TChangeCause::Wheel, ClampToInt(static_cast<qint64>(m_value) + steps));
    });
    return true;
}

void TKnob::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    // High-resolution wheels report parts of a notch; they add up to one step per notch.
    m_wheelRemainder += delta;
    const int steps = m_wheelRemainder / WheelNotch;
    m_wheelRemainder %= WheelNotch;
    if (steps == 0)
        return;
    RunHandler([&] {
        SetValueFor(TChangeCause::Wheel, ClampToInt(static_cast<qint64>(m_value) + steps));
    });
}

QLabel &TKnob::ValueLabel() {
    if (!m_valueLabel) {
        // Created again if the window it stood on took it with it.
        m_valueLabel = new QLabel(this);
        m_valueLabel->setObjectName(QStringLiteral("ValueLabel"));
        m_valueLabel->hide();
        m_valueLabel->setAlignment(Qt::AlignCenter);
        m_valueLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_valueLabel->setLineWidth(1);
        m_valueLabel->setAutoFillBackground(true);
        QPalette palette = m_valueLabel->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 0));
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
        m_valueLabel->setPalette(palette);
    }
    return *m_valueLabel;
}

void TKnob::ShowValueLabel() {
    m_valueLabelShown = true;
    QLabel &label = ValueLabel();
    // Shown only where it stands on a window; it is never drawn over the knob itself.
    if (label.parent() != this) {
        label.raise();
        label.show();
    }
}

void TKnob::UpdateValueLabel() {
    try {
        QLabel &label = ValueLabel();
        const QFontMetrics metrics(font());
        const int textWidth =
            metrics.horizontalAdvance(QString::number(m_maximum) + QStringLiteral("mmmm"));
        const int labelWidth = textWidth > width() + metrics.horizontalAdvance(QStringLiteral("mm"))
                                   ? textWidth
                                   : width();
        const int labelHeight = std::abs(QFontInfo(font()).pixelSize()) + LabelPadding;
        label.resize(labelWidth, labelHeight);
        label.setText(QString::number(m_value));
        // Only a label that is up goes onto the active window; a hidden one stays with the knob.
        if (!m_valueLabelShown)
            return;

        QWidget *window = QApplication::activeWindow();
        if (!window) {
            if (label.parent() != this)
                label.setParent(this);
            label.hide();
            return;
        }
        if (label.parentWidget() != window)
            label.setParent(window);
        const QPoint below((width() - labelWidth) / 2, height() + LabelGap);
        label.move(window->mapFromGlobal(mapToGlobal(below)));
        if (m_valueLabelShown) {
            label.raise();
            label.show();
        }
    } catch (...) {
        // The label is an aid while turning; failing to place it must not stop the knob.
    }
}

void TKnob::HideValueLabel() {
    m_hideTimer->stop();
    m_valueLabelShown = false;
    if (m_valueLabel)
        m_valueLabel->hide();
}
