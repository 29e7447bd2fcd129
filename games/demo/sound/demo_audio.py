"""Shared helpers of the demo's sound generators: running the Debian tools and the "CRM" framing.

Voices, sound effects and loop sounds are decoded whole by the engine, and only the "CRM" form of
an Ogg Vorbis file tells it how large the decoded sound is: "CRM", one spare byte, the byte count
of the 16-bit PCM as a little-endian u32, then the Ogg stream. Music is streamed and takes plain
Ogg. Every sound is made at the mixer's own format (44100 Hz, 16-bit, stereo), so nothing is
resampled while the game runs.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100


class ToolError(Exception):
    pass


def need(tool):
    """The path of a command-line tool, or a clear error naming the Debian package to install."""
    path = shutil.which(tool)
    if not path:
        raise ToolError(f"'{tool}' is not installed (scripts/setup installs it)")
    return path


def run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise ToolError(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def pcm_bytes(wav_path):
    with wave.open(wav_path, "rb") as w:
        return w.getnframes() * w.getnchannels() * w.getsampwidth()


def write_wav(path, frames, channels=2):
    """Writes 16-bit little-endian PCM (a bytes object of interleaved samples) as a plain WAVE."""
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def to_mixer_format(src, dst, effects=()):
    """Converts any sound sox reads into 44.1 kHz 16-bit stereo, with optional sox effects."""
    run([need("sox"), src, "-r", str(RATE), "-b", "16", "-c", "2", dst, *effects])


def ogg_encode(wav_path, ogg_path, quality=3):
    run([need("oggenc"), "-Q", "-q", str(quality), "-o", ogg_path, wav_path])


def replace_atomically(data, path):
    """Writes next to the final name and renames, so a failed run never leaves half a file."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".part-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def crm_frame(pcm_size, ogg_data):
    if not ogg_data.startswith(b"OggS"):
        raise ToolError("the encoder did not write an Ogg stream")
    return b"CRM\0" + struct.pack("<I", pcm_size) + ogg_data


def wav_to_eog(wav_path, eog_path, crm=True, quality=3):
    """Encodes a mixer-format WAVE as .eog: CRM-framed for whole-decoded sounds, plain for music."""
    with tempfile.TemporaryDirectory() as work:
        ogg = os.path.join(work, "out.ogg")
        ogg_encode(wav_path, ogg, quality)
        with open(ogg, "rb") as f:
            data = f.read()
    if crm:
        data = crm_frame(pcm_bytes(wav_path), data)
    replace_atomically(data, eog_path)


def main_guard(fn):
    try:
        fn()
    except ToolError as e:
        print(f"{os.path.basename(sys.argv[0])}: {e}", file=sys.stderr)
        sys.exit(1)
