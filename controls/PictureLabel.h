#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

// A label that shows one picture: its pixel art, or on a finer screen the same picture's
// scalable art rendered at the screen's device pixel ratio, in the pixel art's place and size.
// pixmap() and the size hints are the pixel art's on every screen.
class TPictureLabel : public QLabel {
    Q_OBJECT
public:
    TPictureLabel(const QPixmap &pixelArt, QString scalableArt, QWidget *parent = nullptr);

    // What the label draws on the screen it is on.
    QPixmap Shown() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_scalableArt;
    // The scalable art as last rendered, and for which ratio.
    mutable QPixmap m_fine;
    mutable qreal m_fineRatio = 0;
};
