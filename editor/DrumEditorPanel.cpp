/*
 * Builds the drum controls at fixed places and shows a part's drum entry on them. DrumKnobs pairs
 * each knob with its field, and both ShowEntry and ShowNote loop over those pairs. ShowEntry takes
 * the note from its caller and leaves the spin edit alone, while ShowNote reads the note from the
 * part and moves the spin edit as well. Both end in ShowNoteName, so the name follows the note
 * even where the knobs keep their old values.
 */
#include "editor/DrumEditorPanel.h"

#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/SpinEdit.h"
#include "editor/ControlEvents.h"
#include "editor/ControlFactory.h"
#include "module/AkaiData.h"
#include "module/Catalogue.h"

#include <QLabel>
#include <QLineEdit>

using namespace ControlFactory;

TDrumEditorPanel::TDrumEditorPanel(QWidget *parent, TControlEvents &events)
    : TGroupBox(QStringLiteral(" Drums "), parent) {
    // Designed below the offset groups; the window's creation puts it on the controller's place.
    MakeGroup(*this, "gbDrums", {6, 348, 309, 81});
    seDrNote = SpinEdit(this, "seDrNote", 3, {8, 16}, events.Change("seDrNote"));
    const auto knob = [&](const char *name, const char *display, QPoint at, QLineEdit *&shown) {
        TKnob *created = KnobWithDisplay(this, name, display, at, events.Change(name));
        // The display is found by its object name among the panel's children and stored through
        // the reference, so each display needs a name of its own here.
        shown = findChild<QLineEdit *>(QLatin1String(display));
        return created;
    };
    knDrPitch = knob("knDrPitch", "MaskEdit1", {56, 16}, MaskEdit1);
    knDrVol = knob("knDrVol", "MaskEdit2", {89, 16}, MaskEdit2);
    knDrPan = knob("knDrPan", "MaskEdit3", {122, 16}, MaskEdit3);
    knDrRev = knob("knDrRev", "MaskEdit4", {155, 16}, MaskEdit4);
    buTest = PushButton(this, "buTest", {Glyph("NOTE"), Glyph("NOTE_DISABLED")},
                        {{196, 20}, ButtonSize}, {});
    buTest->OnMouseDown = events.MouseDown("buTest");
    buTest->OnMouseUp = events.MouseUp("buTest");
    laNote = Label(this, "laNote", "C#0", {228, 14, 76, 36});
    laNote->setFont(ArialFont(27, false, true));
    laDrums =
        Label(this, "laDrums", "Note Nr.      Pitch   Volume  Pan  Reverb", {14, 62, 170, 12});
    // Nothing in this class shows the panel again; that is left to its owner.
    hide();
}

std::array<std::pair<TDrumField, TKnob *>, 4> TDrumEditorPanel::DrumKnobs() const {
    return {{
        {TDrumField::Pitch, knDrPitch},
        {TDrumField::Volume, knDrVol},
        {TDrumField::Pan, knDrPan},
        {TDrumField::ReverbSend, knDrRev},
    }};
}

void TDrumEditorPanel::ShowEntry(const TSgPart &part, int note) {
    if (TParameterCatalogue::HasDrumNrpns(part, note)) {
        const int kit = part.Get(PartField::DrumMode);
        for (const auto &[field, knob] : DrumKnobs())
            knob->SetValue(part.GetDrum(kit, note, field));
    }
    ShowNoteName(note);
}

void TDrumEditorPanel::ShowNote(const TSgPart &part) {
    const int kit = part.Get(PartField::DrumMode);
    const int note = part.Get(PartField::DrumNote);
    // With kit 0 the spin edit and the knobs stay as they are.
    if (kit != 0) {
        // Written only when the value differs, which leaves the text of a note being typed alone.
        if (seDrNote->Value() != note)
            seDrNote->SetValue(note);
        // A note outside this range still reaches the spin edit and the name, but no entry is read
        // for it.
        if (note >= TSgPart::FirstDrumNote && note <= TSgPart::LastDrumNote)
            for (const auto &[field, knob] : DrumKnobs())
                knob->SetValue(part.GetDrum(kit, note, field));
    }
    ShowNoteName(note);
}

void TDrumEditorPanel::ShowNoteName(int note) {
    laNote->setText(AkaiData::NoteLabel(note));
}
