#!/usr/bin/env python3
"""Draws the editor's interface images and writes them as PNG.

    make_skin.py [--check] [FOLDER]

frames.png (48 x 16): three 16 x 16 tiles side by side, each stretched as
nine pieces around its cut lines:
  (0, 0)   list cursor frame     cut lines 4, 12 / 4, 12; drawn as a layer over
                                 the list, so its middle is clear
  (16, 0)  default window frame  cut lines 4, 12 / 4, 12; drawn as a copy: its
                                 middle is the panel's face
  (32, 0)  scroll-bar thumb      cut lines 2, 14 / 2, 14
parts.png (48 x 32): the scroll bars' pieces, 16 x 16 each; the top row is the
horizontal bar (first arrow, second arrow, track), the bottom row the vertical
bar in the same order. The editor makes every pixel of it opaque.

A clean, light desktop look: grey bevels (light top and left, dark bottom and
right), dark arrows. Only the standard library is used (zlib and struct), so
the images can be drawn again anywhere; the output is the same bytes on every
run. --check compares the drawn images with the files in FOLDER instead of
writing them (exit 1 when they differ). FOLDER defaults to this script's own.
"""
import os
import struct
import sys
import zlib

TILE = 16


class Image:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [(0, 0, 0, 0)] * (width * height)

    def set(self, x, y, rgb, alpha=255):
        self.pixels[y * self.width + x] = (rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255, alpha)

    def fill(self, x0, y0, w, h, rgb, alpha=255):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.set(x, y, rgb, alpha)

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # no filter
            for x in range(self.width):
                rows.extend(self.pixels[y * self.width + x])

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# The palette of the look.
OUTLINE = 0x8C8C8C       # outer edge of panels and buttons
HIGHLIGHT = 0xFFFFFF     # lit bevel (top, left)
SHADE = 0xC4C4C4         # shaded bevel (bottom, right)
FACE = 0xF0F0F0          # panel face
BUTTON_FACE = 0xE4E4E4   # arrow buttons
THUMB_FACE = 0xCDCDCD    # scroll-bar thumb
THUMB_OUTLINE = 0x7A7A7A
TRACK = 0xEAEAEA         # scroll-bar track
TRACK_EDGE = 0xD2D2D2
ARROW = 0x404040
CURSOR = 0x2A62C8        # list cursor
CURSOR_INNER = 0x8AB0EC


def bevel(img, x0, y0, size, outline, face, border):
    """A raised square: an outline, a lit and a shaded bevel of `border` - 1
    pixels, the face inside. The outline's corners are cut (drawn in the
    bevel's colour) so the square looks slightly rounded."""
    img.fill(x0, y0, size, size, face)
    last = size - 1
    for i in range(size):
        img.set(x0 + i, y0, outline)
        img.set(x0 + i, y0 + last, outline)
        img.set(x0, y0 + i, outline)
        img.set(x0 + last, y0 + i, outline)
    for depth in range(1, border):
        for i in range(depth, size - depth):
            img.set(x0 + i, y0 + depth, HIGHLIGHT)
            img.set(x0 + depth, y0 + i, HIGHLIGHT)
            img.set(x0 + i, y0 + last - depth, SHADE)
            img.set(x0 + last - depth, y0 + i, SHADE)
    # Softened corners: a mix of the outline and what lies behind.
    for cx, cy in ((0, 0), (last, 0), (0, last), (last, last)):
        img.set(x0 + cx, y0 + cy, mix(outline, face))


def mix(a, b):
    return (((a >> 16 & 255) + (b >> 16 & 255)) // 2 << 16 |
            ((a >> 8 & 255) + (b >> 8 & 255)) // 2 << 8 |
            ((a & 255) + (b & 255)) // 2)


def list_cursor(img, x0, y0):
    """A two-pixel focus ring, clear inside (the row and its selection show
    through), with rounded corners."""
    last = TILE - 1
    for i in range(TILE):
        for x, y in ((i, 0), (i, last), (0, i), (last, i)):
            img.set(x0 + x, y0 + y, CURSOR)
        if 1 <= i <= last - 1:
            for x, y in ((i, 1), (i, last - 1), (1, i), (last - 1, i)):
                img.set(x0 + x, y0 + y, CURSOR_INNER, 200)
    for cx, cy in ((0, 0), (last, 0), (0, last), (last, last)):
        img.set(x0 + cx, y0 + cy, CURSOR, 0)


def arrow(img, x0, y0, direction):
    """A button with a dark triangle pointing left, right, up or down: eight
    pixels across its base, four deep, centred on the tile."""
    bevel(img, x0, y0, TILE, OUTLINE, BUTTON_FACE, 2)
    for step in range(4):          # from the tip towards the base
        for k in range(7 - step, 9 + step):  # rows 7-8 at the tip, 4-11 at the base
            along = 6 + step
            if direction == "left":
                img.set(x0 + along, y0 + k, ARROW)
            elif direction == "right":
                img.set(x0 + TILE - 1 - along, y0 + k, ARROW)
            elif direction == "up":
                img.set(x0 + k, y0 + along, ARROW)
            else:
                img.set(x0 + k, y0 + TILE - 1 - along, ARROW)


def track(img, x0, y0, horizontal):
    """The groove the thumb runs in: even along the bar (it is stretched that
    way), a faint edge on both long sides."""
    img.fill(x0, y0, TILE, TILE, TRACK)
    for i in range(TILE):
        if horizontal:
            img.set(x0 + i, y0, TRACK_EDGE)
            img.set(x0 + i, y0 + TILE - 1, TRACK_EDGE)
        else:
            img.set(x0, y0 + i, TRACK_EDGE)
            img.set(x0 + TILE - 1, y0 + i, TRACK_EDGE)


def frames():
    img = Image(3 * TILE, TILE)
    list_cursor(img, 0, 0)
    # The window frame: its corners and edges lie outside the cut lines at 4
    # and 12, so the bevel stays 4 pixels wide however large the window.
    bevel(img, TILE, 0, TILE, OUTLINE, FACE, 3)
    bevel(img, 2 * TILE, 0, TILE, THUMB_OUTLINE, THUMB_FACE, 2)
    return img


def parts():
    img = Image(3 * TILE, 2 * TILE)
    arrow(img, 0, 0, "left")
    arrow(img, TILE, 0, "right")
    track(img, 2 * TILE, 0, True)
    arrow(img, 0, TILE, "up")
    arrow(img, TILE, TILE, "down")
    track(img, 2 * TILE, TILE, False)
    return img


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    folder = rest[0] if rest else os.path.dirname(os.path.abspath(__file__))
    status = 0
    for name, image in (("frames.png", frames()), ("parts.png", parts())):
        path = os.path.join(folder, name)
        data = image.png()
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                print(f"{path} is not what make_skin.py draws: run it again and commit the images")
                status = 1
        else:
            with open(path, "wb") as f:
                f.write(data)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
