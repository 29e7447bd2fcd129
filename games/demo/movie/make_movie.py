#!/usr/bin/env python3
"""Renders the demo's two movie clips from frames drawn here, muxed by the ffmpeg command line.

- op.avi: the opening, played full window by "Movie": the lighthouse at dusk, its beam sweeping,
  and the title written in.
- film.avi: an old home movie of the harbour that the library's projector shows in a rectangle
  ("PlayCutMovie"): sepia, scratched and flickering.
Both are AVI with MPEG-4 Part 2 video and 16-bit PCM sound, the form the movie player is tested
with. Frames are drawn with Pillow and the IPA Mincho font; the sound comes from the music
sequencer.

usage: make_movie.py OUT_DIR
"""
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "sound"))
import demo_audio as da  # noqa: E402
import synth  # noqa: E402

FONT = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"
W, H, FPS = 640, 480, 15


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        raise da.ToolError(f"the font {FONT} is missing (fonts-ipafont-mincho)") from None


def sky(draw, top, bottom):
    for y in range(H):
        k = y / H
        draw.line([(0, y), (W, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * k) for i in range(3)))


def opening_frame(i, count, title_font, sub_font):
    img = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(img)
    dusk = i / count
    sky(d, (int(40 - 20 * dusk), int(50 - 25 * dusk), int(110 - 40 * dusk)),
        (int(230 - 60 * dusk), int(140 - 40 * dusk), int(90 - 20 * dusk)))
    rng = random.Random(3)
    for _ in range(40):  # stars come out as it darkens
        x, y = rng.randrange(W), rng.randrange(H // 2)
        v = int(255 * max(0.0, dusk * 1.4 - 0.3) * rng.uniform(0.5, 1))
        d.point((x, y), fill=(v, v, v))
    d.rectangle([0, 330, W, H], fill=(20, 30, 60))
    for k in range(12):  # glints on the sea
        y = 340 + k * 11
        x = (k * 97 + i * (3 + k % 3)) % W
        d.line([(x, y), (x + 30, y)], fill=(200, 160, 120), width=1)
    d.polygon([(380, 330), (560, 330), (520, 290), (420, 280)], fill=(30, 30, 40))
    d.polygon([(455, 285), (485, 285), (478, 150), (462, 150)], fill=(235, 230, 220))
    d.rectangle([455, 180, 485, 195], fill=(190, 50, 50))
    d.rectangle([455, 230, 485, 245], fill=(190, 50, 50))
    d.rectangle([458, 130, 482, 150], fill=(255, 240, 170))
    d.polygon([(456, 130), (484, 130), (470, 115)], fill=(60, 60, 70))
    beam = Image.new("L", (W, H), 0)
    bd = ImageDraw.Draw(beam)
    angle = i / FPS * 1.6
    reach = 700
    spread = 0.09
    ax, ay = 470, 140
    p1 = (ax + reach * math.cos(angle - spread), ay + reach * 0.25 * math.sin(angle - spread))
    p2 = (ax + reach * math.cos(angle + spread), ay + reach * 0.25 * math.sin(angle + spread))
    bd.polygon([(ax, ay), p1, p2], fill=int(120 * dusk + 40))
    beam = beam.filter(ImageFilter.GaussianBlur(6))
    img = Image.composite(Image.new("RGB", (W, H), (255, 245, 200)), img, beam)
    d = ImageDraw.Draw(img)
    shown = max(0.0, min(1.0, (i - count * 0.45) / (count * 0.3)))
    if shown > 0:
        title = "風見町の三日間"
        visible = title[:max(1, int(len(title) * shown + 0.999))]
        d.text((W // 2 + 2, 72), visible, font=title_font, fill=(0, 0, 0), anchor="mm")
        d.text((W // 2, 70), visible, font=title_font, fill=(255, 250, 235), anchor="mm")
    if i > count * 0.8:
        d.text((W // 2, 420), "Kestra デモ", font=sub_font, fill=(230, 230, 240), anchor="mm")
    return img


def film_frame(i, count, label_font):
    rng = random.Random(i)
    img = Image.new("RGB", (W, H), (180, 150, 110))
    d = ImageDraw.Draw(img)
    pan = i * 2
    d.rectangle([0, 300, W, H], fill=(120, 100, 80))
    for k in range(5):  # boats at the quay, drifting past as the camera pans
        x = (k * 170 - pan) % (W + 200) - 100
        y = 310 + (k % 2) * 25
        d.polygon([(x, y), (x + 110, y), (x + 90, y + 30), (x + 15, y + 30)], fill=(70, 55, 40))
        d.line([(x + 55, y), (x + 55, y - 70)], fill=(60, 45, 35), width=3)
    d.rectangle([430 - pan // 3, 120, 470 - pan // 3, 300], fill=(215, 200, 170))
    d.text((W // 2, 440), "昭和の風見港", font=label_font, fill=(60, 45, 30), anchor="mm")
    for _ in range(3):  # scratches and dust
        x = rng.randrange(W)
        d.line([(x, 0), (x + rng.randint(-4, 4), H)], fill=(230, 215, 190), width=1)
    for _ in range(12):
        x, y = rng.randrange(W), rng.randrange(H)
        d.ellipse([x, y, x + 3, y + 3], fill=(50, 40, 30))
    flicker = 0.85 + 0.15 * rng.random()
    img = Image.eval(img, lambda v: int(v * flicker))
    vignette = Image.new("L", (W, H), 0)
    ImageDraw.Draw(vignette).ellipse([-80, -60, W + 80, H + 60], fill=255)
    vignette = vignette.filter(ImageFilter.GaussianBlur(40))
    return Image.composite(img, Image.new("RGB", (W, H), (20, 15, 10)), vignette)


def sound_for(name, seconds, work):
    tune = {"op": "A4/2 C5 E5 D5/2 C5 B4 A4/4 E5/2 A5/2",
            "film": "C5 E5 G5 E5 D5 F5 A5 F5 C5 E5 G5 C6/2"}[name]
    song = {"tempo": 100 if name == "op" else 150, "beats": seconds * (100 if name == "op" else 150) / 60,
            "reverb": 0.4, "parts": [("music_box", 0.6, 0.0, tune)]}
    wav = os.path.join(work, name + ".wav")
    da.write_wav(wav, synth.to_pcm16(synth.render_song(song) * 0.7))
    return wav


def render(name, seconds, draw, out_dir):
    ffmpeg = da.need("ffmpeg")
    with tempfile.TemporaryDirectory() as work:
        count = int(seconds * FPS)
        for i in range(count):
            draw(i, count).save(os.path.join(work, f"f{i:04d}.png"))
        wav = sound_for(name, seconds, work)
        out = os.path.join(work, name + ".avi")
        da.run([ffmpeg, "-nostdin", "-v", "error", "-y", "-framerate", str(FPS),
                "-i", os.path.join(work, "f%04d.png"), "-i", wav, "-shortest",
                "-c:v", "mpeg4", "-q:v", "3", "-g", "15", "-pix_fmt", "yuv420p",
                "-c:a", "pcm_s16le", out])
        target = os.path.join(out_dir, name + ".avi")
        shutil.copyfile(out, target + ".part")
        os.replace(target + ".part", target)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    title_font, sub_font = font(56), font(24)
    render("op", 6, lambda i, n: opening_frame(i, n, title_font, sub_font), out_dir)
    render("film", 5, lambda i, n: film_frame(i, n, sub_font), out_dir)


if __name__ == "__main__":
    da.main_guard(main)
