#pragma once

#include "harness/FakeEventPump.h"
#include "harness/RecordingMidiBackend.h"
#include "module/ModuleEncoder.h"
#include "module/SendGate.h"

namespace Harness {

// A send gate whose answers the test sets, counting the output activity it is told of.
class TTestGate : public TSendGate {
public:
    bool IsUpdating() const override { return Updating; }
    bool HasOutputSelected() const override { return OutputSelected; }
    void OutputActivity() override { ++Activity; }

    bool Updating = false;
    bool OutputSelected = true;
    int Activity = 0;
};

// An encoder wired to a recording port and a fake tick counter. Every pause is recorded in
// the port's trace as "pause", so a trace reads as the module would see the stream.
struct TEncoderRig {
    TTestGate Gate;
    TRecordingMidiBackend Port;
    TFakeEventPump Pump;
    TModuleEncoder Encoder{Gate, Port, Pump};
};

} // namespace Harness
