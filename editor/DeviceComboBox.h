#pragma once

#include <QComboBox>

// A device list: device names of a MIDI system can be far longer than the box. The closed box
// shortens the name in its middle, so that its start and a mark at its end ("(not
// available)") stay in sight; its tooltip holds the whole name, and below a pretty name the
// port's name; the open list is as wide as its longest entry.
class TDeviceComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDeviceComboBox(QWidget *parent = nullptr);

    void showPopup() override;
    // What the closed box shows of the current entry.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ShowWholeNameAsTip();
};
