#!/usr/bin/env python3
"""Draws the demo story's pictures: backgrounds, characters, CGs and the gallery/replay sheets.

Everything is drawn from code with Pillow, so the art is ours. Output is ordinary PNG (red first);
the build turns each into a .cwp picture with `kestra-tool cwp` and packs them into cg/v2_gra.pck.

- Backgrounds "bg_<place>_<time>" (800 x 600): d day, e evening, n night.
- Characters "ch_<name>_<expression>": double width, the colour picture on the left and its mask
  (white = opaque) on the right. The standing figure fills rows 0..539 of the left half; below it
  lie the blink frames (eyes open, half shut, shut; 100 x 40 each, at x 0) and the mouth frames
  (closed, half open, open; 50 x 25 each, at x 110). v2_define.txt points at them with SetMepachi
  and SetKutiAnime, so the numbers in FIGURE below and there must agree.
- CGs "ev_<name><nn>" (800 x 600, with full-picture animation frames below row 600 where the define
  file names them), and the thumbnail sheets p_cgtn01..13 (gallery) and p_metn01..08 (replay).
- "pef_story" a pattern picture of our own, and "mask_window", the occlusion mask of the rain
  seen through the room's window.

usage: make_story_art.py OUT_DIR
"""
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

W, H = 800, 600

# The character layout shared with the define file.
FIGURE = {"width": 320, "height": 540, "blink": (0, 100, 40, 110, 127), "mouth": (110, 50, 25, 135, 170)}
# blink: sourceX, frame width, frame height, spotX, spotY; mouth likewise. Each spot covers every
# pixel that differs between the frames (the eyes with their soft edges span rows 127..166, the
# mouth rows 177..192).

SKY = {
    "d": ((96, 160, 230), (200, 228, 250)),
    "e": ((70, 60, 120), (250, 160, 100)),
    "n": ((10, 14, 40), (40, 50, 90)),
}
LIGHT = {"d": 1.0, "e": 0.8, "n": 0.45}


def shade(colour, k):
    return tuple(max(0, min(255, int(c * k))) for c in colour)


def tint(colour, time):
    base = shade(colour, LIGHT[time])
    if time == "e":
        return (min(255, base[0] + 25), base[1], max(0, base[2] - 10))
    if time == "n":
        return (base[0], base[1], min(255, base[2] + 25))
    return base


def gradient(img, top, bottom, y0=0, y1=H):
    d = ImageDraw.Draw(img)
    for y in range(y0, y1):
        k = (y - y0) / max(1, y1 - y0 - 1)
        d.line([(0, y), (img.width, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * k) for i in range(3)))


def stars(img, seed, count=80, y1=300):
    d = ImageDraw.Draw(img)
    rng = random.Random(seed)
    for _ in range(count):
        x, y = rng.randrange(W), rng.randrange(y1)
        v = rng.randrange(150, 255)
        d.point((x, y), fill=(v, v, v))
        if rng.random() < 0.1:
            d.point((x + 1, y), fill=(v, v, v))


def clouds(img, seed, time, y1=250):
    layer = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(layer)
    rng = random.Random(seed)
    for _ in range(6):
        cx, cy = rng.randrange(W), rng.randrange(40, y1)
        for _ in range(6):
            r = rng.randrange(20, 45)
            d.ellipse([cx - r * 2, cy - r, cx + r * 2, cy + r], fill=150)
            cx += rng.randrange(-40, 60)
    layer = layer.filter(ImageFilter.GaussianBlur(12))
    colour = {"d": (255, 255, 255), "e": (255, 200, 170), "n": (70, 80, 110)}[time]
    img.paste(Image.new("RGB", img.size, colour), (0, 0), layer)


def sky(img, time, seed=1, horizon=H):
    top, bottom = SKY[time]
    gradient(img, top, bottom, 0, horizon)
    if time == "n":
        stars(img, seed, y1=horizon)
    else:
        clouds(img, seed, time, min(horizon - 40, 260))


def lit_windows(d, x0, y0, x1, y1, time, seed, cols=3, rows=2):
    rng = random.Random(seed)
    w = (x1 - x0) // cols
    h = (y1 - y0) // rows
    for c in range(cols):
        for r in range(rows):
            on = time == "n" and rng.random() < 0.7 or time == "e" and rng.random() < 0.4
            colour = (255, 220, 140) if on else tint((150, 180, 200), time)
            d.rectangle([x0 + c * w + 6, y0 + r * h + 6, x0 + (c + 1) * w - 6, y0 + (r + 1) * h - 6],
                        fill=colour)


def soften(img, radius=0.8):
    return img.filter(ImageFilter.GaussianBlur(radius))


# ---------------------------------------------------------------- backgrounds

def bg_station(time):
    img = Image.new("RGB", (W, H))
    sky(img, time, 11, 360)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 360, W, H], fill=tint((170, 165, 150), time))
    for x in range(0, W, 60):  # paving
        d.line([(x, 360), (x - 120, H)], fill=tint((150, 145, 135), time))
    d.rectangle([180, 170, 620, 360], fill=tint((200, 190, 170), time))
    d.polygon([(160, 175), (640, 175), (600, 130), (200, 130)], fill=tint((110, 70, 60), time))
    d.rectangle([340, 250, 460, 360], fill=tint((90, 80, 70), time))
    lit_windows(d, 200, 200, 330, 300, time, 2, 2, 1)
    lit_windows(d, 470, 200, 600, 300, time, 3, 2, 1)
    d.rectangle([330, 140, 470, 168], fill=tint((240, 240, 235), time))
    d.text((372, 146), "KAZAMI", fill=tint((50, 60, 90), time))
    d.rectangle([70, 200, 80, 360], fill=tint((90, 90, 90), time))  # clock post
    d.ellipse([45, 160, 105, 220], fill=tint((240, 240, 230), time), outline=tint((60, 60, 60), time), width=3)
    d.line([(75, 190), (75, 170)], fill=(40, 40, 40), width=3)
    d.line([(75, 190), (92, 196)], fill=(40, 40, 40), width=3)
    for x in (660, 730):  # cherry trees in bud
        d.rectangle([x, 260, x + 12, 370], fill=tint((90, 60, 40), time))
        d.ellipse([x - 50, 190, x + 62, 290], fill=tint((235, 200, 210), time))
    return soften(img)


def bg_street(time):
    img = Image.new("RGB", (W, H))
    sky(img, time, 21, 300)
    d = ImageDraw.Draw(img)
    d.polygon([(0, H), (W, H), (470, 300), (330, 300)], fill=tint((160, 150, 140), time))
    d.polygon([(0, 300), (330, 300), (0, H)], fill=tint((140, 120, 110), time))
    d.polygon([(W, 300), (470, 300), (W, H)], fill=tint((140, 120, 110), time))
    shops = [(0, 150, 120, 330, (200, 120, 90)), (120, 190, 230, 320, (120, 160, 140)),
             (230, 220, 330, 310, (210, 190, 120)), (570, 190, 680, 320, (150, 130, 180)),
             (680, 150, W, 330, (200, 140, 120)), (470, 220, 570, 310, (130, 170, 190))]
    for i, (x0, y0, x1, y1, c) in enumerate(shops):
        d.rectangle([x0, y0, x1, y1 + 40], fill=tint(c, time))
        d.rectangle([x0 + 8, y1 - 30, x1 - 8, y1 + 30], fill=tint((250, 240, 210) if time != "d" else (90, 80, 70), time))
        d.rectangle([x0, y0 - 18, x1, y0], fill=tint((230, 80, 70) if i % 2 else (70, 110, 180), time))
    for x in range(40, W, 110):  # paper lanterns along the arcade
        colour = (255, 150, 90) if time != "d" else (230, 100, 80)
        d.ellipse([x, 80, x + 26, 116], fill=colour)
        d.line([(x + 13, 60), (x + 13, 80)], fill=(60, 40, 30), width=2)
    d.line([(0, 60), (W, 60)], fill=(60, 40, 30), width=2)
    return soften(img)


def bg_shrine(time):
    img = Image.new("RGB", (W, H))
    sky(img, time, 31, 380)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 380, W, H], fill=tint((190, 180, 160), time))
    for step in range(6):  # stone steps
        y = 420 + step * 30
        d.rectangle([300 - step * 20, y, 500 + step * 20, y + 28], fill=tint((170, 165, 160), time))
        d.line([(300 - step * 20, y), (500 + step * 20, y)], fill=tint((120, 115, 110), time), width=2)
    red = tint((200, 50, 40), time)
    d.rectangle([270, 160, 295, 420], fill=red)
    d.rectangle([505, 160, 530, 420], fill=red)
    d.polygon([(220, 150), (580, 150), (600, 128), (200, 128)], fill=tint((40, 30, 30), time))
    d.rectangle([240, 185, 560, 205], fill=red)
    d.rectangle([390, 150, 410, 185], fill=red)
    rng = random.Random(33)
    for x in (60, 170, 640, 740):  # cherry trees in bloom
        d.rectangle([x, 260, x + 16, 400], fill=tint((80, 55, 45), time))
        for _ in range(14):
            cx, cy, r = x + rng.randrange(-80, 90), rng.randrange(140, 290), rng.randrange(25, 50)
            d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=tint((245, 190, 205), time))
    return soften(img)


def bg_sea(time):
    img = Image.new("RGB", (W, H))
    sky(img, time, 41, 300)
    d = ImageDraw.Draw(img)
    if time == "e":
        d.ellipse([520, 240, 600, 320], fill=(255, 200, 120))
    sea_top = {"d": (60, 130, 190), "e": (150, 90, 110), "n": (15, 25, 60)}[time]
    sea_bottom = {"d": (40, 100, 160), "e": (90, 60, 100), "n": (10, 15, 40)}[time]
    gradient(img, sea_top, sea_bottom, 300, 420)
    rng = random.Random(42)
    for _ in range(70):
        x, y = rng.randrange(W), rng.randrange(305, 415)
        glint = {"d": (220, 240, 255), "e": (255, 210, 150), "n": (140, 150, 200)}[time]
        d.line([(x, y), (x + rng.randrange(8, 30), y)], fill=glint)
    gradient(img, tint((235, 220, 180), time), tint((210, 190, 150), time), 420, H)
    d = ImageDraw.Draw(img)
    for k in range(3):  # the edge of the waves
        y = 420 + k * 8
        d.line([(0, y), (W, y + 10)], fill=tint((250, 250, 245), time), width=3 - k)
    d.polygon([(620, 300), (800, 300), (800, 250), (700, 260)], fill=tint((60, 70, 60), time))
    d.rectangle([735, 200, 748, 262], fill=tint((240, 235, 225), time))  # the lighthouse far off
    d.rectangle([733, 192, 750, 202], fill=(255, 235, 150) if time != "d" else (200, 60, 50))
    return soften(img)


def bg_lighthouse(time):
    img = Image.new("RGB", (W, H + 120))
    sky(img, time, 51, 420)
    d = ImageDraw.Draw(img)
    gradient(img, tint((40, 70, 110), time), tint((20, 40, 70), time), 420, H)
    d = ImageDraw.Draw(img)
    d.polygon([(0, 470), (250, 430), (560, 440), (800, 480), (800, 600), (0, 600)], fill=tint((70, 80, 60), time))
    d.polygon([(330, 440), (470, 440), (445, 120), (355, 120)], fill=tint((240, 236, 228), time))
    for y in (200, 300):
        d.polygon([(348 - (y - 120) * 0.08, y), (452 + (y - 120) * 0.08, y),
                   (454 + (y + 40 - 120) * 0.08, y + 40), (346 - (y + 40 - 120) * 0.08, y + 40)],
                  fill=tint((190, 50, 50), time))
    d.rectangle([340, 70, 460, 120], fill=tint((60, 60, 70), time))
    d.rectangle([355, 80, 445, 115], fill=(255, 240, 170) if time != "d" else (200, 210, 220))
    d.polygon([(335, 70), (465, 70), (400, 30)], fill=tint((50, 50, 60), time))
    d.rectangle([380, 360, 420, 440], fill=tint((90, 70, 60), time))  # the door
    # The lamp's flare frames for the full-picture animation: 3 frames of 120 x 40 from row 600,
    # each the lamp housing at (340, 75) with the light a little brighter.
    for k, level in enumerate((90, 180, 255)):
        y = H + k * 40
        d.rectangle([0, y, 120, y + 40], fill=tint((60, 60, 70), time))
        lamp = (255, 240, min(255, 100 + level // 2)) if time != "d" else (200, 210, 220)
        d.rectangle([15, y + 5, 105, y + 40], fill=lamp)
        glow = Image.new("L", (120, 40), 0)
        ImageDraw.Draw(glow).ellipse([60 - level // 5, 22 - level // 16, 60 + level // 5, 22 + level // 16], fill=level)
        img.paste(Image.new("RGB", (120, 40), (255, 255, 230)), (0, y), glow.filter(ImageFilter.GaussianBlur(4)))
    return soften(img)


def bg_school(time):
    img = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, W, H], fill=tint((225, 215, 190), time))
    d.rectangle([0, 430, W, H], fill=tint((150, 110, 70), time))
    for x in range(0, W, 50):
        d.line([(x, 430), (x - 40, H)], fill=tint((130, 95, 60), time))
    for i in range(3):  # windows on the left wall showing the sky
        x0 = 40 + i * 250
        win = Image.new("RGB", (200, 200))
        sky(win, time, 60 + i, 200)
        img.paste(win.crop((0, 0, 200, 200)), (x0, 70))
        d.rectangle([x0, 70, x0 + 200, 270], outline=tint((120, 110, 100), time), width=8)
        d.line([(x0 + 100, 70), (x0 + 100, 270)], fill=tint((120, 110, 100), time), width=6)
    d.rectangle([80, 300, 720, 330], fill=tint((60, 90, 70), time))  # the back blackboard ledge
    for k in range(4):  # desks
        x = 60 + k * 190
        d.rectangle([x, 440, x + 140, 470], fill=tint((190, 150, 100), time))
        d.rectangle([x + 10, 470, x + 20, 560], fill=tint((110, 110, 110), time))
        d.rectangle([x + 120, 470, x + 130, 560], fill=tint((110, 110, 110), time))
    return soften(img)


def bg_library(time):
    img = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, W, H], fill=tint((120, 90, 70), time))
    rng = random.Random(71)
    for shelf in range(5):
        y = 40 + shelf * 90
        d.rectangle([0, y + 76, W, y + 86], fill=tint((80, 55, 40), time))
        x = 0
        while x < W:
            w = rng.randrange(12, 28)
            h = rng.randrange(50, 76)
            c = rng.choice([(160, 60, 50), (60, 90, 140), (70, 120, 80), (190, 160, 90), (120, 80, 130)])
            d.rectangle([x, y + 76 - h, x + w - 2, y + 76], fill=tint(c, time))
            x += w
    d.rectangle([0, 480, W, H], fill=tint((100, 70, 50), time))
    d.rectangle([200, 430, 600, 480], fill=tint((140, 100, 70), time))  # reading table
    d.rectangle([520, 380, 580, 430], fill=tint((50, 50, 55), time))  # the projector
    d.ellipse([505, 392, 530, 417], fill=tint((30, 30, 30), time))
    return soften(img)


def bg_room(time):
    img = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, W, H], fill=tint((210, 200, 180), time))
    win = Image.new("RGB", (360, 260))
    sky(win, time, 81, 260)
    img.paste(win, (220, 80))
    d.rectangle([220, 80, 580, 340], outline=tint((140, 110, 80), time), width=14)
    d.line([(400, 80), (400, 340)], fill=tint((140, 110, 80), time), width=10)
    d.rectangle([0, 440, W, H], fill=tint((170, 140, 100), time))
    d.rectangle([40, 360, 200, 470], fill=tint((120, 140, 170), time))  # bed
    d.rectangle([620, 330, 760, 450], fill=tint((150, 110, 80), time))  # desk and lamp
    d.polygon([(680, 280), (720, 280), (740, 320), (660, 320)], fill=(255, 230, 160) if time == "n" else tint((220, 200, 160), time))
    return soften(img)


def mask_window():
    """White where the room stays in front of the rain: everything but the panes."""
    img = Image.new("RGB", (W, H), (255, 255, 255))
    d = ImageDraw.Draw(img)
    d.rectangle([234, 94, 393, 326], fill=(0, 0, 0))
    d.rectangle([407, 94, 566, 326], fill=(0, 0, 0))
    return img


def pef_story():
    """A pattern wipe of falling diagonal stripes: blue 0..31 is the order the pixels change."""
    img = Image.new("RGB", (W, H))
    px = img.load()
    for y in range(H):
        for x in range(W):
            band = ((x + y) // 40) % 4
            level = int((y / H) * 24) + band * 2
            px[x, y] = (0, 0, min(31, level))
    return img


# ---------------------------------------------------------------- characters

CHARACTERS = {
    "mina": {"hair": (120, 70, 40), "skin": (252, 226, 206), "eyes": (110, 70, 40),
             "cloth": (240, 150, 70), "under": (250, 245, 235), "long": False, "ribbon": (230, 70, 80),
             "skirt": (60, 70, 120)},
    "sora": {"hair": (190, 205, 225), "skin": (248, 232, 222), "eyes": (70, 110, 160),
             "cloth": (245, 245, 250), "under": (150, 180, 220), "long": True, "ribbon": (70, 110, 200),
             "skirt": (245, 245, 250)},
}
EXPRESSIONS = ("a", "b", "c")  # a: at ease, b: smiling or surprised, c: sad


def draw_figure(c, expression, eyes, mouth, scale=2):
    """Draws one standing figure at scale; returns (colour RGB, mask L) at the final size."""
    fw, fh = FIGURE["width"] * scale, FIGURE["height"] * scale
    colour = Image.new("RGB", (fw, fh), (0, 0, 0))
    mask = Image.new("L", (fw, fh), 0)
    dc, dm = ImageDraw.Draw(colour), ImageDraw.Draw(mask)

    def shape(kind, box, fill, **kw):
        s = [v * scale for v in box] if kind != "polygon" else [(x * scale, y * scale) for x, y in box]
        getattr(dc, kind)(s, fill=fill, **kw)
        getattr(dm, kind)(s, fill=255, **kw)

    hair, skin = CHARACTERS[c]["hair"], CHARACTERS[c]["skin"]
    if CHARACTERS[c]["long"]:
        shape("polygon", [(88, 110), (232, 110), (262, 420), (58, 420)], shade(hair, 0.9))
    cloth = CHARACTERS[c]["cloth"]
    fold = shade(cloth, 0.86)
    if CHARACTERS[c]["long"]:  # a long dress, a little wider at the hem
        shape("polygon", [(70, 540), (250, 540), (232, 300), (88, 300)], cloth)
    else:  # a skirt under the cardigan
        shape("polygon", [(72, 540), (248, 540), (226, 420), (94, 420)], CHARACTERS[c]["skirt"])
    shape("chord", [78, 250, 242, 330], cloth, start=180, end=360)  # shoulders
    shape("polygon", [(82, 290), (238, 290), (230, 450), (90, 450)], cloth)  # body
    for side in (-1, 1):  # sleeves hanging from round shoulders, hands at the hem
        x0 = 160 + side * 70
        shape("polygon", [(x0 - 14, 282), (x0 + 14, 282), (x0 + side * 34 + 12, 462),
                          (x0 + side * 34 - 12, 462)], fold)
        shape("ellipse", [x0 + side * 34 - 15, 452, x0 + side * 34 + 15, 486], skin)
    dc.line([(160 * scale, 300 * scale), (160 * scale, 450 * scale)], fill=fold, width=2 * scale)
    if not CHARACTERS[c]["long"]:
        for y in (360, 400):  # buttons of the cardigan
            dc.ellipse([154 * scale, y * scale, 166 * scale, (y + 12) * scale], fill=(250, 240, 220))
    else:
        shape("rectangle", [90, 372, 230, 386], CHARACTERS[c]["ribbon"])  # a sash
    shape("polygon", [(130, 236), (190, 236), (210, 290), (160, 330), (110, 290)], CHARACTERS[c]["under"])
    shape("rectangle", [146, 200, 174, 250], skin)  # neck
    shape("ellipse", [96, 60, 224, 224], skin)  # face
    shape("pieslice", [86, 40, 234, 200], hair, start=180, end=360)  # fringe
    shape("polygon", [(86, 120), (100, 120), (96, 190), (84, 170)], hair)
    shape("polygon", [(234, 120), (220, 120), (224, 190), (236, 170)], hair)
    for x in (120, 150, 176):
        shape("polygon", [(x, 110), (x + 26, 110), (x + 12, 140)], hair)
    shape("ellipse", [196, 70, 222, 92], CHARACTERS[c]["ribbon"])

    s = scale
    ink = (60, 40, 40)
    eye_colour = CHARACTERS[c]["eyes"]
    for ex in (128, 192):
        if eyes == 0:  # open
            dc.ellipse([(ex - 14) * s, 132 * s, (ex + 14) * s, 164 * s], fill=(255, 255, 255))
            dc.ellipse([(ex - 10) * s, 134 * s, (ex + 10) * s, 162 * s], fill=eye_colour)
            dc.ellipse([(ex - 5) * s, 141 * s, (ex + 5) * s, 155 * s], fill=shade(eye_colour, 0.4))
            dc.ellipse([(ex - 6) * s, 137 * s, (ex - 1) * s, 143 * s], fill=(255, 255, 255))
            dc.arc([(ex - 15) * s, 130 * s, (ex + 15) * s, 160 * s], 200, 340, fill=ink, width=3 * s)
        elif eyes == 1:  # half shut
            dc.chord([(ex - 14) * s, 140 * s, (ex + 14) * s, 164 * s], 0, 180, fill=eye_colour)
            dc.line([(ex - 15) * s, 148 * s, (ex + 15) * s, 148 * s], fill=ink, width=3 * s)
        else:  # shut
            dc.arc([(ex - 14) * s, 140 * s, (ex + 14) * s, 158 * s], 20, 160, fill=ink, width=3 * s)
        brow_tilt = {"a": 0, "b": -4, "c": 6}[expression]
        inner = ex + (10 if ex < 160 else -10)
        outer = ex - (14 if ex < 160 else -14)
        dc.line([outer * s, 122 * s, inner * s, (122 - brow_tilt) * s], fill=shade(hair, 0.6), width=3 * s)
    if expression == "c":
        dc.ellipse([106 * s, 166 * s, 118 * s, 172 * s], fill=(230, 180, 190))
    else:
        for bx in (104, 200):
            dc.ellipse([bx * s, 166 * s, (bx + 18) * s, 174 * s], fill=(250, 190, 190))
    mx, my = 160, 182
    if mouth == 0 and expression == "b":  # a wide, open smile
        dc.chord([(mx - 12) * s, (my - 10) * s, (mx + 12) * s, (my + 8) * s], 0, 180, fill=(190, 70, 80), outline=ink, width=s)
    elif mouth == 0:
        if expression == "c":
            dc.arc([(mx - 10) * s, my * s, (mx + 10) * s, (my + 12) * s], 200, 340, fill=ink, width=2 * s)
        else:
            dc.arc([(mx - 12) * s, (my - 8) * s, (mx + 12) * s, (my + 6) * s], 20, 160, fill=ink, width=2 * s)
    else:
        h = 5 if mouth == 1 else 10
        dc.ellipse([(mx - 8) * s, (my - 2) * s, (mx + 8) * s, (my - 2 + h) * s], fill=(170, 70, 80), outline=ink, width=s)
    size = (FIGURE["width"], FIGURE["height"])
    return colour.resize(size, Image.LANCZOS), mask.resize(size, Image.LANCZOS)


def character_picture(c, expression):
    fw, fh = FIGURE["width"], FIGURE["height"]
    bx, bw, bh, bsx, bsy = FIGURE["blink"]
    mx, mw, mh, msx, msy = FIGURE["mouth"]
    extra = max(3 * bh, 3 * mh)
    colour, mask = draw_figure(c, expression, 0, 0)
    picture = Image.new("RGB", (fw * 2, fh + extra), (0, 0, 0))
    picture.paste(colour, (0, 0))
    picture.paste(Image.merge("RGB", (mask, mask, mask)), (fw, 0))
    for k in range(3):
        eyes, _ = draw_figure(c, expression, k, 0)
        picture.paste(eyes.crop((bsx, bsy, bsx + bw, bsy + bh)), (bx, fh + k * bh))
        mouth, _ = draw_figure(c, expression, 0, k)
        picture.paste(mouth.crop((msx, msy, msx + mw, msy + mh)), (mx, fh + k * mh))
    # The frames carry a full mask too, so a viewer of the sheet sees what will be drawn.
    picture.paste(Image.new("RGB", (fw, extra), (255, 255, 255)), (fw, fh))
    return picture


# ---------------------------------------------------------------- CGs

def figure_on(img, c, expression, x, y, scale=1.0, eyes=0, mouth=0):
    colour, mask = draw_figure(c, expression, eyes, mouth)
    if scale != 1.0:
        size = (int(colour.width * scale), int(colour.height * scale))
        colour, mask = colour.resize(size, Image.LANCZOS), mask.resize(size, Image.LANCZOS)
    img.paste(colour, (x, y), mask)


def petals(img, seed, count=60):
    d = ImageDraw.Draw(img)
    rng = random.Random(seed)
    for _ in range(count):
        x, y = rng.randrange(W), rng.randrange(H)
        r = rng.randrange(3, 7)
        d.ellipse([x - r, y - r // 2, x + r, y + r // 2], fill=(250, 200, 215))


def snow(img, seed, count=120):
    d = ImageDraw.Draw(img)
    rng = random.Random(seed)
    for _ in range(count):
        x, y = rng.randrange(W), rng.randrange(H)
        r = rng.choice((1, 2, 2, 3))
        d.ellipse([x - r, y - r, x + r, y + r], fill=(245, 248, 255))


def ev_sea(variant):
    img = bg_sea("e")
    figure_on(img, "mina", "b" if variant == 0 else "a", 90, 160, 0.85)
    figure_on(img, "sora", "a" if variant == 0 else "b", 450, 150, 0.85)
    d = ImageDraw.Draw(img)
    if variant == 1:  # the photograph: a white frame and the shutter's flash
        d.rectangle([10, 10, W - 10, H - 10], outline=(255, 255, 255), width=14)
    return soften(img, 0.5)


def ev_mina(variant):
    img = bg_shrine("d").resize((W, H))
    figure_on(img, "mina", "b" if variant != 1 else "c", 180, 40, 1.3, mouth=1 if variant == 2 else 0)
    petals(img, 90 + variant, 90)
    return soften(img, 0.5)


def ev_sora(variant):
    img = bg_lighthouse("n").crop((0, 0, W, H))
    figure_on(img, "sora", "a" if variant == 0 else "b", 230, 60, 1.25, eyes=2 if variant == 0 else 0,
              mouth=2 if variant == 0 else 0)
    snow(img, 95 + variant, 160)
    return soften(img, 0.5)


def with_sea_glint_frames(img):
    """Adds three 200 x 40 frames of glittering water under the picture for its loop animation."""
    out = Image.new("RGB", (W, H + 120))
    out.paste(img, (0, 0))
    d = ImageDraw.Draw(out)
    src = img.crop((300, 330, 500, 370))
    for k in range(3):
        out.paste(src, (0, H + k * 40))
        rng = random.Random(400 + k)
        for _ in range(16):
            x, y = rng.randrange(200), H + k * 40 + rng.randrange(40)
            d.line([(x, y), (x + rng.randrange(6, 18), y)], fill=(255, 230, 180))
    return out


# ---------------------------------------------------------------- sheets

GALLERY = ["ev_sea30", "ev_mina10", "ev_sora20"]  # gallery entries in define-file order
REPLAYS = ["ev_sea30", "ev_mina10", "ev_sora20"]  # the picture that stands for replay scene n


def sheet(names, cgs, rows):
    img = Image.new("RGB", (640, 120 * rows), (24, 24, 32))
    for i, name in enumerate(names):
        thumb = cgs[name].crop((0, 0, W, H)).resize((160, 120), Image.LANCZOS)
        img.paste(thumb, (160 * (i % 4), 120 * (i // 4)))
    return img


def blank_sheet(rows):
    return Image.new("RGB", (640, 120 * rows), (24, 24, 32))


def pictures():
    out = {}
    for place, times in (("station", "de"), ("street", "de"), ("shrine", "de"), ("sea", "den"),
                         ("lighthouse", "en"), ("school", "de"), ("library", "d"), ("room", "dn")):
        for t in times:
            out[f"bg_{place}_{t}"] = globals()[f"bg_{place}"](t)
    out["bg_sea_e"] = with_sea_glint_frames(out["bg_sea_e"])
    for c in CHARACTERS:
        for e in EXPRESSIONS:
            out[f"ch_{c}_{e}"] = character_picture(c, e)
    cgs = {"ev_sea30": ev_sea(0), "ev_sea31": ev_sea(1), "ev_mina10": ev_mina(0),
           "ev_mina11": ev_mina(1), "ev_mina12": ev_mina(2), "ev_sora20": ev_sora(0),
           "ev_sora21": ev_sora(1)}
    out.update(cgs)
    out["p_cgtn01"] = sheet(GALLERY, cgs, 3)
    for page in range(2, 14):
        out[f"p_cgtn{page:02d}"] = blank_sheet(3)
    out["p_metn01"] = sheet(REPLAYS, cgs, 2)
    for page in range(2, 9):
        out[f"p_metn{page:02d}"] = blank_sheet(2)
    out["mask_window"] = mask_window()
    out["pef_story"] = pef_story()
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, img in pictures().items():
        path = os.path.join(out_dir, name + ".png")
        img.save(path + ".part.png")
        os.replace(path + ".part.png", path)


if __name__ == "__main__":
    main()
