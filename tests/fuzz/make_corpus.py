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


def main():
    for codec, files in {"pcx": pcx_files(), "tga": tga_files(), "bmp": bmp_files(),
                         "metafile": metafile_files()}.items():
        folder = ROOT / codec
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
