#pragma once

#include "module/PartSlotTable.h"
#include "module/SgPart.h"

#include <array>

// Everything that makes up the module's state as the editor keeps it: the seventeen part
// blocks and the module-wide values. Devices and the window are not part of it.
struct TSetup {
    static constexpr int NoReverbType = -1;

    std::array<TSgPart::TBlock, TPartSlotTable::SlotCount> Parts{};
    bool MultiMode = false;
    // The index in the reverb type list, or NoReverbType when none is selected: then no reverb
    // type goes out.
    int ReverbType = 0;
    bool ReverbOn = false;
    int MasterVolume = 0;
    // The multi part last selected, 0..15.
    int ActivePart = 0;

    bool operator==(const TSetup &) const = default;
};
