#!/usr/bin/env python3
# Draws the stand-in pictures that segment text shows for what it cannot
# show as text (drawing objects, line breaks, tabs, pictures, hyperlinks).
# Each picture is a 12 x 12 grid of letters, one colour per letter and '.'
# transparent; run this script to write the PNG files beside it again.
import os
import struct
import zlib

PALETTE = {
    '.': (0, 0, 0, 0),
    'k': (64, 64, 64, 255),      # dark grey outline
    'g': (128, 128, 128, 255),   # grey
    'b': (0, 90, 200, 255),      # blue
    'l': (150, 190, 240, 255),   # light blue
    'G': (40, 150, 60, 255),     # green
    'y': (240, 190, 0, 255),     # yellow
    'r': (200, 50, 40, 255),     # red
}

PICTURES = {
    "Drawing": [
        "............",
        ".....r......",
        "....rrr.....",
        "...rr.rr....",
        "..rr...rr...",
        ".rrrrrrrrr..",
        "............",
        "......bbbb..",
        ".....b....b.",
        ".....b....b.",
        "......bbbb..",
        "............",
    ],
    "LineBreak": [
        "............",
        ".........gg.",
        ".........gg.",
        ".........gg.",
        "...g.....gg.",
        "..gg.....gg.",
        ".gggggggggg.",
        ".gggggggggg.",
        "..gg........",
        "...g........",
        "............",
        "............",
    ],
    "Tab": [
        "............",
        "............",
        "............",
        ".......g..g.",
        ".......gg.g.",
        ".gggggggggg.",
        ".gggggggggg.",
        ".......gg.g.",
        ".......g..g.",
        "............",
        "............",
        "............",
    ],
    "Picture": [
        "............",
        "kkkkkkkkkkkk",
        "kllllllllyyk",
        "kllllllllyyk",
        "kllllllllllk",
        "klllllGllllk",
        "kllllGGGlllk",
        "kllGGGGGGllk",
        "klGGGGGGGGlk",
        "kGGGGGGGGGGk",
        "kkkkkkkkkkkk",
        "............",
    ],
    "Hyperlink": [
        "............",
        "............",
        "..bbbb......",
        ".b....b.....",
        ".b..bbbbbb..",
        ".b..b.b...b.",
        ".b...bb...b.",
        "..bbbbbb..b.",
        "......b...b.",
        ".......bbb..",
        "............",
        "............",
    ],
}


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(PALETTE[c]) for c in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


here = os.path.dirname(os.path.abspath(__file__))
for name, rows in PICTURES.items():
    assert len(rows) == 12 and all(len(r) == 12 for r in rows), name
    with open(os.path.join(here, name + ".png"), "wb") as out:
        out.write(png(rows))
