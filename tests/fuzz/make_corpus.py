#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: a handful of tiny valid files of each format and
the broken ones the decoders must refuse. Run it from anywhere; it rewrites its own files in
corpus/<codec>/ and leaves the crashers found by fuzzing that were added there by hand."""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"


def le(fmt, *values):
    return struct.pack("<" + fmt, *values)


# --- PCX -------------------------------------------------------------------------------------
def pcx_header(bits, planes, width, height, bytes_per_line, encoding=1, version=5):
    x0 = 1 if width == 0 else 0  # a zero width is xmax one less than xmin
    head = le("BBBBHHHHHH", 0x0A, version, encoding, bits, x0, 0, x0 + width - 1, height - 1, 96, 96)
    head += bytes(range(48))  # EGA palette
    head += le("BBHH", 0, planes, bytes_per_line, 1)
    return head + bytes(128 - len(head))


def pcx_rle(data):
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 63 and data[i + run] == data[i]:
            run += 1
        if run > 1 or data[i] >= 0xC0:
            out.append(0xC0 | run)
        out.append(data[i])
        i += run
    return bytes(out)


def pcx_files():
    palette = b"\x0c" + bytes(i % 256 for i in range(768))
    rgb_lines = b"".join(pcx_rle(bytes([x * 40 + y for x in range(4)]) * 3) for y in range(3))
    eight = pcx_header(8, 1, 4, 3, 4) + pcx_rle(bytes(range(12))) + palette
    return {
        "rgb24.pcx": pcx_header(8, 3, 4, 3, 4) + rgb_lines,
        "indexed8.pcx": eight,
        "mono.pcx": pcx_header(1, 1, 9, 2, 2) + pcx_rle(b"\xaa\x80\x55\x00"),
        "planar16.pcx": pcx_header(1, 4, 8, 1, 2, encoding=0) + b"\xf0\x00\x0f\x00\xff\x00\x00\x00",
        "nibbles.pcx": pcx_header(4, 1, 3, 1, 2, encoding=0) + b"\x12\xf0",
        "truncated.pcx": eight[:140],
        "zero-size.pcx": pcx_header(8, 3, 0, 3, 4) + rgb_lines,
        "absurd-size.pcx": pcx_header(8, 3, 65535, 65535, 65535) + rgb_lines,
        "run-past-end.pcx": pcx_header(8, 1, 2, 1, 2) + b"\xff\x07" + palette,
    }


# --- TGA -------------------------------------------------------------------------------------
def tga(kind, depth, descriptor, body, width=3, height=2, cmap=b"", cmap_bits=0):
    entries = len(cmap) // ((cmap_bits + 7) // 8) if cmap else 0
    head = le("BBBHHBHHHHBB", 0, 1 if cmap else 0, kind, 0, entries, cmap_bits, 0, 0, width, height, depth, descriptor)
    return head + cmap + body


def tga_files():
    bgr = bytes([0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255])
    return {
        "true24.tga": tga(2, 24, 0, bgr),
        "true24-top.tga": tga(2, 24, 0x20, bgr),
        "rle32.tga": tga(10, 32, 0x08, b"\x85\x10\x20\x30\x80"),
        "rgb16.tga": tga(2, 16, 0x21, b"\x1f\x80\xe0\x83\x00\xfc\xff\xff\x00\x00\x00\x80"),
        "mapped.tga": tga(1, 8, 0, b"\x00\x01\x02\x00\x01\x02", cmap=bgr[:9], cmap_bits=24),
        "grey-rle.tga": tga(11, 8, 0, b"\x82\xff\x02\x00\x40\x7f"),
        "truncated.tga": tga(2, 24, 0, bgr[:7]),
        "zero-size.tga": tga(2, 24, 0, bgr, width=0),
        "absurd-size.tga": tga(10, 24, 0, b"\xff\x01\x02\x03" * 4, width=65535, height=65535),
        "packet-past-end.tga": tga(10, 24, 0, b"\xff\x01\x02\x03" + bytes(300)),
    }


# --- BMP -------------------------------------------------------------------------------------
def bmp(width, height, bits, compression, data, colors=b""):
    info = le("IiiHHIIiiII", 40, width, height, 1, bits, compression, len(data), 3780, 3780,
              len(colors) // 4, 0)
    offset = 14 + len(info) + len(colors)
    return b"BM" + le("IHHI", offset + len(data), 0, 0, offset) + info + colors + data


def bmp_files():
    colors = bytes([0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
    rgb = bmp(3, 2, 24, 0, bytes(range(24)))
    return {
        "rgb24.bmp": rgb,
        "rle8.bmp": bmp(4, 2, 8, 1, b"\x04\x00\x00\x00\x00\x04\x01\x02\x03\x01\x00\x01", colors),
        "rle4.bmp": bmp(4, 2, 4, 2, b"\x04\x12\x00\x00\x00\x04\x32\x10\x00\x01", colors),
        "rle8-delta.bmp": bmp(4, 3, 8, 1, b"\x00\x02\x01\x01\x02\x03\x00\x01", colors),
        "truncated.bmp": rgb[:-10],
        "absurd-size.bmp": bmp(100000, 100000, 24, 0, bytes(24)),
        "rle-no-end.bmp": bmp(4, 2, 8, 1, b"\x04\x00\x00\x00", colors),
        "rle-run-past-line.bmp": bmp(4, 2, 8, 1, b"\x09\x00\x00\x01", colors),
    }


# --- WMF and EMF -----------------------------------------------------------------------------
def wmf_record(function, params=b""):
    return le("IH", 3 + len(params) // 2, function) + params


def wmf(records, width=40, height=30, inch=96, placeable=True):
    body = records + wmf_record(0)
    header = le("HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 4, 64, 0)
    if not placeable:
        return header + body
    words = struct.unpack("<10H", le("IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, inch, 0))
    checksum = 0
    for w in words:
        checksum ^= w
    return le("IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, width, height, inch, 0, checksum) + header + body


def emf_record(kind, params=b""):
    return le("II", kind, 8 + len(params)) + params


def emf(records, width=40, height=30):
    body = records + emf_record(14, le("III", 0, 16, 20))
    header = le("IIiiiiiiiiIIIIHHIIIiiii", 1, 88, 0, 0, width - 1, height - 1, 0, 0, round(width * 2540 / 96),
                round(height * 2540 / 96), 0x464D4520, 0x10000, 0, 3, 4, 0, 0, 0, 0, 1920, 1440, 508, 381)
    header = header[:48] + le("I", len(header) + len(body)) + header[52:]
    return header + body


def dib(width, height):
    stride = (width * 3 + 3) & ~3
    return le("IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0), bytes(range(stride * height))


def metafile_files():
    head, bits = dib(3, 2)
    stretch = le("iiiiiiiiiiIIIIIIii", 0, 0, 2, 1, 0, 0, 0, 0, 3, 2, 80, len(head), 80 + len(head), len(bits),
                 0, 0x00CC0020, 30, 20) + head + bits
    drawing_emf = (emf_record(39, le("IIII", 1, 0, 0xFF, 0)) + emf_record(37, le("I", 1))
                   + emf_record(38, le("IIiiI", 2, 0, 3, 0, 0xFF0000)) + emf_record(37, le("I", 2))
                   + emf_record(17, le("I", 8)) + emf_record(9, le("ii", 400, 300)) + emf_record(11, le("ii", 40, 30))
                   + emf_record(43, le("iiii", 20, 20, 200, 150)) + emf_record(27, le("ii", 0, 290))
                   + emf_record(54, le("ii", 399, 10)) + emf_record(42, le("iiii", 100, 100, 300, 280))
                   + emf_record(33) + emf_record(34, le("i", -1))
                   + emf_record(86, le("iiiiI", 0, 0, 0, 0, 3) + le("hhhhhh", 10, 10, 300, 20, 150, 250))
                   + emf_record(81, stretch))
    drawing_wmf = (wmf_record(0x020B, le("hh", 0, 0)) + wmf_record(0x020C, le("hh", 30, 40))
                   + wmf_record(0x02FC, le("HIH", 0, 0xFF, 0)) + wmf_record(0x012D, le("H", 0))
                   + wmf_record(0x02FA, le("HhhI", 0, 2, 0, 0xFF0000)) + wmf_record(0x012D, le("H", 1))
                   + wmf_record(0x041B, le("hhhh", 20, 30, 5, 5)) + wmf_record(0x0214, le("hh", 25, 0))
                   + wmf_record(0x0213, le("hh", 25, 39)) + wmf_record(0x0418, le("hhhh", 28, 38, 15, 20))
                   + wmf_record(0x0324, le("hhhhhhh", 3, 1, 1, 10, 1, 5, 8))
                   + wmf_record(0x001E) + wmf_record(0x0127, le("h", -1))
                   + wmf_record(0x0F43, le("IHhhhhhhhh", 0x00CC0020, 0, 2, 3, 0, 0, 20, 30, 0, 0) + head + bits))
    bitmap_emf = emf(emf_record(81, stretch))
    return {
        "bitmap.emf": bitmap_emf,
        "drawing.emf": emf(drawing_emf),
        "drawing.wmf": wmf(drawing_wmf),
        "unplaced.wmf": wmf(drawing_wmf, placeable=False),
        "truncated.emf": bitmap_emf[: len(bitmap_emf) // 2],
        "record-size-zero.emf": emf(le("II", 33, 0)),
        "record-past-end.emf": emf(le("II", 33, 0x7FFFFFF0)),
        "absurd-frame.emf": emf(b"", 100000, 100000),
        "record-size-zero.wmf": wmf(le("IH", 0, 0x001E)),
        "absurd-frame.wmf": wmf(b"", 30000, 30000, 1),
        "deep-savedc.emf": emf(emf_record(33) * 300),
    }


# --- progressive JPEG, first (DC) scan ---------------------------------------------------------
# A file of a frame, its tables and one DC scan of every component, coded with the standard
# luminance DC table; the AC scans are left out (they read as zero).
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))


def huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length, count in enumerate(bits, 1):
        for _ in range(count):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.count = bytearray(), 0, 0

    def put(self, value, length):
        for i in reversed(range(length)):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.byte(self.acc)
                self.acc, self.count = 0, 0

    def byte(self, b):
        self.out.append(b)
        if b == 0xFF:
            self.out.append(0)  # stuffed

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)
        return bytes(self.out)


def dc_encode(writer, codes, diff):
    size = abs(diff).bit_length()
    writer.put(*codes[size])
    if size:
        writer.put(diff if diff >= 0 else diff + (1 << size) - 1, size)


def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def progressive_jpeg(width, height, sampling, ids=None, al=0, restart=0, dc=lambda c, x, y: (x * 37 + y * 11 + c * 50) % 200 - 100):
    """sampling: (h, v) per component; one DC scan of all of them, MCU by MCU."""
    ids = ids or list(range(1, len(sampling) + 1))
    codes = huffman_codes(DC_BITS, DC_VALUES)
    out = b"\xff\xd8" + segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    out += segment(0xDB, b"\x00" + bytes(range(1, 65)))
    frame = struct.pack(">BHHB", 8, height, width, len(sampling))
    for i, (h, v) in enumerate(sampling):
        frame += bytes([ids[i], h << 4 | v, 0])
    out += segment(0xC2, frame)
    out += segment(0xC4, b"\x00" + bytes(DC_BITS) + bytes(DC_VALUES))
    if restart:
        out += segment(0xDD, struct.pack(">H", restart))
    scan = bytes([len(sampling)])
    for i in range(len(sampling)):
        scan += bytes([ids[i], 0x00])
    out += segment(0xDA, scan + bytes([0, 0, al]))
    maxh = max(h for h, _ in sampling) if len(sampling) > 1 else 1
    maxv = max(v for _, v in sampling) if len(sampling) > 1 else 1
    mcus_x = -(-width // (8 * maxh))
    mcus_y = -(-height // (8 * maxv))
    writer, data, previous, marker = BitWriter(), b"", [0] * len(sampling), 0
    for n in range(mcus_x * mcus_y):
        if restart and n and n % restart == 0:
            data += writer.flush() + bytes([0xFF, 0xD0 + marker % 8])
            writer, previous, marker = BitWriter(), [0] * len(sampling), marker + 1
        mx, my = n % mcus_x, n // mcus_x
        for c, (h, v) in enumerate(sampling):
            h, v = (h, v) if len(sampling) > 1 else (1, 1)
            for by in range(v):
                for bx in range(h):
                    value = dc(c, mx * h + bx, my * v + by) >> al
                    dc_encode(writer, codes, value - previous[c])
                    previous[c] = value
    return out + data + writer.flush() + b"\xff\xd9"


def with_size(jpeg, width, height):
    at = jpeg.index(b"\xff\xc2") + 5
    return jpeg[:at] + struct.pack(">HH", height, width) + jpeg[at + 4:]


def jpegdcscan_files():
    grey = progressive_jpeg(16, 16, [(1, 1)])
    colour = progressive_jpeg(24, 16, [(2, 2), (1, 1), (1, 1)])
    scan_start = colour.index(b"\xff\xda")
    return {
        "grey.jpg": grey,
        "ycc420.jpg": colour,
        "ycc444-odd-size.jpg": progressive_jpeg(13, 9, [(1, 1), (1, 1), (1, 1)]),
        "ycc422.jpg": progressive_jpeg(32, 8, [(2, 1), (1, 1), (1, 1)]),
        "rgb.jpg": progressive_jpeg(16, 8, [(1, 1), (1, 1), (1, 1)], ids=[ord("R"), ord("G"), ord("B")]),
        "point-transform.jpg": progressive_jpeg(16, 16, [(1, 1)], al=2),
        "restarts.jpg": progressive_jpeg(40, 24, [(2, 2), (1, 1), (1, 1)], restart=2),
        "truncated-in-scan.jpg": colour[: scan_start + 20],
        "garbage-scan.jpg": colour[: scan_start + 14] + bytes([0xFF, 0xFE, 0x00, 0xFF, 0xD3] * 4) + b"\xff\xd9",
        "absurd-size.jpg": with_size(grey, 60000, 60000),
    }


# --- HTML pages of a crawl ---------------------------------------------------------------------
def htmldocument_files():
    links = (b'<html><body background="bg.jpg"><a href="page2.html"><img src="a.jpg"></a>'
             b'<table><tr><td background="cell.png"><th background="head.gif"></table>'
             b'<map><area href="big.jpg" shape="rect"></map><input type="image" src="button.gif">'
             b'<a onclick="window.open(\'pop.jpg\')">x</a></body></html>')
    return {
        "links.html": links,
        "frames.html": b'<frameset><frame src="left.html"><frame src="right.html"></frameset>'
                       b'<iframe src="inner.html"></iframe>',
        "unclosed.html": b'<a href="x.html"><img src="1.jpg"><a href=y.html><b><i><img src=\'2.jpg\'',
        "deep.html": b"<div>" * 3000 + b'<img src="deep.jpg">',
        "many-tags.html": b"<p>" * 20000,
        "not-utf8.html": b'<img src="caf\xe9.jpg"><a href="\xff\xfe\x00bad">',
        "entities.html": b'<a href="a&amp;b&#x3c;&#0;&#xFFFFFF;.html">&</a><img src="&lt;&gt;&unknown;">',
        "empty.html": b"",
    }


# --- site settings files -------------------------------------------------------------------------
def sitefile_files():
    site = (b"[MAIN_SECTION]\nSITE_LIST=Pictures,Other site\n\n[SITE_Pictures]\n"
            b"START_URL=http://www.example.com/pictures/index.html\nUSE_WEB_LOGIN=False\n"
            b"USE_BASIC_AUTH=True\nUSER_NAME=me\nREMEMBER_PASSWORD=True\nPASSWORD=c2VjcmV0\n"
            b"CHECK_ENTIRE_WEB_SITE=0\nMAX_HOP_COUNT=3\nSAME_WEB_SITE=1\nMIN_IMG_SIZE=10\n"
            b"FILE_TYPE_FILTER=2\nPAGE_MASK=*.html\nIMAGE_MASK=*.jpg\nDOWNLOAD_DELAY=5\n"
            b"DELETE_BAD_IMAGE_TYPES=True\n\n[SITE_Other site]\nSTART_URL=http://www.example.com/\n")
    return {
        "site.ini": site,
        "crlf-bom.ini": b"\xef\xbb\xbf" + site.replace(b"\n", b"\r\n"),
        "latin1.ini": b"[MAIN_SECTION]\nSITE_LIST=Caf\xe9\n[SITE_Caf\xe9]\nSTART_URL='http://example.com/'\n",
        "bad-values.ini": b"[MAIN_SECTION]\nSITE_LIST=A,,a,A\n[site_a]\nUSE_WEB_LOGIN=perhaps\nMAX_HOP_COUNT=99999999999\n"
                          b"PASSWORD=orv1:!!notbase64\nDOWNLOAD_DELAY=-4\n",
        "broken-lines.ini": b"[MAIN_SECTION\n=novalue\nSITE_LIST\n]\n[]\nSITE_LIST=\"x\"\n;comment\n[SITE_x]\nSTART_URL=\"\n",
    }


# --- registry hive files ------------------------------------------------------------------------
HIVE_HEAD = b"Windows Registry Editor Version 5.00\n\n"
HIVE_END = b"\n; end of Orvella hive\n"


def hiveformat_files():
    body = (b'[HKEY_CURRENT_USER\\Software\\Kestrine\\Orvella 4]\n"Interval"="5000"\n'
            b'"Quote \\"and\\" \\\\slash"="C:\\\\Pics \\"x\\""\n@="default"\n"Num"=dword:8000000f\n'
            b'"Bytes"=hex:00,ff,10\n"Path"=hex(2):25,00,41,00,25,00,00,00\n"None"=hex:\n\n'
            b"[HKEY_CURRENT_USER\\Software\\Empty Key\\Child]\n")
    complete = HIVE_HEAD + body + HIVE_END
    windows = complete.replace(b"\n", b"\r\n").decode("utf-8")
    return {
        "complete.reg": complete,
        "utf16.reg": b"\xff\xfe" + windows.encode("utf-16-le"),
        "bom.reg": b"\xef\xbb\xbf" + complete,
        "wrapped-hex.reg": HIVE_HEAD + b'[HKEY_CURRENT_USER\\A]\n"Big"=hex:00,01,02,03,\\\n  04,05\n"N"=hex(4):0a,00,00,00\n' + HIVE_END,
        "deletions.reg": HIVE_HEAD + b'[HKEY_CURRENT_USER\\A]\n"Gone"=-\n[-HKEY_CURRENT_USER\\A\\B]\n' + HIVE_END,
        "truncated.reg": complete[: len(complete) // 2],
        "other-root.reg": HIVE_HEAD + b"[HKEY_LOCAL_MACHINE\\Software]\n" + HIVE_END,
        "bad-values.reg": HIVE_HEAD + b'[HKEY_CURRENT_USER\\A]\n"D"=dword:1234567890\n"H"=hex:zz,1\n"S"="open\n' + HIVE_END,
    }


# --- hand-off channel frames ---------------------------------------------------------------------
def frame(kind, body=b""):
    return struct.pack(">I", len(body) + 1) + kind + body


def handoffmessage_files():
    execute = frame(b"E", b"OrvView4\0System\0/home/me/a.jpg\r\n/home/me/b c.png\n\rthird")
    return {
        "hello.bin": frame(b"H"),
        "execute.bin": execute,
        "several.bin": frame(b"H") + execute + frame(b"C", bytes(range(256))) + frame(b"D") + frame(b"Z", b"?"),
        "incomplete.bin": execute[:-3],
        "zero-length.bin": struct.pack(">I", 0) + b"H",
        "too-long.bin": struct.pack(">I", (1 << 20) + 2) + b"C",
        "largest.bin": struct.pack(">I", (1 << 20) + 1) + b"C",
        "execute-parts.bin": frame(b"E", b"OrvView4\0System") + frame(b"E", b"\0\0\0") + frame(b"E", b"\xff\xfe\0\xc3\0\x80"),
    }


# --- GIF -------------------------------------------------------------------------------------
def gif(records, width=2, height=2):
    return b"GIF89a" + le("HHBBB", width, height, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" + records + b";"


def gif_frame(left=0, top=0, width=1, height=1, lzw=b"\x02\x02\x44\x01\x00", disposal=0, transparent=None):
    flags = disposal << 2 | (1 if transparent is not None else 0)
    control = b"\x21\xf9\x04" + le("BHB", flags, 10, transparent or 0) + b"\0"
    return control + b"," + le("HHHHB", left, top, width, height, 0) + lzw


def gif_files():
    loop = b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x03\x00\x00"
    comment = b"\x21\xfe\x05hello\x00"
    own = b"\x21\xff\x0bORVTESTS1.0\x04data\x00"
    whole = gif(loop + comment + own + gif_frame(disposal=2, transparent=1) + gif_frame(1, 1, disposal=3))
    return {
        "animation.gif": whole,
        "cut-before-trailer.gif": whole[:-2],
        "damaged-pixels.gif": gif(gif_frame() + gif_frame(lzw=b"\x02\x02\xff\xff\x00")),
        "frame-off-screen.gif": gif(gif_frame(65000, 65000)),
        "broken-extension.gif": gif(b"\x21\xff\x0bNETSCAPE2.0\x09\x01"),
    }


# --- ICO and CUR --------------------------------------------------------------------------------
def icon(kind, stated, bits, width, height, palette, colour_rows, mask_rows, size_extra=0):
    header = le("IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, len(palette), 0)
    pad = lambda row: row + bytes(-len(row) % 4)
    bitmap = header + b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    bitmap += b"".join(pad(row) for row in reversed(colour_rows)) + b"".join(pad(row) for row in reversed(mask_rows))
    entry = le("BBBBHHII", stated[0], stated[1], 0, 0, 1 if kind == 1 else 0, bits if kind == 1 else 0,
               len(bitmap) + size_extra, 22)
    return le("HHH", 0, kind, 1) + entry + bitmap


def ico_files():
    mono = [(0, 0, 0), (255, 255, 255)]
    mask = [b"\0", b"\0", b"\x80", b"\0"]
    return {
        "cursor-1x4.cur": icon(2, (1, 4), 1, 1, 4, mono, [b"\x80", b"\0", b"\x80", b"\x80"], mask),
        "cursor-stated-too-large.cur": icon(2, (1, 4), 1, 1, 4, mono, [b"\x80", b"\0", b"\x80", b"\x80"], mask, 64),
        "icon-directory-lies.ico": icon(1, (16, 16), 8, 2, 2, mono + [(0, 0, 255)] * 14, [b"\x12", b"\x21"], [b"\0", b"\0"]),
        "icon-absurd-header.ico": icon(1, (4, 4), 8, 100000, 2, mono, [b"\0"], [b"\0"]),
    }


def main():
    for codec, files in {"pcx": pcx_files(), "tga": tga_files(), "bmp": bmp_files(),
                         "metafile": metafile_files(), "jpegdcscan": jpegdcscan_files(), "gif": gif_files(), "ico": ico_files(),
                         "htmldocument": htmldocument_files(), "sitefile": sitefile_files(),
                         "hiveformat": hiveformat_files(), "handoffmessage": handoffmessage_files()}.items():
        folder = ROOT / codec
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
