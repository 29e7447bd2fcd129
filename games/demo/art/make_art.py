#!/usr/bin/env python3
"""Draws the demo's start-up and title pictures and the small system sheets.

`make_art.py OUTDIR [NAME...]` writes plogo, pwarn, p_title_trial, p_title_a, p_title_b,
p_MsgBox20, anime_cursor, p_volume, ef_snow, p_roses, p_rosel, pef_clo and pef_cir as PNGs.
A few colours are fixed points the engine's tests look at (the logo's ground, the trial title's
panel, sky and ground, the button faces); they come from artlib's palette.
"""
import math
import sys

from PIL import Image, ImageDraw, ImageFilter

import artlib as a

LOGO_GROUND = (16, 20, 48)
WARNING_FRAME = (200, 200, 200)
BADGE = (200, 150, 40)

TRIAL_BUTTONS = [  # screen position, normal and highlighted source, labels
    ((288, 406), (440, 600), (440, 776), "はじめから", "NEW GAME"),
    ((288, 466), (440, 644), (440, 820), "設定", "CONFIG"),
    ((538, 466), (440, 732), (440, 908), "終了", "QUIT"),
]
TITLE_BUTTONS = [("はじめから", "NEW GAME"), ("ロード", "LOAD"), ("CGギャラリー", "GALLERY"),
                 ("回想", "REPLAY"), ("音楽鑑賞", "MUSIC"), ("設定", "CONFIG"), ("終了", "QUIT")]
GAME_TITLE = "風見町の三日間"
GAME_SUBTITLE = "KESTRA DEMO  ·  THREE DAYS IN KAZAMI"


def kestrel(d, cx, cy, scale, colour):
    """A kestrel gliding, wings spread: the maker's mark."""
    pts = [(0, -30), (10, -18), (70, -34), (120, -20), (60, -4), (16, 6), (12, 40), (0, 52),
           (-12, 40), (-16, 6), (-60, -4), (-120, -20), (-70, -34), (-10, -18)]
    d.polygon([(cx + x * scale, cy + y * scale) for x, y in pts], fill=colour)


def logo():
    img = a.canvas(800, 600, LOGO_GROUND)
    d = ImageDraw.Draw(img)
    glow = Image.new("L", (800, 600), 0)
    ImageDraw.Draw(glow).ellipse([310, 225, 490, 330], fill=90)
    glow = glow.filter(ImageFilter.GaussianBlur(18))
    img.paste(Image.new("RGB", (800, 600), (60, 60, 110)), (0, 0), glow)
    kestrel(d, 400, 270, 1.4, (230, 200, 140))
    a.text(img, (400, 420), "KESTRA", 58, (240, 220, 170), face="mincho", anchor="mm")
    a.text(img, (400, 470), "ケストラ　ソフトウェア", 18, (190, 180, 160), anchor="mm")
    a.text(img, (400, 500), "presents", 13, (140, 140, 170), face="gothic", anchor="mm")
    return img


def warning():
    img = a.canvas(800, 600)
    a.frame(img, (100, 150, 700, 450), WARNING_FRAME, 4, 0)
    a.text(img, (400, 200), "ご注意", 26, (240, 200, 60), face="pmincho", anchor="mm")
    a.text(img, (400, 228), "NOTICE", 11, (170, 150, 90), face="gothic", anchor="mm")
    lines = ["この物語はフィクションです。",
             "登場する人物・団体・地名は架空のものです。",
             "長く遊ぶときは、ときどき休憩をとってください。"]
    for k, s in enumerate(lines):
        a.text(img, (400, 276 + 34 * k), s, 18, (230, 230, 230), anchor="mm")
    a.text(img, (400, 400), "This story is fiction. Please take breaks while you play.", 12,
           (150, 150, 150), face="gothic", anchor="mm")
    return img


def town_skyline(img, y_ground, colour, lights=True, seed=5):
    """Roofs, a lighthouse and the sea line along the bottom of a title picture."""
    d = ImageDraw.Draw(img)
    x = 0
    k = 0
    while x < 800:
        w = 30 + (k * 37 + seed * 11) % 50
        h = 20 + (k * 53 + seed * 7) % 60
        d.rectangle([x, y_ground - h, x + w - 3, y_ground], fill=colour)
        d.polygon([(x - 2, y_ground - h), (x + w // 2, y_ground - h - 14), (x + w, y_ground - h)],
                  fill=colour)
        if lights:
            for j in range(2):
                wx, wy = x + 6 + j * 12, y_ground - h + 10
                if (k + j) % 3:
                    d.rectangle([wx, wy, wx + 4, wy + 5], fill=(230, 190, 110))
        x += w
        k += 1
    d.rectangle([700, y_ground - 130, 716, y_ground], fill=colour)  # the lighthouse
    d.polygon([(694, y_ground - 130), (708, y_ground - 148), (722, y_ground - 130)], fill=colour)


def title_art(img, y0=0, moon=True):
    """The night town both title menus stand on: sky, moon, roofs and ground."""
    a.night_sky(img, y0, 600, stars=70)
    d = ImageDraw.Draw(img)
    if moon:
        d.ellipse([560, y0 + 60, 630, y0 + 130], fill=(250, 240, 200))
        d.ellipse([578, y0 + 54, 642, y0 + 118], fill=a.mix(a.NIGHT, a.DUSK, 0.12))
    town_skyline(img, y0 + 520, (22, 26, 44))
    d.rectangle([0, y0 + 520, 799, y0 + 599], fill=a.GROUND)


def title_plate(img, box):
    x0, y0, x1, y1 = box
    a.panel(img, box, a.PANEL, a.GOLD, 4, 3)
    # The title sits low in the plate and the subtitle high, so the plate's middle row stays
    # plain panel colour.
    a.text(img, ((x0 + x1) // 2, y0 + 16), GAME_SUBTITLE, 12, a.GOLD, face="gothic", anchor="mm")
    a.text(img, ((x0 + x1) // 2, y1 - 34), GAME_TITLE, 40, (250, 240, 220), face="pmincho",
           anchor="mm", shadow=(10, 10, 30))


def cut_button(clean, x, y, w, h, jp, en, lit, size=None):
    s = clean.crop((x, y, x + w, y + h))
    a.button(s, 0, 0, w, h, jp, en, lit=lit, size=size)
    return s


def badge(img, cx, cy):
    """The mark of a finished story: a gold medal with a star and a ribbon saying CLEAR."""
    d = ImageDraw.Draw(img)
    d.polygon([(cx - 22, cy + 20), (cx - 34, cy + 52), (cx - 18, cy + 46), (cx - 8, cy + 60),
               (cx, cy + 26)], fill=(170, 50, 60))
    d.polygon([(cx + 22, cy + 20), (cx + 34, cy + 52), (cx + 18, cy + 46), (cx + 8, cy + 60),
               (cx, cy + 26)], fill=(170, 50, 60))
    d.ellipse([cx - 36, cy - 36, cx + 36, cy + 36], fill=BADGE, outline=(250, 220, 130), width=3)
    star = []
    for k in range(10):
        r = 22 if k % 2 == 0 else 9
        ang = -math.pi / 2 + k * math.pi / 5
        star.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    d.polygon(star, fill=(255, 236, 160))
    a.text(img, (cx + 48, cy - 8), "CLEAR", 22, (250, 230, 160), face="gothic", anchor="lm",
           shadow=(20, 20, 40), bold=True)
    a.text(img, (cx + 50, cy + 18), "物語を見届けました", 13, (230, 220, 200), anchor="lm",
           shadow=(20, 20, 40))


def title_trial():
    img = a.canvas(800, 952)
    title_art(img)
    title_plate(img, (120, 120, 680, 224))
    clean = img.copy()
    for (x, y), normal, lit, jp, en in TRIAL_BUTTONS:
        img.paste(cut_button(clean, x, y, 244, 44, jp, en, False, 18), normal)
        img.paste(cut_button(clean, x, y, 244, 44, jp, en, True, 18), lit)
        img.paste(img.crop(normal + (normal[0] + 244, normal[1] + 44)), (x, y))
    # The unused button cells stay plain background.
    img.paste(clean.crop((288, 526, 532, 570)), (440, 688))
    img.paste(clean.crop((288, 526, 532, 570)), (440, 864))
    # The completion mark is copied over the menu's top left 440x290: that corner as it is,
    # with the badge in the sky above the title plate.
    mark = img.crop((0, 0, 440, 290))
    badge(mark, 56, 54)
    img.paste(mark, (0, 600))
    return img


def title_a():
    """The opening: the town wakes from black, the moon rises, the title fades in, and the last
    frame is the title menu's own picture."""
    frames = 11
    img = a.canvas(800, 600 * frames)
    final = a.canvas(800, 600)
    title_art(final)
    title_plate(final, (60, 50, 420, 150))
    for f in range(frames):
        t = f / (frames - 1)
        frame = a.canvas(800, 600)
        a.vgradient(frame, (0, 0, 800, 600), a.mix(a.BLACK, a.NIGHT, t), a.mix(a.BLACK, a.DUSK, t))
        d = ImageDraw.Draw(frame)
        # The moon is up where the menu has it by the time the menu starts to fade in.
        rise = min(1.0, t / 0.6)
        my = 60 + 240 * (1 - rise)
        sky_there = a.mix(a.BLACK, a.mix(a.NIGHT, a.DUSK, 0.12 + 0.3 * (1 - rise)), t)
        d.ellipse([560, my, 630, my + 70], fill=a.mix((60, 60, 60), (250, 240, 200), rise))
        d.ellipse([578, my - 6, 642, my + 58], fill=sky_there)
        town_skyline(frame, 520 + int(40 * (1 - rise)), (22, 26, 44), lights=f > 4)
        d.rectangle([0, 520 + int(40 * (1 - rise)), 799, 599], fill=a.GROUND)
        if f >= 6:
            frame = Image.blend(frame, final, (f - 5) / 5)
        img.paste(frame, (0, 600 * f))
    return img


def title_b():
    img = a.canvas(800, 832)
    title_art(img)
    title_plate(img, (60, 50, 420, 150))
    clean = img.copy()
    for i, (jp, en) in enumerate(TITLE_BUTTONS):
        x, y = 583 - 40 * i, 174 + 60 * i
        sx, sy = (i % 4) * 195, 600 + (i // 4) * 58
        img.paste(cut_button(clean, x, y, 195, 58, jp, en, False, 20), (sx, sy))
        img.paste(cut_button(clean, x, y, 195, 58, jp, en, True, 20), (sx, sy + 116))
        img.paste(img.crop((sx, sy, sx + 195, sy + 58)), (x, y))
    return img


def msgbox():
    """The yes/no box: face and shadow with their masks, the two buttons with a normal and a
    highlighted mask, and the blank scratch area the screens compose into at (260, 0)."""
    img = a.canvas(500, 564)
    a.rounded(img, (0, 0, 240, 130), 8, a.PANEL, a.GOLD, 2)
    ImageDraw.Draw(img).line([(14, 18), (226, 18)], fill=(90, 90, 140))
    a.grey_mask(img, (0, 130, 240, 260),
                lambda d, w, h: d.rounded_rectangle([0, 0, w - 1, h - 1], 8, fill=255))
    # The shadow is drawn at the face's own position, so its offset lives in the picture.
    a.grey_mask(img, (0, 390, 240, 520),
                lambda d, w, h: d.rounded_rectangle([6, 6, w - 1, h - 1], 8, fill=120), blur=2)
    for k, jp in enumerate(["はい", "いいえ"]):
        y = 520 + 22 * k
        ImageDraw.Draw(img).rectangle([0, y, 65, y + 21], fill=a.GOLD)
        a.text(img, (33, y + 11), jp, 14, a.INK, anchor="mm")
        a.grey_mask(img, (66, y, 132, y + 22),
                    lambda d, w, h: d.rounded_rectangle([0, 0, w - 1, h - 1], 3, fill=150))
        a.grey_mask(img, (132, y, 198, y + 22),
                    lambda d, w, h: d.rounded_rectangle([0, 0, w - 1, h - 1], 3, fill=255))
    return img


def wait_cursor():
    """Eight 22x22 frames of a small arrow bobbing down and up; their masks 176 pixels right."""
    img = a.canvas(352, 22)
    d = ImageDraw.Draw(img)
    for k in range(8):
        dy = [0, 1, 2, 3, 4, 3, 2, 1][k]
        for part, colour, edge in ((0, (255, 220, 140), (150, 90, 40)), (176, a.WHITE, a.WHITE)):
            x = 22 * k + part
            tri = [(x + 3, 4 + dy), (x + 18, 4 + dy), (x + 10.5, 14 + dy)]
            d.polygon(tri, fill=colour, outline=edge)
            d.rectangle([x + 6, 17 + dy // 2, x + 15, 18 + dy // 2], fill=colour)
    return img


def volume_gauge():
    """Labels for the voice (upper) and music (lower) bars, a full and an empty bar, all on
    the magenta key; the text is drawn without smoothing so no pixel half-matches the key."""
    img = a.canvas(512, 64, a.KEY)
    d = ImageDraw.Draw(img)
    d.fontmode = "1"
    for row, jp, en in ((0, "ボイス", "VOICE"), (32, "ＢＧＭ", "MUSIC")):
        d.rounded_rectangle([4, row + 4, 107, row + 27], 5, fill=(30, 34, 72), outline=a.EDGE)
        d.text((12, row + 16), jp, font=a.font(14), fill=(240, 240, 240), anchor="lm")
        d.text((102, row + 17), en, font=a.font(9, "gothic"), fill=a.GOLD, anchor="rm")
    d.rectangle([112, 8, 511, 23], fill=(250, 200, 90))
    d.rectangle([112, 8, 511, 10], fill=(255, 230, 160))
    d.rectangle([112, 40, 511, 55], fill=(60, 60, 80))
    d.rectangle([112, 40, 511, 41], fill=(40, 40, 56))
    return img


def snow():
    """Small flake (16,0) with its mask at (0,0); large flake (16,16), mask (0,16)."""
    img = a.canvas(32, 32)
    d = ImageDraw.Draw(img)
    d.ellipse([4, 4, 11, 11], fill=a.WHITE)
    d.ellipse([20, 4, 27, 11], fill=(240, 244, 255))
    d.ellipse([1, 17, 14, 30], fill=(160, 160, 160))
    d.ellipse([4, 20, 11, 27], fill=a.WHITE)
    d.ellipse([17, 17, 30, 30], fill=(235, 240, 255))
    return img


def petals(cell):
    """Fourteen frames of a petal tumbling: colour in the top row, its mask below."""
    img = a.canvas(14 * cell, 2 * cell)
    d = ImageDraw.Draw(img)
    for k in range(14):
        turn = math.pi * k / 14
        rx = max(1.0, cell * 0.42 * abs(math.cos(turn)))
        ry = cell * 0.34
        cx, cy = k * cell + cell / 2, cell / 2
        tilt = math.sin(turn) * 0.6
        pts = []
        for j in range(16):
            t = 2 * math.pi * j / 16
            x, y = rx * math.cos(t), ry * math.sin(t) * (1 - 0.25 * math.cos(t))
            pts.append((x * math.cos(tilt) - y * math.sin(tilt),
                        x * math.sin(tilt) + y * math.cos(tilt)))
        d.polygon([(cx + x, cy + y) for x, y in pts], fill=(245, 160, 185))
        d.polygon([(cx + x * 0.5, cy + y * 0.5) for x, y in pts], fill=(250, 200, 215))
        d.polygon([(cx + x, cy + cell + y) for x, y in pts], fill=(230, 230, 230))
    return img


def pattern(level_of):
    """A wipe pattern: each pixel's blue value 0..31 is the step at which it turns over; red and
    green repeat the level brighter only so the picture can be looked at."""
    img = Image.new("RGB", (800, 600))
    data = bytearray(800 * 600 * 3)
    for y in range(600):
        for x in range(800):
            level = max(0, min(31, int(level_of(x + 0.5, y + 0.5))))
            i = 3 * (y * 800 + x)
            data[i:i + 3] = bytes((level * 8, level * 8, level))
    img.frombytes(bytes(data))
    return img


def clock_hand(x, y):
    # Clockwise from twelve o'clock around the centre.
    return (math.atan2(x - 400, 300 - y) % (2 * math.pi)) / (2 * math.pi) * 32


def growing_circle(x, y):
    return math.hypot(x - 400, y - 300) / 500 * 32


PICTURES = {
    "plogo": logo,
    "pwarn": warning,
    "p_title_trial": title_trial,
    "p_title_a": title_a,
    "p_title_b": title_b,
    "p_MsgBox20": msgbox,
    "anime_cursor": wait_cursor,
    "p_volume": volume_gauge,
    "ef_snow": snow,
    "p_roses": lambda: petals(16),
    "p_rosel": lambda: petals(24),
    "pef_clo": lambda: pattern(clock_hand),
    "pef_cir": lambda: pattern(growing_circle),
}

if __name__ == "__main__":
    a.main(PICTURES, sys.argv)
