/*
 * Works out the slot order for a mode and drives the stream that carries a set-up to the module.
 * Send and SendModeSwitch differ only in the order they give SendInOrder, which leaves the parts
 * to a TPartSender and sends the rest through the catalogue.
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

std::vector<int> ModeSwitchSlotOrder(bool multiMode) {
    if (!multiMode)
        return {TPartSlotTable::SingleModeSlot};
    std::vector<int> order;
    for (int slot = 0; slot < TPartSlotTable::PartCount; ++slot)
        order.push_back(slot);
    return order;
}

int ActiveSlot(const TSetup &setup) {
    // ActivePart is left unread in single mode.
    return setup.MultiMode ? setup.ActivePart : TPartSlotTable::SingleModeSlot;
}

// Never stops the stream, so a send through this class always runs to its end.
bool TCataloguePartSender::SendSlot(int, int slot) {
    SendPart(slot);
    return true;
}

void TCataloguePartSender::SendActivePart() {
    SendPart(ActiveSlot(m_setup));
}

void TCataloguePartSender::SendPart(int slot) {
    TSgPart part;
    // Works on a copy of the block; the set-up is held by reference and must outlive the sender.
    part.Data() = m_setup.Parts[static_cast<std::size_t>(slot)];
    m_catalogue.SendPart(part, m_setup.MultiMode);
}

namespace {
void SendInOrder(TParameterCatalogue &catalogue, const TSetup &setup, TPartSender &parts,
                 const std::vector<int> &order) {
    catalogue.SendGmMode(setup.MultiMode);
    // done is 0 for the first slot. A false also drops the module-wide settings and the final
    // active part, but the GM message has already gone out.
    for (std::size_t done = 0; done < order.size(); ++done)
        if (!parts.SendSlot(static_cast<int>(done), order[done]))
            return;
    if (setup.ReverbType != TSetup::NoReverbType)
        catalogue.SendReverbType(setup.ReverbType);
    catalogue.SendReverbSwitch(setup.ReverbOn);
    catalogue.SendMasterVolume(setup.MasterVolume);
    parts.SendActivePart();
}
} // namespace

void Send(TParameterCatalogue &catalogue, const TSetup &setup, TPartSender &parts) {
    SendInOrder(catalogue, setup, parts, SlotOrder(setup.MultiMode));
}

void SendModeSwitch(TParameterCatalogue &catalogue, const TSetup &setup, TPartSender &parts) {
    SendInOrder(catalogue, setup, parts, ModeSwitchSlotOrder(setup.MultiMode));
}

void Send(TParameterCatalogue &catalogue, const TSetup &setup) {
    TCataloguePartSender parts(catalogue, setup);
    Send(catalogue, setup, parts);
}

} // namespace SetupStream
