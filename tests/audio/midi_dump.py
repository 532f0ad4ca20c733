# Prints a standard MIDI file as an independent parser reads it: "format F tracks N division D",
# then per track "track I" and one line per event, "TIME HEX" with the absolute time in ticks and
# the message's bytes, or "TIME meta NAME" for meta events. Run with Debian's python3 (mido).
import sys

import mido

f = mido.MidiFile(sys.argv[1])
print("format %d tracks %d division %d" % (f.type, len(f.tracks), f.ticks_per_beat))
for i, track in enumerate(f.tracks):
    print("track %d" % i)
    now = 0
    for msg in track:
        now += msg.time
        if msg.is_meta:
            extra = " %d" % msg.tempo if msg.type == "set_tempo" else ""
            print("%d meta %s%s" % (now, msg.type, extra))
        else:
            print("%d %s" % (now, msg.bin().hex()))
