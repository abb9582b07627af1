#!/usr/bin/env python3
"""Draws the UI atlases' pixels (the project has no art): for each atlas JSON under
content/resources/UI/Atlas/, a PNG of its size beside it with every sprite drawn in its rect as
shapes: a bordered panel for sprites with 9-slice borders, a star for names with "Star", a
disc ("Dot"), a down arrow ("Pointer"), a ring emblem ("Logo"), a padlock ("Lock"), a round icon with the name's
first letter otherwise. Rows run from the bottom, as sprite rects do.
In the item atlas each icon takes a colour of its own (from its name), and "Portrait_" sprites are
a figure's bust; the character portraits the resource table names (iconPath, a PNG under
content/resources/) are drawn the same way.
Run it again after adding sprites: python3 scripts/make_ui_sprites.py"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources", "UI", "Atlas")

# 5 x 7 capitals for the icons' letters.
FONT = {
    "A": "01110100011000111111100011000110001", "B": "11110100011000111110100011000111110",
    "C": "01110100011000010000100001000101110", "D": "11110100011000110001100011000111110",
    "E": "11111100001000011110100001000011111", "I": "01110001000010000100001000010001110",
    "P": "11110100011000111110100001000010000", "S": "01111100001000001110000010000111110",
}


def png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[(h - 1 - y) * w * 4:(h - y) * w * 4]) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def name_colour(name):
    """A stable, saturated colour for a sprite name."""
    h = zlib.crc32(name.encode()) % 360 / 360.0
    i, f = int(h * 6), h * 6 - int(h * 6)
    v, s = 0.85, 0.6
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]
    return (int(r * 255), int(g * 255), int(b * 255), 255)


def draw_bust(name, x0, y0, w, h, put):
    """A figure's head and shoulders on a soft backdrop, coloured by name."""
    c = name_colour(name)
    for y in range(h):
        for x in range(w):
            u, v = (x + 0.5) / w, (y + 0.5) / h
            back = (int(c[0] * 0.35), int(c[1] * 0.35), int(c[2] * 0.45), 255)
            col = back
            head = math.hypot((u - 0.5) / 0.2, (v - 0.68) / (0.2 * w / h))
            body = (u - 0.5) ** 2 / 0.16 + (v - 0.05) ** 2 / 0.16
            if body < 1 and v < 0.42:
                col = c
            if head < 1:
                col = (min(255, c[0] + 60), min(255, c[1] + 60), min(255, c[2] + 60), 255)
            put(x0 + x, y0 + y, col)


def dot(u, v):
    """A plain disc (tinted by the image's colour)."""
    return (255, 255, 255, 255) if math.hypot(u, v) <= 0.95 else None


def pointer(u, v):
    """An arrow pointing down: a head below, a shaft above, with a dark rim."""
    head = -0.95 <= v <= 0.05 and abs(u) <= 0.85 * (v + 0.95) / 1.0
    shaft = 0.0 <= v <= 0.95 and abs(u) <= 0.3
    if not (head or shaft):
        return None
    inner = (-0.8 <= v <= -0.02 and abs(u) <= 0.85 * (v + 0.8) / 1.0 - 0.05) or (-0.1 <= v <= 0.85 and abs(u) <= 0.2)
    return (255, 225, 110, 255) if inner else (60, 45, 20, 255)


def logo(u, v):
    """The loading emblem: a ring with a gap and a diamond in its middle."""
    r, a = math.hypot(u, v), math.atan2(v, u)
    if 0.62 <= r <= 0.92 and not (0.35 < a < 1.2):
        return (255, 255, 255, 255)
    if abs(u) + abs(v) <= 0.38:
        return (255, 255, 255, 255)
    return None


def lock(u, v):
    """A padlock: a shackle over a body with a keyhole."""
    if -0.9 <= v <= 0.15 and abs(u) <= 0.7:
        if math.hypot(u, v + 0.3) <= 0.14 or (abs(u) <= 0.06 and -0.6 <= v <= -0.3):
            return (60, 60, 70, 255)
        return (230, 235, 245, 255)
    r = math.hypot(u, v - 0.15)
    if v > 0.15 and 0.3 <= r <= 0.5:
        return (230, 235, 245, 255)
    return None


# Sprites drawn as shapes of their own rather than a lettered icon.
SHAPES = {"Dot": dot, "Pointer": pointer, "Logo": logo, "Lock": lock}


def draw(name, sprite, put, colourful=False):
    x0, y0, w, h = sprite["rect"]
    border = sprite.get("border", [0, 0, 0, 0])
    for y in range(h):
        for x in range(w):
            if any(border):
                # A panel: a light frame, a darker inside, rounded corners.
                edge = min(x, y, w - 1 - x, h - 1 - y)
                corner = min(border[0], border[1]) // 2
                dx, dy = max(corner - x, x - (w - 1 - corner), 0), max(corner - y, y - (h - 1 - corner), 0)
                if dx * dx + dy * dy > corner * corner:
                    continue
                c = (235, 235, 240, 255) if edge < 3 else (255, 255, 255, 255) if edge < 4 else (200, 205, 215, 255)
            elif name.startswith("Portrait_"):
                continue
            elif name in SHAPES:
                c = SHAPES[name]((x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1)
                if c is None:
                    continue
            elif "Star" in name:
                u, v = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
                a, r = math.atan2(v, u), math.hypot(u, v)
                spike = 0.45 + 0.5 * (0.5 + 0.5 * math.cos(5 * (a - math.pi / 2)))
                if r > spike:
                    continue
                c = (255, 215, 60, 255)
            else:
                u, v = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
                if math.hypot(u, v) > 0.95:
                    continue
                c = name_colour(name) if colourful else (70, 130, 220, 255)
                glyph = FONT.get(name[:1].upper())
                if glyph:
                    gx, gy = int((u + 0.6) / 1.2 * 5), int((0.7 - v) / 1.4 * 7)
                    if 0 <= gx < 5 and 0 <= gy < 7 and glyph[gy * 5 + gx] == "1":
                        c = (255, 255, 255, 255)
            put(x0 + x, y0 + y, c)


for file in sorted(os.listdir(ROOT)):
    if not file.endswith(".json"):
        continue
    atlas = json.load(open(os.path.join(ROOT, file)))
    w, h = atlas["size"]
    rgba = bytearray(w * h * 4)
    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            rgba[(y * w + x) * 4:(y * w + x) * 4 + 4] = bytes(c)
    for name, sprite in atlas["sprites"].items():
        if name.startswith("Portrait_"):
            x0, y0, sw, sh = sprite["rect"]
            draw_bust(name[len("Portrait_"):], x0, y0, sw, sh, put)
        else:
            draw(name, sprite, put, colourful=file == "Items.json")
    out = os.path.join(ROOT, file[:-5] + ".png")
    png(out, w, h, rgba)
    print(out)

# The character portraits of the resource table, 128 x 128.
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "tables", "CharacterResourceDataDB.json")
RESOURCES = os.path.join(ROOT, "..", "..")
for row in json.load(open(TABLE)):
    path = row.get("iconPath", "")
    if not path or ":" in path:
        continue
    rgba = bytearray(128 * 128 * 4)
    def put(x, y, c):
        if 0 <= x < 128 and 0 <= y < 128:
            rgba[(y * 128 + x) * 4:(y * 128 + x) * 4 + 4] = bytes(c)
    draw_bust(row["key"], 0, 0, 128, 128, put)
    out = os.path.normpath(os.path.join(RESOURCES, path + ".png"))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    png(out, 128, 128, rgba)
    print(out)
