#include "platform/SystemMidiDriver.h"

#include "platform/JackMidiDriver.h"
#include "platform/RtMidiDriver.h"

std::unique_ptr<TMidiDriver> CreateSystemMidiDriver() {
    auto alsa = std::make_unique<TRtMidiDriver>(std::vector<RtMidi::Api>{RtMidi::LINUX_ALSA});
    if (alsa->Api() == RtMidi::LINUX_ALSA)
        return alsa;
    alsa.reset();
    return std::make_unique<TJackMidiDriver>();
}
