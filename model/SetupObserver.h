#pragma once

#include "module/ModuleValue.h"
#include "module/SgPart.h"

#include <cstdint>

// What changed in one part record, in the terms of the messages that carry it.
enum class TPartChange : std::uint8_t {
    // The part's channel or its mute.
    Channel,
    Level,
    ReverbSend,
    // Bank, program or drum mode as a program choice sets them.
    Program,
    // The drum mode as the drum boxes set it: the program, then the drum note's entry.
    DrumMode,
    SoundParameter,
    // The drum note that the drum editor shows.
    DrumNote,
    // One drum note's entry of the part's kit.
    DrumEntry,
    // The whole record.
    Whole,
};

struct TPartNotice {
    int Slot;
    TPartChange Change;
    // The sound parameter's field, for a SoundParameter change.
    TPartField Field{};
    // The note, for a DrumEntry change.
    int DrumNote = 0;
};

// Told of each change of the set-up model, after it has been made. A notice may throw (a
// message that cannot be sent): the model has changed all the same, and the observers after
// the one that threw are not told.
class TSetupObserver {
public:
    virtual void PartChanged(const TPartNotice &) {}
    virtual void ModuleSettingChanged(TModuleValue) {}
    // Which record is edited, or which part the strip selects, has changed; nothing is sent
    // for it.
    virtual void ActivePartChanged() {}
    // The user has made a part the active one: it goes out whole.
    virtual void PartSelected(int) {}
    // Every record and every module-wide value may have changed; what goes out for it is up to
    // whoever replaced the set-up.
    virtual void SetupReplaced() {}

protected:
    ~TSetupObserver() = default;
};
