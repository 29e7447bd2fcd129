#!/usr/bin/env python3
"""Draws the sheets of the list screens: save/load, gallery, replay, music room and map.

`make_menu_art.py OUTDIR` writes p_save, p_load, map_thumb, p_cg, p_memory, p_music, p_map and
p_map_first as PNGs. Every control image below row 600 is cut from the page's own clean
background at the place the screen draws it, so a button or tab copied over the page blends in
exactly. The regions are listed in games/demo/README.md ("Sheet layouts and decisions").
"""
import os
import sys

from PIL import Image, ImageDraw

import artlib as a

HERE = os.path.dirname(os.path.abspath(__file__))


def read_titles():
    places, tracks = {}, {}
    with open(os.path.join(HERE, "titles.txt"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            kind, rest = line.split(None, 1)
            index, rest = rest.split(None, 1)
            jp, _, en = rest.partition("|")
            table = {"place": places, "track": tracks}.get(kind)
            if table is None:
                sys.exit("titles.txt:%d: unknown entry '%s'" % (number, kind))
            table[int(index)] = (jp.strip(), en.strip())
    missing = [("place", k) for k in range(1, 11) if k not in places]
    missing += [("track", k) for k in range(1, 21) if k not in tracks]
    if missing:
        sys.exit("titles.txt: missing %s" % ", ".join("%s %d" % m for m in missing))
    return places, tracks


PLACES, TRACKS = read_titles()

# Screen rectangles the list screens use.
TAB_X, TAB_Y = 51, 51
BUTTON_LEFT, BUTTON_MIDDLE, BUTTON_RIGHT = (55, 512), (320, 512), (590, 512)


def sprite(clean, x, y, w, h, draw):
    """The clean page under (x, y, w, h) with a control drawn over it."""
    s = clean.crop((x, y, x + w, y + h))
    draw(s)
    return s


def tabs(page, clean, pages, source_x):
    """Page tab k: normal at (source_x(k), 600), hovered at (source_x(k), 630) and the current
    page's at (source_x(k), 660), each 40x30; the page shows the normal ones."""
    for k in range(pages):
        sx, sy = TAB_X + 47 * k, TAB_Y
        for state, row in ((0, 600), (1, 630), (2, 660)):
            s = sprite(clean, sx, sy, 40, 30, lambda im, st=state: a.tab(im, 0, 0, k + 1, st))
            page.paste(s, (source_x(k), row))
        page.paste(page.crop((source_x(k), 600, source_x(k) + 40, 630)), (sx, sy))


def buttons(page, clean, specs):
    """Buttons of 182x34: ((screen x, y), Japanese, English, (normal x, y), (lit x, y)) each;
    the page shows the normal image."""
    for (x, y), jp, en, normal, lit_at in specs:
        for lit, at in ((False, normal), (True, lit_at)):
            s = sprite(clean, x, y, 182, 34,
                       lambda im, l=lit: a.button(im, 0, 0, 182, 34, jp, en, lit=l, size=16))
            page.paste(s, at)
        page.paste(page.crop((normal[0], normal[1], normal[0] + 182, normal[1] + 34)), (x, y))


# ---- Save and load ----

def slot_row(img, x, y, lit):
    """One slot's plate, 708x102: the thumbnail window on the left, the caption field right."""
    edge = a.GOLD if lit else (90, 100, 150)
    fill = (62, 60, 110) if lit else (30, 34, 72)
    a.rounded(img, (x, y, x + 708, y + 100), 6, fill, edge, 2)
    d = ImageDraw.Draw(img)
    # The thumbnail (120x90 at the row's top left + 6) covers this window when the slot is used.
    d.rectangle([x + 6, y, x + 125, y + 89], fill=(12, 14, 34), outline=(70, 80, 120))
    a.text(img, (x + 66, y + 45), "NO DATA", 12, (90, 100, 140), face="gothic", anchor="mm")
    # The caption is white text drawn over this field from (182, row - 2).
    d.rectangle([x + 132, y + 2, x + 700, y + 94], fill=(16, 18, 44) if not lit else (36, 34, 80))


def save_load(mode):
    saving = mode == "save"
    page = a.canvas(800, 860)
    a.page_background(page, "セーブ" if saving else "ロード", "SAVE" if saving else "LOAD")
    a.text(page, (760, 26), "どこに記録しますか" if saving else "どの記録から始めますか", 14,
           a.PALE, anchor="rm")
    for r in range(4):
        slot_row(page, 46, 86 + 105 * r, False)
    clean = page.copy()
    switch = ("ロード画面へ", "LOAD") if saving else ("セーブ画面へ", "SAVE")
    tabs(page, clean, 15, lambda k: TAB_X + 47 * k)
    buttons(page, clean, [(BUTTON_LEFT,) + switch + ((0, 792), (0, 826)),
                          (BUTTON_MIDDLE, "全て削除", "DELETE ALL", (182, 792), (182, 826)),
                          (BUTTON_RIGHT, "戻る", "BACK", (364, 792), (364, 826))])
    # The mode switch is drawn only where the screen offers it (not to loading from the map, not
    # to saving from a title), so the page keeps its clean background there.
    x, y = BUTTON_LEFT
    page.paste(clean.crop((x, y, x + 182, y + 34)), (x, y))
    # The hovered row's plate, drawn with the magenta key at the row's hit area
    # (46, 86 + 105r) before its caption and thumbnail: only the rounded corners are keyed.
    band = a.canvas(708, 102, a.KEY)
    slot_row(band, 0, 0, True)
    page.paste(band, (0, 690))
    return page


def map_thumb():
    """The save thumbnail of a game saved on the map: a tiny map with a pin."""
    img = a.canvas(120, 90, (60, 92, 70))
    d = ImageDraw.Draw(img)
    d.polygon([(0, 60), (40, 50), (80, 64), (120, 52), (120, 70), (80, 82), (40, 68), (0, 78)],
              fill=(60, 110, 170))
    d.line([(10, 10), (60, 40), (110, 20)], fill=(210, 200, 170), width=3)
    d.line([(60, 40), (70, 90)], fill=(210, 200, 170), width=3)
    d.ellipse([54, 26, 66, 38], fill=(230, 80, 70), outline=a.WHITE)
    a.text(img, (6, 4), "MAP", 14, a.WHITE, face="gothic", shadow=a.BLACK)
    a.text(img, (114, 86), "地図", 14, a.WHITE, anchor="rd", shadow=a.BLACK)
    return img


# ---- Gallery and replay ----

def cell_frame(img, x, y):
    d = ImageDraw.Draw(img)
    d.rectangle([x, y, x + 161, y + 121], fill=(12, 14, 34), outline=(110, 120, 170))


def placeholder(lit, mark):
    """An entry not seen yet, 162x122, drawn over the whole cell (frame included)."""
    img = a.canvas(162, 122, (26, 30, 66) if not lit else (70, 70, 120))
    d = ImageDraw.Draw(img)
    for k in range(-122, 162, 14):  # a faint hatching says "locked"
        d.line([(k, 121), (k + 121, 0)], fill=(34, 38, 78) if not lit else (84, 84, 136))
    d.rectangle([0, 0, 161, 121], outline=a.GOLD if lit else (110, 120, 170))
    d.ellipse([61, 26, 101, 66], outline=a.PALE if not lit else a.WHITE, width=3)
    a.text(img, (81, 46), "?", 26, a.PALE if not lit else a.WHITE, face="gothic", anchor="mm")
    a.text(img, (81, 88), mark, 15, a.PALE if not lit else a.WHITE, anchor="mm")
    a.text(img, (81, 106), "NOT YET SEEN", 9, (140, 150, 190) if not lit else a.GOLD,
           face="gothic", anchor="mm")
    return img


def grid_page(title_jp, title_en, rows, pages, hint):
    page = a.canvas(800, 934)
    a.page_background(page, title_jp, title_en)
    a.text(page, (760, 26), hint, 14, a.PALE, anchor="rm")
    for i in range(4 * rows):
        cell_frame(page, 49 + 180 * (i % 4), 92 + 140 * (i // 4))
    return page


def grid_controls(page, pages, mark):
    """Tabs at x = 40k, the placeholders, the back button at (200, 690) and (200, 724), and the
    frame of a selected thumbnail at (400, 690): magenta inside, so the thumbnail shows."""
    clean = page.copy()
    tabs(page, clean, pages, lambda k: 40 * k)
    buttons(page, clean, [(BUTTON_RIGHT, "戻る", "BACK", (200, 690), (200, 724))])
    page.paste(placeholder(False, mark), (0, 690))
    page.paste(placeholder(True, mark), (0, 812))
    sel = a.canvas(162, 122, a.KEY)
    d = ImageDraw.Draw(sel)
    d.rectangle([0, 0, 161, 121], outline=a.GOLD, width=4)
    d.rectangle([4, 4, 157, 117], outline=a.WHITE, width=1)
    page.paste(sel, (400, 690))


def gallery():
    page = grid_page("CGギャラリー", "GALLERY", 3, 13, "見たことのある絵を選んでください")
    grid_controls(page, 13, "未見")
    return page


def memory():
    page = grid_page("回想", "REPLAY", 2, 8, "もう一度見たい場面を選んでください")
    # The caption of the hovered scene (title and description, 20-px lines) is drawn at
    # (56, 384), 688 wide, over this field in the empty third row.
    a.panel(page, (49, 374, 751, 494), (16, 18, 44), (90, 100, 150), 6, 2)
    a.text(page, (400, 434), "場面にマウスを重ねると、ここに説明が出ます", 14, (90, 100, 140),
           anchor="mm")
    grid_controls(page, 8, "未回想")
    return page


# ---- Music room ----

# Three columns of 8, 8 and 4 tracks, 238 wide and 245 apart from x = 36, so the third column
# ends at x = 764, inside the screen like the other two.
TRACK_W, TRACK_H, TRACK_STEP = 238, 37, 245


def track_at(i):
    return 36 + TRACK_STEP * (i // 8), 63 + 53 * (i % 8)


def track_label(img, i, state):
    """Track i's label, 238x37: 0 normal, 1 hovered, 2 playing. A disc with the number, the
    mark of the state, the Japanese title, and the English gloss at the right end."""
    jp, en = TRACKS[i + 1]
    face = [(30, 34, 72), (80, 90, 150), a.GOLD][state]
    edge = [(90, 100, 150), a.WHITE, a.WHITE][state]
    ink = [a.WHITE, a.WHITE, a.INK][state]
    a.rounded(img, (0, 0, TRACK_W, TRACK_H), 6, face, edge, 2)
    d = ImageDraw.Draw(img)
    d.ellipse([6, 5, 33, 32], fill=[a.FACE, a.GOLD, a.INK][state])
    a.text(img, (19, 19), "%d" % (i + 1), 14, [a.WHITE, a.INK, a.GOLD][state], face="gothic",
           anchor="mm")
    mark = "♪" if state == 2 else ("▶" if state == 1 else "")
    if mark:
        a.text(img, (46, 19), mark, 14, ink, face="gothic", anchor="mm")
    gloss_size = a.fit_size(en, 10, 80, "gothic")
    gloss_w = a.text_size(en, gloss_size, "gothic")[0]
    right = TRACK_W - 10
    size = a.fit_size(jp, 17, right - gloss_w - 8 - 58)
    a.text(img, (58, 19), jp, size, ink, anchor="lm")
    a.text(img, (right, 20), en, gloss_size, [(150, 160, 200), a.GOLD, (110, 70, 40)][state],
           face="gothic", anchor="rm")


def music():
    """Track labels: track i at (238·state, 600 + 37i), states normal, hovered, playing; stop and
    back buttons below them."""
    clean = a.canvas(800, 600)
    a.page_background(clean, "音楽鑑賞", "MUSIC ROOM")
    a.text(clean, (760, 26), "曲を選ぶと再生します", 14, a.PALE, anchor="rm")
    page = a.canvas(800, 600 + TRACK_H * 20 + 68)
    page.paste(clean, (0, 0))
    for i in range(20):
        x, y = track_at(i)
        row = 600 + TRACK_H * i
        for state in range(3):
            s = sprite(clean, x, y, TRACK_W, TRACK_H, lambda im, st=state: track_label(im, i, st))
            page.paste(s, (TRACK_W * state, row))
        page.paste(page.crop((0, row, TRACK_W, row + TRACK_H)), (x, y))
    base = 600 + TRACK_H * 20
    buttons(page, clean, [(BUTTON_LEFT, "停止", "STOP", (0, base), (0, base + 34)),
                          (BUTTON_RIGHT, "戻る", "BACK", (182, base), (182, base + 34))])
    return page


# ---- Map ----

PLACE_AREAS = {1: (476, 270), 2: (610, 130), 3: (530, 60), 4: (250, 240), 5: (380, 90),
               6: (256, 440), 7: (662, 340), 8: (110, 510), 9: (50, 180), 10: (30, 90)}
LABEL_W = 124  # the plate inside each 178x39 cell; the rest of the cell is masked out
BAR_BUTTONS = [(0, "セーブ"), (67, "ロード"), (134, "タイトル"), (203, "戻る")]
BAR_STRIP = (34, 38, 70)


def town(img):
    """The map: a small harbour town at dusk, seen from above, with a pin at every place."""
    a.vgradient(img, (0, 0, 800, 600), (74, 96, 74), (52, 74, 60))
    d = ImageDraw.Draw(img)
    # A bay in the north west: the harbour, the seaside and the lighthouse's cape on its
    # shore, the observatory on the headland above it; a river runs in from the east.
    bay = [(0, 150), (70, 182), (150, 190), (210, 215), (245, 238), (300, 236), (345, 180),
           (368, 125), (362, 50), (340, 0), (150, 0), (140, 40), (110, 80), (70, 130), (0, 140)]
    d.polygon([(x + 3, y + 3) for x, y in bay], fill=(200, 190, 140))  # the beach
    d.polygon(bay, fill=(52, 92, 150))
    for k in range(8):  # a few wave marks
        x, y = 170 + (k * 53) % 160, 30 + (k * 37) % 150
        if y < 150 or x > 200:
            d.arc([x, y, x + 14, y + 8], 200, 340, fill=(96, 140, 196), width=1)
    d.line([(800, 300), (720, 320), (640, 300), (560, 320), (470, 330), (400, 300), (330, 250),
            (296, 234)], fill=(64, 110, 170), width=18, joint="curve")
    for k in range(6):  # fields in the north east
        x, y = 600 + 30 * (k % 3), 190 + 24 * (k // 3)
        d.rectangle([x, y, x + 26, y + 20], fill=(96, 118, 76), outline=(84, 104, 70))
    pin = {p: (x + 13, y + 19) for p, (x, y) in PLACE_AREAS.items()}
    roads = [(1, 2), (2, 3), (1, 4), (1, 5), (1, 7), (4, 9), (4, 6), (6, 8), (9, 10), (5, 3),
             (7, 2)]
    for p, q in roads:
        d.line([pin[p], pin[q]], fill=(196, 186, 150), width=7)
    for p, q in roads:
        d.line([pin[p], pin[q]], fill=(226, 214, 176), width=3)
    # Woods and houses as texture.
    water = Image.new("L", (800, 600), 0)
    ImageDraw.Draw(water).polygon(bay, fill=255)
    ImageDraw.Draw(water).polygon([(x + 3, y + 3) for x, y in bay], fill=255)
    for k in range(40):
        x, y = (k * 173) % 760 + 20, (k * 97) % 560 + 20
        if not water.getpixel((x + 6, y + 6)):
            d.ellipse([x, y, x + 12, y + 12], fill=(46, 80, 52))
    for k in range(30):
        x, y = (k * 211 + 60) % 700 + 50, (k * 137 + 40) % 480 + 40
        if not water.getpixel((x + 4, y + 3)):
            d.rectangle([x, y, x + 8, y + 6], fill=(160, 120, 100))
    for place, (x, y) in PLACE_AREAS.items():
        jp, en = PLACES[place]
        # A pin and the place's name in quiet type: a place not offered stays readable but
        # plainly not a button; an offered one gets its bright label over this.
        d.ellipse([x + 6, y + 12, x + 20, y + 26], fill=(120, 120, 130), outline=(40, 40, 50))
        a.text(img, (x + 26, y + 19), jp, 16, (214, 214, 200), anchor="lm", shadow=(30, 30, 30))
    a.text(img, (20, 26), "地図", 24, a.WHITE, face="pmincho", anchor="lm", shadow=a.BLACK)
    a.text(img, (76, 30), "MAP", 13, a.GOLD, face="gothic", anchor="lm", shadow=a.BLACK)


def place_label(img, place, lit):
    jp, en = PLACES[place]
    a.rounded(img, (0, 2, LABEL_W, 37), 8, a.GOLD if lit else (40, 44, 90),
              a.WHITE if lit else a.GOLD, 2)
    d = ImageDraw.Draw(img)
    d.ellipse([6, 12, 20, 26], fill=(230, 80, 70), outline=a.WHITE)
    size = a.fit_size(jp, 16, LABEL_W - 34)
    a.text(img, (26, 13), jp, size, a.INK if lit else a.WHITE, anchor="lm")
    gloss = en.upper()
    a.text(img, (26, 28), gloss, a.fit_size(gloss, 10, LABEL_W - 32, "gothic"),
           (110, 70, 40) if lit else a.GOLD, face="gothic", anchor="lm")


def bar(img, lit):
    """The map's bar of four 65x22 buttons at x 0, 67, 134 and 203."""
    for x, jp in BAR_BUTTONS:
        a.rounded(img, (x, 0, x + 65, 22), 4, a.GOLD if lit else a.FACE,
                  a.WHITE if lit else a.EDGE, 1)
        a.text(img, (x + 32, 11), jp, a.fit_size(jp, 13, 58), a.INK if lit else a.WHITE,
               anchor="mm")


def map_sheet():
    page = a.canvas(800, 1210)
    town(page)
    clean = page.copy()
    strip = a.canvas(268, 22, BAR_STRIP)
    for lit, row in ((False, 600), (True, 622)):
        b = strip.copy()
        bar(b, lit)
        page.paste(b, (0, row))
    for place in range(1, 11):
        y = 644 + 39 * (place - 1)
        x, sy = PLACE_AREAS[place]
        for lit, col in ((False, 0), (True, 178)):
            s = clean.crop((x, sy, x + 178, sy + 39)) if x + 178 <= 800 else a.canvas(178, 39)
            place_label(s, place, lit)
            page.paste(s, (col, y))
        a.grey_mask(page, (356, y, 534, y + 39),
                    lambda d, w, h: d.rounded_rectangle([0, 2, LABEL_W - 1, 36], 8, fill=255))
    # The side panel once the map is fully open: drawn at (378, 411); its "back" button is
    # area 15 (703, 486, 83, 90) and the bar goes over its strip at (445, 553).
    p = a.canvas(418, 176)
    p.paste(clean.crop((378, 411, 796, 587)), (0, 0))
    a.panel(p, (0, 0, 418, 176), (26, 30, 64), a.GOLD, 10, 2)
    a.text(p, (16, 22), "行き先を選んでください", 16, a.WHITE, anchor="lm")
    a.text(p, (16, 44), "CHOOSE WHERE TO GO", 10, a.GOLD, face="gothic", anchor="lm")
    a.text(p, (16, 76), "光っている場所へ行けます。", 13, a.PALE, anchor="lm")
    a.text(p, (16, 98), "下のボタンで記録や読み込みも。", 13, a.PALE, anchor="lm")
    ImageDraw.Draw(p).rectangle([60, 138, 342, 167], fill=BAR_STRIP)
    # Area 15 reaches down into the bar, whose own back button does the same; the drawn
    # button stops above the bar so the bar covers none of it.
    a.rounded(p, (339, 75, 408, 136), 8, a.FACE, a.EDGE, 2)
    a.text(p, (373, 98), "戻る", 18, a.WHITE, anchor="mm")
    a.text(p, (373, 120), "BACK", 10, (170, 180, 220), face="gothic", anchor="mm")
    page.paste(p, (0, 1034))
    return page


def map_first():
    """The map before it is fully open; only (400,442)-(800,600) is shown, in place of the
    side panel, with the three-button bar over its strip at (445, 553)."""
    page = a.canvas(800, 600)
    town(page)
    a.panel(page, (400, 442, 800, 600), (26, 30, 64), a.GOLD, 10, 2)
    a.text(page, (420, 466), "行き先を選んでください", 16, a.WHITE, anchor="lm")
    a.text(page, (420, 488), "CHOOSE WHERE TO GO", 10, a.GOLD, face="gothic", anchor="lm")
    a.text(page, (420, 520), "光っている場所へ行けます。", 13, a.PALE, anchor="lm")
    ImageDraw.Draw(page).rectangle([438, 549, 652, 578], fill=BAR_STRIP)
    return page


PICTURES = {
    "p_save": lambda: save_load("save"),
    "p_load": lambda: save_load("load"),
    "map_thumb": map_thumb,
    "p_cg": gallery,
    "p_memory": memory,
    "p_music": music,
    "p_map": map_sheet,
    "p_map_first": map_first,
}

if __name__ == "__main__":
    a.main(PICTURES, sys.argv)
