/*
 * Tries the ALSA sequencer first unless JACK is asked for, and falls back to the JACK driver only
 * for Automatic.
 */
#include "platform/SystemMidiDriver.h"

#include "platform/JackMidiDriver.h"
#include "platform/RtMidiDriver.h"

std::unique_ptr<TMidiDriver> CreateSystemMidiDriver(TMidiSystem system,
                                                    const std::string &clientName) {
    if (system != TMidiSystem::Jack) {
        auto alsa = std::make_unique<TRtMidiDriver>(std::vector<RtMidi::Api>{RtMidi::LINUX_ALSA},
                                                    clientName);
        if (alsa->Api() == RtMidi::LINUX_ALSA)
            return alsa;
        if (system == TMidiSystem::Alsa)
            return nullptr;
    }
    auto jack = std::make_unique<TJackMidiDriver>(clientName);
    // An empty client name means that no JACK server was reached; Automatic returns the driver all
    // the same, so it never yields null.
    if (system == TMidiSystem::Jack && jack->ClientName().empty())
        return nullptr;
    return jack;
}
