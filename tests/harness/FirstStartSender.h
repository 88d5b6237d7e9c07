#pragma once

#include "model/SetupModel.h"
#include "model/SetupSender.h"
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

} // namespace Harness
