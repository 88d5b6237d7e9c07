/*
 * Sends a whole set-up to a MIDI output and turns the outcome into an exit code. Run reads the
 * set-up first, then settles which output to use, opens it, and streams the set-up through a
 * module encoder into that output. The encoder's messages can still be queued when the stream call
 * returns, so the queue is drained before success is reported. The event pump is shared by all the
 * waits and carries the stop request, which is polled between slots and between waits. Failures
 * travel as exceptions to the one handler in Run.
 */
#include "app/SetupSendCommand.h"

#include "app/CommandLine.h"
#include "app/StoredSetup.h"
#include "module/Catalogue.h"
#include "module/ModuleEncoder.h"
#include "module/SendGate.h"
#include "module/SetupFile.h"
#include "module/SetupStream.h"
#include "platform/EventPump.h"
#include "platform/MidiDriver.h"
#include "platform/MidiOut.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// Nothing holds a send back: there are no controls to bring up to date.
class TOpenGate : public TSendGate {
public:
    bool IsUpdating() const override { return false; }
    bool HasOutputSelected() const override { return true; }
    void OutputActivity() override {}
};

class TProgressPartSender : public SetupStream::TCataloguePartSender {
public:
    TProgressPartSender(TParameterCatalogue &catalogue, const TSetup &setup, const TEventPump &pump)
        : TCataloguePartSender(catalogue, setup), m_pump(pump) {}
    // Called with done counting from zero, so the first slot sent shows as part 1. Returning false
    // on a stop request keeps this slot from being encoded; Run looks at the same request
    // afterwards to report the stop.
    bool SendSlot(int done, int slot) override {
        if (m_pump.StopRequested())
            return false;
        std::fprintf(stderr, "Sending part %d of %d\n", done + 1, TPartSlotTable::SlotCount);
        return TCataloguePartSender::SendSlot(done, slot);
    }

private:
    const TEventPump &m_pump;
};

void PrintError(const QString &text) {
    std::fprintf(stderr, "pultrion: %s\n", text.toLocal8Bit().constData());
}

// The set-up as the window's start-up takes it from the store.
TSetup StoredSetupOf(TSettingsStore &store) {
    // The session must span the whole read, and it closes on return, before StoredOutput opens one
    // of its own.
    const TSettingsSession session(store);
    return StoredSetup::Read(store);
}

// Waits until the tick counter has gone on by so many milliseconds, handling events meanwhile.
void Wait(TEventPump &pump, std::uint32_t ms) {
    pump.WaitUntil(pump.NowMs() + ms);
}

QString StoredOutput(TSettingsStore &store) {
    const TSettingsSession session(store);
    return store.ReadString(SettingsKey::Global, SettingsKey::Out, SettingsDefault::Device);
}

} // namespace

TSetupSendCommand::TSetupSendCommand(TMidiDriver &driver, TEventPump &pump, TSettingsStore &store)
    : m_driver(driver), m_pump(pump), m_store(store) {}

void TSetupSendCommand::AwaitListener(int seconds) {
    const std::string address = m_driver.MapperAddress().toStdString();
    // Taken as the baseline before the loop, so that only a connection made from here on ends the
    // wait.
    const std::uint64_t before = m_driver.OwnPortConnections().ToOutput;
    std::fprintf(stderr, "Waiting up to %d s for a program to connect to %s\n", seconds,
                 address.c_str());
    const std::uint32_t start = m_pump.NowMs();
    const auto waitedMs = static_cast<std::uint32_t>(seconds) * 1000u;
    while (m_driver.OwnPortConnections().ToOutput == before) {
        if (m_pump.StopRequested())
            throw std::runtime_error("The wait for a connection was stopped; nothing was sent.");
        // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10
        // gives 16 ms elapsed. Comparing with a precomputed end time would fail there.
        if (m_pump.NowMs() - start >= waitedMs)
            throw std::runtime_error("No program connected to " + address + " within " +
                                     std::to_string(seconds) + " s; nothing was sent.");
        Wait(m_pump, ListenerPollMs);
    }
}

void TSetupSendCommand::AwaitOutput(TMidiOutput &output) {
    std::uint64_t out = output.MessagesOut();
    std::uint32_t since = m_pump.NowMs();
    while (output.HasWaiting()) {
        if (m_pump.StopRequested()) {
            // Returns without an error: Run checks the stop request right after this call and
            // reports it.
            output.DropWaiting();
            return;
        }
        // Each message that goes out restarts the stall clock, so the limit is on the gap between
        // messages and not on the whole send. With 5000 ms, an output that takes one message every
        // 3 s never times out, however long the queue.
        if (output.MessagesOut() != out) {
            out = output.MessagesOut();
            since = m_pump.NowMs();
        } else if (m_pump.NowMs() - since >= OutputStallMs) {
            throw std::runtime_error("The MIDI output took nothing for " +
                                     std::to_string(OutputStallMs / 1000) +
                                     " s; the set-up did not go out whole.");
        }
        Wait(m_pump, OutputPollMs);
    }
}

int TSetupSendCommand::Run(const QString &file, const std::optional<QString> &port,
                           std::optional<int> waitSeconds) {
    try {
        // Read before any output is opened, so a set-up that cannot be read ends the run with
        // nothing sent.
        const TSetup setup = file == QLatin1String(TCommandLine::StoredSetupFile)
                                 ? StoredSetupOf(m_store)
                                 : SetupFile::Read(file);
        const QString device = port.value_or(StoredOutput(m_store));
        // The default device text stands for no output chosen, so it is refused before the driver
        // is asked for it.
        if (device == SettingsDefault::Device)
            throw std::runtime_error("No MIDI output is stored; name one with --out.");
        // The program's own port lives only as long as this run: a program can connect to it
        // only while the run waits.
        const bool ownPort = device == m_driver.MapperName();
        if (ownPort && !waitSeconds)
            throw std::runtime_error("\"" + device.toStdString() +
                                     "\" is there only while this command runs: add --wait "
                                     "SECONDS to wait for a program to connect to it.");

        TMidiOutput output(m_driver);
        output.SetProductName(device);
        output.Open();
        if (!output.IsOpen())
            throw std::runtime_error("The MIDI output \"" + device.toStdString() +
                                     "\" cannot be opened.");
        // The port has to be open before a program can connect to it. The check above guarantees
        // that waitSeconds holds a value here; for any other output it is ignored.
        if (ownPort)
            AwaitListener(*waitSeconds);
        TOpenGate gate;
        TModuleEncoder encoder(gate, output, m_pump);
        TParameterCatalogue catalogue(encoder);
        TProgressPartSender parts(catalogue, setup, m_pump);
        std::fprintf(stderr, "Sending the set-up to \"%s\"\n", device.toLocal8Bit().constData());
        SetupStream::Send(catalogue, setup, parts);
        AwaitOutput(output);
        // A stop during the slots or during the drain gets here without an exception. Throwing
        // gives the failure code, which main replaces with 128 plus the signal's number, for
        // example 130 for signal 2.
        if (m_pump.StopRequested())
            throw std::runtime_error("The send was stopped before the whole set-up went out.");
        output.Close();
        std::fprintf(stderr, "The whole set-up went out.\n");
        return 0;
    } catch (const std::exception &error) {
        PrintError(QString::fromLocal8Bit(error.what()));
        return FailureExitCode;
    }
}
