#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TKnob;

// What a screen reader learns of a knob: a dial with its name, its value and its range; a
// value set through it is the user's, as a wheel notch is.
class TKnobAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TKnobAccessible(TKnob *knob);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // Makes the toolkit ask this class for every knob; called by each knob, it installs once.
    static void Install();

private:
    TKnob &Knob() const;
};
