#include "platform/AlsaLibrary.h"

#include <alsa/asoundlib.h>

namespace AlsaLibrary {

namespace {
void DropError(const char *, int, const char *, int, const char *, ...) {}
} // namespace

void Quieten() {
    snd_lib_error_set_handler(&DropError);
}

bool SequencerOpens() {
    snd_seq_t *sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return false;
    snd_seq_close(sequencer);
    return true;
}

} // namespace AlsaLibrary
