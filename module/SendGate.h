#pragma once

// What the encoder asks of the window before each send, and tells it of each send.
class TSendGate {
public:
    virtual ~TSendGate() = default;

    // The updating guard: while set, nothing is sent.
    virtual bool IsUpdating() const = 0;
    // Whether the output device list has a selected entry.
    virtual bool HasOutputSelected() const = 0;
    // A send got past the gate: flash the output activity LED.
    virtual void OutputActivity() = 0;
};
