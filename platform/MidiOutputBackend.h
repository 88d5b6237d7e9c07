#pragma once

#include <cstdint>
#include <functional>
#include <span>

// What the message encoder needs of a MIDI output port.
class TMidiOutputBackend {
public:
    virtual ~TMidiOutputBackend() = default;

    virtual bool IsOpen() const = 0;
    // Sends the status byte and the data bytes that the status calls for.
    virtual void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // Copies the bytes and returns at once; one completion report follows, on the GUI thread,
    // once the bytes have been handed over.
    virtual void SendLong(std::span<const std::uint8_t> bytes) = 0;
    virtual void SetCompletionHandler(std::function<void()> handler) = 0;
    // The messages sent between the two belong together: nothing that the port passes on from
    // an input itself stands between them.
    virtual void BeginGroup() {}
    virtual void EndGroup() noexcept {}
    // The sender keeps the port quiet for this long on purpose.
    virtual void Paused(std::uint32_t) {}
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
