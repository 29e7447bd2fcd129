"""Shared drawing for the demo's picture generators: palette, fonts, buttons, tabs, panels.

Every system sheet of the demo uses these, so the screens look like one game: night blue panels
with warm gold edges, Japanese labels in the IPA fonts with a small English gloss.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_FILES = {
    "gothic": "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "pgothic": "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "mincho": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "pmincho": "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf",
}

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
NIGHT = (20, 24, 60)
DUSK = (170, 90, 110)
PANEL = (40, 44, 90)
FACE = (50, 56, 100)
EDGE = (150, 160, 210)
GOLD = (240, 200, 120)
INK = (60, 30, 20)
PALE = (220, 225, 245)
GROUND = (30, 40, 30)
KEY = (255, 0, 255)

_fonts = {}


def font(size, face="pgothic"):
    """An IPA font at a pixel size; a missing font stops the build with the package to install."""
    key = (face, size)
    if key not in _fonts:
        path = FONT_FILES[face]
        if not os.path.exists(path):
            sys.exit("artlib: %s is missing; install fonts-ipafont-gothic and "
                     "fonts-ipafont-mincho (scripts/setup does)" % path)
        _fonts[key] = ImageFont.truetype(path, size)
    return _fonts[key]


def canvas(w, h, colour=BLACK):
    return Image.new("RGB", (w, h), colour)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def lighter(c, amount=40):
    return tuple(min(255, v + amount) for v in c)


def vgradient(img, box, top, bottom):
    x0, y0, x1, y1 = box
    d = ImageDraw.Draw(img)
    for y in range(y0, y1):
        d.line([(x0, y), (x1 - 1, y)], fill=mix(top, bottom, (y - y0) / max(1, y1 - y0 - 1)))


def text_size(s, size, face="pgothic"):
    l, t, r, b = font(size, face).getbbox(s)
    return r - l, b - t


def text(img, xy, s, size, fill=WHITE, face="pgothic", anchor="la", shadow=None, bold=False):
    """Draws s; anchor as Pillow's (l/m/r + a/m/s/d); shadow a colour drawn one pixel down-right."""
    d = ImageDraw.Draw(img)
    f = font(size, face)
    stroke = 1 if bold else 0
    if shadow is not None:
        d.text((xy[0] + 1, xy[1] + 1), s, font=f, fill=shadow, anchor=anchor,
               stroke_width=stroke, stroke_fill=shadow)
    d.text(xy, s, font=f, fill=fill, anchor=anchor, stroke_width=stroke, stroke_fill=fill)


def fit_size(s, size, width, face="pgothic"):
    """The largest size up to `size` at which s fits `width` pixels."""
    while size > 8 and text_size(s, size, face)[0] > width:
        size -= 1
    return size


def label(img, box, jp, en=None, fill=WHITE, gloss=None, size=None, shadow=None):
    """A Japanese label centred in box, with a smaller English gloss after it when given."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    size = size or max(10, min(20, int(h * 0.52)))
    gsize = max(8, int(size * 0.62))
    jw = text_size(jp, size)[0]
    gw = text_size(en, gsize, "gothic")[0] + 6 if en else 0
    if jw + gw > w - 8:
        size = fit_size(jp, size, w - 8 - gw)
        jw = text_size(jp, size)[0]
    left = x0 + (w - jw - gw) // 2
    cy = y0 + h / 2
    text(img, (left, cy), jp, size, fill, anchor="lm", shadow=shadow)
    if en:
        text(img, (left + jw + 6, cy + 1), en, gsize, gloss or fill, face="gothic", anchor="lm")


def rounded(img, box, radius, fill, outline=None, width=1):
    ImageDraw.Draw(img).rounded_rectangle([box[0], box[1], box[2] - 1, box[3] - 1], radius,
                                          fill=fill, outline=outline, width=width)


def button(img, x, y, w, h, jp, en=None, lit=False, size=None, base=None):
    """A menu button: a dark face with a pale edge, or lit gold with dark ink when hovered.
    base is what lies around the button on the page, so the corners blend into it."""
    box = (x, y, x + w, y + h)
    if base is not None:
        ImageDraw.Draw(img).rectangle([x, y, x + w - 1, y + h - 1], fill=base)
    face = GOLD if lit else FACE
    edge = WHITE if lit else EDGE
    rounded(img, box, min(6, h // 4), face, edge, 2)
    label(img, box, jp, en, INK if lit else WHITE, gloss=(110, 70, 40) if lit else (170, 180, 220),
          size=size)


def tab(img, x, y, number, state):
    """A 40x30 page tab: state 0 normal, 1 hovered, 2 the current page."""
    face = [FACE, (80, 90, 150), GOLD][state]
    edge = [EDGE, WHITE, WHITE][state]
    ink = [WHITE, WHITE, INK][state]
    ImageDraw.Draw(img).rectangle([x, y, x + 39, y + 29], fill=PANEL)
    rounded(img, (x, y, x + 40, y + 30), 5, face, edge, 2)
    text(img, (x + 20, y + 15), str(number), 16, ink, face="gothic", anchor="mm")


def frame(img, box, colour, width=2, radius=4):
    ImageDraw.Draw(img).rounded_rectangle([box[0], box[1], box[2] - 1, box[3] - 1], radius,
                                          outline=colour, width=width)


def night_sky(img, y0=0, h=600, stars=60, seed=7):
    """The demo's backdrop: night blue into dusk rose, with a few stars."""
    vgradient(img, (0, y0, img.width, y0 + h), NIGHT, DUSK)
    d = ImageDraw.Draw(img)
    for k in range(1, stars + 1):
        sx = (k * 397 + k * k * 131 + seed * 53) % img.width
        sy = (k * k * 71 + k * 29 + seed * 17) % int(h * 0.55)
        c = mix((160, 160, 190), (255, 250, 220), (k % 5) / 4)
        d.rectangle([sx, y0 + sy, sx + (k % 3 == 0), y0 + sy + (k % 3 == 0)], fill=c)


def page_background(img, title_jp, title_en, seed=3):
    """A menu page: a darkened sky, a title plate at the top left and a thin gold rule."""
    vgradient(img, (0, 0, 800, 600), (18, 22, 54), (52, 36, 72))
    d = ImageDraw.Draw(img)
    for k in range(1, 50):
        sx = (k * 397 + k * k * 131 + seed * 53) % 800
        sy = (k * k * 71 + k * 29 + seed * 17) % 600
        d.point((sx, sy), fill=(120, 120, 160))
    text(img, (40, 26), title_jp, 26, WHITE, face="pmincho", anchor="lm", shadow=BLACK)
    jw = text_size(title_jp, 26, "pmincho")[0]
    text(img, (52 + jw, 30), title_en, 13, GOLD, face="gothic", anchor="lm")
    d.line([(40, 46), (760, 46)], fill=(120, 100, 80), width=1)


def panel(img, box, fill=PANEL, edge=EDGE, radius=6, width=2):
    rounded(img, box, radius, fill, edge, width)


def grey_mask(img, box, shape_fn, blur=0):
    """Draws a pure-grey mask into box of img: shape_fn(draw, w, h) paints white on black."""
    x0, y0, x1, y1 = box
    m = Image.new("L", (x1 - x0, y1 - y0), 0)
    shape_fn(ImageDraw.Draw(m), x1 - x0, y1 - y0)
    if blur:
        m = m.filter(ImageFilter.GaussianBlur(blur))
    img.paste(Image.merge("RGB", (m, m, m)), (x0, y0))
    return m


def save_all(pictures, out, names=None):
    """Writes each picture of {name: function} as OUTDIR/name.png."""
    for name in names or list(pictures):
        pictures[name]().save(os.path.join(out, name + ".png"))


def main(pictures, argv):
    if len(argv) < 2:
        sys.exit("usage: %s OUTDIR [NAME...]" % os.path.basename(argv[0]))
    save_all(pictures, argv[1], argv[2:] or None)

