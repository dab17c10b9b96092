#!/usr/bin/env python3
"""Draws the program's icons and writes them as .ico files (32-bit with alpha).

The drawings are made of simple shapes, rendered with 4x4 supersampling so that edges are
smooth at 16, 32 and 48 pixels. Run it from the repository root; the results are committed.
"""
import struct
import sys
from pathlib import Path

SS = 4  # supersampling per axis


def rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def launcher(x, y):
    """The product mark on a 0..1 square: a blue tile holding a cascading menu, white rows with
    an orange arrow pointing to a smaller menu that opens beside it."""
    if not rounded_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.18):
        return None
    # tile with a vertical gradient
    t = y
    tile = (int(40 + 20 * (1 - t)), int(110 + 40 * (1 - t)), int(200 + 30 * (1 - t)))
    if 0.03 + 0.05 >= x or y <= 0.03 + 0.05:
        pass
    # the main menu: white panel
    if rounded_rect(x, y, 0.14, 0.16, 0.62, 0.86, 0.05):
        for top in (0.24, 0.44, 0.64):
            if top <= y <= top + 0.1 and 0.21 <= x <= 0.55:
                return (60, 70, 90)
        if 0.43 <= y <= 0.56 and 0.16 <= x <= 0.60:
            return (255, 200, 80)  # the highlighted row
        return (250, 250, 252)
    # the submenu that cascades out of the highlighted row
    if rounded_rect(x, y, 0.58, 0.40, 0.88, 0.80, 0.04):
        for top in (0.47, 0.62):
            if top <= y <= top + 0.08 and 0.64 <= x <= 0.82:
                return (60, 70, 90)
        return (235, 240, 250)
    return tile


def render(draw, size):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = draw((px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size)
                    if c is not None:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = acc[3]
            if n:
                row.append((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SS * SS)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def dib(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + xor + bytes(mask)


def write_ico(path, draw, sizes):
    images = [dib(render(draw, s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    Path(path).write_bytes(out + b"".join(images))


# --- the 16 x 16 pictures of the editor and the launcher menu ---------------------------------
# Each picture is a list of layers, back to front; a layer is a test on a point of the 0..1
# square and a colour (r, g, b), or None to cut a hole. A point takes the colour of the topmost
# layer that holds it. `--png` also writes enlarged-view sources to /tmp/tk-<name>.png.


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    return lambda x, y: rounded_rect(x, y, x0, y0, x1, y1, r)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def polygon(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                hit = not hit
        return hit
    return inside


def segment(xa, ya, xb, yb, width):
    def inside(x, y):
        dx, dy = xb - xa, yb - ya
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / (dx * dx + dy * dy)))
        px, py = xa + t * dx, ya + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def but_not(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def scene(*layers):
    def draw(x, y):
        for test, colour in reversed(layers):
            if test(x, y):
                return colour
        return None
    return draw


OUTLINE = (70, 80, 100)
PAPER = (252, 252, 255)
INK = (120, 130, 150)
FOLDER_BACK = (214, 160, 40)
FOLDER_FRONT = (250, 200, 70)
FOLDER_EDGE = (160, 110, 20)


def page(x0=0.16, y0=0.05, x1=0.84, y1=0.95, fold=0.26, lines=True):
    """A sheet with its top right corner folded over."""
    outline = polygon((x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1))
    inner = polygon((x0 + 0.07, y0 + 0.07), (x1 - fold - 0.02, y0 + 0.07), (x1 - 0.07, y0 + fold + 0.02),
                    (x1 - 0.07, y1 - 0.07), (x0 + 0.07, y1 - 0.07))
    layers = [(outline, OUTLINE), (inner, PAPER),
              (polygon((x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)), (200, 205, 220))]
    if lines:
        for top in (0.42, 0.58, 0.74):
            layers.append((rect(x0 + 0.15, top, x1 - 0.17, top + 0.06), INK))
    return layers


def closed_folder():
    return [
        (rounded(0.04, 0.14, 0.48, 0.36, 0.06), FOLDER_EDGE),
        (rounded(0.04, 0.24, 0.96, 0.88, 0.07), FOLDER_EDGE),
        (rounded(0.10, 0.30, 0.90, 0.82, 0.04), FOLDER_FRONT),
        (rect(0.10, 0.30, 0.90, 0.38), (255, 225, 130)),
    ]


def open_folder():
    return [
        (rounded(0.04, 0.12, 0.44, 0.34, 0.06), FOLDER_EDGE),
        (rounded(0.04, 0.22, 0.86, 0.88, 0.06), FOLDER_EDGE),
        (rect(0.10, 0.28, 0.80, 0.82), FOLDER_BACK),
        (polygon((0.24, 0.42), (0.99, 0.42), (0.84, 0.88), (0.04, 0.88)), FOLDER_EDGE),
        (polygon((0.28, 0.48), (0.91, 0.48), (0.79, 0.82), (0.12, 0.82)), FOLDER_FRONT),
    ]


def menu_panel():
    """A small menu: a panel with three rows, the middle one highlighted."""
    return [
        (rounded(0.02, 0.06, 0.70, 0.94, 0.06), OUTLINE),
        (rect(0.08, 0.12, 0.64, 0.88), PAPER),
        (rect(0.08, 0.40, 0.64, 0.60), (150, 190, 240)),
        (rect(0.16, 0.20, 0.56, 0.28), INK),
        (rect(0.16, 0.46, 0.56, 0.54), (40, 70, 130)),
        (rect(0.16, 0.72, 0.56, 0.80), INK),
    ]


def badge_plus():
    return [
        (circle(0.72, 0.72, 0.27), (30, 120, 40)),
        (circle(0.72, 0.72, 0.22), (70, 180, 70)),
        (rect(0.58, 0.68, 0.86, 0.76), (255, 255, 255)),
        (rect(0.68, 0.58, 0.76, 0.86), (255, 255, 255)),
    ]


def badge_cross():
    return [
        (circle(0.72, 0.72, 0.27), (150, 20, 20)),
        (circle(0.72, 0.72, 0.22), (220, 60, 50)),
        (segment(0.62, 0.62, 0.82, 0.82, 0.09), (255, 255, 255)),
        (segment(0.82, 0.62, 0.62, 0.82, 0.09), (255, 255, 255)),
    ]


def pencil():
    shaft = [(0.46, 0.88), (0.86, 0.48), (0.98, 0.60), (0.58, 1.0)]
    return [
        (polygon((0.40, 1.0), (0.46, 0.80), (0.62, 0.96)), (60, 50, 40)),
        (polygon(*shaft), (120, 70, 20)),
        (polygon((0.50, 0.88), (0.86, 0.52), (0.94, 0.60), (0.58, 0.96)), (245, 180, 40)),
        (polygon((0.80, 0.54), (0.86, 0.48), (0.98, 0.60), (0.92, 0.66)), (230, 120, 140)),
    ]


def sparkle(cx, cy, r, colour):
    return [(polygon((cx, cy - r), (cx + r * 0.3, cy - r * 0.3), (cx + r, cy), (cx + r * 0.3, cy + r * 0.3),
                     (cx, cy + r), (cx - r * 0.3, cy + r * 0.3), (cx - r, cy), (cx - r * 0.3, cy - r * 0.3)), colour)]


def floppy():
    body = rounded(0.06, 0.06, 0.94, 0.94, 0.08)
    return [
        (body, (30, 60, 120)),
        (both(body, rect(0.12, 0.12, 0.88, 0.88)), (60, 110, 190)),
        (rect(0.24, 0.06, 0.76, 0.40), (225, 230, 240)),
        (rect(0.56, 0.12, 0.68, 0.34), (60, 110, 190)),
        (rect(0.20, 0.56, 0.80, 0.94), (250, 250, 252)),
        (rect(0.28, 0.66, 0.72, 0.70), INK),
        (rect(0.28, 0.78, 0.72, 0.82), INK),
    ]


def gear():
    import math
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        cx, cy = 0.5 + 0.36 * math.cos(a), 0.5 + 0.36 * math.sin(a)
        teeth.append(circle(cx, cy, 0.11))
    any_tooth = lambda x, y: any(t(x, y) for t in teeth)
    outer = lambda x, y: circle(0.5, 0.5, 0.34)(x, y) or any_tooth(x, y)
    return [
        (outer, (70, 80, 95)),
        (lambda x, y: circle(0.5, 0.5, 0.29)(x, y) or both(any_tooth, circle(0.5, 0.5, 0.42))(x, y), (150, 160, 175)),
        (circle(0.5, 0.5, 0.20), (95, 105, 120)),
        (circle(0.5, 0.5, 0.13), None),
    ]


def globe():
    sphere = circle(0.5, 0.5, 0.44)

    def grid(x, y):
        dx, dy = x - 0.5, y - 0.5
        if abs(dy) < 0.035 or abs(dx) < 0.035:
            return True
        if abs(abs(dy) - 0.24) < 0.03:  # two parallels
            return True
        e = (dx / 0.24) ** 2 + (dy / 0.44) ** 2  # a meridian each side
        return 0.80 <= e <= 1.10

    def shine(x, y):
        return (x - 0.36) ** 2 + (y - 0.32) ** 2 <= 0.16 ** 2

    return [
        (circle(0.5, 0.5, 0.48), (20, 70, 150)),
        (sphere, (60, 135, 220)),
        (both(sphere, shine), (110, 175, 240)),
        (both(sphere, grid), (215, 235, 255)),
    ]


def four_way_arrows():
    """Moving by dragging: arrows out to the four sides from a grip in the middle."""
    colour = (40, 90, 160)
    heads = [
        polygon((0.5, 0.02), (0.72, 0.26), (0.28, 0.26)),
        polygon((0.5, 0.98), (0.72, 0.74), (0.28, 0.74)),
        polygon((0.02, 0.5), (0.26, 0.28), (0.26, 0.72)),
        polygon((0.98, 0.5), (0.74, 0.28), (0.74, 0.72)),
    ]
    return [
        (rect(0.44, 0.2, 0.56, 0.8), colour),
        (rect(0.2, 0.44, 0.8, 0.56), colour),
        *[(head, colour) for head in heads],
        (circle(0.5, 0.5, 0.13), (240, 245, 255)),
        (circle(0.5, 0.5, 0.07), colour),
    ]


PIN_RED = (200, 40, 40)
PIN_DARK = (120, 20, 20)
PIN_SHINE = (250, 130, 120)
NEEDLE = (110, 115, 125)


def pin_out():
    """The window is not kept on top: the pin lies on its side, out of the board."""
    return [
        (segment(0.04, 0.62, 0.40, 0.62, 0.07), NEEDLE),
        (polygon((0.36, 0.40), (0.46, 0.40), (0.46, 0.84), (0.36, 0.84)), PIN_DARK),
        (rounded(0.44, 0.50, 0.70, 0.74, 0.04), PIN_RED),
        (polygon((0.68, 0.34), (0.80, 0.34), (0.80, 0.90), (0.68, 0.90)), PIN_DARK),
        (rounded(0.70, 0.36, 0.96, 0.88, 0.08), PIN_RED),
        (rect(0.74, 0.42, 0.90, 0.48), PIN_SHINE),
    ]


def pin_in():
    """The window is kept on top: the pin stands pushed into the board."""
    return [
        (rect(0.06, 0.86, 0.94, 0.94), (150, 110, 60)),
        (segment(0.5, 0.60, 0.5, 0.88, 0.08), NEEDLE),
        (polygon((0.26, 0.50), (0.74, 0.50), (0.74, 0.62), (0.26, 0.62)), PIN_DARK),
        (rounded(0.36, 0.26, 0.64, 0.52, 0.04), PIN_RED),
        (rounded(0.22, 0.04, 0.78, 0.30, 0.08), PIN_RED),
        (rect(0.30, 0.09, 0.44, 0.15), PIN_SHINE),
    ]


# The toolbar's pictures (`imgTools`), in their order.
TOOL_PICTURES = {
    "NewMenu": scene(*page(), *sparkle(0.30, 0.26, 0.24, (250, 190, 30))),
    "OpenMenu": scene(*open_folder()),
    "SaveMenu": scene(*floppy()),
    "NewItem": scene(*menu_panel(), *badge_plus()),
    "EditItem": scene(*menu_panel(), *pencil()),
    "DeleteItem": scene(*menu_panel(), *badge_cross()),
    "Settings": scene(*gear()),
    "dragmove": scene(*four_way_arrows()),
    "PinUp": scene(*pin_out()),
    "PinDown": scene(*pin_in()),
}


PICTURES = {
    # the fixed images, in the order of the working image list
    "mainmenu": launcher,
    "new": scene(*page(), *sparkle(0.30, 0.26, 0.24, (250, 190, 30))),
    "open": scene(*open_folder()),
    "save": scene(*floppy()),
    "newmenu": scene(*menu_panel(), *badge_plus()),
    "editmenu": scene(*menu_panel(), *pencil()),
    "removemenu": scene(*menu_panel(), *badge_cross()),
    "tools": scene(*gear()),
    # what an entry shows when it has neither a picture nor a shell icon
    "globe": scene(*globe()),
    "folder": scene(*closed_folder()),
    "document": scene(*page()),
}


def folder_with_text():
    """A folder holding a sheet of text: text kept as a folder of the menu."""
    return [
        (rounded(0.04, 0.14, 0.48, 0.36, 0.06), FOLDER_EDGE),
        (rounded(0.04, 0.24, 0.96, 0.88, 0.07), FOLDER_EDGE),
        (rect(0.10, 0.30, 0.90, 0.82), FOLDER_BACK),
        (rect(0.22, 0.06, 0.80, 0.60), OUTLINE),
        (rect(0.26, 0.10, 0.76, 0.60), PAPER),
        (rect(0.32, 0.18, 0.70, 0.23), INK),
        (rect(0.32, 0.29, 0.70, 0.34), INK),
        (rect(0.32, 0.40, 0.62, 0.45), INK),
        (polygon((0.04, 0.46), (0.96, 0.46), (0.96, 0.88), (0.04, 0.88)), FOLDER_EDGE),
        (rect(0.10, 0.52, 0.90, 0.82), FOLDER_FRONT),
        (rect(0.10, 0.52, 0.90, 0.58), (255, 225, 130)),
    ]


# --- pictures beside the program and the kind list's pictures (24-bit BMP) ---------------------
# The entries' default pictures lie beside the program, where the user may replace them: plain
# 24-bit bitmaps on a white ground, 32 x 32 so that the item dialog's preview shows them sharp.
# The kind list's pictures are 16 x 16 with magenta where the list shows through.
FILE_PICTURES = {
    "assets/Images/folder.bmp": scene(*closed_folder()),
    "assets/Images/web.bmp": scene(*globe()),
    "assets/folder01.bmp": scene(*folder_with_text()),
}
KIND_PICTURES = {
    "res/pictures/kind-folder.bmp": scene(*closed_folder()),
    "res/pictures/kind-file.bmp": scene(*page()),
    "res/pictures/kind-web.bmp": scene(*globe()),
}
WHITE = (255, 255, 255)
MAGENTA = (255, 0, 255)


def flatten(pixels, ground, key=None):
    """Straight-alpha pixels laid on a ground colour; with a key, pixels that are mostly
    transparent become the key instead."""
    rows = []
    for row in pixels:
        out = []
        for (r, g, b, a) in row:
            if key is not None and a < 96:
                out.append(key)
                continue
            out.append(tuple((c * a + k * (255 - a) + 127) // 255 for c, k in zip((r, g, b), ground)))
        rows.append(out)
    return rows


def write_bmp24(path, rows):
    """A bottom-up 24-bit BMP with rows padded to four bytes."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    Path(path).write_bytes(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header))
                           + header + bytes(data))


def write_png(path, pixels):
    """A plain RGBA PNG, for looking at the pictures (not used by the build)."""
    import zlib
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(v for (r, g, b, a) in row for v in (r, g, b, a)) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    paths = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = Path(paths[0]) if paths else Path(".")
    write_ico(root / "res" / "TovrinKits.ico", launcher, [16, 32, 48])
    pictures = root / "res" / "pictures"
    pictures.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        write_ico(pictures / f"{name}.ico", draw, [16])
    tools = root / "res" / "toolbar"
    tools.mkdir(parents=True, exist_ok=True)
    for name, draw in TOOL_PICTURES.items():
        write_ico(tools / f"{name}.ico", draw, [16])
    for name, draw in FILE_PICTURES.items():
        write_bmp24(root / name, flatten(render(draw, 32), WHITE))
    for name, draw in KIND_PICTURES.items():
        write_bmp24(root / name, flatten(render(draw, 16), WHITE, MAGENTA))
    # The program's icon as a file beside it, for the menu files' association.
    (root / "assets" / "Icons").mkdir(parents=True, exist_ok=True)
    write_ico(root / "assets" / "Icons" / "tk05.ico", launcher, [16, 32, 48])
    # The picture at the left of the settings dialog's frame.
    write_ico(root / "res" / "settings.ico", scene(*gear()), [32, 48])
    if "--png" in sys.argv:
        for name, draw in {**PICTURES, **TOOL_PICTURES}.items():
            write_png(Path("/tmp") / f"tk-{name}.png", render(draw, 16))
