#include "harness/FirstStartSender.h"

#include "harness/SetupStreams.h"
#include "platform/MidiOut.h"

namespace Harness {

TFirstStartSender::TFirstStartSender(TMidiOutput &output) : Sender(Model, output, Pump) {
    Model.ReplaceSetup(FirstStartSetup());
    Sender.OutputSelected = [] { return true; };
}

} // namespace Harness
