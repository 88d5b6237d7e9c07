#pragma once

#include "module/Setup.h"

#include <vector>

class TParameterCatalogue;

// The messages that put the module into a whole set-up, in the order of the start-up: the GM
// mode message, every slot, the module-wide settings, then the active part once more.
namespace SetupStream {

// The single-mode part shares its module address with the drum part's slot and its channel
// with a multi part: sent after them in multi mode it would overwrite their settings on the
// module. So in multi mode it goes first, and in single mode last.
std::vector<int> SlotOrder(bool multiMode);

// The slots that a switch to the mode sends after its GM message, which resets the parts of a
// GM module: in multi mode the sixteen multi parts, in single mode the single-mode part.
std::vector<int> ModeSwitchSlotOrder(bool multiMode);

// The slot of the part that is edited in the set-up's mode.
int ActiveSlot(const TSetup &setup);

// How the parts go out; the mode and the module-wide settings go through the catalogue.
class TPartSender {
public:
    virtual ~TPartSender() = default;
    // done slots have gone out before this one; false ends the stream here.
    virtual bool SendSlot(int done, int slot) = 0;
    virtual void SendActivePart() = 0;
};

// Each part straight from the set-up through the catalogue.
class TCataloguePartSender : public TPartSender {
public:
    TCataloguePartSender(TParameterCatalogue &catalogue, const TSetup &setup)
        : m_catalogue(catalogue), m_setup(setup) {}
    bool SendSlot(int done, int slot) override;
    void SendActivePart() override;

private:
    void SendPart(int slot);

    TParameterCatalogue &m_catalogue;
    const TSetup &m_setup;
};

void Send(TParameterCatalogue &catalogue, const TSetup &setup, TPartSender &parts);
void Send(TParameterCatalogue &catalogue, const TSetup &setup);
// What switching to the set-up's mode sends: the GM mode message, the slots of
// ModeSwitchSlotOrder, the module-wide settings, then the active part once more.
void SendModeSwitch(TParameterCatalogue &catalogue, const TSetup &setup, TPartSender &parts);

} // namespace SetupStream
