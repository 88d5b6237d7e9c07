#pragma once

#include "platform/NotifyEvent.h"

#include <QAbstractSpinBox>

// A numeric entry field with up and down buttons and a floating-point value. It reports a
// change whenever its shown text changes: when the program sets another value, when a button
// steps it and at every keystroke, so a value typed on the way to another one is reported too.
// Typed values may lie outside the range for a while; setting the value from the program and
// leaving the field bring it back into the range.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    // The number shown. While the field is empty it is the last number that was shown.
    double Value() const { return m_value; }
    // Shows value limited to Minimum..Maximum.
    void SetValue(double value);

    double Minimum() const { return m_minimum; }
    void SetMinimum(double minimum);
    double Maximum() const { return m_maximum; }
    void SetMaximum(double maximum);

    // How many characters may be typed; 0 is no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = length; }

    // The shown text, without the buttons.
    QString Text() const;
    // Shows text as if it had been typed: a number in it is the value, whatever the range.
    void SetText(const QString &text);

    // Whether the buttons, the arrow keys, the wheel or the buttons' repeat are stepping the
    // value now: the change reported then comes from inside the field's own event handling.
    bool Stepping() const { return m_stepping; }
    // Counts the times the field was left: what is typed until it is left is one entry.
    unsigned Entry() const { return m_entry; }

    TNotifyEvent OnChange;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    // Which buttons may step the value now.
    StepEnabled stepEnabled() const override;

private:
    void TextChanged(const QString &text);
    void Leave();
    double Limited(double value) const;

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    int m_maxLength = 0;
    bool m_stepping = false;
    unsigned m_entry = 0;
};
