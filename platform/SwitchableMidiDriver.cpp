/*
 * Passes calls on to the driver of the system in use, which Select makes through the factory and
 * can replace while the program runs. Before the first Select and after a failed one there is no
 * driver: queries then give empty or default answers, while the calls that open a connection throw
 * through Current. The pass-through channel, cable pacing, input recall and notifications are kept
 * here as well, so that each new driver gets the same settings.
 */
#include "platform/SwitchableMidiDriver.h"

#include "platform/MidiSystemError.h"

#include <utility>

namespace {
std::string SystemName(TMidiSystem system) {
    switch (system) {
    case TMidiSystem::Alsa:
        return "The ALSA sequencer";
    case TMidiSystem::Jack:
        return "JACK";
    case TMidiSystem::Automatic:
        break;
    }
    return "No MIDI system";
}
} // namespace

TSwitchableMidiDriver::TSwitchableMidiDriver(TFactory factory) : m_factory(std::move(factory)) {}

TSwitchableMidiDriver::~TSwitchableMidiDriver() = default;

void TSwitchableMidiDriver::Select(TMidiSystem system) {
    // The callbacks are taken away before the driver is destroyed, so that its teardown does not
    // call them.
    if (m_current)
        m_current->SetNotifications({});
    // The old driver is gone before the factory runs, so the two never exist side by side, and
    // none is in use if the factory returns null or throws.
    m_current.reset();
    // Set before the outcome is known: after a failure System() names the system that was asked
    // for.
    m_system = system;
    m_current = m_factory(system);
    if (!m_current)
        throw EMidiSystemError(SystemName(system) +
                               " is not available; MIDI input and output are closed.");
    // A new driver knows nothing of earlier calls, so the kept settings are replayed, the
    // notifications last.
    m_current->SetPassThroughChannel(m_passThroughChannel);
    m_current->SetCablePacing(m_cablePacing);
    m_current->SetRecallInput(m_recallInput);
    m_current->SetNotifications(m_notifications);
}

QStringList TSwitchableMidiDriver::InputDevices() {
    return m_current ? m_current->InputDevices() : QStringList();
}

QStringList TSwitchableMidiDriver::OutputDevices() {
    return m_current ? m_current->OutputDevices() : QStringList();
}

QString TSwitchableMidiDriver::PrettyName(const QString &device) {
    // Without a driver the result is an empty string, not the device name passed in.
    return m_current ? m_current->PrettyName(device) : QString();
}

QString TSwitchableMidiDriver::MapperName() const {
    return m_current ? m_current->MapperName() : QString::fromLatin1(MidiDevices::MapperName);
}

std::unique_ptr<TMidiConnection> TSwitchableMidiDriver::OpenInput(const QString &device,
                                                                  TMidiInputSink &sink) {
    return Current().OpenInput(device, sink);
}

std::unique_ptr<TMidiOutputConnection> TSwitchableMidiDriver::OpenOutput(const QString &device) {
    return Current().OpenOutput(device);
}

std::unique_ptr<TMidiOutputConnection> TSwitchableMidiDriver::OpenMapper() {
    return Current().OpenMapper();
}

std::unique_ptr<TMidiConnection> TSwitchableMidiDriver::OpenVirtualInput(TMidiInputSink &sink) {
    return Current().OpenVirtualInput(sink);
}

bool TSwitchableMidiDriver::HasOwnPorts() const {
    return m_current && m_current->HasOwnPorts();
}

QString TSwitchableMidiDriver::MapperAddress() const {
    return m_current ? m_current->MapperAddress() : MapperName();
}

void TSwitchableMidiDriver::SetPassThroughChannel(std::uint8_t channel) {
    // Stored even while there is no driver; the next successful Select applies it.
    m_passThroughChannel = channel;
    if (m_current)
        m_current->SetPassThroughChannel(channel);
}

void TSwitchableMidiDriver::SetCablePacing(TCablePacing pacing) {
    m_cablePacing = pacing;
    if (m_current)
        m_current->SetCablePacing(pacing);
}

void TSwitchableMidiDriver::SetRecallInput(TRecallInput recall) {
    m_recallInput = recall;
    if (m_current)
        m_current->SetRecallInput(recall);
}

void TSwitchableMidiDriver::ForgetHeldInput() {
    // Nothing is stored here: without a driver the call has no effect, and Select does not repeat
    // it.
    if (m_current)
        m_current->ForgetHeldInput();
}

void TSwitchableMidiDriver::SetNotifications(TMidiSystemNotifications notifications) {
    m_notifications = std::move(notifications);
    if (m_current)
        m_current->SetNotifications(m_notifications);
}

bool TSwitchableMidiDriver::TellsOfChanges() const {
    return m_current && m_current->TellsOfChanges();
}

std::unique_ptr<TPortsWatch> TSwitchableMidiDriver::WatchPorts(std::function<void()> changed) {
    // Without a driver the callback is dropped and the result is null; a later Select does not
    // start the watch.
    return m_current ? m_current->WatchPorts(std::move(changed)) : nullptr;
}

TOwnPortConnections TSwitchableMidiDriver::OwnPortConnections() {
    return m_current ? m_current->OwnPortConnections() : TOwnPortConnections{};
}

bool TSwitchableMidiDriver::IsRunning() const {
    return m_current && m_current->IsRunning();
}

TMidiDriver &TSwitchableMidiDriver::Current() {
    if (!m_current)
        throw EMidiDriverError(TMidiErrorCode::NoDevicesFound, "no MIDI system is in use");
    return *m_current;
}
