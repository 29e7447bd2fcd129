#!/usr/bin/env python3
"""Composes the demo's twenty music tracks with the small sequencer and writes bgm/NN.eog.

The engine loops a track from its first sample ("MusicPlay" always restarts at the beginning), so
each track is one pass that wraps onto itself: the sequencer folds everything that rings past the
end back onto the start. Tracks 1 to 7 are the story's; 8 to 20 are short sketches so that every
row of the music room plays something. Music is streamed, so it is plain Ogg Vorbis, 44.1 kHz
stereo, without the "CRM" framing of whole-decoded sounds.

usage: make_music.py OUT_DIR [NUMBER...]
"""
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_audio as da  # noqa: E402
import synth  # noqa: E402


def arpeggio(chords, pattern, octave_shift=0):
    """A line that walks each chord (notes separated by '+') in the given index pattern."""
    out = []
    for chord in chords:
        notes = chord.split("+")
        for i in pattern:
            n = notes[i % len(notes)]
            if octave_shift:
                n = n[:-1] + str(int(n[-1]) + octave_shift)
            out.append(n + "/0.5")
    return " ".join(out)


def held(chords, beats):
    return " ".join(f"{c}/{beats}" for c in chords)


def roots(chords, beats, octave=2):
    return " ".join(f"{c.split('+')[0][:-1]}{octave}/{beats}" for c in chords)


PROG_TITLE = ["C4+E4+G4", "A3+C4+E4", "F3+A3+C4", "G3+B3+D4"] * 2
PROG_DAY = ["G3+B3+D4", "E3+G3+B3", "C4+E4+G4", "D4+F#4+A4"] * 2
PROG_SPRING = ["F3+A3+C4", "D3+F3+A3", "Bb3+D4+F4", "C4+E4+G4"]
PROG_SORA = ["A3+C4+E4", "F3+A3+C4", "C4+E4+G4", "E3+G#3+B3"] * 2
PROG_RAIN = ["D3+F3+A3", "Bb2+D3+F3", "G3+Bb3+D4", "A3+C#4+E4"]
PROG_MINA = ["D4+F#4+A4", "B3+D4+F#4", "G3+B3+D4", "A3+C#4+E4"] * 2
PROG_END = ["C4+E4+G4", "G3+B3+D4", "A3+C4+E4", "F3+A3+C4", "C4+E4+G4", "F3+A3+C4", "G3+B3+D4",
            "C4+E4+G4"]

SONGS = {
    1: {"title": "風見町", "tempo": 84, "beats": 32, "reverb": 0.3, "parts": [
        ("piano", 0.5, -0.3, arpeggio(PROG_TITLE, [0, 1, 2, 1, 0, 1, 2, 1])),
        ("piano", 0.7, 0.2, "E5/2 D5 C5 C5/2 E5/2 F5/1.5 E5/0.5 D5 C5 D5/4 "
                           "E5/2 G5 E5 C5/2 A4/2 A4 C5 D5 F5 E5/2 D5/2"),
        ("bass", 0.5, 0.0, roots(PROG_TITLE, 4)),
    ]},
    2: {"title": "いつもの道", "tempo": 112, "beats": 32, "reverb": 0.15, "parts": [
        ("pluck", 0.45, -0.4, arpeggio(PROG_DAY, [0, 2, 1, 2, 0, 2, 1, 2])),
        ("flute", 0.45, 0.3, "B4 D5 G5/2 F#5 E5 D5/2 G4 B4 E5/2 D5 B4 G4/2 "
                            "C5 E5 G5/2 A5 G5 F#5/2 D5 E5 F#5 A5 G5/4"),
        ("bass", 0.55, 0.0, " ".join(f"{c.split('+')[0][:-1]}2/1 {c.split('+')[2][:-1]}2/1 "
                                     f"{c.split('+')[0][:-1]}2/2" for c in PROG_DAY)),
        ("soft_drum", 0.5, 0.0, "C2 C6 C2/0.5 C2/0.5 C6 " * 8),
    ]},
    3: {"title": "春を待つ", "tempo": 70, "beats": 16, "reverb": 0.35, "parts": [
        ("pad", 0.45, 0.0, held(PROG_SPRING, 4)),
        ("flute", 0.5, 0.2, "A4/2 C5 F5 E5/2 D5/2 F5/1.5 E5/0.5 D5 Bb4 C5/4"),
        ("bass", 0.4, 0.0, roots(PROG_SPRING, 4)),
    ]},
    4: {"title": "灯台の歌", "tempo": 76, "beats": 32, "reverb": 0.4, "parts": [
        ("music_box", 0.55, -0.2, arpeggio(PROG_SORA, [0, 1, 2, 1, 2, 1, 0, 1], 0)),
        ("music_box", 0.6, 0.3, "E5/1.5 D5/0.5 C5 B4 A4/2 C5/2 F5/1.5 E5/0.5 D5 C5 E5/4 "
                                "A5/1.5 G5/0.5 E5 C5 D5/2 C5 B4 A4/2 B4/2 G#4/4"),
        ("pad", 0.25, 0.0, held(PROG_SORA, 4)),
    ]},
    5: {"title": "雨の午後", "tempo": 64, "beats": 16, "reverb": 0.4, "parts": [
        ("piano", 0.45, -0.2, arpeggio(PROG_RAIN, [0, 2, 1, 2, 0, 2, 1, 2], 0)),
        ("piano", 0.6, 0.25, "A4/3 F4 D4/2 F4/2 G4/3 Bb4 A4/2 r/2"),
        ("pad", 0.25, 0.0, held(PROG_RAIN, 4)),
    ]},
    6: {"title": "となりの窓", "tempo": 96, "beats": 32, "reverb": 0.2, "parts": [
        ("pluck", 0.4, -0.35, arpeggio(PROG_MINA, [0, 1, 2, 1, 0, 1, 2, 1])),
        ("flute", 0.5, 0.3, "F#5/2 E5 D5 B4/2 D5/2 G5/1.5 F#5/0.5 E5 D5 E5/4 "
                           "A5/2 F#5 D5 F#5/2 B4/2 D5 E5 G5 F#5 E5/4"),
        ("bass", 0.5, 0.0, roots(PROG_MINA, 4)),
        ("soft_drum", 0.35, 0.0, "C2/2 C6/2 " * 16),
    ]},
    7: {"title": "三日目の朝", "tempo": 72, "beats": 32, "reverb": 0.35, "parts": [
        ("piano", 0.5, -0.25, arpeggio(PROG_END, [0, 1, 2, 1, 2, 1, 0, 1])),
        ("pad", 0.3, 0.2, held(PROG_END, 4)),
        ("piano", 0.65, 0.25, "G5/2 E5 C5 D5/2 B4/2 C5/1.5 D5/0.5 E5 A4 A4/2 C5/2 "
                             "E5/2 G5 A5 G5/2 E5/2 F5 E5 D5 B4 C5/4"),
        ("bass", 0.45, 0.0, roots(PROG_END, 4)),
    ]},
}

SKETCH_KEYS = [
    ["C4+E4+G4", "F3+A3+C4", "G3+B3+D4", "C4+E4+G4"],
    ["A3+C4+E4", "D4+F4+A4", "E3+G#3+B3", "A3+C4+E4"],
    ["D4+F#4+A4", "G3+B3+D4", "A3+C#4+E4", "D4+F#4+A4"],
    ["E3+G3+B3", "C4+E4+G4", "D4+F#4+A4", "B3+D#4+F#4"],
    ["F3+A3+C4", "Bb3+D4+F4", "C4+E4+G4", "F3+A3+C4"],
]


def sketch(number):
    """A short four-chord piece of its own for the music-room rows the story does not use."""
    rng = random.Random(number)
    chords = SKETCH_KEYS[number % len(SKETCH_KEYS)]
    lead = rng.choice(["music_box", "flute", "pluck", "piano"])
    pattern = rng.choice([[0, 1, 2, 1], [0, 2, 1, 2], [2, 1, 0, 1]])
    tune = []
    for chord in chords:
        notes = chord.split("+")
        for _ in range(2):
            n = rng.choice(notes)
            tune.append(n[:-1] + str(int(n[-1]) + 1) + "/2")
    return {"title": f"スケッチ {number}", "tempo": rng.choice([68, 80, 92, 104]), "beats": 16,
            "reverb": 0.3, "parts": [
                ("pad" if lead != "pluck" else "piano", 0.3, -0.2, arpeggio(chords, pattern * 2)),
                (lead, 0.55, 0.25, " ".join(tune)),
                ("bass", 0.4, 0.0, roots(chords, 4)),
            ]}


def song(number):
    return SONGS.get(number) or sketch(number)


def make(number, out_dir):
    samples = synth.render_song(song(number))
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "track.wav")
        da.write_wav(wav, synth.to_pcm16(samples))
        da.wav_to_eog(wav, os.path.join(out_dir, f"{number:02d}.eog"), crm=False, quality=4)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    out_dir = sys.argv[1]
    numbers = [int(n) for n in sys.argv[2:]] or list(range(1, 21))
    os.makedirs(out_dir, exist_ok=True)
    for n in numbers:
        if not 1 <= n <= 99:
            raise da.ToolError(f"music number {n} is outside 1..99")
        make(n, out_dir)


if __name__ == "__main__":
    da.main_guard(main)
