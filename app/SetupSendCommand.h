#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class TEventPump;
class TMidiOutput;
class TMidiDriver;
class TSettingsStore;

// The command line's send of a whole set-up without a window: a set-up file or the stored
// set-up, to the stored output or to the one named, with the window's encoder, pacing and
// order. Progress and errors go to standard error.
class TSetupSendCommand {
public:
    static constexpr int FailureExitCode = 1;
    // A send stopped by a signal ends with this plus the signal's number, as a shell reports it.
    static constexpr int SignalExitCodeBase = 128;
    // How often the program's own port is looked at while the command waits for a connection,
    // and the output while the stream goes out.
    static constexpr std::uint32_t ListenerPollMs = 20;
    static constexpr std::uint32_t OutputPollMs = 10;
    // An output that lets no message go out for this long has stalled.
    static constexpr std::uint32_t OutputStallMs = 5000;

    // All three must outlive the command.
    TSetupSendCommand(TMidiDriver &driver, TEventPump &pump, TSettingsStore &store);

    // file "-" is the stored set-up. The program's own port is sent to only with waitSeconds,
    // once a program has connected to it within them. Returns the program's exit code: 0 once
    // the whole stream went out.
    int Run(const QString &file, const std::optional<QString> &port,
            std::optional<int> waitSeconds = std::nullopt);

private:
    // Waits for the first connection made to the open program's own port; throws when none
    // comes within the seconds.
    void AwaitListener(int seconds);
    // Waits until everything handed to the output has gone out; a stop request drops the rest
    // after the message under way and its group.
    void AwaitOutput(TMidiOutput &output);

    TMidiDriver &m_driver;
    TEventPump &m_pump;
    TSettingsStore &m_store;
};
