#pragma once

#include <QDialog>

class TGauge;
class TPanel;

// The small window that shows what the program is busy with and how far it has got, while
// the main window is hidden.
class TFrmGauge : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 266;
    static constexpr int ClientHeight = 52;

    explicit TFrmGauge(QWidget *parent = nullptr);

    // The text of paGauge.
    QString Activity() const;
    void SetActivity(const QString &text);

    TGauge &Gauge() { return *m_gauge; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CentreOnScreen();

    TPanel *Panel1;
    TPanel *paGauge;
    TGauge *m_gauge;
    bool m_placed = false;
};
