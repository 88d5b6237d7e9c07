"""Prints the messages of a Standard MIDI File as mido reads them, one a line.

The first line gives the file's type, its number of tracks and the length of one tick in
milliseconds at the track's first tempo. Each further line is the delta time in milliseconds,
then the message: hexadecimal pairs for MIDI messages, the meta message's type for meta
messages.
"""
import sys

import mido

DEFAULT_TEMPO = 500000

midi_file = mido.MidiFile(sys.argv[1])
track = midi_file.tracks[0]
tempo = next((m.tempo for m in track if m.type == "set_tempo"), DEFAULT_TEMPO)
tick_ms = mido.tick2second(1, midi_file.ticks_per_beat, tempo) * 1000
print(f"type {midi_file.type} tracks {len(midi_file.tracks)} tick_ms {tick_ms:g}")
tempo = DEFAULT_TEMPO
for message in track:
    milliseconds = mido.tick2second(message.time, midi_file.ticks_per_beat, tempo) * 1000
    if message.is_meta:
        print(f"{milliseconds:g} {message.type}")
        if message.type == "set_tempo":
            tempo = message.tempo
    else:
        print(f"{milliseconds:g} {message.hex()}")
