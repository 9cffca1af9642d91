#!/usr/bin/env python3
"""Draws MAP_TOOLS.png, the default header icon of the edit dialogs:
a red toolbox with a steel wrench over it, 38 x 48, transparent background.
Run once; the PNG is kept in the repository."""
import math, struct, sys, zlib

W, H = 38, 48
px = [[(0, 0, 0, 0) for _ in range(W)] for _ in range(H)]

def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c

def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(x, y, c)

def outline(x0, y0, x1, y1, c):
    for x in range(x0, x1 + 1):
        put(x, y0, c); put(x, y1, c)
    for y in range(y0, y1 + 1):
        put(x0, y, c); put(x1, y, c)

dark = (60, 20, 20, 255)
red = (200, 40, 40, 255)
redhi = (235, 95, 80, 255)
reddk = (150, 25, 25, 255)
steel = (170, 180, 195, 255)
steelhi = (225, 230, 240, 255)
steeldk = (90, 100, 115, 255)
brass = (220, 180, 60, 255)

# Handle of the box.
outline(13, 17, 24, 23, dark)
rect(14, 18, 23, 18, steel)
# Box body with lid line and clasp.
rect(3, 22, 34, 44, red)
rect(3, 22, 34, 24, redhi)
rect(3, 40, 34, 44, reddk)
outline(3, 22, 34, 44, dark)
for x in range(4, 34):
    put(x, 30, dark)
rect(16, 28, 21, 33, brass)
outline(16, 28, 21, 33, dark)

# Wrench: a shaft from lower left to upper right with an open jaw at the top.
def disc(cx, cy, r, c):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                put(x, y, c)

x0, y0, x1, y1 = 6.0, 19.0, 28.0, 4.0
steps = 60
for i in range(steps + 1):
    t = i / steps
    disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 2.2, steeldk)
for i in range(steps + 1):
    t = i / steps
    disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1.3, steel)
disc(29.5, 4.5, 5.0, steeldk)
disc(29.5, 4.5, 4.0, steel)
disc(28.5, 3.5, 1.5, steelhi)
# The jaw's opening.
disc(32.5, 1.5, 2.3, (0, 0, 0, 0))
disc(6.0, 19.0, 2.6, steeldk)
disc(6.0, 19.0, 1.2, (0, 0, 0, 0))

raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *c) for c in row) for row in px)

def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
out = sys.argv[1] if len(sys.argv) > 1 else "MAP_TOOLS.png"
open(out, "wb").write(png)
