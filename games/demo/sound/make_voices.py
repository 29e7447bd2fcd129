#!/usr/bin/env python3
"""Speaks every voiced line of the demo's scenario with espeak-ng and writes it as <name>.eog.

A voiced message line starts with its 8-character voice name (a "w" and seven more characters)
and carries, after it on the same source line, a comment with the kana reading that espeak-ng
speaks, since espeak-ng's Japanese voice cannot read kanji:

    "wmina001ミナ「久しぶり！」" // よみ: ひさしぶり！

The characters' voices differ by the second to fifth letters of the name (see VOICES). Each line
is cached under its reading and voice settings, so an edited script re-speaks only what changed.

usage: make_voices.py SCENARIO OUT_DIR CACHE_DIR
"""
import hashlib
import os
import re
import shutil
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_audio as da  # noqa: E402

# espeak-ng variant, pitch (0-99), words per minute, then sox effects that give each voice its room.
VOICES = {
    "mina": ("ja+f2", 72, 165, ["pitch", "120", "treble", "+2", "reverb", "15", "gain", "-n", "-3"]),
    "sora": ("ja+f4", 58, 140, ["pitch", "60", "reverb", "40", "gain", "-n", "-4"]),
    "haru": ("ja+m3", 35, 150, ["pitch", "-150", "bass", "+3", "reverb", "20", "gain", "-n", "-3"]),
}

VOICE_TOKEN = re.compile(r'^\s*"?(w[0-9A-Za-z_]{7})')
READING = re.compile(r"//\s*よみ[:：]\s*(.+?)\s*$")


class ScriptError(Exception):
    pass


def voiced_lines(text):
    """(voice name, reading, line number) for every voiced message line of a scenario text."""
    found = []
    in_block = False
    for number, line in enumerate(text.splitlines(), 1):
        # Lines inside a block comment are not part of the story.
        if in_block:
            if "*/" in line:
                in_block = False
            continue
        if line.lstrip().startswith("/*"):
            in_block = "*/" not in line
            continue
        m = VOICE_TOKEN.match(line)
        if not m:
            continue
        reading = READING.search(line)
        if not reading:
            raise ScriptError(f"line {number}: voice {m.group(1)} has no '// よみ:' reading")
        found.append((m.group(1), reading.group(1), number))
    return found


def voice_table(lines):
    """Maps each voice name to its reading; one name spoken two different ways is an error."""
    table = {}
    for name, reading, number in lines:
        key = name.lower()
        if key in table and table[key][0] != reading:
            raise ScriptError(
                f"line {number}: voice {name} is read differently from line {table[key][1]}")
        table.setdefault(key, (reading, number))
        if key[1:5] not in VOICES:
            raise ScriptError(f"line {number}: voice {name} names no known character "
                              f"({', '.join(sorted(VOICES))} after the w)")
    return {name: reading for name, (reading, _) in table.items()}


def speak(name, reading, out_dir, cache_dir):
    variant, pitch, speed, effects = VOICES[name[1:5]]
    key = hashlib.sha1(repr((reading, variant, pitch, speed, effects)).encode()).hexdigest()
    cached = os.path.join(cache_dir, key + ".eog")
    if not os.path.exists(cached):
        with tempfile.TemporaryDirectory() as work:
            raw = os.path.join(work, "raw.wav")
            mixed = os.path.join(work, "mixed.wav")
            da.run([da.need("espeak-ng"), "-v", variant, "-p", str(pitch), "-s", str(speed),
                    "-w", raw, reading])
            # A short lead-in keeps the first syllable from being clipped by the mixer's start.
            da.to_mixer_format(raw, mixed, [*effects, "pad", "0.05", "0.15"])
            da.wav_to_eog(mixed, cached, crm=True)
    target = os.path.join(out_dir, name + ".eog")
    tmp = target + ".part"
    shutil.copyfile(cached, tmp)
    os.replace(tmp, target)


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    scenario, out_dir, cache_dir = sys.argv[1:]
    with open(scenario, "rb") as f:
        text = f.read().decode("cp932")
    try:
        table = voice_table(voiced_lines(text))
    except ScriptError as e:
        print(f"make_voices.py: {scenario}: {e}", file=sys.stderr)
        sys.exit(1)
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(cache_dir, exist_ok=True)
    # Voices of lines that were removed from the story must not stay in the archive.
    for old in os.listdir(out_dir):
        if old.endswith(".eog") and old[:-4] not in table:
            os.unlink(os.path.join(out_dir, old))
    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        jobs = [pool.submit(speak, n, r, out_dir, cache_dir) for n, r in sorted(table.items())]
        for job in jobs:
            job.result()
    print(f"make_voices.py: {len(table)} voices")


if __name__ == "__main__":
    da.main_guard(main)
