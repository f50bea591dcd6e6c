#!/usr/bin/python3
"""Builds resources/default.tem, the default template package built into the programs.

Run with Debian's python3 (it needs python3-pil):  /usr/bin/python3 resources/make_default_template.py

The package is a two-column layout: a header row with the blog's title, a narrow left
column with the navigation and the feed badge, and a wide right column with the page.
It is HTML5 in UTF-8 and reads well on a phone (the columns stack on narrow screens).
Every page kind uses the Default Layout: records 2 to 6 are left empty. It uses no
random number, so an unchanged blog gives unchanged pages.

The output is the same bytes on every run, so a rebuild changes nothing unless this
script changed.
"""
import io
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "default.tem")

SEP = "\x01"

# ---- Colours shared by the style sheet and the pictures ---------------------------------

INK = "#26323a"
ACCENT = "#2d6a87"
ACCENT_DARK = "#1d4b61"
SIDE_TOP = (214, 229, 237)
SIDE_BOTTOM = (243, 247, 250)

DESCRIPTION = (
    "Larkpage Default Layout\r\n"
    "A clean two-column layout: the blog's title across the top, the navigation and "
    "the categories in a narrow column on the left, and the page itself on the "
    "right. It adapts to small screens, so your blog reads well on a phone.\r\n"
    "\r\n"
    "This package is built into Larkpage and is used whenever no other package can be "
    "loaded. To give your blog a look of its own, open another template package in the "
    "Template Packager, save it under a new name, and change that copy instead of this one."
)

# The empty icon ("data:,") keeps browsers from asking the server for a /favicon.ico that
# a blog does not have (a failed request in every reader's console).
START_OF_PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>[%thispage.title%]</title>
<meta name="keywords" content="[%thispage.metatag.keywords%]">
<meta name="description" content="[%thispage.metatag.description%]">
<meta name="generator" content="Larkpage">
<link rel="icon" href="data:,">
<link rel="stylesheet" href="default.css">
<link rel="alternate" type="application/rss+xml" title="[%mainpage.title%]" href="[%linkto.rss20.href%]">
[%linkto.feeds.head%][%thispage.head.tags%]</head>
<body>
<table class="layout">
<tr>
<td colspan="2" class="header"><a href="[%linkto.index.mainpage.href%]" class="homelink">[%mainpage.title.css%]</a></td>
</tr>
<tr>
<td class="side">
<nav class="navbar">
[%links.navbar.column%][%IFNOTBLANK~~[%linkto.search.href%]~~<BR><A HREF="[%linkto.search.href%]" class="navbtn">Search</A>%]
</nav>
[%IFNOTBLANK~~[%links.by.category.column%]~~<h4>Categories</h4><div class="sidelist">[%links.by.category.column.css%]</div>%]
[%IFNOTBLANK~~[%ISHOMEPAGE%]~~<p class="feed"><a href="[%linkto.rss20.href%]"><img src="xml.gif" width="36" height="14" alt="RSS 2.0 feed"></a></p>%]
<img src="clear.gif" width="170" height="1" alt="" class="spacer">
</td>
<td class="main">
[%IFNOTBLANK~~[%thispage.menutree%]~~<div class="menutree">[%thispage.menutree.css%]</div>%]
<h1>[%IFBLANK~~[%ISARTICLEPAGE%]~~[%thispage.title.css%]%][%IFNOTBLANK~~[%ISARTICLEPAGE%]~~<span class="pagetitle">Article</span>%]</h1>
"""

ARTICLE = """<article class="entry">
[%IFBLANK~~[%ISSTATICPAGE%][%ISHIDDENPAGE%]~~<h2>[%entry.title.css%]</h2>%]
<div class="body entrytext">[%entry.text%]</div>
[%IFNOTBLANK~~[%entry.url.related%]~~<p class="related">[%entry.url.related.css%]</p>%]
[%IFNOTBLANK~~[%entry.sidebar%]~~<aside class="sidebox entrytext">[%entry.sidebar%]</aside>%]
</article>
"""

EACH_ENTRY = """<article class="entry">
<h2><img src="tag.gif" width="15" height="15" alt="" class="tag"> <a href="[%entry.permalink.href%]" class="entrylink">[%entry.title.css%]</a></h2>
<p class="dateline">[%entry.date.words.css%]</p>
<div class="body entrytext">[%entry.text%]</div>
[%IFNOTBLANK~~[%entry.url.related%]~~<p class="related">[%entry.url.related.css%]</p>%]
[%IFNOTBLANK~~[%entry.sidebar%]~~<aside class="sidebox entrytext">[%entry.sidebar%]</aside>%]
</article>
"""

END_OF_PAGE = """<nav class="pagenav">
[%IFNOTBLANK~~[%linkto.prior.href%]~~<span class="prior">&laquo; [%linkto.prior.css%]</span>%]
[%IFNOTBLANK~~[%linkto.next.href%]~~<span class="next">[%linkto.next.css%] &raquo;</span>%]
</nav>
[%IFNOTBLANK~~[%ISHOMEPAGE%]~~[%IFNOTBLANK~~[%mainpage.about%]~~<section class="about"><h3>About</h3><div class="mainabout">[%mainpage.about%]</div></section>%]%]
</td>
</tr>
<tr>
<td colspan="2" class="footer"><a href="[%linkto.index.mainpage.href%]" class="menulink">[%mainpage.title%]</a> &middot; <a href="[%linkto.rss20.href%]" class="menulink">RSS</a> &middot; made with Larkpage</td>
</tr>
</table>
</body>
</html>
"""

STYLE_SHEET = """/* Larkpage default layout */
body {
  margin: 0;
  padding: 0;
  background: #f6f8f9;
  color: %(ink)s;
  font: 16px/1.55 Georgia, "DejaVu Serif", "Times New Roman", serif;
}
table.layout {
  width: 100%%;
  max-width: 1100px;
  margin: 0 auto;
  border-collapse: collapse;
  background: #ffffff;
  box-shadow: 0 0 12px rgba(0, 0, 0, 0.08);
}
td { vertical-align: top; }
td.header {
  padding: 28px 32px 22px;
  background: %(accent)s;
  border-bottom: 4px solid %(accent_dark)s;
}
td.header a.homelink { text-decoration: none; }
td.side {
  width: 190px;
  padding: 24px 18px;
  background: %(side_bottom)s url(leftside.jpg) no-repeat left top;
  border-right: 1px solid #d5e1e8;
  font-family: Verdana, "DejaVu Sans", Arial, sans-serif;
  font-size: 14px;
}
td.side h4 {
  margin: 22px 0 6px;
  font-size: 12px;
  letter-spacing: 0.08em;
  text-transform: uppercase;
  /* 4.5:1 and more on the lightest and the darkest part of the column's wash. */
  color: #4f5e68;
}
td.main {
  padding: 20px 36px 28px;
  /* A long unbroken word or address must not widen the page past the window. */
  overflow-wrap: anywhere;
}
pre { white-space: pre-wrap; }
/* A wide table scrolls sideways inside the text instead of widening the page. */
div.body table {
  display: block;
  max-width: 100%%;
  overflow-x: auto;
  /* Words in cells stay whole, so a table too wide for a phone scrolls instead of
     shrinking to a letter a line. */
  overflow-wrap: normal;
}
td.footer {
  padding: 14px 32px;
  border-top: 1px solid #dde6eb;
  color: #56656e;
  font: 13px Verdana, "DejaVu Sans", Arial, sans-serif;
}
img.spacer { display: block; border: 0; height: 1px; }
img { border: 0; max-width: 100%%; height: auto; }
h1 { margin: 6px 0 18px; font-size: 28px; line-height: 1.25; }
h2 { margin: 0 0 4px; font-size: 22px; line-height: 1.3; }
img.tag { vertical-align: -1px; }
p.feed { margin: 22px 0 0; }
div.menutree {
  font: 13px Verdana, "DejaVu Sans", Arial, sans-serif;
  color: #56656e;
}
/* Links outside running text are targets of at least 24 pixels. */
div.menutree a, td.footer a, nav.pagenav a, div.sidelist a, p.related a {
  display: inline-block;
  min-height: 24px;
  line-height: 24px;
}
article.entry {
  margin: 0 0 30px;
  padding: 0 0 24px;
  border-bottom: 1px solid #e3eaee;
}
p.dateline { margin: 0 0 12px; }
h2 + div.body { margin-top: 10px; }
p.related { margin: 12px 0 0; }
aside.sidebox, section.about {
  margin: 16px 0 0;
  padding: 12px 16px;
  background: #f1f6f9;
  border-left: 4px solid %(accent)s;
}
section.about h3 { margin: 0 0 6px; font-size: 16px; }
nav.pagenav {
  overflow: hidden;
  margin: 8px 0 0;
  font: 14px Verdana, "DejaVu Sans", Arial, sans-serif;
}
nav.pagenav span.next { float: right; }

/* The classes of the styled variables */
.maintitle {
  color: #ffffff;
  font-size: 34px;
  font-weight: bold;
  letter-spacing: 0.01em;
}
.mainurl {
  color: #d7e8f0;
  font: 13px Verdana, "DejaVu Sans", Arial, sans-serif;
}
.mainabout { font-style: italic; }
.pagetitle { color: %(ink)s; }
.entrytitle { color: %(accent_dark)s; }
.entrydate {
  color: #56656e;
  font: 13px Verdana, "DejaVu Sans", Arial, sans-serif;
}
.entrytext { display: block; }
/* Links look like links, not only by their colour; the titles' links are the headings. */
a.entrylink:link, a.entrylink:visited, a.menulink:link, a.menulink:visited {
  color: %(accent)s;
  text-decoration: underline;
  text-underline-offset: 0.15em;
}
h2 a.entrylink:link, h2 a.entrylink:visited { text-decoration: none; }
a.entrylink:hover, a.entrylink:active, a.menulink:hover, a.menulink:active {
  color: %(accent_dark)s;
  text-decoration-thickness: 2px;
}
h2 a.entrylink:hover { text-decoration: underline; }
a.navbtn {
  display: inline-block;
  box-sizing: border-box;
  width: 100%%;
  margin: 0 0 2px;
  padding: 6px 10px;
  border-radius: 4px;
  color: %(ink)s;
  text-decoration: none;
}
a.navbtn:hover, a.navbtn:active { background: %(accent)s; color: #ffffff; }
a:link, a:visited { color: %(accent)s; }

/* Phones: the two columns stack */
@media (max-width: 700px) {
  /* Only the layout's own cells stack; tables in entries keep their rows. */
  table.layout, table.layout > tbody, table.layout > tbody > tr, table.layout > tbody > tr > td {
    display: block;
    width: auto;
  }
  td.header { padding: 18px 16px 14px; }
  .maintitle { font-size: 26px; }
  td.side {
    padding: 10px 12px;
    border-right: 0;
    border-bottom: 1px solid #d5e1e8;
    background-image: none;
  }
  nav.navbar br { display: none; }
  a.navbtn { width: auto; }
  img.spacer { display: none; }
  /* The categories stay reachable: one wrapped line of links under the buttons. */
  td.side h4 { margin: 10px 0 4px; }
  div.sidelist br { display: none; }
  div.sidelist a { display: inline-block; margin: 0 14px 4px 0; }
  p.feed { margin: 8px 0 0; }
  td.main { padding: 14px 16px 20px; }
  h1 { font-size: 23px; }
}
""" % {"ink": INK, "accent": ACCENT, "accent_dark": ACCENT_DARK,
       "side_bottom": "#%02x%02x%02x" % SIDE_BOTTOM}


# ---- Pictures ------------------------------------------------------------------------

def hex_rgb(colour):
    colour = colour.lstrip("#")
    return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))


def gif_bytes(image, transparent_index=None):
    out = io.BytesIO()
    params = {"format": "GIF"}
    if transparent_index is not None:
        params["transparency"] = transparent_index
    image.save(out, **params)
    return out.getvalue()


def clear_gif():
    """A 1 x 1 transparent spacer."""
    image = Image.new("P", (1, 1), 0)
    image.putpalette([255, 255, 255] + [0, 0, 0] * 255)
    return gif_bytes(image, transparent_index=0)


# A 3 x 5 pixel font for the three letters of the feed badge.
LETTERS = {
    "R": ["110", "101", "110", "101", "101"],
    "S": ["011", "100", "010", "001", "110"],
}


def xml_gif():
    """The 36 x 14 feed badge: "RSS" in white on orange, with the feed icon's arcs."""
    orange, dark, white = (238, 125, 30), (190, 88, 10), (255, 255, 255)
    image = Image.new("RGB", (36, 14), orange)
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, 35, 13], outline=dark)
    # The feed icon: a dot and two arcs in the badge's left part.
    draw.rectangle([3, 9, 4, 10], fill=white)
    draw.arc([0, 6, 8, 14], 270, 360, fill=white)
    draw.arc([-3, 3, 11, 17], 270, 360, fill=white)
    # "RSS", each letter 3 x 5 pixels scaled by two in height, one pixel apart.
    x = 15
    for letter in "RSS":
        for row, bits in enumerate(LETTERS[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    draw.rectangle([x + col * 2, 2 + row * 2, x + col * 2 + 1, 3 + row * 2],
                                   fill=white)
        x += 7
    return gif_bytes(image.convert("P", palette=Image.ADAPTIVE, colors=16))


def tag_gif():
    """The 15 x 15 entry marker: a rounded square in the accent colour with a white chevron."""
    image = Image.new("P", (15, 15), 0)
    image.putpalette([255, 255, 255] + list(hex_rgb(ACCENT)) + [255, 255, 255]
                     + [0, 0, 0] * 253)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([1, 1, 13, 13], radius=3, fill=1)
    draw.line([(5, 4), (9, 7), (5, 10)], fill=2, width=2)
    return gif_bytes(image, transparent_index=0)


def leftside_jpg():
    """The left column's background: a soft wash that fades into the column's colour."""
    width, height = 260, 480
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        t = y / (height - 1)
        base = [SIDE_TOP[i] + (SIDE_BOTTOM[i] - SIDE_TOP[i]) * t for i in range(3)]
        for x in range(width):
            # A light shade towards the right edge and a faint diagonal grain, both
            # fading out so that the bottom edge meets the plain column colour.
            shade = 1.0 - 0.035 * (x / (width - 1)) * (1.0 - t)
            grain = (2.5 if (x + y) % 12 < 2 else 0.0) * (1.0 - t)
            pixels[x, y] = tuple(max(0, min(255, int(round(c * shade + grain)))) for c in base)
    out = io.BytesIO()
    image.save(out, format="JPEG", quality=85, optimize=True)
    return out.getvalue()


# ---- The package ----------------------------------------------------------------------

def encode(text):
    # Slices are written with CR LF line breaks, stored as 0x03 0x02.
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    return text.replace("\n", "\x02").replace("\r", "\x03")


def template_record(digit, slices):
    fields = [str(digit)] + slices + ["", "", ""]
    assert len(fields) == 10
    return "".join(encode(f) + SEP for f in fields)


def attached(name, data):
    return "A" + SEP + name + SEP + data.hex().upper() + SEP


def build():
    for text in (START_OF_PAGE, ARTICLE, EACH_ENTRY, END_OF_PAGE, STYLE_SHEET):
        assert "[%RANDOM%]" not in text
    lines = ["0" + SEP + encode(DESCRIPTION),
             template_record(1, [START_OF_PAGE, ARTICLE, "", EACH_ENTRY, "", END_OF_PAGE])]
    lines += [template_record(n, [""] * 6) for n in range(2, 7)]
    lines += [str(n) + SEP for n in range(7, 10)]
    lines += [
        attached("clear.gif", clear_gif()),
        attached("xml.gif", xml_gif()),
        attached("tag.gif", tag_gif()),
        attached("leftside.jpg", leftside_jpg()),
        attached("default.css", STYLE_SHEET.replace("\n", "\r\n").encode("utf-8")),
    ]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def main():
    data = build()
    with open(OUTPUT, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (OUTPUT, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
