#pragma once

// What the program asks of the ALSA library itself, apart from RtMidi.
namespace AlsaLibrary {

// The library prints its own errors on standard error ("cannot open the sequencer" on every
// start where JACK is used); the program reports what it cannot do in its own words, so the
// library's lines are dropped.
void Quieten();

// Whether the ALSA sequencer can be opened, asked without a word on standard error; RtMidi
// prints its own error before it throws when it cannot.
bool SequencerOpens();

// Whether the sequencer's client of that number is a kernel client (a sound card's or a MIDI
// interface's ports); false when the sequencer or the client is not there.
bool IsKernelClient(int client);

} // namespace AlsaLibrary
