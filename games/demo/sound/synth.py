"""A small synthesiser and step sequencer for the demo's music and sound effects (numpy only).

Instruments are functions of (frequency, duration in seconds) that return mono float samples at
44.1 kHz. A song is a tempo and a list of parts; each part is an instrument, a level, a pan and a
line of notes written as text, for example "C4/2 E4 G4 r C5/4": a note name with its octave (or r
for a rest) and, after a slash, its length in beats (1 when left out). "C4+E4+G4/2" is a chord.
"""
import math

import numpy as np

RATE = 44100
NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_frequency(name):
    """'A4' is 440 Hz; sharps as 'C#4', flats as 'Bb3'."""
    letter, rest = name[0].upper(), name[1:]
    if letter not in NAMES or not rest:
        raise ValueError(f"bad note '{name}'")
    semitone = NAMES[letter]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    try:
        octave = int(rest)
    except ValueError:
        raise ValueError(f"bad note '{name}'") from None
    return 440.0 * 2 ** ((semitone + 12 * (octave + 1) - 69) / 12)


def parse_line(text):
    """(list of frequencies, or [] for a rest; beats) for every note of a part's line."""
    notes = []
    for token in text.split():
        head, _, length = token.partition("/")
        beats = float(length) if length else 1.0
        if beats <= 0:
            raise ValueError(f"bad length in '{token}'")
        freqs = [] if head == "r" else [note_frequency(n) for n in head.split("+")]
        notes.append((freqs, beats))
    return notes


def envelope(n, attack, decay, sustain, release):
    """ADSR over n samples; release is taken from the end of the note."""
    t = np.arange(n) / RATE
    env = np.full(n, sustain, dtype=np.float64)
    a = max(attack, 1e-4)
    env = np.where(t < a, t / a, env)
    d = (t >= a) & (t < a + decay)
    env[d] = 1 - (1 - sustain) * (t[d] - a) / max(decay, 1e-4)
    rel = int(release * RATE)
    if rel > 0 and n > 0:
        rel = min(rel, n)
        env[n - rel:] *= np.linspace(1, 0, rel)
    return env


def _phase(freq, n):
    return 2 * math.pi * freq * np.arange(n) / RATE


def piano(freq, seconds):
    n = int(seconds * RATE)
    p = _phase(freq, n)
    tone = np.sin(p) + 0.35 * np.sin(2 * p) * np.exp(-np.arange(n) / RATE * 3) + 0.12 * np.sin(3 * p)
    t = np.arange(n) / RATE
    return tone * np.exp(-t * 2.2) * envelope(n, 0.004, 0, 1, 0.05)


def music_box(freq, seconds):
    n = int(seconds * RATE)
    p = _phase(freq * 2, n)
    t = np.arange(n) / RATE
    tone = np.sin(p) + 0.4 * np.sin(2.76 * p) * np.exp(-t * 8) + 0.2 * np.sin(5.4 * p) * np.exp(-t * 14)
    return tone * np.exp(-t * 3.5) * envelope(n, 0.002, 0, 1, 0.03)


def pad(freq, seconds):
    n = int(seconds * RATE)
    p = _phase(freq, n)
    tone = np.sin(p) + 0.5 * np.sin(p * 1.003) + 0.3 * np.sin(2 * p * 0.998) + 0.15 * np.sin(3 * p)
    return tone * 0.5 * envelope(n, 0.35, 0.2, 0.8, 0.4)


def bass(freq, seconds):
    n = int(seconds * RATE)
    p = _phase(freq, n)
    tone = np.sin(p) + 0.25 * np.sin(2 * p)
    return tone * envelope(n, 0.01, 0.15, 0.6, 0.06)


def pluck(freq, seconds):
    """A plucked string (Karplus-Strong), the lead of the brighter tracks."""
    n = int(seconds * RATE)
    period = max(2, int(RATE / freq))
    rng = np.random.default_rng(int(freq * 100))
    buf = rng.uniform(-1, 1, period)
    out = np.empty(n)
    for start in range(0, n, period):
        chunk = min(period, n - start)
        out[start:start + chunk] = buf[:chunk]
        buf = 0.498 * (buf + np.roll(buf, -1))
    return out * envelope(n, 0.002, 0, 1, 0.04)


def flute(freq, seconds):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    vib = 1 + 0.004 * np.sin(2 * math.pi * 5.2 * t) * np.clip(t * 2, 0, 1)
    p = 2 * math.pi * freq * np.cumsum(vib) / RATE
    tone = np.sin(p) + 0.18 * np.sin(2 * p) + 0.05 * np.sin(3 * p)
    return tone * 0.8 * envelope(n, 0.06, 0.1, 0.85, 0.08)


def soft_drum(freq, seconds):
    """Kick-like thump for low notes, brushed noise for high ones."""
    n = int(min(seconds, 0.4) * RATE)
    t = np.arange(n) / RATE
    if freq < 200:
        sweep = 2 * math.pi * np.cumsum(freq * (1 + 2 * np.exp(-t * 30))) / RATE
        return np.sin(sweep) * np.exp(-t * 12)
    rng = np.random.default_rng(7)
    noise = rng.uniform(-1, 1, n)
    noise = np.diff(noise, prepend=0)
    return noise * 0.35 * np.exp(-t * 28)


INSTRUMENTS = {f.__name__: f for f in (piano, music_box, pad, bass, pluck, flute, soft_drum)}


def reverb(mono, amount=0.25):
    """A few feedback combs: enough room for flat synthesis to sound like a place."""
    if amount <= 0:
        return mono
    out = mono.copy()
    for delay_ms, gain in ((29.7, 0.6), (37.1, 0.55), (41.1, 0.5), (43.7, 0.45)):
        d = int(delay_ms * RATE / 1000)
        comb = mono.copy()
        for i in range(1, 12):
            shift = d * i
            if shift >= len(mono):
                break
            comb[shift:] += mono[:-shift] * (gain ** i)
        out += comb * amount / 4
    return out


def render_song(song):
    """Renders a song dictionary to a stereo float array that loops without a seam.

    song: {"tempo": beats per minute, "beats": length of one pass in beats, "reverb": amount,
           "parts": [(instrument name, level, pan -1..1, line text), ...]}
    Notes that ring past the end of the pass, and the reverb tail, are folded back onto its start,
    so playing the file again from its first sample continues the sound exactly.
    """
    beat = 60.0 / song["tempo"]
    length = int(round(song["beats"] * beat * RATE))
    tail = int(3 * RATE)
    left = np.zeros(length + tail)
    right = np.zeros(length + tail)
    for name, level, pan, line in song["parts"]:
        instrument = INSTRUMENTS[name]
        voice = np.zeros(length + tail)
        at = 0.0
        for freqs, beats in parse_line(line):
            start = int(round(at * beat * RATE))
            ring = beats * beat * (1.6 if name in ("piano", "music_box", "pluck") else 1.0)
            for f in freqs:
                s = instrument(f, ring)
                end = min(start + len(s), len(voice))
                if start < end:
                    voice[start:end] += s[:end - start] * level / max(1, len(freqs) ** 0.5)
            at += beats
        gl, gr = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        left += voice * gl
        right += voice * gr
    amount = song.get("reverb", 0.25)
    left, right = reverb(left, amount), reverb(right, amount)
    out = np.stack([left, right], axis=1)
    looped = out[:length].copy()
    spill = out[length:]
    # Fold the spill over the start as many times as it covers the pass.
    for offset in range(0, len(spill), length):
        chunk = spill[offset:offset + length]
        looped[:len(chunk)] += chunk
    return normalise(looped)


def normalise(samples, peak=0.85):
    top = float(np.max(np.abs(samples))) if samples.size else 0.0
    return samples * (peak / top) if top > 0 else samples


def to_pcm16(samples):
    """Interleaved 16-bit little-endian bytes from a float array (mono or n x 2)."""
    if samples.ndim == 1:
        samples = np.stack([samples, samples], axis=1)
    return (np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes()
