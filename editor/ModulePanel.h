#pragma once

#include "controls/GroupBox.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TControlEvents;
class TGlyphButton;
class TKnob;
class TLED;
class TSetupModel;

// The module group: the MIDI devices with their activity lamps, the reverb type and switch,
// the master volume, and the Panik, Reset and Multi buttons.
class TModulePanel final : public TGroupBox {
    Q_OBJECT
public:
    TModulePanel(QWidget *parent, TControlEvents &events);

    // The module-wide values of the model.
    void Show(const TSetupModel &model);

    QLabel *laIn;
    QComboBox *cbInDev;
    TLED *ledIn;
    QLabel *laOut;
    QComboBox *cbOutDev;
    TLED *ledOut;
    // "Reverb:".
    QLabel *Label2;
    QComboBox *cbRevType;
    TGlyphButton *buReverb;
    QLabel *laSystem;
    // "Master:".
    QLabel *Label1;
    QLineEdit *meMaster;
    TKnob *knMaster;
    // The Panik button.
    TGlyphButton *SpeedButton1;
    TGlyphButton *buResetAll;
    TGlyphButton *buMulti;
    // The caption under the Panik, Reset and Multi buttons.
    QLabel *Label3;
};
