#!/usr/bin/env python3
"""Draws the battle HUD's sprites: the skill icons (content/resources/Icons/Skill.*) and the
HUD atlas with the stick's ring and knob and a soft dot for UI particles
(content/resources/UI/GamePlay/HUD.*; apart from UI/Atlas/, which
make_ui_sprites.py redraws). Plain Python: a PNG writer on zlib."""
import json, math, os, struct, zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources")


def png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h, self.px = w, h, [0] * (w * h * 4)

    def blend(self, x, y, rgb, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        i = (y * self.w + x) * 4
        da = self.px[i + 3] / 255.0
        oa = a + da * (1 - a)
        for k in range(3):
            c = (rgb[k] * a + self.px[i + k] / 255.0 * da * (1 - a)) / oa if oa > 0 else 0
            self.px[i + k] = int(round(c * 255))
        self.px[i + 3] = int(round(oa * 255))

    def shape(self, x0, y0, size, coverage, rgb):
        """coverage(u, v) -> 0..1 with u, v in -1..1 (v up); 4x4 supersampled."""
        for y in range(size):
            for x in range(size):
                s = 0.0
                for sy in range(4):
                    for sx in range(4):
                        u = ((x + (sx + 0.5) / 4) / size) * 2 - 1
                        v = 1 - ((y + (sy + 0.5) / 4) / size) * 2
                        s += coverage(u, v)
                self.blend(x0 + x, y0 + y, rgb, min(1.0, s / 16))


def disc(r):
    return lambda u, v: 1.0 if u * u + v * v <= r * r else 0.0


def ring(r0, r1):
    return lambda u, v: 1.0 if r0 * r0 <= u * u + v * v <= r1 * r1 else 0.0


def poly(points):
    def inside(u, v):
        c = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > v) != (y2 > v) and u < (x2 - x1) * (v - y1) / (y2 - y1) + x1:
                c = not c
        return 1.0 if c else 0.0
    return inside


def soft(u, v):
    d = math.sqrt(u * u + v * v)
    return max(0.0, 1 - d) ** 1.5


# Skill glyphs: a shape in -1..1 drawn in white on the character's colour.
def blade(u, v):  # a slanted blade
    a = math.radians(45)
    x, y = u * math.cos(a) + v * math.sin(a), -u * math.sin(a) + v * math.cos(a)
    return 1.0 if abs(y) < 0.12 - 0.1 * (x + 0.6) / 1.2 and -0.6 < x < 0.6 else 0.0


def up_arrow(u, v):
    return poly([(0, 0.6), (0.4, 0.1), (0.15, 0.1), (0.15, -0.55), (-0.15, -0.55), (-0.15, 0.1), (-0.4, 0.1)])(u, v)


def star(u, v):
    pts = []
    for i in range(10):
        r = 0.6 if i % 2 == 0 else 0.25
        a = math.pi / 2 + i * math.pi / 5
        pts.append((r * math.cos(a), r * math.sin(a)))
    return poly(pts)(u, v)


def lance(u, v):
    return poly([(0.62, 0.0), (0.2, 0.18), (-0.6, 0.07), (-0.6, -0.07), (0.2, -0.18)])(u, v)


def bolt(u, v):
    return poly([(0.15, 0.62), (-0.3, 0.0), (0.0, 0.0), (-0.15, -0.62), (0.3, 0.05), (0.0, 0.05)])(u, v)


def chevrons(u, v):
    a = poly([(-0.5, 0.4), (-0.1, 0.0), (-0.5, -0.4), (-0.3, -0.4), (0.1, 0.0), (-0.3, 0.4)])
    b = poly([(0.0, 0.4), (0.4, 0.0), (0.0, -0.4), (0.2, -0.4), (0.6, 0.0), (0.2, 0.4)])
    return max(a(u, v), b(u, v))


def shield(u, v):
    return poly([(-0.45, 0.5), (0.45, 0.5), (0.45, 0.0), (0.0, -0.6), (-0.45, 0.0)])(u, v)


def arc(u, v):
    d = math.sqrt(u * u + v * v)
    return 1.0 if 0.38 < d < 0.55 and v > -0.2 else 0.0


def diamond(u, v):
    return 1.0 if abs(u) + abs(v) < 0.55 else 0.0


SKILLS = [  # key, background colour, glyph
    ("Kaede_Combo", (0.85, 0.35, 0.35), blade),
    ("Kaede_RisingBlade", (0.85, 0.35, 0.35), up_arrow),
    ("Kaede_Overdrive", (0.85, 0.35, 0.35), star),
    ("Kaede_SwiftDash", (0.85, 0.35, 0.35), chevrons),
    ("Kaede_ChargeSlash", (0.85, 0.35, 0.35), arc),
    ("Kaede_EntranceSlash", (0.85, 0.35, 0.35), diamond),
    ("Kaede_Deflect", (0.85, 0.35, 0.35), shield),
    ("Rowan_Thrust", (0.3, 0.55, 0.9), lance),
    ("Rowan_FrostLance", (0.3, 0.55, 0.9), lance),
    ("Rowan_FrostStep", (0.3, 0.55, 0.9), chevrons),
    ("Rowan_GlacierGuard", (0.3, 0.55, 0.9), shield),
    ("Rowan_EntranceSweep", (0.3, 0.55, 0.9), diamond),
    ("Rowan_ChainLightning", (0.3, 0.55, 0.9), bolt),
    ("FinishAttack", (0.55, 0.45, 0.75), star),
]


def skills():
    size, cols = 64, 4
    rows = (len(SKILLS) + cols - 1) // cols
    c = Canvas(size * cols, size * rows)
    sprites = {}
    for i, (key, colour, glyph) in enumerate(SKILLS):
        x, y = (i % cols) * size, (i // cols) * size
        c.shape(x, y, size, disc(0.96), tuple(k * 0.55 for k in colour))
        c.shape(x, y, size, disc(0.86), colour)
        c.shape(x, y, size, glyph, (1, 1, 1))
        # Sprite rects count from the texture's lower-left corner.
        sprites[key] = {"rect": [x, c.h - y - size, size, size]}
    png(os.path.join(ROOT, "Icons", "Skill.png"), c.w, c.h, c.px)
    with open(os.path.join(ROOT, "Icons", "Skill.json"), "w") as f:
        json.dump({"texture": "Icons/Skill", "size": [c.w, c.h], "pixelsPerUnit": 100, "sprites": sprites}, f, indent=1)
        f.write("\n")


def hud():
    c = Canvas(256, 128)
    c.shape(0, 0, 128, ring(0.88, 0.97), (1, 1, 1))       # the stick's ring
    c.shape(128, 0, 64, disc(0.95), (1, 1, 1))            # the stick's knob
    c.shape(192, 0, 32, soft, (1, 1, 1))                   # a soft dot for particles
    c.shape(192, 32, 32, disc(0.95), (1, 1, 1))            # a round button face
    cross = lambda u, v: 1.0 if (abs(u) < 0.08 or abs(v) < 0.08) and 0.25 < max(abs(u), abs(v)) < 0.95 else 0.0
    c.shape(128, 64, 64, lambda u, v: max(ring(0.5, 0.66)(u, v), cross(u, v), disc(0.16)(u, v)), (1, 0.35, 0.3))  # aim locked
    c.shape(192, 64, 64, lambda u, v: max(ring(0.5, 0.62)(u, v), cross(u, v)), (1, 1, 1))  # aim free
    h = c.h
    sprites = {"Ring": {"rect": [0, h - 128, 128, 128]}, "Knob": {"rect": [128, h - 64, 64, 64]},
               "Dot": {"rect": [192, h - 32, 32, 32]}, "Round": {"rect": [192, h - 64, 32, 32]},
               "AimOn": {"rect": [128, h - 128, 64, 64]}, "AimOff": {"rect": [192, h - 128, 64, 64]}}
    png(os.path.join(ROOT, "UI", "GamePlay", "HUD.png"), c.w, c.h, c.px)
    with open(os.path.join(ROOT, "UI", "GamePlay", "HUD.json"), "w") as f:
        json.dump({"texture": "UI/GamePlay/HUD", "size": [c.w, c.h], "pixelsPerUnit": 100, "sprites": sprites}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    os.makedirs(os.path.join(ROOT, "UI", "GamePlay"), exist_ok=True)
    skills()
    hud()
