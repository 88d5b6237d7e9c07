#pragma once

#include <QProgressBar>

// A horizontal progress bar with a minimum, a maximum and a progress value, showing the
// percentage done as its text.
class TGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit TGauge(QWidget *parent = nullptr);

    int MinValue() const { return m_minValue; }
    void SetMinValue(int value);
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int value);
    int Progress() const { return m_progress; }
    void SetProgress(int value);

    // (progress - minimum) * 100 / (maximum - minimum), truncated, with the progress taken
    // into the range; 0 when minimum and maximum are equal.
    int PercentDone() const;

    QString text() const override;

private:
    void Update();

    int m_minValue = 0;
    int m_maxValue = 100;
    int m_progress = 0;
};
