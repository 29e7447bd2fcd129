#!/usr/bin/env python3
"""Draws the two settings pages and the three window-style samples.

`make_config_art.py OUTDIR [NAME...]` writes p_config_a, p_config_b, p_window_a_sam,
p_window_b_sam and p_window_c_sam. Each page is its background (0,0)-(800,600) with every row
labelled, and below it the control images the settings screen cuts (see games/demo/README.md):
  y 600  plain option images 182x34: off (x 0), on (182), off lit (364), on lit (546)
  y 634  slider bar 300x34 (x 0), knob 16x34 (x 300), lit bar (x 316)
  y 668  other page, defaults, back (x 0, 182, 364); lit at y 702
  y 736  font list up, down, up lit, down lit, 38x90 each (page B)
  y 826  page A: option button n's own labelled images, row 826 + 34n, same four states;
         page B: colour-set images 82x34 at row 826, window-style images 52x34 at row 860
"""
import sys

from PIL import ImageDraw

import artlib as a

ROW_PLATE = (36, 42, 86)
BOTTOM_X = (55, 320, 590)  # other page, defaults, back, at y 512
ROW_EDGE = (70, 80, 130)
OFF, ON, OFF_LIT, ON_LIT = range(4)
STATE_COLOURS = {  # face, edge, ink, gloss
    OFF: (a.FACE, a.EDGE, a.WHITE, (170, 180, 220)),
    ON: (a.GOLD, a.WHITE, a.INK, (110, 70, 40)),
    OFF_LIT: ((80, 90, 150), a.WHITE, a.WHITE, (200, 210, 240)),
    ON_LIT: ((255, 225, 150), a.WHITE, a.INK, (110, 70, 40)),
}

# Page A's option buttons by area: label and gloss. Areas 0/1, 2/3, 5/4 and 7/6 stand left and
# right in their rows.
OPTIONS = {
    0: ("フルスクリーン", "FULL"), 1: ("ウインドウ", "WINDOW"),
    2: ("あり", "ON"), 3: ("少なめ", "REDUCED"),
    4: ("既読のみ", "READ ONLY"), 5: ("すべて", "ALL"),
    6: ("止める", "STOP"), 7: ("続ける", "GO ON"),
}
PAGE_A_ROWS = [  # y, label, gloss, slider ends (or None)
    (58, "画面モード", "DISPLAY", None),
    (108, "画面効果", "TRANSITIONS", None),
    (158, "スキップ", "SKIP", None),
    (208, "選択肢の後", "AFTER A CHOICE", None),
    (258, "文字の速さ", "TEXT SPEED", ("遅い", "速い")),
    (308, "オートの間", "AUTO WAIT", ("長い", "短い")),
    (358, "BGM 音量", "MUSIC", ("小", "大")),
    (408, "ボイス音量", "VOICE", ("小", "大")),
    (458, "効果音音量", "SOUND", ("小", "大")),
]
PAGE_B_ROWS = [
    (108, "赤", "RED", ("弱", "強")),
    (158, "緑", "GREEN", ("弱", "強")),
    (208, "青", "BLUE", ("弱", "強")),
    (258, "濃さ", "OPACITY", ("薄", "濃")),
]
COLOUR_SETS = ["文字", "文字の影", "ログ文字", "ログの影", "窓の色", "背景"]
WINDOW_STYLES = [((34, 40, 92), (150, 164, 214)), ((92, 36, 56), (228, 170, 150)),
                 ((26, 66, 48), (170, 220, 170))]


def option_image(w, h, state, jp=None, en=None):
    face, edge, ink, gloss = STATE_COLOURS[state]
    img = a.canvas(w, h, ROW_PLATE)
    a.rounded(img, (0, 0, w, h), 5, face, edge, 2)
    if jp:
        a.label(img, (0, 0, w, h), jp, en, ink, gloss=gloss, size=16)
    return img


def row_plate(img, y, jp, en, ends=None):
    a.rounded(img, (30, y - 5, 770, y + 39), 6, ROW_PLATE, ROW_EDGE, 1)
    a.text(img, (48, y + 12), jp, 18, a.WHITE, anchor="lm")
    a.text(img, (48, y + 30), en, 10, a.GOLD, face="gothic", anchor="lm")
    if ends:
        a.text(img, (366, y + 17), ends[0], 13, a.PALE, anchor="rm")
        a.text(img, (682, y + 17), ends[1], 13, a.PALE, anchor="lm")


def page(title_jp, title_en, hint):
    img = a.canvas(800, 600)
    a.vgradient(img, (0, 0, 800, 600), (24, 30, 70), (60, 40, 80))
    a.text(img, (40, 26), title_jp, 24, a.WHITE, face="pmincho", anchor="lm", shadow=a.BLACK)
    a.text(img, (40 + a.text_size(title_jp, 24, "pmincho")[0] + 10, 30), title_en, 12, a.GOLD,
           face="gothic", anchor="lm")
    if hint:
        a.text(img, (760, 26), hint, 13, a.PALE, anchor="rm")
    return img


def shared_controls(img, other_jp, other_en):
    """Rows 600..736: plain option images, the slider, and the three bottom buttons."""
    for state in range(4):
        img.paste(option_image(182, 34, state), (182 * state, 600))
    bar = a.canvas(300, 34, ROW_PLATE)
    lit = a.canvas(300, 34, ROW_PLATE)
    for b, colour in ((bar, a.EDGE), (lit, a.GOLD)):
        d = ImageDraw.Draw(b)
        d.rounded_rectangle([0, 13, 262, 20], 3, fill=(16, 18, 44), outline=colour)
        for k in range(0, 263, 255 // 10):
            d.line([(k, 24), (k, 28)], fill=colour)
    img.paste(bar, (0, 634))
    img.paste(lit, (316, 634))
    knob = a.canvas(16, 34, ROW_PLATE)
    ImageDraw.Draw(knob).rounded_rectangle([1, 3, 14, 30], 4, fill=a.WHITE, outline=a.INK,
                                            width=2)
    img.paste(knob, (300, 634))
    for k, (jp, en) in enumerate([(other_jp, other_en), ("初期設定に戻す", "DEFAULTS"),
                                  ("戻る", "BACK")]):
        for lit_state, y in ((False, 668), (True, 702)):
            b = a.canvas(182, 34)
            b.paste(img.crop((BOTTOM_X[k], 512, BOTTOM_X[k] + 182, 546)), (0, 0))
            a.button(b, 0, 0, 182, 34, jp, en, lit=lit_state, size=15)
            img.paste(b, (182 * k, y))
    return img


def config_a():
    img = page("設定", "CONFIG", "クリックで切り替え・つまみはドラッグ")
    for y, jp, en, ends in PAGE_A_ROWS:
        row_plate(img, y, jp, en, ends)
    full = a.canvas(800, 1098)
    full.paste(img, (0, 0))
    shared_controls(full, "次のページ ▶", "NEXT")
    positions = {0: (335, 58), 1: (527, 58), 2: (335, 108), 3: (527, 108), 5: (335, 158),
                 4: (527, 158), 7: (335, 208), 6: (527, 208)}
    for area, (jp, en) in OPTIONS.items():
        for state in range(4):
            full.paste(option_image(182, 34, state, jp, en), (182 * state, 826 + 34 * area))
        x, y = positions[area]
        full.paste(option_image(182, 34, OFF, jp, en), (x, y))
    draw_bottom_buttons(full)
    return full


def draw_bottom_buttons(img):
    for k, x in enumerate(BOTTOM_X):
        img.paste(img.crop((182 * k, 668, 182 * k + 182, 702)), (x, 512))


def config_b():
    img = page("設定", "CONFIG", None)
    for y, jp, en, ends in PAGE_B_ROWS:
        row_plate(img, y, jp, en, ends)
    a.text(img, (766, 96), "下の色ボタンで選んだ色を変えます", 12, a.PALE, anchor="rm")
    # Window style: three sample buttons at x 143, 198, 253.
    a.rounded(img, (30, 303, 770, 347), 6, ROW_PLATE, ROW_EDGE, 1)
    a.text(img, (48, 320), "窓の形", 18, a.WHITE, anchor="lm")
    a.text(img, (48, 338), "WINDOW", 10, a.GOLD, face="gothic", anchor="lm")
    a.text(img, (330, 325), "← メッセージ窓の形を選びます", 13, a.PALE, anchor="lm")
    # Colour sets: six buttons at (215 + 85k, 372), their names above them.
    a.rounded(img, (30, 351, 770, 409), 6, ROW_PLATE, ROW_EDGE, 1)
    a.text(img, (48, 382), "色", 18, a.WHITE, anchor="lm")
    a.text(img, (48, 400), "COLOURS", 10, a.GOLD, face="gothic", anchor="lm")
    for k, jp in enumerate(COLOUR_SETS):
        a.text(img, (215 + 85 * k + 41, 363), jp, 11, a.PALE, anchor="mm")
    # The font list: a field for three names between its arrows.
    ImageDraw.Draw(img).rectangle([80, 414, 299, 482], fill=(20, 24, 50), outline=a.EDGE)
    a.text(img, (360, 438), "書体", 18, a.WHITE, anchor="lm")
    a.text(img, (360, 456), "FONT", 10, a.GOLD, face="gothic", anchor="lm")
    a.text(img, (420, 446), "メッセージの文字に使う書体", 13, a.PALE, anchor="lm")
    full = a.canvas(800, 894)
    full.paste(img, (0, 0))
    shared_controls(full, "◀ 前のページ", "PREV")
    # Font list arrows, 38x90: up, down, up lit, down lit.
    for k in range(4):
        lit = k >= 2
        up = k % 2 == 0
        arrow = a.canvas(38, 90, ROW_PLATE)
        a.rounded(arrow, (0, 0, 38, 90), 5, a.GOLD if lit else a.FACE, a.WHITE if lit else a.EDGE, 2)
        tip, base = (36, 54) if up else (54, 36)
        ImageDraw.Draw(arrow).polygon([(19, tip), (9, base), (29, base)],
                                      fill=a.INK if lit else a.WHITE)
        full.paste(arrow, (38 * k, 736))
    full.paste(full.crop((0, 736, 38, 826)), (40, 405))
    full.paste(full.crop((38, 736, 76, 826)), (302, 405))
    # Colour-set (82x34) and window-style (52x34) images of their own width.
    for state in range(4):
        full.paste(option_image(82, 34, state), (182 * state, 826))
        full.paste(option_image(52, 34, state), (182 * state, 860))
    draw_bottom_buttons(full)
    return full


def window_sample(style):
    """A window style in miniature; the settings page shows its top-left 40x22."""
    face, edge = WINDOW_STYLES[style]
    img = a.canvas(160, 60, (110, 140, 190))
    d = ImageDraw.Draw(img)
    for w, h in ((40, 22), (160, 60)):
        d.rounded_rectangle([1, 1, w - 2, h - 2], 3, fill=face, outline=edge)
    d.rectangle([4, 4, 15, 7], fill=a.mix(face, edge, 0.6))
    for k in range(2):
        d.line([(5, 11 + 4 * k), (33 - 8 * k, 11 + 4 * k)], fill=(230, 230, 230))
    return img


PICTURES = {
    "p_config_a": config_a,
    "p_config_b": config_b,
    "p_window_a_sam": lambda: window_sample(0),
    "p_window_b_sam": lambda: window_sample(1),
    "p_window_c_sam": lambda: window_sample(2),
}

if __name__ == "__main__":
    a.main(PICTURES, sys.argv)
