/*
 * Keeps the number and the shown text in step, with the text leading. SetValue, SetText and typing
 * change the line edit, whose textChanged signal runs TextChanged; that reads the number back and
 * calls OnChange. Leaving the field runs SetValue again to limit what was typed.
 */
#include "controls/SpinEdit.h"

#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent) {
    setAlignment(Qt::AlignCenter);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::TextChanged);
    // The signal also comes when Return is pressed, so that ends an entry too.
    connect(this, &QAbstractSpinBox::editingFinished, this, &TSpinEdit::Leave);
}

void TSpinEdit::SetValue(double value) {
    const double limited = Limited(value);
    // No decimals are shown: 2.6 becomes "3", and TextChanged then reads 3 back as the value.
    const QString text = QString::number(limited, 'f', 0);
    if (lineEdit()->text() == text) {
        // The text stays, so no change is reported; the value is that of the text.
        m_value = limited;
        return;
    }
    // m_value is not set here; TextChanged sets it during this call.
    lineEdit()->setText(text);
}

void TSpinEdit::SetMinimum(double minimum) {
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    SetValue(m_value);
}

void TSpinEdit::SetMaximum(double maximum) {
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    SetValue(m_value);
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

void TSpinEdit::SetText(const QString &text) {
    lineEdit()->setText(text);
}

void TSpinEdit::stepBy(int steps) {
    // Puts the flag back on every way out, even if OnChange throws.
    const QScopedValueRollback stepping(m_stepping, true);
    SetValue(m_value + steps);
    selectAll();
}

QValidator::State TSpinEdit::validate(QString &input, int &) const {
    if (m_maxLength > 0 && input.size() > m_maxLength)
        return QValidator::Invalid;
    const bool allDigits =
        std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c.isDigit(); });
    if (!allDigits)
        return QValidator::Invalid;
    // An empty field must pass as unfinished, or it could not be cleared to type another number.
    return input.isEmpty() ? QValidator::Intermediate : QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    // With 250 typed and a maximum of 100 only down is offered, and one step gives 249, limited to
    // 100.
    if (m_value < m_maximum)
        enabled |= StepUpEnabled;
    if (m_value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void TSpinEdit::TextChanged(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Empty text is no number: after 42 is deleted the value stays 42, which Leave shows again.
    if (ok)
        m_value = value;
    update();
    if (OnChange)
        OnChange(this);
}

void TSpinEdit::Leave() {
    // Also shows the number again in a field that was emptied. What that brings back into the
    // range still belongs to the entry that is left.
    SetValue(m_value);
    ++m_entry;
}

double TSpinEdit::Limited(double value) const {
    if (value < m_minimum)
        return m_minimum;
    if (value > m_maximum)
        return m_maximum;
    return value;
}
