#pragma once

#include "platform/MidiDriver.h"

#include <RtMidi.h>

#include <memory>
#include <string>
#include <vector>

class TAlsaPortSubscribers;

// The MIDI system through RtMidi (on Linux the ALSA sequencer; JACK has a driver of its own).
// The first of the given APIs that initialises is used; when none does, there are no devices
// and nothing opens, but nothing fails either. The program's ports belong to the clients
// ClientName (output) and ClientName + " input" (input).
class TRtMidiDriver : public TMidiDriver {
public:
    // How long the object that listed ports is kept for the device opened next.
    static constexpr int SpareLifetimeMs = 1000;

    explicit TRtMidiDriver(std::vector<RtMidi::Api> apis = {RtMidi::LINUX_ALSA},
                           std::string clientName = MidiDevices::DefaultClientName);
    ~TRtMidiDriver() override;
    TRtMidiDriver(const TRtMidiDriver &) = delete;
    TRtMidiDriver &operator=(const TRtMidiDriver &) = delete;

    // The API in use; RtMidi::UNSPECIFIED when none initialised.
    RtMidi::Api Api() const { return m_api; }
    std::string OutputClientName() const { return m_clientName; }
    std::string InputClientName() const { return m_clientName + " input"; }

    QStringList InputDevices() override;
    QStringList OutputDevices() override;
    QString MapperName() const override { return QString::fromLatin1(MidiDevices::MapperName); }
    std::unique_ptr<TMidiConnection> OpenInput(const QString &device,
                                               TMidiInputSink &sink) override;
    std::unique_ptr<TMidiOutputConnection> OpenOutput(const QString &device) override;
    std::unique_ptr<TMidiOutputConnection> OpenMapper() override;
    std::unique_ptr<TMidiConnection> OpenVirtualInput(TMidiInputSink &sink) override;
    bool HasOwnPorts() const override { return m_api != RtMidi::UNSPECIFIED; }
    QString MapperAddress() const override;
    // Under ALSA the sequencer is asked for the mapper's subscribers each time, as RtMidi tells
    // nothing of them; a new subscriber counts. Connections to the input port are not looked
    // for: while it is open it takes them, and while it is closed it is not there.
    TOwnPortConnections OwnPortConnections() override;
    void SetCablePacing(TCablePacing pacing) override { m_cablePacing = pacing; }

    // The names under which ports are shown and stored, in RtMidi's port order: without the
    // client:port address that ALSA appends (it changes from one start to the next), and
    // numbered " (2)", " (3)" ... when the same name comes again.
    static QStringList DeviceNames(const std::vector<std::string> &portNames, bool alsaAddresses);
    // The program's own code for an error type of RtMidi; a type that this program does not
    // know is Unrecognised.
    static TMidiErrorCode ErrorCode(RtMidiError::Type type);

private:
    struct TSpares;
    template <class TObject>
    QStringList List(std::unique_ptr<TObject> &spare, const std::string &client);

    std::string m_clientName;
    RtMidi::Api m_api = RtMidi::UNSPECIFIED;
    std::unique_ptr<TSpares> m_spares;
    // Lives with the open mapper.
    std::weak_ptr<TAlsaPortSubscribers> m_mapperSubscribers;
    std::uint64_t m_mapperConnectionsMade = 0;
    TCablePacing m_cablePacing = TCablePacing::Automatic;
};
