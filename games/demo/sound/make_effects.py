#!/usr/bin/env python3
"""Synthesises the demo's sound effects and loop sounds as <name>.eog, and flagwindow.wav.

One-shot effects ("SoundEffectPlay") and loop sounds ("SoundEffectPlayLoop") are decoded whole by
the engine, so both are CRM-framed Ogg Vorbis. A loop sound is made so that its end runs straight
into its start: its noise is shaped by envelopes whose periods divide the file's length.
"flagwindow.wav", the debug flag window's click, stays a plain RIFF WAVE.

usage: make_effects.py OUT_DIR
"""
import math
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_audio as da  # noqa: E402
import synth  # noqa: E402

RATE = synth.RATE


def t_of(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def noise(seconds, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(seconds * RATE))


def lowpass(x, cutoff):
    """One-pole low-pass (y = (1-a) x + a y_prev), cutoff in Hz, evaluated a block at a time in
    closed form; blocks are short enough that a^-k stays far inside the range of a double."""
    a = math.exp(-2 * math.pi * cutoff / RATE)
    block_len = max(16, min(4096, int(200 / -math.log(a))))
    y = np.empty_like(x)
    acc = 0.0
    for i in range(0, len(x), block_len):
        block = x[i:i + block_len]
        powers = a ** np.arange(1, len(block) + 1)
        out = powers * (acc + np.cumsum(block * (1 - a) / powers))
        y[i:i + len(block)] = out
        acc = out[-1]
    return y


def bell(freqs, seconds, decay):
    t = t_of(seconds)
    return sum(np.sin(2 * math.pi * f * t) * np.exp(-t * decay * (1 + k * 0.5))
               for k, f in enumerate(freqs))


def se_bell():
    a = bell([1568, 2350, 3920], 1.4, 3.0)
    b = bell([1760, 2640, 4400], 1.2, 3.2)
    out = np.zeros(int(1.6 * RATE))
    out[:len(a)] += a
    out[int(0.12 * RATE):int(0.12 * RATE) + len(b)] += b
    return out


def se_chime():
    out = np.zeros(int(4.2 * RATE))
    for i, f in enumerate([659.3, 523.3, 587.3, 392.0]):
        s = bell([f, f * 2.01, f * 3.0], 1.6, 1.6)
        at = int(i * 0.8 * RATE)
        out[at:at + len(s)] += s
    return out


def se_step():
    out = np.zeros(int(1.6 * RATE))
    for i in range(4):
        s = lowpass(noise(0.09, i), 900) * np.exp(-t_of(0.09) * 40)
        at = int(i * 0.38 * RATE)
        out[at:at + len(s)] += s * 3
    return out


def se_door():
    t = t_of(0.9)
    rumble = lowpass(noise(0.9, 3), 400) * 4 * np.sin(math.pi * t / 0.9)
    knock = np.zeros_like(t)
    k = lowpass(noise(0.05, 4), 1500) * np.exp(-t_of(0.05) * 60) * 2
    knock[-len(k):] += k
    return rumble + knock


def se_shutter():
    out = np.zeros(int(0.35 * RATE))
    for at in (0.0, 0.12):
        s = noise(0.04, int(at * 100) + 9) * np.exp(-t_of(0.04) * 90)
        i = int(at * RATE)
        out[i:i + len(s)] += s
    return out


def se_page():
    t = t_of(0.45)
    return (noise(0.45, 11) - lowpass(noise(0.45, 11), 2000)) * np.sin(math.pi * t / 0.45) ** 2


def se_gull():
    out = np.zeros(int(1.3 * RATE))
    for i, at in enumerate((0.0, 0.45, 0.8)):
        t = t_of(0.35)
        f = 1900 - 900 * t / 0.35
        s = np.sin(2 * math.pi * np.cumsum(f) / RATE) * np.sin(math.pi * t / 0.35)
        s += 0.3 * np.sin(4 * math.pi * np.cumsum(f) / RATE) * np.sin(math.pi * t / 0.35)
        k = int(at * RATE)
        out[k:k + len(s)] += s * (0.8 - 0.2 * i)
    return out


def se_train():
    t = t_of(2.6)
    chord = sum(np.sign(np.sin(2 * math.pi * f * t)) for f in (440, 554, 659)) / 3
    env = np.clip(t * 8, 0, 1) * np.clip((2.6 - t) * 2, 0, 1)
    return lowpass(chord, 2500) * env


def se_thunder():
    t = t_of(3.5)
    crack = lowpass(noise(3.5, 21), 1200) * np.exp(-t * 6) * 2
    roll = lowpass(noise(3.5, 22), 120) * 8 * np.exp(-t * 0.9) * (1 + 0.5 * np.sin(2 * math.pi * 1.3 * t))
    return crack + roll


def lp_waves():
    seconds = 8.0
    t = t_of(seconds)
    body = lowpass(noise(seconds, 31), 500) * 3
    hiss = (noise(seconds, 32) - lowpass(noise(seconds, 32), 3000)) * 0.3
    swell = 0.35 + 0.65 * np.sin(math.pi * t / 4.0) ** 2  # two waves per pass
    return (body + hiss) * swell


def lp_rain():
    seconds = 6.0
    drops = noise(seconds, 41) - lowpass(noise(seconds, 41), 1800)
    patter = np.zeros(int(seconds * RATE))
    rng = np.random.default_rng(42)
    for at in rng.integers(0, len(patter) - 400, 900):
        patter[at:at + 400] += rng.uniform(-1, 1, 400) * np.exp(-np.arange(400) / 40) * 0.6
    return drops * 0.5 + patter


def lp_wind():
    seconds = 8.0
    t = t_of(seconds)
    gust = 0.4 + 0.6 * np.sin(math.pi * t / 8.0) ** 2 * (0.7 + 0.3 * np.sin(2 * math.pi * t / 2.0))
    return lowpass(noise(seconds, 51), 700) * 4 * gust


def flagwindow():
    t = t_of(0.08)
    return np.sin(2 * math.pi * 1200 * t) * np.exp(-t * 50)


SOUNDS = {f.__name__: f for f in (se_bell, se_chime, se_step, se_door, se_shutter, se_page,
                                  se_gull, se_train, se_thunder, lp_waves, lp_rain, lp_wind)}


def fold_loop(x):
    """Crossfades the last tenth of a loop sound into its first, so the seam is inaudible."""
    n = len(x) // 10
    ramp = np.linspace(0, 1, n)
    head = x[:n] * ramp + x[-n:] * (1 - ramp)
    return np.concatenate([head, x[n:-n]])


def make(name, out_dir):
    samples = SOUNDS[name]()
    if name.startswith("lp_"):
        samples = fold_loop(samples)
    samples = synth.normalise(samples, 0.7)
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, name + ".wav")
        da.write_wav(wav, synth.to_pcm16(samples))
        da.wav_to_eog(wav, os.path.join(out_dir, name + ".eog"), crm=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name in SOUNDS:
        make(name, out_dir)
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "flagwindow.wav")
        da.write_wav(wav, synth.to_pcm16(synth.normalise(flagwindow(), 0.5)))
        with open(wav, "rb") as f:
            da.replace_atomically(f.read(), os.path.join(out_dir, "flagwindow.wav"))


if __name__ == "__main__":
    da.main_guard(main)
