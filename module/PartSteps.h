#pragma once

struct TSoundParameter;

// The steps of sending one whole part, called in the module's order by
// TParameterCatalogue::WalkPart. Each step may change the part; later steps see the change.
class TPartSteps {
public:
    virtual ~TPartSteps() = default;

    virtual void PartChannel() = 0;
    // The rhythm-part message, then the program messages.
    virtual void Program() = 0;
    virtual void PartLevel() = 0;
    virtual void ReverbSend() = 0;
    // A melodic part: every sound parameter, in the catalogue's order.
    virtual void SoundParameter(const TSoundParameter &parameter) = 0;
    // Any other part: every drum note from 95 down to 27, also 71 and 89, which carry no
    // message; then the part's own DrumNote once more.
    virtual void DrumNote(int note) = 0;
    virtual void CurrentDrumNote() = 0;
};
