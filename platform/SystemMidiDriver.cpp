/*
 * Tries ALSA first unless JACK was asked for, and goes on to JACK after a failed ALSA only for
 * Automatic.
 */
#include "platform/SystemMidiDriver.h"

#include "platform/JackMidiDriver.h"
#include "platform/RtMidiDriver.h"

std::unique_ptr<TMidiDriver> CreateSystemMidiDriver(TMidiSystem system) {
    if (system != TMidiSystem::Jack) {
        auto alsa = std::make_unique<TRtMidiDriver>(std::vector<RtMidi::Api>{RtMidi::LINUX_ALSA});
        if (alsa->Api() == RtMidi::LINUX_ALSA)
            return alsa;
        if (system == TMidiSystem::Alsa)
            return nullptr;
    }
    auto jack = std::make_unique<TJackMidiDriver>();
    // A missing client name rules JACK out only when it was asked for by name; Automatic keeps the
    // driver even so.
    if (system == TMidiSystem::Jack && jack->ClientName().empty())
        return nullptr;
    return jack;
}
