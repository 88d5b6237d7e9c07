/*
 * Presents a knob to assistive technology as a dial with a readable and settable value. Install
 * registers KnobInterface with the toolkit, which calls it to make the adapter for a widget. The
 * adapter stores no value of its own: reads and writes go straight to the knob.
 */
#include "controls/KnobAccessible.h"

#include "controls/Knob.h"
#include "platform/HandlerErrors.h"

#include <mutex>

namespace {

QAccessibleInterface *KnobInterface(const QString &className, QObject *object) {
    // A null result leaves the object to other factories; the name check is what makes the cast
    // below valid.
    if (className != QLatin1String("TKnob") || object == nullptr || !object->isWidgetType())
        return nullptr;
    return new TKnobAccessible(static_cast<TKnob *>(object));
}

} // namespace

TKnobAccessible::TKnobAccessible(TKnob *knob) : QAccessibleWidget(knob, QAccessible::Dial) {}

void TKnobAccessible::Install() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&KnobInterface); });
}

TKnob &TKnobAccessible::Knob() const {
    return *static_cast<TKnob *>(widget());
}

void *TKnobAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast picks the second base's subobject, whose address differs from this; a void pointer
    // could not be adjusted later.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TKnobAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return QString::number(Knob().Value());
    return QAccessibleWidget::text(kind);
}

QVariant TKnobAccessible::currentValue() const {
    return Knob().Value();
}

void TKnobAccessible::setCurrentValue(const QVariant &value) {
    // A greyed knob takes no value, as it takes no drag.
    if (!Knob().isEnabled())
        return;
    // SetValue clamps, so 150 on a 0 to 100 knob stores 100.
    RunHandler([&] { Knob().SetValueFor(TKnob::TChangeCause::Wheel, value.toInt()); });
}

QVariant TKnobAccessible::maximumValue() const {
    return Knob().Maximum();
}

QVariant TKnobAccessible::minimumValue() const {
    return Knob().Minimum();
}

QVariant TKnobAccessible::minimumStepSize() const {
    return 1;
}
