#!/usr/bin/python3
"""Draws the desktop program's pictures: the three title-bar backgrounds, the splash,
the program-information picture, the button glyphs and the help index's three icons
(IFOLDER, IPAGE, ISUBTOPIC), into resources/desktop/, and
writes resources/desktop.qrc listing them; and the program's icon for menus and file
managers at the sizes of the icon theme, into resources/icons/ (installed by the
Debian package). Run with Debian's python3-pil:

    /usr/bin/python3 resources/make_desktop_pictures.py

The output is committed; the drawing is deterministic (fixed random seed). The
packages it needs: source scripts/packages.sh; lark_install_packages $LARK_PICTURE_PACKAGES
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "desktop")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def background(path, top, bottom, accent, seed):
    """A 96x64 tile: a soft vertical shade with fine diagonal grain that repeats
    without a seam across the bar."""
    w, h = 96, 64
    rnd = random.Random(seed)
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        base = lerp(top, bottom, y / (h - 1))
        for x in range(w):
            # Diagonal grain with a period that divides the tile width.
            wave = math.sin((x + y * 0.5) * 2 * math.pi / 24.0)
            n = rnd.uniform(-3, 3)
            k = 4 * wave + n
            px[x, y] = tuple(max(0, min(255, int(c + k + (accent[i] - c) * 0.06)))
                             for i, c in enumerate(base))
    img.save(path, optimize=True)


def lark(draw, cx, cy, s, fill):
    """A small bird in flight: body, two swept wings and a forked tail."""
    body = [(cx - 1.2 * s, cy + 0.1 * s), (cx - 0.2 * s, cy - 0.25 * s),
            (cx + 0.9 * s, cy - 0.15 * s), (cx + 1.25 * s, cy - 0.05 * s),
            (cx + 0.9 * s, cy + 0.12 * s), (cx - 0.1 * s, cy + 0.25 * s)]
    wing1 = [(cx - 0.1 * s, cy - 0.15 * s), (cx - 0.6 * s, cy - 1.3 * s),
             (cx + 0.2 * s, cy - 1.05 * s), (cx + 0.5 * s, cy - 0.15 * s)]
    wing2 = [(cx + 0.1 * s, cy - 0.1 * s), (cx + 0.35 * s, cy - 0.9 * s),
             (cx + 0.75 * s, cy - 0.75 * s), (cx + 0.6 * s, cy - 0.1 * s)]
    tail = [(cx - 1.1 * s, cy + 0.05 * s), (cx - 1.75 * s, cy - 0.3 * s),
            (cx - 1.5 * s, cy + 0.1 * s), (cx - 1.8 * s, cy + 0.45 * s)]
    for poly in (wing2, tail, body, wing1):
        draw.polygon(poly, fill=fill)
    draw.ellipse([cx + 0.95 * s, cy - 0.12 * s, cx + 1.05 * s, cy - 0.02 * s], fill=(250, 246, 230))


def splash(path, size, title=True):
    scale = 3
    W, H = size[0] * scale, size[1] * scale
    img = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(img)
    sky_top, sky_mid, dawn = (58, 92, 140), (140, 170, 200), (246, 214, 160)
    for y in range(H):
        t = y / (H - 1)
        c = lerp(sky_top, sky_mid, t / 0.55) if t < 0.55 else lerp(sky_mid, dawn, (t - 0.55) / 0.45)
        d.line([(0, y), (W, y)], fill=c)
    # Low hills at dawn.
    for i, (colour, base, amp, per) in enumerate([((96, 120, 92), 0.80, 0.06, 1.3),
                                                   ((70, 96, 70), 0.87, 0.05, 2.1)]):
        pts = [(0, H)]
        for x in range(0, W + 1, 6):
            pts.append((x, H * (base - amp * math.sin(x / W * math.pi * per + i))))
        pts.append((W, H))
        d.polygon(pts, fill=colour)
    lark(d, W * 0.70, H * 0.33, W * 0.085, (44, 40, 36))
    lark(d, W * 0.84, H * 0.22, W * 0.035, (70, 66, 60))
    img = img.filter(ImageFilter.SMOOTH)
    img = img.resize(size, Image.LANCZOS)
    if title:
        d = ImageDraw.Draw(img)
        big = font("DejaVuSerif-Bold.ttf", 44)
        small = font("DejaVuSans.ttf", 13)
        d.text((26, 150), "Larkpage", font=big, fill=(30, 28, 24))
        d.text((24, 148), "Larkpage", font=big, fill=(255, 252, 240))
        d.text((28, 204), "Your blog, kept at home and sent to the web", font=small,
               fill=(40, 36, 30))
        # A band for the version label drawn by the program.
        band = Image.new("RGBA", (size[0], 22), (255, 250, 235, 150))
        img.paste(band, (0, 249), band)
    img.save(path, optimize=True)


GLYPH = 20


def glyph(name, painter):
    s = 4
    img = Image.new("RGBA", (GLYPH * s, GLYPH * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    painter(d, s)
    img = img.resize((GLYPH, GLYPH), Image.LANCZOS)
    img.save(os.path.join(OUT, "glyph_%s.png" % name), optimize=True)


INK = (40, 44, 52, 255)
BLUE = (52, 110, 190, 255)
GREEN = (46, 140, 72, 255)
RED = (196, 52, 44, 255)
GOLD = (222, 170, 48, 255)
PAPER = (250, 250, 244, 255)


def r(d, s, box, **kw):
    d.rectangle([v * s for v in box], **kw)


def folder(d, s):
    d.polygon([(2 * s, 5 * s), (8 * s, 5 * s), (10 * s, 7 * s), (18 * s, 7 * s), (18 * s, 16 * s),
               (2 * s, 16 * s)], fill=GOLD, outline=INK, width=s)


def page(d, s, fill=PAPER):
    d.polygon([(4 * s, 2 * s), (12 * s, 2 * s), (16 * s, 6 * s), (16 * s, 18 * s), (4 * s, 18 * s)],
              fill=fill, outline=INK, width=s)
    d.line([(12 * s, 2 * s), (12 * s, 6 * s), (16 * s, 6 * s)], fill=INK, width=s)


def lines(d, s, y0=8, n=4):
    for i in range(n):
        d.line([(6 * s, (y0 + 2 * i) * s), (14 * s, (y0 + 2 * i) * s)], fill=(120, 124, 130, 255), width=s)


def plus(d, s, cx=14, cy=14, c=GREEN):
    d.ellipse([(cx - 5) * s, (cy - 5) * s, (cx + 5) * s, (cy + 5) * s], fill=c)
    d.line([((cx - 3) * s, cy * s), ((cx + 3) * s, cy * s)], fill=PAPER, width=2 * s)
    d.line([(cx * s, (cy - 3) * s), (cx * s, (cy + 3) * s)], fill=PAPER, width=2 * s)


def minus(d, s, cx=14, cy=14):
    d.ellipse([(cx - 5) * s, (cy - 5) * s, (cx + 5) * s, (cy + 5) * s], fill=RED)
    d.line([((cx - 3) * s, cy * s), ((cx + 3) * s, cy * s)], fill=PAPER, width=2 * s)


def pencil(d, s):
    d.polygon([(13 * s, 4 * s), (17 * s, 8 * s), (8 * s, 17 * s), (4 * s, 17 * s), (4 * s, 13 * s)],
              fill=GOLD, outline=INK, width=s)
    d.line([(4 * s, 13 * s), (8 * s, 17 * s)], fill=INK, width=s)


def disk(d, s):
    r(d, s, (3, 3, 17, 17), fill=BLUE, outline=INK, width=s)
    r(d, s, (6, 3, 14, 8), fill=PAPER)
    r(d, s, (5, 11, 15, 17), fill=(220, 226, 236, 255))


def arrow_up(d, s, c=BLUE):
    d.polygon([(10 * s, 2 * s), (17 * s, 9 * s), (13 * s, 9 * s), (13 * s, 17 * s), (7 * s, 17 * s),
               (7 * s, 9 * s), (3 * s, 9 * s)], fill=c, outline=INK, width=s)


def gear(d, s, c=(110, 118, 130, 255)):
    cx = cy = 10 * s
    pts = []
    for i in range(16):
        a = i * math.pi / 8
        rad = (8 if i % 2 == 0 else 6) * s
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    d.polygon(pts, fill=c, outline=INK)
    d.ellipse([cx - 3 * s, cy - 3 * s, cx + 3 * s, cy + 3 * s], fill=PAPER, outline=INK, width=s)


def magnifier(d, s):
    d.ellipse([3 * s, 3 * s, 13 * s, 13 * s], fill=(200, 224, 250, 255), outline=INK, width=2 * s)
    d.line([(12 * s, 12 * s), (17 * s, 17 * s)], fill=INK, width=3 * s)


def check(d, s, c=GREEN):
    d.line([(4 * s, 11 * s), (8 * s, 15 * s), (16 * s, 5 * s)], fill=c, width=3 * s)


def cross(d, s, c=RED):
    d.line([(5 * s, 5 * s), (15 * s, 15 * s)], fill=c, width=3 * s)
    d.line([(15 * s, 5 * s), (5 * s, 15 * s)], fill=c, width=3 * s)


def star(d, s, cx=14, cy=14, c=GOLD):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rad = (5 if i % 2 == 0 else 2.2) * s
        pts.append((cx * s + rad * math.cos(a), cy * s + rad * math.sin(a)))
    d.polygon(pts, fill=c, outline=INK)


def picture(d, s):
    r(d, s, (2, 4, 18, 16), fill=(150, 200, 240, 255), outline=INK, width=s)
    d.polygon([(3 * s, 15 * s), (8 * s, 9 * s), (11 * s, 12 * s), (13 * s, 10 * s), (17 * s, 15 * s)],
              fill=(70, 130, 70, 255))
    d.ellipse([13 * s, 5 * s, 16 * s, 8 * s], fill=GOLD)


def help_glyph(d, s):
    d.ellipse([2 * s, 2 * s, 18 * s, 18 * s], fill=BLUE, outline=INK, width=s)
    d.text((6.5 * s, 2.5 * s), "?", font=font("DejaVuSans-Bold.ttf", 13 * s), fill=PAPER)


def door(d, s):
    r(d, s, (4, 2, 14, 18), fill=(160, 110, 70, 255), outline=INK, width=s)
    d.ellipse([11 * s, 9 * s, 13 * s, 11 * s], fill=GOLD)
    d.polygon([(14 * s, 10 * s), (18 * s, 6 * s), (18 * s, 14 * s)], fill=GREEN)


def tags(d, s):
    for dx, c in ((0, GOLD), (3, GREEN)):
        d.polygon([((2 + dx) * s, (4 + dx) * s), ((10 + dx) * s, (4 + dx) * s), ((14 + dx) * s, (8 + dx) * s),
                   ((10 + dx) * s, (12 + dx) * s), ((2 + dx) * s, (12 + dx) * s)], fill=c, outline=INK, width=s)


def wrench(d, s):
    d.line([(5 * s, 15 * s), (13 * s, 7 * s)], fill=(110, 118, 130, 255), width=3 * s)
    d.ellipse([11 * s, 2 * s, 18 * s, 9 * s], fill=(110, 118, 130, 255), outline=INK, width=s)
    d.ellipse([14 * s, 3 * s, 17 * s, 6 * s], fill=(0, 0, 0, 0))


def compact(d, s):
    r(d, s, (3, 2, 17, 18), fill=BLUE, outline=INK, width=s)
    d.polygon([(10 * s, 9 * s), (6 * s, 4 * s), (14 * s, 4 * s)], fill=PAPER)
    d.polygon([(10 * s, 11 * s), (6 * s, 16 * s), (14 * s, 16 * s)], fill=PAPER)


def globe(d, s):
    d.ellipse([2 * s, 2 * s, 18 * s, 18 * s], fill=(90, 160, 220, 255), outline=INK, width=s)
    d.ellipse([6 * s, 2 * s, 14 * s, 18 * s], outline=PAPER, width=s)
    d.line([(2 * s, 10 * s), (18 * s, 10 * s)], fill=PAPER, width=s)


def blogs(d, s):
    for i, c in enumerate(((200, 90, 60, 255), BLUE, GREEN)):
        r(d, s, (3 + i * 5, 3, 7 + i * 5, 17), fill=c, outline=INK, width=s)


GLYPHS = {
    "open": lambda d, s: folder(d, s),
    "new": lambda d, s: (page(d, s), star(d, s, 14, 14)),
    "close": lambda d, s: (folder(d, s), cross(d, s)),
    "backup": disk,
    "compact": compact,
    "repair": wrench,
    "export": lambda d, s: (page(d, s), arrow_up(d, s, GREEN)),
    "template": lambda d, s: (page(d, s, (236, 240, 250, 255)), lines(d, s)),
    "options": gear,
    "update": globe,
    "add": lambda d, s: (page(d, s), lines(d, s, 7, 2), plus(d, s)),
    "edit": lambda d, s: (page(d, s), lines(d, s), pencil(d, s)),
    "remove": lambda d, s: (page(d, s), lines(d, s, 7, 2), minus(d, s)),
    "category": tags,
    "picture_add": lambda d, s: (picture(d, s), plus(d, s, 15, 15)),
    "picture_view": lambda d, s: (picture(d, s), magnifier(d, s)),
    "picture_remove": lambda d, s: (picture(d, s), minus(d, s, 15, 15)),
    "file_add": lambda d, s: (page(d, s), plus(d, s)),
    "file_save": disk,
    "file_remove": lambda d, s: (page(d, s), minus(d, s)),
    "generate": lambda d, s: (page(d, s), lines(d, s), gear(d, s, (230, 150, 40, 255))),
    "preview": magnifier,
    "publish": arrow_up,
    "publish10": lambda d, s: arrow_up(d, s, GREEN),
    "mark_new": lambda d, s: (page(d, s), star(d, s)),
    "mark_published": lambda d, s: (page(d, s), check(d, s)),
    "help": help_glyph,
    "exit": door,
    "blogs": blogs,
    "entries": lambda d, s: (page(d, s), lines(d, s)),
    "pictures": picture,
    "files": lambda d, s: (page(d, s, (236, 240, 250, 255)), page(d, s)),
    "publish_page": lambda d, s: (globe(d, s)),
    "publish_preview": lambda d, s: (page(d, s), lines(d, s), magnifier(d, s)),
    "check_server": lambda d, s: (globe(d, s), check(d, s)),
}


HELP_ICON = 16


def help_icon(name, painter):
    """A 16x16 icon of the help index, on a transparent ground, drawn large and scaled
    down like the glyphs."""
    s = 4
    img = Image.new("RGBA", (HELP_ICON * s, HELP_ICON * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    painter(d, s)
    img = img.resize((HELP_ICON, HELP_ICON), Image.LANCZOS)
    img.save(os.path.join(OUT, "%s.png" % name), optimize=True)


def help_folder(d, s):
    """Level 1: a closed book-like folder."""
    d.polygon([(1 * s, 3 * s), (6 * s, 3 * s), (8 * s, 5 * s), (15 * s, 5 * s), (15 * s, 14 * s),
               (1 * s, 14 * s)], fill=GOLD, outline=INK, width=s)
    d.line([(1 * s, 7 * s), (15 * s, 7 * s)], fill=INK, width=s)


def help_page(d, s):
    """Level 2: a page with a folded corner and lines of text."""
    d.polygon([(3 * s, 1 * s), (10 * s, 1 * s), (13 * s, 4 * s), (13 * s, 15 * s), (3 * s, 15 * s)],
              fill=PAPER, outline=INK, width=s)
    d.line([(10 * s, 1 * s), (10 * s, 4 * s), (13 * s, 4 * s)], fill=INK, width=s)
    for i in range(4):
        y = (7 + 2 * i) * s
        d.line([(5 * s, y), (11 * s, y)], fill=(120, 124, 130, 255), width=s)


def help_subtopic(d, s):
    """Level 3: a small page marked with a blue bullet, smaller than a topic's page."""
    d.polygon([(5 * s, 3 * s), (10 * s, 3 * s), (12 * s, 5 * s), (12 * s, 14 * s), (5 * s, 14 * s)],
              fill=PAPER, outline=INK, width=s)
    d.ellipse([1 * s, 6 * s, 6 * s, 11 * s], fill=BLUE, outline=INK, width=s)
    for i in range(3):
        y = (8 + 2 * i) * s
        d.line([(8 * s, y), (11 * s, y)], fill=(120, 124, 130, 255), width=s)


HELP_ICONS = {"IFOLDER": help_folder, "IPAGE": help_page, "ISUBTOPIC": help_subtopic}

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def program_icon(path, size):
    """The program's icon: a page with a folded corner and lines of text, a lark
    flying across it. Drawn at 256 and scaled down, with the text lines left out where
    they would only blur."""
    S = 256 * 4
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    u = S / 16.0
    fold = 4 * u
    d.polygon([(2.5 * u, 1 * u), (13.5 * u - fold, 1 * u), (13.5 * u, 1 * u + fold),
               (13.5 * u, 15 * u), (2.5 * u, 15 * u)], fill=PAPER, outline=INK, width=int(0.6 * u))
    d.polygon([(13.5 * u - fold, 1 * u), (13.5 * u - fold, 1 * u + fold), (13.5 * u, 1 * u + fold)],
              fill=(214, 218, 224, 255), outline=INK, width=int(0.5 * u))
    if size >= 32:
        for i in range(4):
            y = (8.5 + 1.6 * i) * u
            d.line([(4.5 * u, y), ((11.5 if i < 3 else 8.5) * u, y)], fill=(150, 156, 166, 255),
                   width=int(0.55 * u))
    lark(d, 7.6 * u, 5.6 * u, 3.1 * u, BLUE)
    img = img.resize((size, size), Image.LANCZOS)
    img.save(path, optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    background(os.path.join(OUT, "Back0.png"), (226, 226, 222), (176, 176, 172), (150, 150, 160), 1)
    background(os.path.join(OUT, "Back1.png"), (200, 226, 196), (128, 170, 120), (60, 120, 60), 2)
    background(os.path.join(OUT, "Back2.png"), (226, 206, 176), (168, 128, 88), (120, 80, 40), 3)
    splash(os.path.join(OUT, "splash.png"), (392, 301))
    splash(os.path.join(OUT, "info.png"), (120, 92), title=False)
    for name, painter in GLYPHS.items():
        glyph(name, painter)
    for name, painter in HELP_ICONS.items():
        help_icon(name, painter)
    icons = os.path.join(HERE, "icons")
    os.makedirs(icons, exist_ok=True)
    for size in ICON_SIZES:
        program_icon(os.path.join(icons, "larkpage-%d.png" % size), size)
    files = sorted(f for f in os.listdir(OUT) if f.endswith(".png"))
    with open(os.path.join(HERE, "desktop.qrc"), "w") as qrc:
        qrc.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/desktop\">\n")
        for f in files:
            qrc.write("  <file alias=\"%s\">desktop/%s</file>\n" % (f, f))
        qrc.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
