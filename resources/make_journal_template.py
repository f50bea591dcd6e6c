#!/usr/bin/python3
"""Builds resources/journal.tem, the "Journal" template package shipped with the programs.

Run with Debian's python3:  /usr/bin/python3 resources/make_journal_template.py

A single column of readable width, without layout tables: the blog's title and the
navigation across the top, the page below, the categories, the archive and the feeds
at the foot. Light or dark as the reader's system prefers, a focus ring that shows
where the keyboard is, one heading per entry, and the head variables for search
engines and feeds. Every page kind uses the Default Layout. It uses no random number
and its bytes are the same on every run.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_default_template import attached, encode, template_record, SEP  # noqa: E402

OUTPUT = os.path.join(HERE, "journal.tem")

DESCRIPTION = (
    "Larkpage Journal\r\n"
    "A single column of readable width: the blog's title and the navigation across the "
    "top, the page below, the categories, the archive and the feeds at the foot. Light or "
    "dark as the reader's system prefers, with a visible focus ring for the keyboard. "
    "No tables are used for the layout, so it reads well on any screen."
)

# The empty icon ("data:,") keeps browsers from asking the server for a /favicon.ico that
# a blog does not have (a failed request in every reader's console).
START_OF_PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>[%thispage.title%]</title>
<meta name="description" content="[%thispage.metatag.description%]">
<meta name="generator" content="Larkpage">
<meta name="color-scheme" content="light dark">
<link rel="icon" href="data:,">
<link rel="stylesheet" href="journal.css">
<link rel="alternate" type="application/rss+xml" title="[%mainpage.title%]" href="[%linkto.rss20.href%]">
[%linkto.feeds.head%][%thispage.head.tags%]</head>
<body>
<a class="skip" href="#text">Skip to the text</a>
<header class="site">
<p class="site-title"><a href="[%linkto.index.mainpage.href%]">[%mainpage.title%]</a></p>
<nav class="site-nav" aria-label="Site">[%links.navbar.column%][%IFNOTBLANK~~[%linkto.search.href%]~~<BR><A HREF="[%linkto.search.href%]" class="navbtn">Search</A>%]</nav>
</header>
<main id="text">
[%IFNOTBLANK~~[%thispage.menutree%]~~<p class="crumbs">[%thispage.menutree%]</p>%]
<h1>[%thispage.title%]</h1>
"""

# The page's own entry: its title is the page's, already the heading above.
ARTICLE = """<div class="text">[%entry.text%]</div>
[%IFNOTBLANK~~[%entry.url.related%]~~<p class="related">[%entry.url.related%]</p>%]
[%IFNOTBLANK~~[%entry.sidebar%]~~<aside class="aside">[%entry.sidebar%]</aside>%]
"""

EACH_ENTRY = """<article class="entry">
<h2><a href="[%entry.permalink.href%]">[%entry.title%]</a></h2>
<p class="date">[%entry.date.words%]</p>
<div class="text">[%entry.text%]</div>
[%IFNOTBLANK~~[%entry.url.related%]~~<p class="related">[%entry.url.related%]</p>%]
</article>
"""

END_OF_PAGE = """[%IFNOTBLANK~~[%linkto.prior.href%][%linkto.next.href%]~~<nav class="pages" aria-label="Older and newer">[%IFNOTBLANK~~[%linkto.prior.href%]~~<a href="[%linkto.prior.href%]" rel="prev">Older</a>%][%IFNOTBLANK~~[%linkto.next.href%]~~<a href="[%linkto.next.href%]" rel="next">Newer</a>%]</nav>%]
[%IFNOTBLANK~~[%ISHOMEPAGE%]~~[%IFNOTBLANK~~[%mainpage.about%]~~<section class="about" aria-label="About"><div>[%mainpage.about%]</div></section>%]%]
</main>
<footer class="site">
[%IFNOTBLANK~~[%links.by.category.row%]~~<p class="categories">[%links.by.category.row%]</p>%]
<p><a href="[%linkto.index.by.month.href%]">Archive</a> <a href="[%linkto.rss20.href%]">RSS</a>[%IFNOTBLANK~~[%linkto.atom.href%]~~ <a href="[%linkto.atom.href%]">Atom</a>%][%IFNOTBLANK~~[%linkto.jsonfeed.href%]~~ <a href="[%linkto.jsonfeed.href%]">JSON Feed</a>%]</p>
</footer>
</body>
</html>
"""

STYLE_SHEET = """/* Larkpage Journal */
:root {
  --paper: #fdfcf9;
  --ink: #22252a;
  --quiet: #565d66;
  --accent: #1f5f8b;
  --rule: #dedbd3;
  --panel: #f3f1ea;
  --focus: #c2410c;
  color-scheme: light dark;
}
@media (prefers-color-scheme: dark) {
  :root {
    --paper: #16181c;
    --ink: #e7e5df;
    --quiet: #a9b0b8;
    --accent: #8cc4ee;
    --rule: #34383f;
    --panel: #1f2227;
    --focus: #fdba74;
  }
}
* { box-sizing: border-box; }
html { background: var(--paper); }
body {
  margin: 0 auto;
  padding: 0 20px;
  max-width: 44rem;
  background: var(--paper);
  color: var(--ink);
  font: 18px/1.65 Charter, "Bitstream Charter", Georgia, "DejaVu Serif", serif;
  overflow-wrap: break-word;
}
a { color: var(--accent); text-decoration: underline; text-underline-offset: 0.15em; }
a:hover { text-decoration-thickness: 2px; }
:focus-visible { outline: 3px solid var(--focus); outline-offset: 2px; border-radius: 2px; }
.skip { position: absolute; left: -9999px; }
.skip:focus { position: static; display: inline-block; min-height: 24px; margin: 8px 0; }
header.site { padding: 28px 0 12px; border-bottom: 1px solid var(--rule); }
p.site-title { margin: 0 0 8px; font-size: 28px; font-weight: bold; line-height: 1.2; }
p.site-title a { color: var(--ink); text-decoration: none; }
nav.site-nav { font: 15px/1.4 "DejaVu Sans", Verdana, Arial, sans-serif; }
nav.site-nav br { display: none; }
nav.site-nav a, nav.pages a, footer.site a, p.crumbs a {
  display: inline-block;
  min-height: 24px;
  line-height: 24px;
  margin: 0 14px 6px 0;
}
a.navbtn { color: var(--accent); }
main { display: block; padding: 8px 0 24px; }
p.crumbs { margin: 16px 0 0; color: var(--quiet); font: 14px "DejaVu Sans", Verdana, Arial, sans-serif; }
h1 { margin: 18px 0 18px; font-size: 34px; line-height: 1.2; }
h2 { margin: 0 0 2px; font-size: 24px; line-height: 1.3; }
h2 a { color: var(--ink); text-decoration: none; }
h2 a:hover { text-decoration: underline; }
article.entry { margin: 0 0 32px; padding: 0 0 24px; border-bottom: 1px solid var(--rule); }
p.date { margin: 0 0 10px; color: var(--quiet); font: 14px "DejaVu Sans", Verdana, Arial, sans-serif; }
div.text img { max-width: 100%; height: auto; }
div.text pre { white-space: pre-wrap; }
div.text table { display: block; max-width: 100%; overflow-x: auto; overflow-wrap: normal; border-collapse: collapse; }
div.text td, div.text th { padding: 4px 10px; border: 1px solid var(--rule); }
aside.aside, section.about { margin: 18px 0; padding: 12px 16px; background: var(--panel); border-left: 4px solid var(--accent); }
nav.pages { display: flex; justify-content: space-between; margin: 8px 0 0; font: 16px "DejaVu Sans", Verdana, Arial, sans-serif; }
nav.pages a[rel="next"] { margin-left: auto; margin-right: 0; }
footer.site { padding: 16px 0 32px; border-top: 1px solid var(--rule); color: var(--quiet); font: 15px/1.5 "DejaVu Sans", Verdana, Arial, sans-serif; }
footer.site p { margin: 0 0 8px; }
@media (max-width: 600px) {
  body { padding: 0 16px; font-size: 17px; }
  h1 { font-size: 28px; }
  p.site-title { font-size: 24px; }
}
"""


def build():
    for text in (START_OF_PAGE, ARTICLE, EACH_ENTRY, END_OF_PAGE, STYLE_SHEET):
        assert "[%RANDOM%]" not in text
    lines = ["0" + SEP + encode(DESCRIPTION),
             template_record(1, [START_OF_PAGE, ARTICLE, "", EACH_ENTRY, "", END_OF_PAGE])]
    lines += [template_record(n, [""] * 6) for n in range(2, 7)]
    lines += [str(n) + SEP for n in range(7, 10)]
    lines += [attached("journal.css", STYLE_SHEET.replace("\n", "\r\n").encode("utf-8"))]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def main():
    with open(OUTPUT, "wb") as f:
        f.write(build())
    print("wrote %s (%d bytes)" % (OUTPUT, os.path.getsize(OUTPUT)))


if __name__ == "__main__":
    main()
