#pragma once

#include <cstdint>
#include <span>

// What the message encoder needs of a MIDI output port.
class TMidiOutputBackend {
public:
    virtual ~TMidiOutputBackend() = default;

    virtual bool IsOpen() const = 0;
    // Sends the status byte and the data bytes that the status calls for.
    virtual void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // Copies the bytes and returns at once.
    virtual void SendLong(std::span<const std::uint8_t> bytes) = 0;
    // The messages sent between the two belong together: nothing that the port passes on from
    // an input itself stands between them.
    virtual void BeginGroup() {}
    virtual void EndGroup() noexcept {}
    // Nothing goes out for this many milliseconds after the message sent last (the module takes
    // a parameter number's value meanwhile). The port keeps the pause itself; nobody waits.
    virtual void Paused(std::uint32_t ms) = 0;
};

// Holds a group of messages open on a port while it lives.
class TMessageGroup {
public:
    explicit TMessageGroup(TMidiOutputBackend &port) : m_port(port) { m_port.BeginGroup(); }
    ~TMessageGroup() { m_port.EndGroup(); }
    TMessageGroup(const TMessageGroup &) = delete;
    TMessageGroup &operator=(const TMessageGroup &) = delete;

private:
    TMidiOutputBackend &m_port;
};
