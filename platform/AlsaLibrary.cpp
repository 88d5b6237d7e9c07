/*
 * Asks the ALSA sequencer short questions on handles opened without blocking and closed before
 * returning, so no state is shared between calls. Quieten swaps in an error handler that ignores
 * its arguments.
 */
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

bool IsKernelClient(int client) {
    snd_seq_t *sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return false;
    snd_seq_client_info_t *info = nullptr;
    bool kernel = false;
    if (snd_seq_client_info_malloc(&info) == 0) {
        // The type is read only after a successful lookup, so a client number that does not exist
        // leaves kernel false.
        kernel = snd_seq_get_any_client_info(sequencer, client, info) == 0 &&
                 snd_seq_client_info_get_type(info) == SND_SEQ_KERNEL_CLIENT;
        snd_seq_client_info_free(info);
    }
    snd_seq_close(sequencer);
    return kernel;
}

} // namespace AlsaLibrary
