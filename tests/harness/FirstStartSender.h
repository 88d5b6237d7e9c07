#pragma once

#include "model/SetupModel.h"
#include "model/SetupSender.h"
#include "platform/MidiMonitorTap.h"
#include "platform/QtEventPump.h"

class TMidiOutput;

namespace Harness {

// The first start's set-up in a model of its own, with the sender that sends it to an open
// output, as the window's sender does: what goes out, without a window.
struct TFirstStartSender {
    explicit TFirstStartSender(TMidiOutput &output);

    TSetupModel Model;
    TQtEventPump Pump;
    TSetupSender Sender;
};

// Counts the messages that an output has taken.
class TPostedCount : public TMidiMonitorTap {
public:
    void MessageSeen(TMidiDirection, std::span<const std::uint8_t>) override { ++Count; }
    void PauseSeen(std::uint32_t) override {}
    int Count = 0;
};

} // namespace Harness
