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
parts.png (224 x 128): the small pictures of the editor's windows, at the
places its windows copy them from (the editor makes every pixel opaque):
  (0, 0)..(47, 31)   the scroll bars' pieces, 16 x 16 each; the top row is the
                     horizontal bar (first arrow, second arrow, track), the
                     bottom row the vertical bar in the same order
  columns 48, 64, 80 the knobs of the number fields (normal, under the mouse,
  rows 0, 16, 32     pressed): row 0 drags sideways (a field, a pair's first
                     value), row 16 up and down (a pair's second value), row 32
                     both ways (a pair's both values; also the move handle and
                     the drag box)
  columns 0, 16, 32  the colour editor's mode buttons (normal, under the
  rows 32, 48, 64    mouse, current): RGB, HSV, HSL
  (48|64|80, 48)     the colour editor's palette button, same three states
  (48, 64), (64, 64) check box off and on
  y 80, 20 x 22      list-row icons: a recipe (x 0), a bitmap (20), another
                     kind of object (40), an enabled step (60), a group (80)
  (0|16, 103)        the extra-control box, normal and under the mouse
  x 119, 149, 179    the bitmap tools (pen, fill, stamp), 30 x 30, normal
  y 0, 30, 60        (y 0), under the mouse (30) and chosen (60)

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


HOVER_FACE = 0xF4F8FF     # a button under the mouse
PRESSED_FACE = 0xC8D4E8   # a button held down or chosen
RED, GREEN, BLUE = 0xD83030, 0x30A040, 0x3050D8


def button(img, x0, y0, state, size=TILE):
    """The three looks of a small button: raised (0), lit under the mouse (1),
    pressed or chosen (2: sunk, the bevel reversed, outlined in the cursor's
    blue)."""
    if state == 0:
        bevel(img, x0, y0, size, OUTLINE, BUTTON_FACE, 2)
    elif state == 1:
        bevel(img, x0, y0, size, CURSOR_INNER, HOVER_FACE, 2)
    else:
        bevel(img, x0, y0, size, CURSOR, PRESSED_FACE, 1)
        for i in range(1, size - 1):
            img.set(x0 + i, y0 + 1, SHADE)
            img.set(x0 + 1, y0 + i, SHADE)


def knob_arrows(img, x0, y0, horizontal, vertical):
    """Small dark arrowheads at the ends of the axes the knob drags along,
    joined by a line."""
    c = 7
    if horizontal:
        for x in range(4, 12):
            img.set(x0 + x, y0 + c, ARROW)
            img.set(x0 + x, y0 + c + 1, ARROW)
        for k in range(3):
            for d in range(-k, k + 2):
                img.set(x0 + 3 + k, y0 + c + d, ARROW)
                img.set(x0 + 12 - k, y0 + c + d, ARROW)
    if vertical:
        for y in range(4, 12):
            img.set(x0 + c, y0 + y, ARROW)
            img.set(x0 + c + 1, y0 + y, ARROW)
        for k in range(3):
            for d in range(-k, k + 2):
                img.set(x0 + c + d, y0 + 3 + k, ARROW)
                img.set(x0 + c + d, y0 + 12 - k, ARROW)


def hue(t):
    """A fully saturated colour around the hue circle, t in 0..1."""
    h = (t % 1.0) * 6
    i = int(h)
    f = h - i
    v = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][i % 6]
    return int(v[0] * 220 + 20) << 16 | int(v[1] * 220 + 20) << 8 | int(v[2] * 220 + 20)


def blend(a, b, t):
    return (int((a >> 16 & 255) * (1 - t) + (b >> 16 & 255) * t) << 16 |
            int((a >> 8 & 255) * (1 - t) + (b >> 8 & 255) * t) << 8 |
            int((a & 255) * (1 - t) + (b & 255) * t))


def mode_button(img, x0, y0, state, model):
    """The colour editor's mode buttons: three bars of red, green and blue
    (RGB), the hue running across and darkening downwards (HSV), the hue
    running across between white at the top and black at the bottom (HSL)."""
    button(img, x0, y0, state)
    for y in range(3, 13):
        for x in range(3, 13):
            if model == "rgb":
                c = (RED, GREEN, BLUE)[min((x - 3) * 3 // 10, 2)]
            else:
                c = hue((x - 3) / 10)
                t = (y - 3) / 9
                if model == "hsv":
                    c = blend(c, 0x000000, t * 0.8)
                else:
                    c = blend(0xFFFFFF, c, t * 2) if t < 0.5 else blend(c, 0x000000, (t - 0.5) * 1.6)
            img.set(x0 + x, y0 + y, c)


def palette_button(img, x0, y0, state):
    """Four colour cells, as a palette strip."""
    button(img, x0, y0, state)
    for i, c in enumerate((RED, 0xE0B020, GREEN, BLUE)):
        cx, cy = 3 + (i % 2) * 5, 3 + (i // 2) * 5
        img.fill(x0 + cx, y0 + cy, 5, 5, c)
        for k in range(5):
            img.set(x0 + cx + k, y0 + cy, mix(c, 0x000000))


def check_box(img, x0, y0, on):
    img.fill(x0, y0, TILE, TILE, FACE)
    img.fill(x0 + 2, y0 + 2, 12, 12, 0xFFFFFF)
    for i in range(2, 14):
        for x, y in ((i, 2), (i, 13), (2, i), (13, i)):
            img.set(x0 + x, y0 + y, OUTLINE)
    if on:
        for k, (x, y) in enumerate(((4, 8), (5, 9), (6, 10), (7, 9), (8, 8), (9, 7), (10, 6), (11, 5))):
            img.set(x0 + x, y0 + y, CURSOR)
            img.set(x0 + x, y0 + y - 1, CURSOR)


def row_icon(img, x0, y0, kind):
    """20 x 22 list-row icons on the list's white."""
    img.fill(x0, y0, 20, 22, 0xFFFFFF)
    if kind == "recipe":        # a sheet with lines of text
        img.fill(x0 + 4, y0 + 3, 12, 16, OUTLINE)
        img.fill(x0 + 5, y0 + 4, 10, 14, 0xFFFFFF)
        for y in (7, 10, 13):
            img.fill(x0 + 7, y0 + y, 6, 1, BLUE)
    elif kind == "bitmap":      # a picture: sky, a hill, a sun
        img.fill(x0 + 3, y0 + 4, 14, 14, OUTLINE)
        img.fill(x0 + 4, y0 + 5, 12, 12, 0xB8D8F8)
        for x in range(4, 16):
            top = 12 - min(abs(x - 9), 4) // 1
            img.fill(x0 + x, y0 + top, 1, 17 - top, GREEN)
        img.fill(x0 + 12, y0 + 6, 3, 3, 0xF0C020)
    elif kind == "other":       # a sheet with a link arrow
        img.fill(x0 + 4, y0 + 3, 12, 16, OUTLINE)
        img.fill(x0 + 5, y0 + 4, 10, 14, 0xFFFFFF)
        for k in range(6):
            img.set(x0 + 7 + k, y0 + 15 - k, RED)
            img.set(x0 + 8 + k, y0 + 15 - k, RED)
        img.fill(x0 + 10, y0 + 8, 4, 1, RED)
        img.fill(x0 + 13, y0 + 8, 1, 4, RED)
    elif kind == "step":        # a filled dot: the step is drawn
        for y in range(22):
            for x in range(20):
                if (x - 9.5) ** 2 + (y - 10.5) ** 2 <= 16:
                    img.set(x0 + x, y0 + y, GREEN)
    else:                       # a folder
        img.fill(x0 + 3, y0 + 5, 6, 2, 0xC89A30)
        img.fill(x0 + 3, y0 + 7, 14, 10, 0xE8B840)
        img.fill(x0 + 3, y0 + 16, 14, 1, 0xC89A30)


def extra_box(img, x0, y0, state):
    """A small button with three dots: more controls."""
    button(img, x0, y0, state)
    for x in (4, 7, 10):
        img.fill(x0 + x, y0 + 7, 2, 2, ARROW)


def tool_icon(img, x0, y0, state, tool):
    """30 x 30 bitmap tools: a pen, a paint bucket, a stamp."""
    button(img, x0, y0, state, 30)
    if tool == 0:
        for k in range(14):
            for w in range(3):
                img.set(x0 + 9 + k + w, y0 + 21 - k, ARROW)
        img.fill(x0 + 7, y0 + 21, 3, 3, RED)
    elif tool == 1:
        img.fill(x0 + 8, y0 + 10, 11, 11, ARROW)
        img.fill(x0 + 9, y0 + 11, 9, 9, 0xFFFFFF)
        img.fill(x0 + 9, y0 + 15, 9, 5, BLUE)
        img.fill(x0 + 20, y0 + 14, 2, 6, BLUE)
        img.fill(x0 + 10, y0 + 6, 7, 2, ARROW)
    else:
        img.fill(x0 + 12, y0 + 6, 6, 9, ARROW)
        img.fill(x0 + 7, y0 + 15, 16, 4, ARROW)
        img.fill(x0 + 7, y0 + 21, 16, 2, RED)


def parts():
    img = Image(14 * TILE, 8 * TILE)
    img.fill(0, 0, img.width, img.height, FACE)
    arrow(img, 0, 0, "left")
    arrow(img, TILE, 0, "right")
    track(img, 2 * TILE, 0, True)
    arrow(img, 0, TILE, "up")
    arrow(img, TILE, TILE, "down")
    track(img, 2 * TILE, TILE, False)
    for state in range(3):
        x = 48 + 16 * state
        button(img, x, 0, state)
        knob_arrows(img, x, 0, True, False)
        button(img, x, 16, state)
        knob_arrows(img, x, 16, False, True)
        button(img, x, 32, state)
        knob_arrows(img, x, 32, True, True)
        mode_button(img, 16 * state, 32, state, "rgb")
        mode_button(img, 16 * state, 48, state, "hsv")
        mode_button(img, 16 * state, 64, state, "hsl")
        palette_button(img, x, 48, state)
        tool_icon(img, 119, 30 * state, state, 0)
        tool_icon(img, 149, 30 * state, state, 1)
        tool_icon(img, 179, 30 * state, state, 2)
    check_box(img, 48, 64, False)
    check_box(img, 64, 64, True)
    for i, kind in enumerate(("recipe", "bitmap", "other", "step", "group")):
        row_icon(img, 20 * i, 80, kind)
    extra_box(img, 0, 103, 0)
    extra_box(img, 16, 103, 1)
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
