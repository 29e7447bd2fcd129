#!/usr/bin/env python3
"""Draws the demo game's system pictures: `make_art.py OUTDIR` writes NAME.png files there.

Everything is drawn from code, so the art is ours and small. The build runs this script and turns
each PNG into a .cwp member of cg/v2_gra.pck (games/demo/CMakeLists.txt).
"""
import math
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.rows = [bytearray(bytes(colour) * w) for _ in range(h)]

    def span(self, y, x0, x1, colour):
        if y < 0 or y >= self.h:
            return
        x0, x1 = max(0, x0), min(self.w, x1)
        if x1 > x0:
            self.rows[y][3 * x0:3 * x1] = bytes(colour) * (x1 - x0)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            self.span(y, x0, x1, colour)

    def frame(self, x0, y0, x1, y1, colour, t=2):
        self.rect(x0, y0, x1, y0 + t, colour)
        self.rect(x0, y1 - t, x1, y1, colour)
        self.rect(x0, y0, x0 + t, y1, colour)
        self.rect(x1 - t, y0, x1, y1, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        for y in range(int(cy - ry), int(cy + ry) + 1):
            dy = (y + 0.5 - cy) / ry
            if abs(dy) <= 1:
                dx = rx * math.sqrt(1 - dy * dy)
                self.span(y, int(round(cx - dx)), int(round(cx + dx)), colour)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            self.span(y, x0, x1, c)

    def triangle_right(self, x, y, size, colour):
        for k in range(size):
            half = k if k < size // 2 else size - k
            self.span(y + k, x, x + half, colour)

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(r) for r in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
NIGHT = (20, 24, 60)
DUSK = (170, 90, 110)


def button_icon(c, x, y, w, h, kind, colour):
    """A small mark that tells the buttons apart without text."""
    cx, cy = x + w // 2, y + h // 2
    if kind == "play":
        c.triangle_right(cx - 8, cy - 10, 20, colour)
    elif kind == "bars":
        for k in range(3):
            c.rect(cx - 14, cy - 9 + 7 * k, cx + 14, cy - 6 + 7 * k, colour)
    elif kind == "cross":
        for k in range(-9, 10):
            c.rect(cx + k - 2, cy + k, cx + k + 2, cy + k + 1, colour)
            c.rect(cx - k - 2, cy + k, cx - k + 2, cy + k + 1, colour)
    elif kind.startswith("dots"):
        n = int(kind[4:])
        for k in range(n):
            c.rect(cx - 7 * n + 14 * k + 2, cy - 5, cx - 7 * n + 14 * k + 12, cy + 5, colour)


def draw_button(c, x, y, w, h, kind, lit):
    face = (240, 200, 120) if lit else (50, 56, 100)
    edge = WHITE if lit else (150, 160, 210)
    mark = (60, 30, 20) if lit else (220, 225, 245)
    c.rect(x, y, x + w, y + h, face)
    c.frame(x, y, x + w, y + h, edge, 2)
    button_icon(c, x, y, w, h, kind, mark)


def sky(c, y0=0):
    c.vgradient(0, y0, 800, y0 + 600, NIGHT, DUSK)
    c.rect(0, y0 + 520, 800, y0 + 600, (30, 40, 30))
    for k in range(1, 41):  # k 0 would sit in the corner
        sx, sy = (k * 397 + k * k * 131) % 800, (k * k * 71 + k * 29) % 300
        c.rect(sx, y0 + sy, sx + 2, y0 + sy + 2, (230, 230, 200))


def logo():
    c = Canvas(800, 600, (16, 20, 48))
    # A kestrel's outline from two wings and a body.
    c.ellipse(400, 300, 40, 90, (230, 200, 140))
    for k in range(60):
        c.rect(400 - 40 - 3 * k, 260 + k, 400 - 30 - 3 * k, 266 + k, (200, 160, 100))
        c.rect(400 + 30 + 3 * k, 260 + k, 400 + 40 + 3 * k, 266 + k, (200, 160, 100))
    c.rect(300, 470, 500, 478, (230, 200, 140))
    return c


def warning():
    c = Canvas(800, 600, BLACK)
    c.frame(100, 150, 700, 450, (200, 200, 200), 4)
    c.rect(370, 190, 430, 200, (240, 200, 60))
    for k in range(5):
        c.rect(160, 240 + 36 * k, 640 - 40 * (k % 2), 252 + 36 * k, (160, 160, 160))
    return c


def title_trial():
    c = Canvas(800, 952, BLACK)
    sky(c)
    c.rect(120, 120, 680, 200, (40, 44, 90))
    c.frame(120, 120, 680, 200, (240, 200, 120), 3)
    # Button images: normal rows at y 600, 644, 688, 732; highlighted 176 lower.
    kinds = ["play", "bars", "dots2", "cross"]
    for k, kind in enumerate(kinds):
        draw_button(c, 440, 600 + 44 * k, 244, 44, kind, False)
        draw_button(c, 440, 776 + 44 * k, 244, 44, kind, True)
    # The badge shown once the story has been played to its end: (0,600)-(440,890).
    c.rect(0, 600, 440, 890, (30, 30, 60))
    c.ellipse(220, 745, 110, 110, (240, 200, 60))
    c.ellipse(220, 745, 80, 80, (200, 150, 40))
    return c


def title_a():
    frames = 11
    c = Canvas(800, 600 * frames, BLACK)
    for f in range(frames):
        y0 = 600 * f
        t = f / (frames - 1)
        top = tuple(int(a * t) for a in NIGHT)
        bottom = tuple(int(a * t) for a in DUSK)
        c.vgradient(0, y0, 800, y0 + 600, top, bottom)
        # The sun rises frame by frame.
        c.ellipse(400, y0 + 560 - 300 * t, 60, 60, (255, 200 + int(40 * t), 120))
        c.rect(0, y0 + 520, 800, y0 + 600, (30, 40, 30))
    return c


def title_b():
    c = Canvas(800, 832, BLACK)
    sky(c)
    c.ellipse(400, 260, 60, 60, (255, 240, 120))
    c.rect(60, 60, 360, 130, (40, 44, 90))
    c.frame(60, 60, 360, 130, (240, 200, 120), 3)
    for i in range(7):
        x, y = (i % 4) * 195, 600 + (i // 4) * 58
        draw_button(c, x, y, 195, 58, "dots%d" % (i + 1), False)
        draw_button(c, x, y + 116, 195, 58, "dots%d" % (i + 1), True)
    return c


def msgbox():
    c = Canvas(500, 564, BLACK)  # (260,0)-(500,130) is the screens' scratch area
    # Face and its mask.
    c.rect(0, 0, 240, 130, (40, 44, 90))
    c.frame(0, 0, 240, 130, (240, 200, 120), 3)
    c.rect(4, 130 + 4, 236, 260 - 4, WHITE)
    c.rect(0, 130, 240, 260, (200, 200, 200))
    c.rect(3, 133, 237, 257, WHITE)
    # Shadow, offset down and right, and its half-strength mask.
    c.rect(0, 260, 240, 390, BLACK)
    c.rect(6, 390 + 6, 240, 520, (110, 110, 110))
    # Yes and no buttons with a normal (x 66) and a highlighted (x 132) mask.
    for k, kind in enumerate(["play", "cross"]):
        y = 520 + 22 * k
        c.rect(0, y, 66, y + 22, (240, 200, 120))
        c.frame(0, y, 66, y + 22, WHITE, 1)
        button_icon(c, 0, y + 1, 66, 20, kind, (60, 30, 20))
        c.rect(66, y, 132, y + 22, (150, 150, 150))
        c.rect(132, y, 198, y + 22, WHITE)
    return c


def snow():
    c = Canvas(32, 32, BLACK)
    c.ellipse(8, 8, 3, 3, WHITE)       # small flake mask
    c.ellipse(24, 8, 3, 3, WHITE)      # small flake colour
    c.ellipse(8, 24, 6, 6, WHITE)      # large flake mask
    c.ellipse(24, 24, 6, 6, (235, 240, 255))
    return c


def petals(cell):
    c = Canvas(14 * cell, 2 * cell, BLACK)
    for k in range(14):
        # A petal turning: its width follows the frame.
        rx = max(1.0, (cell * 0.4) * abs(math.cos(math.pi * k / 14)))
        cx = k * cell + cell / 2
        c.ellipse(cx, cell / 2, rx, cell * 0.35, (240, 130, 160))
        c.ellipse(cx, cell + cell / 2, rx, cell * 0.35, WHITE)
    return c


def config_controls(c):
    """Control images below the page, shared by both pages:
    y 600: option button 182x34 off (x 0), on (182), off highlighted (364), on highlighted (546);
    y 634: slider bar 300x34 (x 0), knob 16x34 (x 300), highlighted bar (x 316);
    y 668: other page, defaults, back 182x34 (x 0, 182, 364); highlighted at y 702."""
    for k, (face, edge) in enumerate([((50, 56, 100), (150, 160, 210)), ((240, 200, 120), WHITE),
                                      ((80, 90, 150), WHITE), ((255, 225, 150), WHITE)]):
        c.rect(182 * k, 600, 182 * k + 182, 634, face)
        c.frame(182 * k, 600, 182 * k + 182, 634, edge, 2)
    for x0, lit in ((0, False), (316, True)):
        c.rect(x0, 634, x0 + 300, 668, (30, 34, 70))
        c.rect(x0, 648, x0 + 300, 654, (240, 200, 120) if lit else (150, 160, 210))
    c.rect(300, 634, 316, 668, WHITE)
    c.frame(300, 634, 316, 668, (60, 30, 20), 2)
    for y, lit in ((668, False), (702, True)):
        for k, kind in enumerate(["bars", "dots3", "cross"]):
            draw_button(c, 182 * k, y, 182, 34, kind, lit)


def config_page(bands, marks):
    c = Canvas(800, 826, BLACK)
    c.vgradient(0, 0, 800, 600, (24, 30, 70), (60, 40, 80))
    for y in bands:
        c.rect(30, y - 4, 770, y + 38, (36, 42, 86))
        c.frame(30, y - 4, 770, y + 38, (70, 80, 130), 1)
    for x, y, kind in marks:
        button_icon(c, x, y, 40, 34, kind, (220, 225, 245))
    config_controls(c)
    return c


def config_a():
    rows = [58 + 50 * k for k in range(9)]
    marks = [(60, y, "dots%d" % (k + 1)) for k, y in enumerate(rows)]
    return config_page(rows + [512], marks)


def config_b():
    rows = [108, 158, 208, 258, 308, 372]
    marks = [(60, y, "dots%d" % (k + 1)) for k, y in enumerate(rows[:4])]
    c = config_page(rows + [512], marks)
    # The font list: a panel and its up and down arrows (38x90 at y 736: up, down, then lit).
    c.rect(80, 414, 300, 482, (20, 24, 50))
    c.frame(80, 414, 300, 482, (150, 160, 210), 1)
    for k, lit in enumerate([False, False, True, True]):
        x = 38 * k
        c.rect(x, 736, x + 38, 826, (240, 200, 120) if lit else (50, 56, 100))
        c.frame(x, 736, x + 38, 826, WHITE, 1)
        up = k % 2 == 0
        for r in range(10):
            half = r if up else 9 - r
            c.span(776 + r, x + 19 - half, x + 19 + half, (60, 30, 20) if lit else WHITE)
    return c


def window_sample(colour):
    c = Canvas(160, 60, colour)
    c.frame(0, 0, 160, 60, WHITE, 2)
    return c


def wait_cursor():
    # Eight 22x22 frames of a small arrow bobbing down and up, their masks 176 pixels right.
    c = Canvas(352, 22, BLACK)
    for k in range(8):
        dy = [0, 1, 2, 3, 4, 3, 2, 1][k]
        for part, colour in ((0, (255, 220, 140)), (176, WHITE)):
            x = 22 * k + part
            for r in range(8):
                c.span(5 + dy + r, x + 3 + r, x + 19 - r, colour)
    return c


def volume_gauge():
    # Labels (a voice bubble and a note) and a full and an empty bar on magenta, the colour key.
    key = (255, 0, 255)
    c = Canvas(512, 64, key)
    c.ellipse(56, 16, 22, 11, (240, 240, 240))
    c.rect(44, 24, 50, 31, (240, 240, 240))
    c.ellipse(48, 54, 7, 5, (240, 240, 240))
    c.rect(53, 36, 56, 54, (240, 240, 240))
    c.rect(53, 36, 68, 39, (240, 240, 240))
    c.rect(112, 8, 512, 24, (250, 200, 90))
    c.frame(112, 8, 512, 24, WHITE, 1)
    c.rect(112, 40, 512, 56, (60, 60, 80))
    c.frame(112, 40, 512, 56, (150, 150, 170), 1)
    return c


def message_sheet(face, edge):
    """A message-window sheet: picture, tint mask and shape mask side by side, then the buttons."""
    c = Canvas(2400, 606, BLACK)
    c.rect(0, 0, 800, 180, face)
    c.frame(8, 8, 792, 172, edge, 3)
    c.rect(20, 14, 200, 40, tuple(min(255, v + 40) for v in face))  # the speaker-name plate
    c.rect(808, 8, 1592, 172, (170, 170, 170))  # tint strength inside the frame
    c.rect(1608, 8, 2392, 172, WHITE)  # the panel's shape
    # Window buttons: a face, eight label masks, eight highlighted label masks.
    c.rect(0, 180, 65, 202, (60, 66, 120))
    c.frame(0, 180, 65, 202, edge, 1)
    for k in range(8):
        for x0, lit in ((65 * (k + 1), False), (585 + 65 * (k + 1), True)):
            shade = WHITE if lit else (200, 200, 200)
            for d in range(k + 1):  # k + 1 bars tell the buttons apart
                bx = x0 + 8 + 6 * d
                c.rect(bx, 185, bx + 4, 197, shade)
    return c


def message_log():
    """The backlog's sheet: bands, scrollbar, voice icon and return button with their masks."""
    c = Canvas(800, 1280, BLACK)
    c.vgradient(0, 600, 800, 650, (40, 44, 90), (20, 22, 50))
    c.rect(0, 650, 800, 700, (200, 200, 200))
    c.vgradient(0, 700, 800, 750, (20, 22, 50), (40, 44, 90))
    c.rect(0, 750, 800, 800, (200, 200, 200))
    c.rect(0, 800, 30, 1251, (50, 56, 100))          # track
    c.rect(8, 1000, 22, 1050, (220, 225, 245))        # thumb, normal
    c.rect(30, 800, 60, 1251, (50, 56, 100))
    c.rect(38, 1000, 52, 1050, (240, 200, 120))       # thumb, hovered
    c.rect(60, 800, 90, 1251, WHITE)                  # track mask
    c.rect(90, 800, 112, 822, (240, 200, 120))        # voice icon
    c.triangle_right(96, 804, 14, (60, 30, 20))
    c.ellipse(123, 811, 9, 9, (170, 170, 170))        # icon mask
    c.ellipse(145, 811, 10, 10, WHITE)                # highlighted icon mask
    draw_button(c, 226, 838, 182, 34, "play", False)  # return button
    draw_button(c, 226, 872, 182, 34, "play", True)
    c.rect(226, 1246, 408, 1280, WHITE)               # its mask
    return c


def select_band():
    """Choice bands: hovered band, its alpha mask, the band of a line not hovered."""
    c = Canvas(2400, 72, BLACK)
    c.vgradient(0, 6, 800, 66, (250, 210, 130), (200, 120, 80))
    for x in range(800, 1600):
        # Opaque in the middle, fading out towards both ends.
        d = abs(x - 1200) / 400
        level = int(200 * max(0.0, min(1.0, (1 - d) * 3)))
        for y in range(6, 66):
            c.rows[y][3 * x:3 * x + 3] = bytes((level, level, level))
    c.vgradient(1600, 6, 2400, 66, (60, 66, 120), (30, 34, 80))
    return c


def pattern(level_of):
    """A wipe pattern: each pixel's blue value 0..31 is the step at which it turns over; red and
    green repeat the level brighter only so the picture can be looked at."""
    c = Canvas(800, 600, BLACK)
    for y in range(600):
        row = c.rows[y]
        for x in range(800):
            level = max(0, min(31, int(level_of(x + 0.5, y + 0.5))))
            row[3 * x:3 * x + 3] = bytes((level * 8, level * 8, level))
    return c


def clock_hand(x, y):
    # Clockwise from twelve o'clock around the centre.
    angle = math.atan2(x - 400, 300 - y) % (2 * math.pi)
    return angle / (2 * math.pi) * 32


def growing_circle(x, y):
    return math.hypot(x - 400, y - 300) / 500 * 32


PICTURES = {
    "pef_clo": lambda: pattern(clock_hand),
    "pef_cir": lambda: pattern(growing_circle),
    "plogo": logo,
    "pwarn": warning,
    "p_title_trial": title_trial,
    "p_title_a": title_a,
    "p_title_b": title_b,
    "p_MsgBox20": msgbox,
    "ef_snow": snow,
    "p_roses": lambda: petals(16),
    "p_rosel": lambda: petals(24),
    "p_config_a": config_a,
    "p_config_b": config_b,
    "p_window_a_sam": lambda: window_sample((40, 44, 90)),
    "p_window_b_sam": lambda: window_sample((90, 40, 60)),
    "p_window_c_sam": lambda: window_sample((30, 70, 50)),
    "anime_cursor": wait_cursor,
    "p_volume": volume_gauge,
    "p_message": lambda: message_sheet((30, 34, 80), (150, 160, 210)),
    "p_message2": lambda: message_sheet((80, 34, 50), (230, 170, 150)),
    "p_message3": lambda: message_sheet((24, 60, 40), (170, 220, 170)),
    "p_message_log": message_log,
    "p_select": select_band,
}

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: make_art.py OUTDIR [NAME...]")
    out = sys.argv[1]
    names = sys.argv[2:] or list(PICTURES)
    for name in names:
        PICTURES[name]().save(os.path.join(out, name + ".png"))
