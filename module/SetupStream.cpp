/*
 * Sends a whole set-up through the catalogue, handing the parts to a TPartSender so a caller can
 * replace how they go out. The mode decides both the slot order and which slot counts as active.
 */
#include "module/SetupStream.h"

#include "module/Catalogue.h"

namespace SetupStream {

std::vector<int> SlotOrder(bool multiMode) {
    std::vector<int> order;
    if (multiMode)
        order.push_back(TPartSlotTable::SingleModeSlot);
    for (int slot = 0; slot < TPartSlotTable::PartCount; ++slot)
        order.push_back(slot);
    if (!multiMode)
        order.push_back(TPartSlotTable::SingleModeSlot);
    return order;
}

int ActiveSlot(const TSetup &setup) {
    return setup.MultiMode ? setup.ActivePart : TPartSlotTable::SingleModeSlot;
}

// Needs no progress count and never stops the stream.
bool TCataloguePartSender::SendSlot(int, int slot) {
    SendPart(slot);
    return true;
}

void TCataloguePartSender::SendActivePart() {
    SendPart(ActiveSlot(m_setup));
}

void TCataloguePartSender::SendPart(int slot) {
    // Works on a copy, so the set-up itself is not changed by sending.
    TSgPart part;
    part.Data() = m_setup.Parts[static_cast<std::size_t>(slot)];
    m_catalogue.SendPart(part, m_setup.MultiMode);
}

void Send(TParameterCatalogue &catalogue, const TSetup &setup, TPartSender &parts) {
    catalogue.SendGmMode(setup.MultiMode);
    const std::vector<int> order = SlotOrder(setup.MultiMode);
    // A refusal ends everything: the reverb, the master volume and the closing active part are not
    // sent either.
    for (std::size_t done = 0; done < order.size(); ++done)
        if (!parts.SendSlot(static_cast<int>(done), order[done]))
            return;
    if (setup.ReverbType != TSetup::NoReverbType)
        catalogue.SendReverbType(setup.ReverbType);
    catalogue.SendReverbSwitch(setup.ReverbOn);
    catalogue.SendMasterVolume(setup.MasterVolume);
    parts.SendActivePart();
}

void Send(TParameterCatalogue &catalogue, const TSetup &setup) {
    TCataloguePartSender parts(catalogue, setup);
    Send(catalogue, setup, parts);
}

} // namespace SetupStream
