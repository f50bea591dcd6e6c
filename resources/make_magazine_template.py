#!/usr/bin/python3
"""Builds resources/magazine.tem, the "Magazine" template package shipped with the programs.

Run with Debian's python3:  /usr/bin/python3 resources/make_magazine_template.py

Two columns without layout tables (a CSS grid): the page in a wide column, the
navigation, the categories, the months and the feeds in a narrower one beside it, which
moves below the page on a phone. Light or dark as the reader's system prefers, a focus
ring for the keyboard, one heading per page and per entry, and the head variables for
search engines and feeds. Every page kind uses the Default Layout; no random number, the
same bytes on every run.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_default_template import attached, encode, template_record, SEP  # noqa: E402

OUTPUT = os.path.join(HERE, "magazine.tem")

DESCRIPTION = (
    "Larkpage Magazine\r\n"
    "Two columns without layout tables: the page in a wide column, the navigation, the "
    "categories, the months and the feeds beside it, below the page on a phone. Light or "
    "dark as the reader's system prefers, with a visible focus ring for the keyboard."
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
<link rel="stylesheet" href="magazine.css">
<link rel="alternate" type="application/rss+xml" title="[%mainpage.title%]" href="[%linkto.rss20.href%]">
[%linkto.feeds.head%][%thispage.head.tags%]</head>
<body>
<a class="skip" href="#text">Skip to the text</a>
<header class="masthead">
<p class="site-title"><a href="[%linkto.index.mainpage.href%]">[%mainpage.title%]</a></p>
</header>
<div class="columns">
<main id="text">
[%IFNOTBLANK~~[%thispage.menutree%]~~<p class="crumbs">[%thispage.menutree%]</p>%]
<h1>[%thispage.title%]</h1>
"""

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
</main>
<div class="rail">
<nav class="site-nav" aria-label="Site">[%links.navbar.column%][%IFNOTBLANK~~[%linkto.search.href%]~~<BR><A HREF="[%linkto.search.href%]" class="navbtn">Search</A>%]</nav>
[%IFNOTBLANK~~[%links.by.category.column%]~~<section class="box" aria-label="Categories"><p class="box-title">Categories</p><div class="list">[%links.by.category.column%]</div></section>%]
[%IFNOTBLANK~~[%links.by.month.column%]~~<section class="box" aria-label="Months"><p class="box-title">Months</p><div class="list">[%links.by.month.column%]</div></section>%]
[%IFNOTBLANK~~[%ISHOMEPAGE%]~~[%IFNOTBLANK~~[%mainpage.about%]~~<section class="box" aria-label="About"><p class="box-title">About</p><div>[%mainpage.about%]</div></section>%]%]
</div>
</div>
<footer class="site">
<p><a href="[%linkto.rss20.href%]">RSS</a>[%IFNOTBLANK~~[%linkto.atom.href%]~~ <a href="[%linkto.atom.href%]">Atom</a>%][%IFNOTBLANK~~[%linkto.jsonfeed.href%]~~ <a href="[%linkto.jsonfeed.href%]">JSON Feed</a>%] <a href="[%linkto.index.by.month.href%]">Archive</a></p>
</footer>
</body>
</html>
"""

STYLE_SHEET = """/* Larkpage Magazine */
:root {
  --paper: #ffffff;
  --ink: #1d2126;
  --quiet: #545b63;
  --accent: #9b2c2c;
  --rule: #e2e0dc;
  --rail: #f6f4f1;
  --focus: #1d4ed8;
  color-scheme: light dark;
}
@media (prefers-color-scheme: dark) {
  :root {
    --paper: #121417;
    --ink: #e9e7e3;
    --quiet: #aab1b9;
    --accent: #f4a4a4;
    --rule: #30343a;
    --rail: #1b1e22;
    --focus: #93c5fd;
  }
}
* { box-sizing: border-box; }
html { background: var(--paper); }
body {
  margin: 0;
  background: var(--paper);
  color: var(--ink);
  font: 17px/1.6 "DejaVu Sans", Verdana, Arial, sans-serif;
  overflow-wrap: break-word;
}
a { color: var(--accent); text-decoration: underline; text-underline-offset: 0.15em; }
a:hover { text-decoration-thickness: 2px; }
:focus-visible { outline: 3px solid var(--focus); outline-offset: 2px; border-radius: 2px; }
.skip { position: absolute; left: -9999px; }
.skip:focus { position: static; display: inline-block; min-height: 24px; margin: 8px; }
header.masthead { padding: 26px 24px 18px; border-bottom: 4px solid var(--accent); }
p.site-title { margin: 0 auto; max-width: 72rem; font: bold 34px/1.15 Georgia, "DejaVu Serif", serif; }
p.site-title a { color: var(--ink); text-decoration: none; }
div.columns {
  display: grid;
  grid-template-columns: minmax(0, 1fr) 17rem;
  gap: 40px;
  max-width: 72rem;
  margin: 0 auto;
  padding: 0 24px;
}
main { display: block; min-width: 0; padding: 8px 0 24px; }
div.rail { padding: 24px 0; }
nav.site-nav br, div.list br { display: none; }
nav.site-nav a, div.list a, nav.pages a, footer.site a, p.crumbs a {
  display: inline-block;
  min-height: 24px;
  line-height: 24px;
  margin: 0 12px 6px 0;
}
nav.site-nav a, div.list a { display: block; margin-right: 0; }
section.box { margin: 20px 0 0; padding: 14px 16px; background: var(--rail); border-top: 3px solid var(--accent); }
p.box-title { margin: 0 0 6px; font-weight: bold; letter-spacing: 0.04em; text-transform: uppercase; font-size: 14px; }
p.crumbs { margin: 18px 0 0; color: var(--quiet); font-size: 14px; }
h1 { margin: 16px 0 20px; font: bold 36px/1.2 Georgia, "DejaVu Serif", serif; }
h2 { margin: 0 0 2px; font: bold 26px/1.25 Georgia, "DejaVu Serif", serif; }
h2 a { color: var(--ink); text-decoration: none; }
h2 a:hover { text-decoration: underline; }
article.entry { margin: 0 0 30px; padding: 0 0 22px; border-bottom: 1px solid var(--rule); }
p.date { margin: 0 0 10px; color: var(--quiet); font-size: 14px; }
div.text img { max-width: 100%; height: auto; }
div.text pre { white-space: pre-wrap; }
div.text table { display: block; max-width: 100%; overflow-x: auto; overflow-wrap: normal; border-collapse: collapse; }
div.text td, div.text th { padding: 4px 10px; border: 1px solid var(--rule); }
aside.aside { margin: 18px 0; padding: 12px 16px; background: var(--rail); border-left: 4px solid var(--accent); }
nav.pages { display: flex; justify-content: space-between; margin: 8px 0 0; }
nav.pages a[rel="next"] { margin-left: auto; margin-right: 0; }
footer.site { padding: 16px 24px 30px; border-top: 1px solid var(--rule); color: var(--quiet); font-size: 15px; }
footer.site p { max-width: 72rem; margin: 0 auto; }
@media (max-width: 760px) {
  div.columns { display: block; padding: 0 16px; }
  header.masthead { padding: 18px 16px 14px; }
  p.site-title { font-size: 26px; }
  h1 { font-size: 28px; }
  div.rail { padding: 0 0 16px; border-top: 1px solid var(--rule); }
  nav.site-nav a { display: inline-block; margin-right: 14px; }
}
"""


def build():
    for text in (START_OF_PAGE, ARTICLE, EACH_ENTRY, END_OF_PAGE, STYLE_SHEET):
        assert "[%RANDOM%]" not in text
    lines = ["0" + SEP + encode(DESCRIPTION),
             template_record(1, [START_OF_PAGE, ARTICLE, "", EACH_ENTRY, "", END_OF_PAGE])]
    lines += [template_record(n, [""] * 6) for n in range(2, 7)]
    lines += [str(n) + SEP for n in range(7, 10)]
    lines += [attached("magazine.css", STYLE_SHEET.replace("\n", "\r\n").encode("utf-8"))]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def main():
    with open(OUTPUT, "wb") as f:
        f.write(build())
    print("wrote %s (%d bytes)" % (OUTPUT, os.path.getsize(OUTPUT)))


if __name__ == "__main__":
    main()
