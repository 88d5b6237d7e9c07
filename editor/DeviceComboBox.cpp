/*
 * Shortens the current entry only where the closed box is painted; the entry itself stays whole
 * for the list and the tooltip. ShownText chooses the text by the width of the edit field, and
 * paintEvent draws it in place of the style's own. The tooltip is renewed whenever the current
 * index changes.
 */
#include "editor/DeviceComboBox.h"

#include "editor/DeviceList.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {
// Room beside the widest entry for the list's margins and its scroll bar.
constexpr int PopUpMargin = 24;
} // namespace

TDeviceComboBox::TDeviceComboBox(QWidget *parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, &TDeviceComboBox::ShowWholeNameAsTip);
}

void TDeviceComboBox::ShowWholeNameAsTip() {
    // Without a current entry both texts are empty, which clears the tooltip.
    const QString port = currentData(Qt::ToolTipRole).toString();
    setToolTip(port.isEmpty() ? currentText() : currentText() + QLatin1Char('\n') + port);
}

void TDeviceComboBox::showPopup() {
    // Starting from the box's own width keeps the list from becoming narrower than the box.
    int widest = width();
    for (int index = 0; index < count(); ++index)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(index)) + PopUpMargin);
    view()->setMinimumWidth(widest);
    QComboBox::showPopup();
}

QString TDeviceComboBox::ShownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QFontMetrics metrics = fontMetrics();
    const QString text = currentText();
    const QString mark = QLatin1String(DeviceList::MissingMark);
    if (!DeviceList::IsMissing(this) || !text.endsWith(mark))
        return metrics.elidedText(text, Qt::ElideMiddle, field.width());
    // A device that is gone says so first of all; its name takes what room is left.
    const int room = field.width() - metrics.horizontalAdvance(mark);
    const QString name = metrics.elidedText(text.chopped(mark.size()), Qt::ElideRight, room);
    // A single character may be no more than the ellipsis, so the mark then stands alone, without
    // its leading space.
    if (room > 0 && name.size() > 1)
        return name + mark;
    return metrics.elidedText(mark.trimmed(), Qt::ElideRight, field.width());
}

void TDeviceComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Changes only this local option, so currentText() still returns the full name.
    option.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
