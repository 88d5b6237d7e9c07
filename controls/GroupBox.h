#pragma once

#include <QGroupBox>

// A group box whose caption stands on its etched frame, eight pixels from the left, with the
// frame at half the caption's height, so that the controls inside may start right below it.
class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    TGroupBox(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the top line of the frame runs.
    int FrameTop() const;
};
