#!/usr/bin/env python3
"""Draws the message window sheets, the backlog sheet and the choice bands.

`make_window_art.py OUTDIR [NAME...]` writes p_message, p_message2, p_message3 (window styles
0..2), p_message_log and p_select. The window picture keeps clear of pure white and of the wait
cursor's orange: the message text is white, and the engine's tests find text and cursor by
those colours.
"""
import sys

from PIL import ImageDraw

import artlib as a

# Window styles: frame face, frame edge, plate, button face.
STYLES = {
    "p_message": ((34, 40, 92), (150, 164, 214), (58, 66, 128), (232, 214, 168)),
    "p_message2": ((92, 36, 56), (228, 170, 150), (128, 58, 78), (240, 206, 186)),
    "p_message3": ((26, 66, 48), (170, 220, 170), (44, 96, 70), (214, 236, 196)),
}
# The menu bar, left to right as the game screen uses its buttons 0..7.
MENU = ["セーブ", "ロード", "スキップ", "ログ", "オート", "ボイス", "設定", "タイトル"]

# The panel is 800x180 on screen at (0, 420); in the sheet its rows are 0..180.
FRAME = (14, 18, 786, 176)  # keeps the screen's corners (2..12, 425..597) clear
PLATE = (22, 26, 232, 62)   # the speaker's name starts at (32, 34) in 20-px type
STRIP = (237, 32, 772, 60)  # copied from the built panel behind the buttons


def window_picture(img, face, edge, plate):
    """The frame and its decoration, drawn in the left 800x180."""
    x0, y0, x1, y1 = FRAME
    a.rounded(img, FRAME, 12, face, edge, 3)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([x0 + 6, y0 + 6, x1 - 7, y1 - 7], 8, outline=a.mix(face, edge, 0.45))
    a.rounded(img, PLATE, 8, plate, edge, 2)
    # A slim rule under the name plate, and a quiet diamond at each end of the text area.
    d.line([(PLATE[2] + 10, 44), (STRIP[0] - 6, 44)], fill=a.mix(face, edge, 0.6), width=1)
    for cx in (x0 + 14, x1 - 14):
        d.polygon([(cx, y1 - 22), (cx + 5, y1 - 17), (cx, y1 - 12), (cx - 5, y1 - 17)],
                  fill=edge)
    a.rounded(img, (STRIP[0], STRIP[1] - 2, STRIP[2], STRIP[3] + 2), 6, a.mix(face, a.BLACK, 0.4),
              a.mix(face, edge, 0.5), 1)


def frame_mask(d, w, h):
    """Where the window picture is opaque: the border lines, the plate and the button strip."""
    x0, y0, x1, y1 = FRAME
    # Inside the frame the window's face is laid thinly over the see-through panel, which
    # gives the glass its colour.
    d.rounded_rectangle([x0, y0, x1 - 1, y1 - 1], 12, fill=90, outline=255, width=3)
    d.rounded_rectangle([x0 + 6, y0 + 6, x1 - 7, y1 - 7], 8, outline=200)
    d.rounded_rectangle([PLATE[0], PLATE[1], PLATE[2] - 1, PLATE[3] - 1], 8, fill=235)
    d.line([(PLATE[2] + 10, 44), (STRIP[0] - 6, 44)], fill=200, width=1)
    for cx in (x0 + 14, x1 - 14):
        d.polygon([(cx, y1 - 22), (cx + 5, y1 - 17), (cx, y1 - 12), (cx - 5, y1 - 17)], fill=255)
    d.rounded_rectangle([STRIP[0], STRIP[1] - 2, STRIP[2] - 1, STRIP[3] + 1], 6, fill=230)


def panel_shape(d, w, h):
    """The see-through colour panel behind the text: the inside of the frame."""
    x0, y0, x1, y1 = FRAME
    d.rounded_rectangle([x0 + 2, y0 + 2, x1 - 3, y1 - 3], 11, fill=255)


def button_masks(img):
    """Menu button k's label mask (normal) at (65(k+1), 180), highlighted at (585 + 65k, 180).
    The button face (0,180)-(65,202) shows through: dim body, bright label; lit, both brighter."""
    for k, jp in enumerate(MENU):
        for x, body, ink in ((65 * (k + 1), 90, 240), (585 + 65 * k, 175, 255)):
            def draw(d, w, h, body=body, ink=ink, jp=jp):
                d.rounded_rectangle([0, 0, w - 1, h - 1], 5, fill=body)
                d.rounded_rectangle([0, 0, w - 1, h - 1], 5, outline=min(255, body + 60))
                d.text((w // 2, h // 2), jp, font=a.font(a.fit_size(jp, 13, w - 8)), fill=ink,
                       anchor="mm")
            a.grey_mask(img, (x, 180, x + 65, 202), draw)


def message_sheet(name):
    face, edge, plate, button = STYLES[name]
    img = a.canvas(2400, 606)
    window_picture(img, face, edge, plate)
    a.grey_mask(img, (800, 0, 1600, 180), frame_mask)
    a.grey_mask(img, (1600, 0, 2400, 180), panel_shape)
    a.vgradient(img, (0, 180, 65, 202), a.lighter(button, 20), a.mix(button, a.BLACK, 0.25))
    button_masks(img)
    return img


# ---- Backlog ----

LOG_TRACK = (60, 60, 64)


def log_strip(img, x, lit):
    """A 30-wide strip that reads right cut to any height around row 1025: the thumb is a crop
    of it, so it is uniform along its length with a grip at the middle."""
    body = (120, 132, 196) if not lit else a.GOLD
    side = a.mix(body, a.BLACK, 0.35)
    d = ImageDraw.Draw(img)
    d.rectangle([x + 5, 800, x + 24, 1250], fill=body)
    d.rectangle([x + 5, 800, x + 6, 1250], fill=side)
    d.rectangle([x + 23, 800, x + 24, 1250], fill=side)
    for k in (-4, 0, 4):
        d.line([(x + 10, 1025 + k), (x + 19, 1025 + k)], fill=a.mix(body, a.WHITE, 0.5))


def message_log():
    img = a.canvas(800, 1280)
    # Header and footer bands with their masks: a soft fade into the dimmed screen.
    a.vgradient(img, (0, 600, 800, 650), (40, 46, 100), (22, 24, 56))
    ImageDraw.Draw(img).line([(0, 648), (799, 648)], fill=a.GOLD)
    a.text(img, (30, 625), "バックログ", 22, a.WHITE, face="pmincho", anchor="lm", shadow=a.BLACK)
    a.text(img, (150, 628), "BACKLOG", 12, a.GOLD, face="gothic", anchor="lm")
    a.text(img, (770, 626), "スピーカーを押すと声をもう一度", 13, a.PALE, anchor="rm")
    a.grey_mask(img, (0, 650, 800, 700), lambda d, w, h: [
        d.line([(0, y), (w, y)], fill=int(235 - 60 * max(0, y - 40) / 10)) for y in range(h)])
    a.vgradient(img, (0, 700, 800, 750), (22, 24, 56), (40, 46, 100))
    ImageDraw.Draw(img).line([(0, 701), (799, 701)], fill=a.GOLD)
    a.text(img, (30, 726), "ホイール・↑↓でさかのぼり　右クリックで戻る", 14, a.PALE,
           anchor="lm")
    a.text(img, (440, 727), "WHEEL OR ARROWS TO SCROLL", 10, a.GOLD, face="gothic", anchor="lm")
    a.grey_mask(img, (0, 750, 800, 800), lambda d, w, h: [
        d.line([(0, y), (w, y)], fill=int(235 - 60 * max(0, 10 - y) / 10)) for y in range(h)])
    # The scrollbar: the strip (also the normal thumb), the lit thumb, and the groove, which is
    # both the track's mask on opening and the track image once the thumb is drawn.
    log_strip(img, 0, False)
    log_strip(img, 30, True)
    a.grey_mask(img, (60, 800, 90, 1251), lambda d, w, h: (
        d.rectangle([3, 0, 26, h - 1], fill=LOG_TRACK[0]),
        d.rectangle([3, 0, 4, h - 1], fill=100),
        d.rectangle([25, 0, 26, h - 1], fill=100)))
    # The voice icon and its masks, normal and highlighted.
    d = ImageDraw.Draw(img)

    def speaker(dr, ox, fill):
        dr.rectangle([ox + 3, 8, ox + 7, 14], fill=fill)
        dr.polygon([(ox + 7, 8), (ox + 13, 3), (ox + 13, 19), (ox + 7, 14)], fill=fill)
        dr.arc([ox + 11, 6, ox + 19, 16], -60, 60, fill=fill, width=2)
    img.paste(a.canvas(22, 22, (60, 66, 120)), (90, 800))
    sub = img.crop((90, 800, 112, 822))
    speaker(ImageDraw.Draw(sub), 0, a.GOLD)
    img.paste(sub, (90, 800))
    a.grey_mask(img, (112, 800, 134, 822), lambda dr, w, h: (
        dr.rounded_rectangle([0, 0, w - 1, h - 1], 4, fill=110), speaker(dr, 0, 200)))
    a.grey_mask(img, (134, 800, 156, 822), lambda dr, w, h: (
        dr.rounded_rectangle([0, 0, w - 1, h - 1], 4, fill=200), speaker(dr, 0, 255)))
    # The return button, normal and lit, and its mask.
    a.button(img, 226, 838, 182, 34, "戻る", "BACK", size=16)
    a.button(img, 226, 872, 182, 34, "戻る", "BACK", lit=True, size=16)
    a.grey_mask(img, (226, 1246, 408, 1280),
                lambda dr, w, h: dr.rounded_rectangle([0, 0, w - 1, h - 1], 6, fill=255))
    return img


def select_band():
    """Choice bands: the hovered line's band, the mask both share, a line not hovered. Both
    dark, so grey and white 30-px text on them read well."""
    img = a.canvas(2400, 72)
    a.vgradient(img, (0, 14, 800, 58), (120, 74, 52), (78, 42, 44))
    d = ImageDraw.Draw(img)
    d.line([(0, 15), (799, 15)], fill=a.GOLD)
    d.line([(0, 56), (799, 56)], fill=a.GOLD)
    a.vgradient(img, (1600, 14, 2400, 58), (36, 42, 96), (20, 24, 62))
    d.line([(1600, 15), (2399, 15)], fill=(100, 110, 170))
    d.line([(1600, 56), (2399, 56)], fill=(100, 110, 170))

    def fade(dr, w, h):
        for x in range(w):
            edge = min(x, w - 1 - x) / 120
            level = int(215 * max(0.0, min(1.0, edge)))
            dr.line([(x, 14), (x, 57)], fill=level)
    a.grey_mask(img, (800, 0, 1600, 72), fade)
    return img


PICTURES = {
    "p_message": lambda: message_sheet("p_message"),
    "p_message2": lambda: message_sheet("p_message2"),
    "p_message3": lambda: message_sheet("p_message3"),
    "p_message_log": message_log,
    "p_select": select_band,
}

if __name__ == "__main__":
    a.main(PICTURES, sys.argv)
