/*
 * Turns a progress value between two bounds into a whole percentage, shown as both the bar's
 * length and its text. Each setter recomputes it, so bounds and progress may come in any order.
 */
#include "editor/Gauge.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int Hundred = 100;
}

TGauge::TGauge(QWidget *parent) : QProgressBar(parent) {
    setOrientation(Qt::Horizontal);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    // The bar itself always runs over 0..100 %, so that equal bounds never turn it into
    // Qt's busy indicator.
    setRange(0, Hundred);
    Update();
}

void TGauge::SetMinValue(int value) {
    m_minValue = value;
    Update();
}

void TGauge::SetMaxValue(int value) {
    m_maxValue = value;
    Update();
}

void TGauge::SetProgress(int value) {
    m_progress = value;
    Update();
}

int TGauge::PercentDone() const {
    // Reversed bounds are put in order, and 64 bits keep the product from overflowing: from -50 to
    // 150, a progress of 25 gives 75 * 100 / 200 = 37.
    const std::int64_t low = std::min(m_minValue, m_maxValue);
    const std::int64_t high = std::max(m_minValue, m_maxValue);
    if (low == high)
        return 0;
    const std::int64_t done = std::clamp<std::int64_t>(m_progress, low, high) - low;
    return static_cast<int>(done * Hundred / (high - low));
}

QString TGauge::text() const {
    return QStringLiteral("%1%").arg(PercentDone());
}

void TGauge::Update() {
    setValue(PercentDone());
    update();
}
