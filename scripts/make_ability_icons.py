#!/usr/bin/env python3
"""Draws the runtime abilities' icons (the project has no art): for each row of the ability table
whose iconPath is a texture address, a 128 x 128 PNG under content/resources/ (iconPath + ".png").
Each icon is a round badge in a colour of its own (from the key) with a white mark by the
ability's tag: a blade for "Offense", a cross for "Support", a shield for "Defense", a star
otherwise. Plain Python: a PNG writer on zlib.
Run it again after adding abilities: python3 scripts/make_ability_icons.py"""
import colorsys
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "content", "tables", "RuntimeAbilityDataDB.json")
RESOURCES = os.path.join(HERE, "..", "content", "resources")
SIZE = 128


def png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def blade(u, v):
    # A sword pointing up: a long diamond blade and a guard.
    if abs(v + 0.35) < 0.06 and abs(u) < 0.32:
        return True
    if -0.62 < v < -0.35 and abs(u) < 0.06:
        return True
    return v > -0.35 and abs(u) < 0.16 * (0.7 - v) / 1.05 + 0.02 and v < 0.7


def cross(u, v):
    return (abs(u) < 0.14 and abs(v) < 0.5) or (abs(v) < 0.14 and abs(u) < 0.5)


def shield(u, v):
    if v > 0.5 or v < -0.6:
        return False
    half = 0.45 if v > 0 else 0.45 * math.sqrt(max(0.0, 1 - (v / 0.6) ** 2))
    return abs(u) < half and not (abs(u) < half - 0.1 and v < 0.4 and v > -0.45 and abs(u) > 0.06)


def star(u, v):
    a, r = math.atan2(v, u), math.hypot(u, v)
    return r < 0.25 + 0.3 * (0.5 + 0.5 * math.cos(5 * (a - math.pi / 2)))


MARKS = {"Offense": blade, "Support": cross, "Defense": shield}


def draw(key, tag):
    hue = zlib.crc32(key.encode()) % 360 / 360.0
    base = colorsys.hsv_to_rgb(hue, 0.65, 0.8)
    dark = colorsys.hsv_to_rgb(hue, 0.75, 0.35)
    mark = MARKS.get(tag, star)
    px = [0] * (SIZE * SIZE * 4)
    for y in range(SIZE):
        for x in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(3):
                for sx in range(3):
                    u = ((x + (sx + 0.5) / 3) / SIZE) * 2 - 1
                    v = 1 - ((y + (sy + 0.5) / 3) / SIZE) * 2  # up is positive
                    r = math.hypot(u, v)
                    if r > 0.96:
                        continue
                    if r > 0.86:
                        c = dark
                    elif mark(u / 0.8, v / 0.8):
                        c = (1.0, 1.0, 1.0)
                    else:
                        t = (v + 1) / 2
                        c = tuple(dark[k] + (base[k] - dark[k]) * (0.55 + 0.45 * t) for k in range(3))
                    for k in range(3):
                        acc[k] += c[k]
                    acc[3] += 1
            i = (y * SIZE + x) * 4
            if acc[3]:
                for k in range(3):
                    px[i + k] = int(round(acc[k] / acc[3] * 255))
                px[i + 3] = int(round(acc[3] / 9 * 255))
    return px


for row in json.load(open(TABLE)):
    path = row.get("iconPath", "")
    if not path or ":" in path:
        continue
    out = os.path.normpath(os.path.join(RESOURCES, path + ".png"))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    png(out, SIZE, SIZE, draw(row["key"], row.get("tag", "")))
    print(out)
