#pragma once

#include "controls/Picture.h"

#include <QLabel>
#include <QPixmap>

// A label that shows one picture, in the form for the screen it is on (see TPicture), in the
// place and size of its pixel art. pixmap() and the size hints are the pixel art's on every
// screen.
class TPictureLabel : public QLabel {
    Q_OBJECT
public:
    explicit TPictureLabel(TPicture picture, QWidget *parent = nullptr);

    // What the label draws on the screen it is on.
    const QPixmap &Shown() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TPicture m_picture;
};
