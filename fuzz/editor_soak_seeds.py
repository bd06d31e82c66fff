#!/usr/bin/env python3
"""Writes the seeds of the editor soak (fuzz/corpus/editor_soak/) from a
readable form, one step a line, in the input format of
tests/app/EditorSoak.h:

    wait N [late]               N frames (1..8); late: due at once, and every
                                frame after comes late until a plain wait
    key K [ctrl] [shift] [quick]    K: a letter, a digit, or one of the names below;
                                quick: down and up before one frame
    keydown K, keyup K
    move X Y                    client coordinates (800 x 625)
    click X Y [ctrl] [shift] [quick]
    rclick X Y, dblclick X Y
    drag X1 Y1 X2 Y2 N [ctrl] [shift]    moved in N frames (1..8)
    hold X Y N                  the left button held N frames (1..16)
    buttondown X Y [right] [quick], buttonup [right]
                                quick: up again before one frame (a tap)
    wheel X Y N [ctrl] [shift]  N notches (-3..3, not 0)
    type T                      T: the text's index in kTexts
    nudge DX DY                 the value-drag cursor moved from its pin
    menu ID                     a command id of kMenuCommands
    answer-box ok|cancel|yes|no
    answer-file cancel|soak.qdx|saved.qdx|export.png|drop.png|second.png
    answer-dialog S P           script S (0..13) with parameter P (0..255)
    drop N                      N: the index in kDrops
    object-op N                 0 追加, 1 設定変更, 2 依存関係リスト, 3 これを削除
    pick N, factor N, clipboard N

Run it from anywhere: python3 fuzz/editor_soak_seeds.py [NAME...] writes the
seeds; python3 fuzz/editor_soak_seeds.py --show FILE prints an input (a
fuzzer's find) in the readable form. The tables here follow those of
EditorSoak.h; change both together.
"""
import math
import os
import struct
import sys

OPS = ["wait", "key", "keydown", "keyup", "move", "click", "rclick", "dblclick", "drag", "hold",
       "buttondown", "buttonup", "wheel", "type", "nudge", "menu", "answer-box", "answer-file",
       "answer-dialog", "drop", "object-op", "pick", "clipboard", "factor"]

NAMED_KEYS = {"delete": 0x2E, ";": 0xBB, ",": 0xBC, ".": 0xBE, "/": 0xBF, "left": 0x25, "up": 0x26,
              "right": 0x27, "down": 0x28, "return": 0x0D, "escape": 0x1B, "tab": 0x09, "space": 0x20,
              "back": 0x08, "home": 0x24, "end": 0x23, "pageup": 0x21, "pagedown": 0x22, "insert": 0x2D,
              "f2": 0x71, "ctrl": 0x11, "shift": 0x10}
KEYS = [ord(c) for c in "ZYAVCX"] + [0x2E, ord("T")] + [ord(c) for c in "123ERJKLIOPQ"] + \
    [0xBB, 0xBC, 0xBE, 0xBF] + [ord(c) for c in "BNMSDFGH"] + \
    [0x25, 0x26, 0x27, 0x28, 0x0D, 0x1B, 0x09, 0x20, 0x08, 0x24, 0x23, 0x21, 0x22] + \
    [ord(c) for c in "0459WU"] + [0x2D, 0x71, 0x11, 0x10]

MENU = [32778, 32779, 32780, 32781, 32782, 32784, 32786, 32794, 32795, 32796, 32797, 32798, 32799,
        32800, 32802, 32806, 32807, 32808, 32810, 32812, 32814, 32846, 32867, 32879, 32885, 32891,
        32892, 32893, 32894]
BOXES = ["ok", "cancel", "yes", "no"]
FILES = ["cancel", "soak.qdx", "saved.qdx", "export.png", "drop.png", "second.png"]
ANYWHERE = 10


def key_index(name):
    vk = NAMED_KEYS.get(name.lower())
    if vk is None:
        if len(name) != 1:
            raise ValueError("unknown key " + name)
        vk = ord(name.upper())
    return KEYS.index(vk)


def point(x, y):
    return struct.pack("<BHH", ANYWHERE, int(x), int(y))


QUICK = 0x80


def modifiers(words):
    return (1 if "ctrl" in words else 0) | (2 if "shift" in words else 0) | (QUICK if "quick" in words else 0)


def encode_step(line):
    words = line.split()
    op, args = words[0], words[1:]
    out = bytes([OPS.index(op)])
    if op == "wait":
        out += bytes([(int(args[0]) - 1) | (QUICK if "late" in args[1:] else 0)])
    elif op == "key":
        out += bytes([key_index(args[0]), modifiers(args[1:])])
    elif op in ("keydown", "keyup"):
        out += bytes([key_index(args[0])])
    elif op in ("move", "rclick", "dblclick"):
        out += point(args[0], args[1])
    elif op == "click":
        out += point(args[0], args[1]) + bytes([modifiers(args[2:])])
    elif op == "drag":
        out += point(args[0], args[1]) + point(args[2], args[3]) + bytes([int(args[4]) - 1, modifiers(args[5:])])
    elif op == "hold":
        out += point(args[0], args[1]) + bytes([int(args[2]) - 1])
    elif op == "buttondown":
        out += point(args[0], args[1]) + bytes([(1 if "right" in args[2:] else 0) | (QUICK if "quick" in args[2:] else 0)])
    elif op == "buttonup":
        out += bytes([1 if "right" in args else 0])
    elif op == "wheel":
        out += point(args[0], args[1]) + struct.pack("<b", int(args[2])) + bytes([modifiers(args[3:])])
    elif op == "nudge":
        out += struct.pack("<bb", int(args[0]), int(args[1]))
    elif op == "menu":
        out += bytes([MENU.index(int(args[0]))])
    elif op == "answer-box":
        out += bytes([BOXES.index(args[0].lower())])
    elif op == "answer-file":
        out += bytes([FILES.index(args[0])])
    elif op == "answer-dialog":
        out += bytes([int(args[0]), int(args[1])])
    elif op in ("type", "drop", "object-op", "pick", "clipboard", "factor"):
        out += bytes([int(args[0])])
    else:
        raise ValueError("unknown step " + line)
    return out


def encode(text):
    data = b""
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            data += encode_step(line)
    return data


# Objects of the rich document by their row in the object list: at the top
# level the group rows come first (1 "shapes", 2 "sprites"), then the recipes
# (3 ghost, 4 grad, 5 label, 6 targets), then the bitmap (7 pix); in
# "shapes" row 1 is the group "more" and row 2 "star"; in "shapes!more" row 1
# is "path".
#
# Screen spots (800 x 625): the draw area shows the object's top left at
# (1, 36); the object window's "操作" at (775, 17); the factor list's buttons
# 追加 (621, 77), 削除 (665, 77), 挿入 (706, 77), up (738, 77), down (762, 77);
# a colour editor of Master's first factor at (606, 248): its palette button
# (712, 260), then its palette line (700, 283); the palette editor (over the
# draw area): the table's first row of cells at y 12 from x 16 every 16, the
# red field (160, 483) and its drag box (241, 483), "プレビュー" (570, 436),
# "閉じる" (580, 580); the bitmap pens: pen, fill, stamp tools at (620, 460),
# (650, 460), (680, 460); the area tools (after Ctrl+A): コピー (647, 256),
# キャンセル (738, 256), 塗る (647, 318), 色置換 (738, 318).
SEEDS = {
    # The editor left alone: opened, checked.
    "idle": """
        wait 4
    """,

    # Known fault 1: a floating paste in a bitmap, then the object dialog
    # gives the bitmap another size (16 x 16).
    "known-paste-then-resize-bitmap": """
        clipboard 1
        pick 7                  # pix
        click 550 500           # the draw area takes the focus
        key V ctrl shift        # the system clipboard's image floats
        answer-dialog 2 0       # blank bitmap, 16 x 16, OK
        object-op 1             # 設定変更
    """,

    # Known fault 2: a floating paste, a Ctrl-drag started and cancelled with
    # the right button, pixels painted, Ctrl+A.
    "known-paste-cancelled-drag-paint": """
        clipboard 1
        pick 7
        click 550 500
        key V ctrl shift
        keydown ctrl
        buttondown 10 45
        move 20 55
        buttondown 25 60 right
        buttonup right
        buttonup
        keyup ctrl
        drag 8 50 30 52 4
        key A ctrl
    """,

    # Known fault 3: an image dropped on the window, then Ctrl+Z and Ctrl+Y.
    "known-drop-image-undo-redo": """
        drop 0
        key Z ctrl
        key Y ctrl
    """,

    # Known fault 4: a bitmap with pens of its own turned into a recipe in
    # the object dialog, the document saved, Ctrl+Z.
    "known-pens-bitmap-to-recipe-save-undo": """
        pick 7
        answer-dialog 3 9       # recipe, 32 x 32, OK
        object-op 1
        menu 32781              # 上書き保存
        key Z ctrl
    """,

    # Fault 5's path: the palette editor opened from a colour editor's
    # palette line, a colour typed, closed, Ctrl+Z.
    "palette-editor-colour-undo": """
        click 712 260
        click 700 283
        dblclick 160 483
        type 5                  # 255
        key return
        click 580 580
        key Z ctrl
    """,

    # Fault 7's paths: a palette preview editor shown, then New, Open or the
    # bulk add.
    "palette-preview-then-new": """
        click 712 260
        click 700 283
        click 570 436
        answer-box no
        menu 32778
    """,
    "palette-preview-then-open": """
        click 712 260
        click 700 283
        click 570 436
        answer-box no
        answer-file soak.qdx
        menu 32779
    """,
    "palette-preview-then-bulk-add": """
        click 712 260
        click 700 283
        click 570 436
        answer-dialog 11 0
        menu 32879
    """,

    # Tours that start the fuzzer deeper in: a path edited in the method
    # editor and the factor list; a bitmap painted, filled, stamped, erased,
    # selected, copied, cut and pasted; objects made, renamed and deleted
    # through the object dialog, bulk added, exported and saved; the view's
    # zoom, switches, dialogs and bars.
    "tour-path": """
        pick 1
        pick 1
        pick 1                  # shapes!more!path
        click 651 343           # its third step
        buttondown 786 454      # 起点X's drag box
        nudge 20 0
        wait 2
        buttonup
        click 625 404           # a step added
        click 750 404           # and moved up
        key B
        key N
        key M
        key ,
        key .
        key /
        key space
        dblclick 700 504        # 終点X typed
        type 4
        key return
        click 621 77            # a factor added, moved, inserted, deleted
        click 762 77
        click 738 77
        click 706 77
        click 665 77
        key Z ctrl
        key Z ctrl
        key Y ctrl
        menu 32794
    """,
    "tour-bitmap": """
        pick 7
        click 550 500
        drag 5 40 30 60 6       # the pen
        click 650 460
        click 20 50             # the fill
        click 680 460
        click 10 45             # the stamp
        click 620 460
        keydown delete
        drag 5 40 25 45 4       # erased
        keyup delete
        click 640 190           # another pen
        key S
        drag 5 40 25 60 5 ctrl  # a selection copied, floating
        click 647 256
        drag 15 50 25 58 3
        key A ctrl              # all selected, filled
        click 647 318
        drag 5 40 25 60 5 shift # cut
        click 647 256
        click 738 256
        key V ctrl              # pasted, cancelled
        click 738 256
        rclick 10 45
        key 2
        key 3
        key 1
        key Z ctrl
    """,
    # The bitmap tour on a machine so slow that every frame comes late: the
    # draw area skips the first of each message's frames, and the next acts on
    # what the skipped one saw.
    "tour-bitmap-late": """
        pick 7
        click 550 500
        wait 3 late
        drag 5 40 30 60 6       # the pen
        click 5 70 quick        # a dot
        click 650 460
        click 20 50 quick       # the fill
        click 640 190           # another pen
        drag 5 40 25 60 5 ctrl  # a selection copied, floating
        click 647 256
        drag 15 50 25 58 3
        key A ctrl quick        # all selected, filled
        click 647 318
        drag 5 40 25 60 5 shift # cut
        click 647 256
        click 738 256
        key V ctrl quick        # pasted, cancelled
        click 738 256
        wheel 300 300 2 ctrl
        wheel 300 300 -2 ctrl
        key Z ctrl
    """,
    "tour-objects": """
        answer-dialog 2 0
        object-op 0             # a 16 x 16 bitmap "n"
        answer-dialog 3 5
        object-op 0             # a recipe "renamed"
        answer-dialog 7 1
        object-op 0             # an image link named "pix": refused
        answer-dialog 7 7
        object-op 0             # an image link "drop"
        answer-dialog 9 4
        object-op 0             # a copy "new!grouped"
        answer-dialog 8 0
        object-op 1             # renamed "n"
        object-op 2
        object-op 3             # deleted
        pick 3                  # ghost
        answer-dialog 8 4
        object-op 1             # renamed, references followed
        pick 4
        object-op 3
        answer-dialog 11 1
        menu 32879              # the bulk add: an image and a document
        answer-dialog 10 1
        answer-file export.png
        menu 32782              # rasterized
        answer-file saved.qdx
        menu 32780              # saved as
        key Z ctrl
        key Z ctrl
        key Y ctrl
    """,
    "tour-view": """
        wheel 100 100 1 ctrl
        wheel 100 100 2 ctrl
        wheel 300 300 -3 ctrl
        wheel 300 300 2
        wheel 300 300 -1 shift
        key J
        key K
        key L
        key I
        key O
        key P
        key Q
        key ;
        answer-dialog 12 3
        key Q ctrl
        answer-dialog 12 5
        key ; ctrl
        rclick 30 60
        key H
        click 100 15
        click 300 15
        click 300 605
        menu 32885
        menu 32867
        menu 32812
        menu 32814
        menu 32846
        answer-box yes
        menu 32786
        menu 32810
        click 400 300
    """,

    # Quick presses, down and up before one frame as a touchpad tap or a
    # scripted click gives them: the pen, the fill tool and the fill in a
    # bitmap, a right-button tap in the draw area, undo and redo by quick
    # keys; a path's step picked and switched from the icon column, a value
    # drag begun by a quick press, the factor list's add and down buttons.
    "tour-quick": """
        pick 7
        click 550 500           # the draw area takes the focus
        click 5 40 quick        # the pen's pixel
        click 650 460 quick
        click 20 50 quick       # the fill
        click 620 460 quick
        buttondown 10 45 right quick
        key Z ctrl quick
        key Y ctrl quick
        pick 1
        pick 1
        pick 1                  # shapes!more!path
        click 651 343 quick     # its third step
        click 610 343 quick     # switched off from the icon column
        buttondown 786 454 quick    # 起点X's drag box tapped
        click 621 77 quick      # a factor added
        click 762 77 quick      # and moved down
        key Z ctrl quick
    """,

    # Found by the soak: the palette editor open while New replaces the
    # document; the colour editor it was opened from takes the reference it
    # hands back on the next frame and commits it into the new document.
    "found-palette-editor-open-at-new": """
        click 712 260
        click 700 283
        answer-box no
        menu 32778
    """,

    # Found by the soak: a bitmap made from another object in the object
    # dialog, a pixel painted; undone and redone (by the checks), the redone
    # paint finds the re-created bitmap's image not decoded and is dropped.
    "found-redo-paint-on-recreated-bitmap": """
        answer-dialog 6 84      # a bitmap from another object
        object-op 0             # 追加
        dblclick 0 35           # a pixel painted at its corner
    """,

    # Known fault 13: the palette editor opened on a ramp entry of length 1
    # (Master's last factor), closed without a change.
    "known-palette-editor-ramp-of-one": """
        factor 7
        click 700 257
        click 580 580
    """,
}


REGIONS = [(0, 35, 600, 555), (0, 35, 600, 555), (600, 0, 200, 35), (600, 35, 200, 60), (600, 35, 200, 60),
           (600, 95, 200, 530), (600, 95, 200, 530), (600, 95, 200, 530), (0, 0, 600, 35), (0, 590, 600, 35),
           (0, 0, 800, 625)]
KEY_NAMES = {vk: name for name, vk in NAMED_KEYS.items()}


def decode(data, max_steps=96):
    """The steps of an input in the readable form (points as client
    coordinates; "near" points as offsets from the last one)."""
    at = 0

    def u8():
        nonlocal at
        value = data[at] if at < len(data) else 0
        at += 1
        return value

    def u16():
        low = u8()
        return low | u8() << 8

    def i8():
        value = u8()
        return value - 256 if value > 127 else value

    def pt():
        region = u8() % 12
        x, y = u16(), u16()
        if region == 11:
            return "near%+d%+d" % (x % 33 - 16, y % 33 - 16)
        rx, ry, rw, rh = REGIONS[region]
        return "%d %d" % (rx + x % rw, ry + y % rh)

    def key():
        vk = KEYS[u8() % len(KEYS)]
        return KEY_NAMES.get(vk, chr(vk))

    def mods(quick=False):
        m = u8()
        return ("" if not m & 1 else " ctrl") + ("" if not m & 2 else " shift") + \
            (" quick" if quick and m & QUICK else "")

    lines = []
    while at < len(data) and len(lines) < max_steps:
        op = OPS[u8() % len(OPS)]
        if op == "wait":
            b = u8()
            lines.append("wait %d" % (b % 8 + 1) + (" late" if b & QUICK else ""))
        elif op == "key":
            k = key()
            lines.append("key " + k + mods(True))
        elif op in ("keydown", "keyup"):
            lines.append(op + " " + key())
        elif op in ("move", "rclick", "dblclick"):
            lines.append(op + " " + pt())
        elif op == "click":
            p = pt()
            lines.append("click " + p + mods(True))
        elif op == "drag":
            a, b = pt(), pt()
            n = u8() % 8 + 1
            lines.append("drag %s %s %d%s" % (a, b, n, mods()))
        elif op == "hold":
            p = pt()
            lines.append("hold %s %d" % (p, u8() % 16 + 1))
        elif op == "buttondown":
            p = pt()
            b = u8()
            lines.append("buttondown " + p + (" right" if b & 1 else "") + (" quick" if b & QUICK else ""))
        elif op == "buttonup":
            lines.append("buttonup" + (" right" if u8() & 1 else ""))
        elif op == "wheel":
            p = pt()
            n = int(math.fmod(i8(), 4)) or -1
            lines.append("wheel %s %d%s" % (p, n, mods()))
        elif op == "nudge":
            lines.append("nudge %d %d" % (i8(), i8()))
        elif op == "menu":
            lines.append("menu %d" % MENU[u8() % len(MENU)])
        elif op == "answer-box":
            lines.append("answer-box " + BOXES[u8() % len(BOXES)])
        elif op == "answer-file":
            lines.append("answer-file " + FILES[u8() % len(FILES)])
        elif op == "answer-dialog":
            lines.append("answer-dialog %d %d" % (u8() % 14, u8()))
        else:
            lines.append("%s %d" % (op, u8()))
    return "\n".join(lines)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--show":
        with open(sys.argv[2], "rb") as f:
            print(decode(f.read()))
        return
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "editor_soak")
    os.makedirs(folder, exist_ok=True)
    names = sys.argv[1:] or sorted(SEEDS)
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(encode(SEEDS[name]))
        print("wrote", name)


if __name__ == "__main__":
    main()
