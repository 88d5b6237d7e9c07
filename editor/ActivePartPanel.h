#pragma once

#include "controls/GroupBox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class TControlEvents;
class TGlyphButton;
class TKnob;
class TSgPart;
class TSpinEdit;

// The active part group: the part's channel, bank and program, reverb send and level, and its
// drum mode.
class TActivePartPanel final : public TGroupBox {
    Q_OBJECT
public:
    TActivePartPanel(QWidget *parent, TControlEvents &events);

    void ShowChannel(const TSgPart &part);
    // A drum part keeps the bank and program shown of the melodic part before it.
    void ShowProgram(const TSgPart &part);
    void ShowLevel(const TSgPart &part);
    void ShowReverb(const TSgPart &part);
    // Checks the drum box of the part's drum mode, and only that one.
    void ShowDrumMode(const TSgPart &part);
    // A drum part has no program, bank or reverb send of its own to edit.
    void EnableForDrums(bool drums);

    TSpinEdit *seChannel;
    TSpinEdit *seBank;
    TSpinEdit *seProgNr;
    QLineEdit *meReverb;
    TKnob *knReverb;
    QLineEdit *meLevel;
    TKnob *knLevel;
    QCheckBox *cbDrum1;
    QCheckBox *cbDrum2;
    TGlyphButton *buResetPart;
    QLabel *laChanBankProg;
};
