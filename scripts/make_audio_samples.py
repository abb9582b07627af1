#!/usr/bin/env python3
"""Writes the sample bank's WAV files under content/audio/ (synthesized, deterministic)."""
import math
import os
import struct
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "audio")


class Noise:
    """A small linear congruential generator, so every run writes the same bytes."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def write(path, rate, bits, samples):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with wave.open(full, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        out = bytearray()
        for s in samples:
            s = max(-1.0, min(1.0, s))
            if bits == 8:
                out.append(int(round(128 + s * 127)))
            else:
                out += struct.pack("<h", int(round(s * 32767)))
        w.writeframes(bytes(out))


def slash(rate=11025, seconds=0.35):
    noise = Noise(7)
    low = band = 0.0
    out = []
    n = int(rate * seconds)
    for i in range(n):
        t = i / rate
        env = min(1.0, t / 0.01) * math.exp(-t * 11)
        # A state-variable band pass swept from high to low: the swish of a blade.
        f = 2 * math.sin(math.pi * (1500 * math.exp(-t * 6) + 250) / rate)
        x = noise.next()
        low += f * band
        high = x - low - 0.5 * band
        band += f * high
        ring = 0.25 * math.sin(2 * math.pi * (1800 - 2400 * t) * t) * math.exp(-t * 20)
        out.append(env * (band + ring))
    peak = max(abs(s) for s in out)
    return [0.8 * s / peak for s in out]


def blade_hum(rate=8000, seconds=0.5):
    # Whole cycles of every partial and of the tremolo in 0.5 s: the loop has no seam.
    out = []
    for i in range(int(rate * seconds)):
        t = i / rate
        trem = 0.75 + 0.25 * math.sin(2 * math.pi * 4 * t)
        s = 0.5 * math.sin(2 * math.pi * 110 * t) + 0.3 * math.sin(2 * math.pi * 220 * t) + 0.15 * math.sin(2 * math.pi * 330 * t)
        out.append(0.6 * trem * s)
    return out


def music(notes, bass, rate=8000, seconds=2.0, beats=8):
    out = []
    n = int(rate * seconds)
    beat = n // beats
    for i in range(n):
        k, j = divmod(i, beat)
        k %= beats
        t = j / rate
        env = math.exp(-t * 6)
        lead = notes[k]
        # Square-ish lead (three odd partials) over a sine bass; every note ends silent at its beat's end.
        sq = sum(math.sin(2 * math.pi * lead * h * (i / rate)) / h for h in (1, 3, 5))
        b = math.sin(2 * math.pi * bass[k // 2] * (i / rate))
        fade = min(1.0, (beat - j) / 40)
        out.append(fade * (0.35 * env * sq + 0.35 * b))
    return out


def footstep(seed, rate=8000, seconds=0.25, decay=25.0, tone=0.0, smooth=0.5):
    noise = Noise(seed)
    prev = 0.0
    out = []
    for i in range(int(rate * seconds)):
        t = i / rate
        prev = smooth * prev + (1 - smooth) * noise.next()
        env = min(1.0, t / 0.004) * math.exp(-t * decay)
        thump = tone and math.sin(2 * math.pi * tone * t) * math.exp(-t * 40)
        out.append(0.8 * env * prev + 0.5 * thump)
    return out


def water(rate=8000, seconds=0.3):
    noise = Noise(31)
    prev = 0.0
    out = []
    for i in range(int(rate * seconds)):
        t = i / rate
        prev = 0.8 * prev + 0.2 * noise.next()
        bubble = math.sin(2 * math.pi * (500 + 900 * t) * t) * math.exp(-((t - 0.08) ** 2) / 0.002)
        out.append((0.9 * prev * math.exp(-t * 9) + 0.3 * bubble) * min(1.0, (seconds - t) / 0.02))
    return out


def main():
    write("Combat/Slash.wav", 11025, 16, slash())
    write("Combat/BladeHum.wav", 8000, 16, blade_hum())
    # A4 C5 E5 A5 / G4 B4 D5 G5 over A2 and G2, and a lower, darker line for the boss.
    write("BGM/Battle.wav", 8000, 8, music([440, 523.25, 659.25, 880, 392, 493.88, 587.33, 783.99], [110, 110, 98, 98]))
    write("BGM/Boss.wav", 8000, 8, music([220, 261.63, 311.13, 369.99, 207.65, 246.94, 293.66, 311.13], [55, 55, 51.91, 61.74], beats=8))
    write("Footstep/Grass.wav", 8000, 8, footstep(11, smooth=0.85, decay=18))
    write("Footstep/Stone.wav", 8000, 8, footstep(17, smooth=0.2, decay=45, tone=120))
    write("Footstep/Water.wav", 8000, 8, water())


if __name__ == "__main__":
    main()
