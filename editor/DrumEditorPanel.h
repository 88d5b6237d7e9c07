#pragma once

#include "controls/GroupBox.h"
#include "module/SgPart.h"

#include <array>
#include <utility>

class QLabel;
class QLineEdit;
class TControlEvents;
class TGlyphButton;
class TKnob;
class TSpinEdit;

// The drums group: the note whose entry is edited, the entry's four offsets, the test note
// and the note's name.
class TDrumEditorPanel final : public TGroupBox {
    Q_OBJECT
public:
    TDrumEditorPanel(QWidget *parent, TControlEvents &events);

    // The knobs with the field of the entry that each edits.
    std::array<std::pair<TDrumField, TKnob *>, 4> DrumKnobs() const;
    // The knobs on the entry of the note, where it has drum messages, and the note's name.
    void ShowEntry(const TSgPart &part, int note);
    // The part's drum note, its entry and its name; a note typed on the way to another one
    // stays as it is typed.
    void ShowNote(const TSgPart &part);
    void ShowNoteName(int note);

    TSpinEdit *seDrNote;
    // MaskEdit1 to MaskEdit4: the value displays of the drum pitch, volume, pan and reverb.
    QLineEdit *MaskEdit1;
    TKnob *knDrPitch;
    QLineEdit *MaskEdit2;
    TKnob *knDrVol;
    QLineEdit *MaskEdit3;
    TKnob *knDrPan;
    QLineEdit *MaskEdit4;
    TKnob *knDrRev;
    TGlyphButton *buTest;
    QLabel *laNote;
    QLabel *laDrums;
};
