#!/usr/bin/python3
"""Writes the seed inputs and dictionaries of the fuzz targets.

    /usr/bin/python3 fuzz/make_corpus.py OUTPUT_FOLDER

makes OUTPUT_FOLDER/<target>/ (seed files) and OUTPUT_FOLDER/<target>.dict for each
target in fuzz/. The seeds come from the built-in template package (its records, its
pictures) and from small files made here by the formats' rules; nothing binary is kept
in the source tree.
"""
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_TEM = os.path.join(ROOT, "resources", "default.tem")
EXPAND_CPP = os.path.join(ROOT, "templates", "expand.cpp")

SEP, LF, CR = b"\x01", b"\x02", b"\x03"


def package_lines():
    with open(DEFAULT_TEM, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def join(lines, end=b"\r\n"):
    return b"".join(line + end for line in lines)


def attached_files(lines):
    files = {}
    for line in lines:
        if line.startswith(b"A" + SEP):
            name, content = line[2:].split(SEP)[:2]
            files[name.decode()] = bytes.fromhex(content.decode())
    return files


def decode(text):
    return text.replace(LF, b"\n").replace(CR, b"\r")


def write_seeds(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def write_dict(path, tokens):
    with open(path, "w") as f:
        for token in tokens:
            escaped = "".join(
                c if 32 <= ord(c) < 127 and c not in '"\\' else "\\x%02x" % ord(c)
                for c in token.decode("latin-1"))
            f.write('"%s"\n' % escaped)


# ---- Template packages ---------------------------------------------------------------

def package_seeds(lines):
    records = lines[:10]
    small_files = [l for l in lines[10:] if len(l) < 400]
    layout = records[1]
    own = [layout] + [bytes([ord("0") + n]) + layout[1:] for n in range(2, 7)]
    seeds = {
        "default.tem": join(lines),
        "no-big-files.tem": join(records + small_files),
        "empty-package.tem": join([bytes([ord("0") + n]) + SEP for n in range(10)]),
        "own-templates.tem": join(records[:1] + own + records[7:10]),
        "lf-only.tem": join(records, b"\n"),
        "cr-only.tem": join(records, b"\r"),
        "record-missing.tem": join(records[:4] + records[5:]),
        "too-short.tem": join(records[:6]),
        "nul-inside.tem": join(records[:3]) + b"\x00" + join(records[3:]),
        "odd-files.tem": join(records + [
            b"A" + SEP + b"lower.gif" + SEP + attached_files(lines)["clear.gif"].hex().encode() + SEP,
            b"A" + SEP + b"odd.txt" + SEP + b"414" + SEP,
            b"A" + SEP + b"../outside.css" + SEP + b"2F2A2A2F" + SEP,
            b"A" + SEP + b"no-separators-at-the-end",
        ]),
    }
    return seeds


# ---- Template text and values --------------------------------------------------------

def variable_names():
    with open(EXPAND_CPP, encoding="utf-8") as f:
        source = f.read()
    names = set(re.findall(r'"(\[%[A-Za-z0-9.]+%\])"', source))
    names.update("[%%custom.tag.%d%%]" % i for i in range(1, 11))
    return sorted(names)


def expand_input(text, kind=4, random=(1, 2, 3), values=()):
    control = bytes([kind]) + bytes(random)
    return b"\x00".join([text, control] + list(values))


def expand_seeds(lines):
    slices = [decode(s) for s in lines[1].split(SEP)]
    page = b"".join(slices[1:7])
    tags = [b"[%%custom.tag.%d%%][%%custom.tag.%d%%]" % (i + 1, i + 1) for i in range(1, 10)] + [b"end"]
    return {
        "default-layout": expand_input(page, values=[b"tag one"] + [b""] * 9 + [b"Page title", b"Home : Posts"]),
        "each-entry-slice": expand_input(slices[4], values=[b""] * 20 + [b"42", b"Title", b"May 5"]),
        "commands": expand_input(
            b"[%IFNOTBLANK~~[%entry.title%]~~<h1>[%entry.title%]</h1>%]"
            b"[%ifblank~~ ~~nothing%][%RANDOM%] **[**%not a command**%**] [%UNKNOWN%]"
            b"[%IFBLANK~~[%IFNOTBLANK~~x~~y%]~~z%] [%IFNOTBLANK~~open",
            values=[b""] * 20 + [b"", b"A title"]),
        "joined-names": expand_input(
            b"[%entry.perma[%entry.attachfile%]link.href%] [%entry.ti[%entry.attachfile%]tle%]"
            b"[%entry.text%][%entry.date%] [%thispage.title[%ISHOMEPAGE%]%]",
            kind=2, values=[b""] * 20 + [b"7", b"T", b"tle%]", b"W", b"[%entry.ti"]),
        "tags-naming-tags": expand_input(b"<p>[%custom.tag.1%]</p>", values=[b"[%custom.tag.2%]"] + tags),
        "page-values": expand_input(
            b"[%thispage.menutree%] [%linkto.prior%] [%links.by.month.column%] [%mainpage.title.css%]"
            b" [%linkto.rss20.href%] [%ISENTRYPAGE%][%ISSTATICPAGE%]",
            kind=6, values=[b""] * 10 + [b"Title", b'<a href="x" class="menulink">Home</a>',
                                         b'<a href="p" class="entrylink">Prior</a>']),
    }


# ---- Pictures ------------------------------------------------------------------------

def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\x00" + b"\x80\x40\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def gif(width, height, table_bits=None):
    flags = 0x80 | table_bits if table_bits is not None else 0
    table = b"\x22" * (3 * (1 << (table_bits + 1))) if table_bits is not None else b""
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, flags, 0, 0) + table
            + b"\x21\xf9\x04\x00\x00\x00\x00\x00"
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02\x02\x44\x01\x00\x3b")


def jpeg(marker, width, height, before_frame=b""):
    app0 = b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    frame = (b"\xff" + bytes([marker]) + struct.pack(">HBHH", 17, 8, height, width)
             + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01")
    return b"\xff\xd8" + app0 + before_frame + frame + b"\xff\xd9"


def image_seeds(lines):
    seeds = {name: data for name, data in attached_files(lines).items()
             if name.endswith((".gif", ".jpg"))}
    seeds.update({
        "small.png": png(3, 2),
        "wide.png": png(300, 1),
        "table.gif": gif(40, 30, 7),
        "plain.gif": gif(16, 16),
        "extended.jpg": jpeg(0xC1, 1024, 768),
        "progressive.jpg": jpeg(0xC2, 640, 480),
        "markers.jpg": jpeg(0xC0, 300, 200, b"\xff\xff\xff\xd0\xff\x01\xff\xfe\x00\x04hi"),
        "cut.jpg": jpeg(0xC0, 300, 200)[:30],
    })
    return seeds


# ---- Pictures to be resized ----------------------------------------------------------

def picture_seeds(lines):
    """The size readers' seeds, and small real pictures in every format the copies are
    made from, made with the vips program when it is there."""
    seeds = image_seeds(lines)
    with tempfile.TemporaryDirectory() as scratch:
        for name in ("seed.jpg", "seed.png", "seed.webp", "seed.tif", "seed.avif"):
            target = os.path.join(scratch, name)
            try:
                subprocess.run(["vips", "xyz", os.path.join(scratch, "xyz.v"), "48", "32"],
                               check=True, capture_output=True)
                subprocess.run(["vips", "cast", os.path.join(scratch, "xyz.v"), target, "uchar"],
                               check=True, capture_output=True)
            except (OSError, subprocess.CalledProcessError):
                continue
            with open(target, "rb") as f:
                seeds[name] = f.read()
    return seeds


# ---- Option values -------------------------------------------------------------------

def option_seeds():
    # Index into the option list (the order of store/option_defs.cpp), how the row is
    # stored (two bits for each of value, number and long text), then the text.
    def part(index, storage, text):
        return bytes([index, storage]) + text

    long_text = "Ünïcode text, " * 25
    return {
        "numbers": b"\x00".join(part(i, s, t) for i, s, t in [
            (2, 0x00, b"5"), (3, 0x04, b"-1"), (4, 0x08, b"2147483648"), (8, 0x0C, b"abc"),
            (9, 0x00, b" 7"), (10, 0x00, b"+3"), (52, 0x00, b"1")]),
        "texts": b"\x00".join(part(i, s, t) for i, s, t in [
            (0, 0x00, b"My blog"), (1, 0x01, b"http://example.org/"), (5, 0x30, long_text.encode()),
            (7, 0x02, b"/backups"), (13, 0x00, long_text.encode()), (44, 0x00, b"other.tem")]),
        "memos": b"\x00".join(part(i, s, t) for i, s, t in [
            (5, 0x10, b"About this blog " * 20), (62, 0x30, b"[%custom.tag.2%]" * 10),
            (63, 0x30, b"cut stream!!"), (57, 0x00, b"lpvault1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"),
            (57, 0x10, b"plain password")]),
        "unknown-keys": b"\x00".join(part(i, 0x40 | s, b"x") for i, s in [(0, 0), (2, 4), (5, 0x10)]),
    }


# ---- The settings file ---------------------------------------------------------------

def settings_seeds():
    written = (b"[Entry]\nHeight=500\nInitMax=0\nLeft=40\nTop=30\nWidth=700\n\n"
               b"[Form]\nHeight=440\nInitMax=0\nLeft=20\nTop=20\nWidth=600\n\n"
               b"[Options]\nBack=0\noptionFontEntryText=\",,,,\"\n"
               b"optionFontForm=\"DejaVu Sans,1,-16777208,9,0\"\noptionFontLists=\",,,,\"\n")
    return {
        "as-written.ini": written,
        "by-hand.ini": (b"\xef\xbb\xbf[Form]\r\nTop = 5000\r\nLeft=-3\r\nHeight=abc\r\nWidth=1919\r\n"
                        b"InitMax=1\r\n[Options]\r\noptionFontLists=Courier New, 2 , 255 , 11 , 12\r\n"
                        b"optionFontEntryText=Arial,0,red,big,3\r\n"),
        "escapes.ini": (b"[Options]\noptionFontForm=\"\\x263a Sans\\t,300,99999999999,0,-1\"\n"
                        b"Back=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6QColor)\n"
                        b"optionFontLists=@ByteArray(Mono,1,2,3,4)\n[Entry]\nTop=@Size(1 2)\n"),
        "font-description": b"Noto Serif,0,16711680,14,15",
    }


# ---- The update archive --------------------------------------------------------------

class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in, so it writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def to_update_archive(zip_bytes):
    """Local header signatures "PK" 3 4 turned to "WQ" 3 4, found through the directory."""
    data = bytearray(zip_bytes)
    with zipfile.ZipFile(io.BytesIO(zip_bytes)) as z:
        for info in z.infolist():
            data[info.header_offset:info.header_offset + 2] = b"WQ"
    return bytes(data)


def update_archive(members, method=zipfile.ZIP_DEFLATED, streamed=False, zip64=False):
    """A ZIP archive made by Python's zipfile with its local headers turned to "WQ".
    Members are (name, content) or (name, content, unix mode)."""
    target = Unseekable() if streamed else io.BytesIO()
    with zipfile.ZipFile(target, "w", compression=method) as z:
        for member in members:
            info = zipfile.ZipInfo(member[0], date_time=(2027, 1, 1, 0, 0, 0))
            info.compress_type = method
            if len(member) > 2:
                info.external_attr = member[2] << 16
            with z.open(info, "w", force_zip64=zip64) as out:
                out.write(member[1])
    return to_update_archive(bytes(target.data if streamed else target.getvalue()))


def archive_seeds():
    text = b"the program file " * 40
    return {
        "two-members.dat": update_archive([("wrenpost", text), ("help/topic.txt", b"help " * 30)]),
        "empty-member.dat": update_archive([("empty.txt", b"")]),
        "stored.dat": update_archive([("a.txt", b"abc")], zipfile.ZIP_STORED),
        "unsafe-names.dat": update_archive([("../up.txt", text), ("/abs.txt", b"x"), ("dir/", b"")]),
        "standard-headers.dat": update_archive([("a.txt", text)]).replace(b"WQ\x03\x04", b"PK\x03\x04"),
        "modes.dat": update_archive([("wrenpost", text, 0o100755), ("new-tool", b"#!/bin/sh\n", 0o106777),
                                     ("a.txt", b"a", 0o100666)]),
        "folders.dat": update_archive([("newdir/", b"", 0o40755), ("newdir/deeper/x.txt", text),
                                       ("linkdir/x", b"out")]),
        "streamed.dat": update_archive([("wrenpost", text), ("help/topic.txt", b"help")], streamed=True),
        "zip64.dat": update_archive([("wrenpost", text), ("b.txt", b"b")], zip64=True),
        "link-member.dat": update_archive([("alink", b"/etc", 0o120777)]),
    }


def version_seeds():
    return {
        "newer": b"Larkpage 2.1|10|x|y|2013752957|b1946ac92492d2347c6235b4d2611184|eof",
        "line-break": b"Larkpage|9|||1|d41d8cd98f00b204e9800998ecf8427e|eof\r\n",
        "short": b"a|b",
        "negative": b"x|-0012|+7|99999999999999999999|-9223372036854775808|AB|EOF|more",
    }


def listing_seeds():
    return {
        "mlsd": b"type=cdir;perm=el; .\r\ntype=file;size=12;modify=20270101; a b.html\r\n"
                b"type=dir; pics\r\ntype=file;Size=0; semi;colon.txt\r\n",
        "unix": b"total 8\ndrwxr-xr-x 2 root root 4096 Jan  1 22:44 .\n"
                b"-rw-r--r-- 1 u g 1048576 Dec 31  2026 two  spaces.html\n"
                b"lrwxrwxrwx 1 root root 5 Jan  1 22:44 link -> a.txt\n",
        "odd": b"-rw 1 2 3 99999999999999999999 a b c\r\ntype=file;size=-1; x\n\n\r",
    }


def import_seeds():
    wxr = (b'<?xml version="1.0"?><rss version="2.0" xmlns:wp="http://wordpress.org/export/1.2/" '
           b'xmlns:content="http://purl.org/rss/1.0/modules/content/"><channel>'
           b'<wp:wxr_version>1.2</wp:wxr_version><item><title>T</title><guid>g</guid>'
           b'<wp:post_id>1</wp:post_id><wp:post_type>page</wp:post_type><wp:status>publish</wp:status>'
           b'<wp:post_name>../a/b</wp:post_name><wp:post_parent>1</wp:post_parent>'
           b'<content:encoded><![CDATA[x]]]]><![CDATA[>]]></content:encoded>'
           b'<category domain="post_tag" nicename="n"><![CDATA[C]]></category></item></channel></rss>')
    rss = (b'<rss version="2.0"><channel><item><title>a &amp; b</title><pubDate>Tue, 10 Jun 2003 '
           b'04:00:00 GMT</pubDate><description>d</description></item></channel></rss>')
    atom = (b'<feed xmlns="http://www.w3.org/2005/Atom"><entry><id>i</id><title>t</title>'
            b'<updated>2003-12-13T18:30:02Z</updated><content type="xhtml"><div>x</div></content>'
            b'<category term="c"/></entry></feed>')
    return {"wxr": wxr, "rss": rss, "atom": atom,
            "yaml": b"---\ntitle: a\ndate: 2024-01-02\ntags: [x, y]\nlarkpage:\n  sidebar: s\n---\nbody",
            "toml": b"+++\ntitle = 'a'\ndate = 2024-01-02T10:00:00Z\ndraft = true\n+++\nbody"}


DICTS = {
    "import_source_fuzzer": [b"<![CDATA[", b"]]>", b"<!DOCTYPE", b"<!ENTITY", b"&amp;", b"wp:post_type",
                             b"wp:post_parent", b"wp:attachment_url", b"---\n", b"+++\n", b"xmlns="],
    "package_fuzzer": [b"\x01", b"\x02", b"\x03", b"\r\n", b"A\x01", b"0\x01", b"1\x01", b"[%entry.text%]"],
    "image_size_fuzzer": [b"\xff\xd8", b"\xff\xc0", b"\xff\xc1", b"\xff\xd0", b"\xff\x01",
                          b"\x89PNG\r\n\x1a\n", b"IHDR", b"GIF89a", b"GIF87a", b"\x2c", b"\x21\xf9"],
    "picture_copy_fuzzer": [b"\xff\xd8", b"\xff\xc0", b"\xff\xc2", b"\xff\xda", b"\xff\xd9",
                            b"\xff\xe1", b"Exif\x00\x00", b"II*\x00", b"MM\x00*",
                            b"\x89PNG\r\n\x1a\n", b"IHDR", b"IDAT", b"IEND", b"RIFF", b"WEBPVP8 ",
                            b"WEBPVP8L", b"ftypavif", b"ftypheic"],
    "option_values_fuzzer": [b"lpvault1:", b"\x00", b"2147483647", b"-2147483648", b"\xc3\xa9"],
    "update_archive_fuzzer": [b"WQ\x03\x04", b"PK\x01\x02", b"PK\x05\x06", b"\x08\x00", b"\xff\xff\xff\xff",
                              b"../", b"/", b"\\", b"C:"],
    "remote_listing_fuzzer": [b"type=", b"size=", b"file", b"dir", b"cdir", b"pdir", b";", b" -> ",
                              b"-rw-r--r--", b"drwxr-xr-x", b"lrwxrwxrwx", b"\r\n", b"Jan  1 22:44"],
    "version_file_fuzzer": [b"|", b"eof", b"EOF", b"-", b"+", b"9223372036854775807", b"\n"],
    "desk_settings_fuzzer": [b"[Form]", b"[Options]", b"[Entry]", b"Top=", b"Left=", b"Height=",
                             b"Width=", b"InitMax=", b"Back=", b"optionFontForm=", b"optionFontLists=",
                             b"optionFontEntryText=", b"@Variant(", b"@ByteArray(", b"@Size(", b"@Rect(",
                             b"@Point(", b"@StringList(", b"\\x", b"\\0", b"\"", b",", b"%U", b"-16777208"],
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_corpus.py OUTPUT_FOLDER")
    out = sys.argv[1]
    lines = package_lines()
    seeds = {
        "package_fuzzer": package_seeds(lines),
        "expand_fuzzer": expand_seeds(lines),
        "image_size_fuzzer": image_seeds(lines),
        "option_values_fuzzer": option_seeds(),
        "desk_settings_fuzzer": settings_seeds(),
        "update_archive_fuzzer": archive_seeds(),
        "version_file_fuzzer": version_seeds(),
        "remote_listing_fuzzer": listing_seeds(),
        "import_source_fuzzer": import_seeds(),
        "picture_copy_fuzzer": picture_seeds(lines),
    }
    dicts = dict(DICTS)
    dicts["expand_fuzzer"] = ([n.encode() for n in variable_names()]
                              + [b"[%", b"%]", b"~~", b"IFBLANK", b"IFNOTBLANK", b"[%RANDOM%]",
                                 b"**[**%", b"**%**]", b"\x00", b'" class="entrylink">',
                                 b'" class="menulink">'])
    for target, files in seeds.items():
        folder = os.path.join(out, target)
        shutil.rmtree(folder, ignore_errors=True)
        write_seeds(folder, files)
        write_dict(os.path.join(out, target + ".dict"), dicts[target])
        print("%-22s %3d seeds" % (target, len(files)))


if __name__ == "__main__":
    main()
