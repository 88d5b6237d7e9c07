#pragma once

#include "platform/MidiDriver.h"
#include "platform/MidiSystem.h"

#include <functional>
#include <memory>

// The MIDI system that the user has chosen, which can be changed while the program runs.
// While the chosen system is not available there is none: the lists are empty and nothing
// opens.
class TSwitchableMidiDriver : public TMidiDriver {
public:
    // Creates the driver of a system; null when that system is not available here.
    using TFactory = std::function<std::unique_ptr<TMidiDriver>(TMidiSystem system)>;

    explicit TSwitchableMidiDriver(TFactory factory);
    ~TSwitchableMidiDriver() override;

    TMidiSystem System() const { return m_system; }
    // Every connection opened on the system in use must have been closed. Throws
    // EMidiSystemError when the system is not available; then none is in use.
    void Select(TMidiSystem system);

    QStringList InputDevices() override;
    QStringList OutputDevices() override;
    QString PrettyName(const QString &device) override;
    QString MapperName() const override;
    std::unique_ptr<TMidiConnection> OpenInput(const QString &device,
                                               TMidiInputSink &sink) override;
    std::unique_ptr<TMidiOutputConnection> OpenOutput(const QString &device) override;
    std::unique_ptr<TMidiOutputConnection> OpenMapper() override;
    std::unique_ptr<TMidiConnection> OpenVirtualInput(TMidiInputSink &sink) override;
    bool HasOwnPorts() const override;
    QString MapperAddress() const override;
    void SetPassThroughChannel(std::uint8_t channel) override;
    void SetRecallInput(TRecallInput recall) override;
    void ForgetHeldInput() override;
    void SetCablePacing(TCablePacing pacing) override;
    void SetNotifications(TMidiSystemNotifications notifications) override;
    bool TellsOfChanges() const override;
    std::unique_ptr<TPortsWatch> WatchPorts(std::function<void()> changed) override;
    // Each system counts from 0: a system chosen anew starts again.
    TOwnPortConnections OwnPortConnections() override;
    bool IsRunning() const override;

private:
    TMidiDriver &Current();

    TFactory m_factory;
    TMidiSystem m_system = TMidiSystem::Automatic;
    std::uint8_t m_passThroughChannel = 0;
    TCablePacing m_cablePacing = TCablePacing::Automatic;
    TRecallInput m_recallInput;
    TMidiSystemNotifications m_notifications;
    std::unique_ptr<TMidiDriver> m_current;
};
