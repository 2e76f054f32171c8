#!/usr/bin/env python3
"""Draws the program's three animated cursors and writes them as Windows
animated cursors (RIFF "ACON" with 32x32 32-bit cursor frames):

  cursor.anis   normal arrow, slowly glowing
  cursor2.anis  arrow over something clickable, with a pulsing ring
  move.anis     four-way move cross, breathing

Run from anywhere: python3 make_cursors.py  (writes beside this script)."""
import os
import struct

SIZE = 32


def inside(poly, x, y):
    """Even-odd point-in-polygon test at the pixel centre."""
    px, py = x + 0.5, y + 0.5
    hit = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
            if px < xc:
                hit = not hit
    return hit


def render(shapes):
    """shapes: list of (test(x, y) -> bool, (r, g, b, a)); later ones on top."""
    px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    for test, colour in shapes:
        for y in range(SIZE):
            for x in range(SIZE):
                if test(x, y):
                    px[y][x] = colour
    return px


def outline_of(test):
    """Pixels next to the shape but outside it: a one-pixel border."""
    def border(x, y):
        if test(x, y):
            return False
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE and test(x + dx, y + dy):
                    return True
        return False
    return border


def cur_frame(px, hotspot):
    """One frame as a .cur file: directory entry with hotspot, BMP DIB payload
    (BITMAPINFOHEADER, 32-bit BGRA bottom-up, 1-bit AND mask)."""
    xor = bytearray()
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            r, g, b, a = px[y][x]
            xor += bytes((b, g, r, a))
    mask = bytearray()
    for y in reversed(range(SIZE)):
        row = 0
        for x in range(SIZE):
            if px[y][x][3] == 0:
                row |= 1 << (31 - x)
        mask += struct.pack(">I", row)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    payload = header + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(payload), 6 + 16)
    return directory + entry + payload


def chunk(tag, data):
    out = tag + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        out += b"\0"
    return out


def ani(frames, rates, seq=None):
    steps = len(seq) if seq else len(frames)
    anih = struct.pack("<9I", 36, len(frames), steps, 0, 0, 0, 0, rates[0], 1 | (2 if seq else 0))
    body = b"ACON" + chunk(b"anih", anih)
    body += chunk(b"rate", b"".join(struct.pack("<I", r) for r in rates))
    if seq:
        body += chunk(b"seq ", b"".join(struct.pack("<I", s) for s in seq))
    fram = b"fram" + b"".join(chunk(b"icon", f) for f in frames)
    body += chunk(b"LIST", fram)
    return b"RIFF" + struct.pack("<I", len(body)) + body


ARROW = [(1, 1), (1, 22), (6, 17), (10, 26), (13, 25), (9, 16), (16, 16)]


def arrow_frames(fill_colours, extra=None):
    frames = []
    for i, fill in enumerate(fill_colours):
        body = lambda x, y: inside(ARROW, x, y)
        shapes = []
        if extra:
            shapes += extra(i)
        shapes += [(outline_of(body), (10, 20, 60, 255)), (body, fill + (255,))]
        frames.append(cur_frame(render(shapes), (1, 1)))
    return frames


def ring(radius, colour):
    def test(x, y):
        d = ((x + 0.5 - 22) ** 2 + (y + 0.5 - 22) ** 2) ** 0.5
        return radius - 1.2 <= d <= radius + 0.2
    return (test, colour)


def cross(scale):
    c = 15.5
    arm = 3 * scale
    head = 13 * scale
    pts = []
    # a four-way arrow as one polygon around the centre
    for ang in range(4):
        def rot(p, a=ang):
            x, y = p
            for _ in range(a):
                x, y = y, -x
            return (c + x, c + y)
        pts += [rot((arm * 0.5, -arm * 0.5)), rot((arm * 0.5, -head + 5)), rot((arm * 1.8, -head + 5)),
                rot((0, -head - 1)), rot((-arm * 1.8, -head + 5)), rot((-arm * 0.5, -head + 5))]
    return pts


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    normal = arrow_frames([(255, 255, 255), (236, 242, 255), (214, 228, 255), (236, 242, 255)])
    with open(os.path.join(here, "cursor.anis"), "wb") as f:
        f.write(ani(normal, [20, 10, 20, 10]))

    link = arrow_frames([(255, 216, 102)] * 3,
                        extra=lambda i: [ring(4 + 2 * i, (208, 40, 40, 255))])
    with open(os.path.join(here, "cursor2.anis"), "wb") as f:
        f.write(ani(link, [8, 8, 8, 8], seq=[0, 1, 2, 1]))

    moves = []
    for s in (1.0, 0.9):
        poly = cross(s)
        body = lambda x, y, p=poly: inside(p, x, y)
        moves.append(cur_frame(render([(outline_of(body), (10, 20, 60, 255)),
                                       (body, (255, 255, 255, 255))]), (15, 15)))
    with open(os.path.join(here, "move.anis"), "wb") as f:
        f.write(ani(moves, [30, 30]))


if __name__ == "__main__":
    main()
