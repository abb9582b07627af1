#!/usr/bin/env python3
"""Writes the sound banks' WAV files under content/audio/ and the banks themselves under
content/resources/Audio/Banks/ (synthesized, deterministic)."""
import json
import math
import os
import struct
import uuid
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "content", "audio")
BANKS = os.path.join(HERE, "..", "content", "resources", "Audio", "Banks")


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


def voice(f0, contour, seconds, formants, seed, rate=8000):
    """A voiced syllable line: a pulse train at a gliding pitch through two formant resonators."""
    noise = Noise(seed)
    out = []
    n = int(rate * seconds)
    phase = 0.0
    state = [[0.0, 0.0] for _ in formants]
    for i in range(n):
        t = i / rate
        u = t / seconds
        f = f0 * contour(u)
        phase += f / rate
        pulse = 1.0 if phase >= 1.0 else 0.0
        phase -= math.floor(phase)
        x = pulse + 0.02 * noise.next()
        y = 0.0
        for k, (fc, bw) in enumerate(formants):
            r = math.exp(-math.pi * bw / rate)
            a1, a2 = 2 * r * math.cos(2 * math.pi * fc / rate), -r * r
            v = x + a1 * state[k][0] + a2 * state[k][1]
            state[k][1], state[k][0] = state[k][0], v
            y += v
        # Syllables: the envelope dips between them.
        syll = 0.55 + 0.45 * math.cos(2 * math.pi * 2 * u) if contour is two_syllables else 1.0
        env = min(1.0, t / 0.02) * min(1.0, (seconds - t) / 0.04) * syll
        out.append(env * y)
    peak = max(abs(s) for s in out) or 1.0
    return [0.7 * s / peak for s in out]


def rising(u):
    return 1.0 + 0.35 * u


def falling(u):
    return 1.2 - 0.35 * u


def two_syllables(u):
    return 1.0 + (0.2 if u > 0.5 else 0.0)


def flat(u):
    return 1.0


def tick(freq, seconds, decay, rate=8000):
    out = []
    for i in range(int(rate * seconds)):
        t = i / rate
        out.append(0.7 * math.sin(2 * math.pi * freq * t) * math.exp(-t * decay) * min(1.0, t / 0.002))
    return out


def fanfare(notes, rate=8000, beat=0.25):
    out = []
    for k, note in enumerate(notes):
        hold = beat * (3 if k == len(notes) - 1 else 1)
        for i in range(int(rate * hold)):
            t = i / rate
            env = min(1.0, t / 0.01) * math.exp(-t * 3) * min(1.0, (hold - t) / 0.02)
            out.append(0.5 * env * sum(math.sin(2 * math.pi * note * h * t) / h for h in (1, 2, 3)))
    return out


# The characters whose voice lines are looked up by id (2001..2012), each with a pitch and a
# vowel of its own, and the lines every one of them has.
VOICES = [("Shion", 220, (700, 1200)), ("Kiel", 130, (600, 1000)), ("Aria", 260, (800, 1300)),
          ("Raven", 120, (500, 900)), ("Winston", 105, (550, 1000)), ("Dollea", 280, (650, 1900)),
          ("Leo", 140, (700, 1100)), ("Nyx", 240, (400, 2100)), ("Beat", 150, (600, 1700)),
          ("Cony", 300, (750, 1500)), ("Charlotte", 230, (500, 1800)), ("Niall", 125, (450, 800))]
# The sample characters' home and draw lines (a list per kind, spoken in turn).
HOME_VOICES = [("Kaede", 235, (720, 1350)), ("Rowan", 118, (520, 950))]
HOME_LINES = [("Gacha", two_syllables, 0.6), ("Greetings_0", falling, 0.5), ("Greetings_1", rising, 0.45),
              ("Touch_0", flat, 0.25), ("Touch_1", rising, 0.3), ("Touch_2", falling, 0.35),
              ("Idle_0", falling, 0.7), ("Idle_1", two_syllables, 0.6), ("Victory", rising, 0.6)]
LINES = [("Upgrade", rising, 0.45), ("Gacha", two_syllables, 0.6), ("Greetings", falling, 0.5),
         ("Touch", flat, 0.25), ("Idle", falling, 0.7), ("Victory", rising, 0.6)]

# Ids of the events shipped before the banks were generated; new events take a name-based id.
KNOWN_IDS = {
    "event:/Combat/Slash": "{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}",
    "event:/Combat/BladeHum": "{8a5c363e-c8fe-45d1-9946-1e9218cc5a85}",
    "event:/BGM/Battle": "{bc961deb-5831-4887-a3f8-12310ac6ecfc}",
    "event:/BGM/Boss": "{3f9ad626-6963-417d-a29b-3e601cf5f90c}",
    "event:/Footstep/Grass": "{c746afde-b294-40d8-bda8-d7a7048e54e7}",
    "event:/Footstep/Stone": "{2b83520e-1d1a-4c66-8c30-bcd8e56059e6}",
    "event:/Footstep/Water": "{51a52c5a-d19e-415e-b8ab-6e81a676927f}",
}


def event_id(path):
    return KNOWN_IDS.get(path) or "{" + str(uuid.uuid5(uuid.NAMESPACE_URL, "korvane-audio:" + path)) + "}"


def event(path, bus, samples, **fields):
    e = {"path": path, "id": event_id(path), "bus": bus}
    e.update(fields)
    e["samples"] = samples
    return e


def write_bank(name, buses, events):
    os.makedirs(BANKS, exist_ok=True)
    lines = ['{', '  "name": "%s",' % name,
             '  "buses": [%s],' % ", ".join(json.dumps({"path": b}) for b in buses), '  "events": [']
    lines.append(",\n".join("    " + json.dumps(e) for e in events))
    lines += ['  ]', '}']
    with open(os.path.join(BANKS, name + ".json"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    write("Combat/Slash.wav", 11025, 16, slash())
    write("Combat/BladeHum.wav", 8000, 16, blade_hum())
    # A4 C5 E5 A5 / G4 B4 D5 G5 over A2 and G2, and a lower, darker line for the boss.
    write("BGM/Battle.wav", 8000, 8, music([440, 523.25, 659.25, 880, 392, 493.88, 587.33, 783.99], [110, 110, 98, 98]))
    write("BGM/Boss.wav", 8000, 8, music([220, 261.63, 311.13, 369.99, 207.65, 246.94, 293.66, 311.13], [55, 55, 51.91, 61.74], beats=8))
    write("Footstep/Grass.wav", 8000, 8, footstep(11, smooth=0.85, decay=18))
    write("Footstep/Stone.wav", 8000, 8, footstep(17, smooth=0.2, decay=45, tone=120))
    write("Footstep/Water.wav", 8000, 8, water())
    # Slow, calm lines for the menus and the landing, a bright one for the gacha, and a
    # one-off fanfare for a victory.
    write("BGM/Landing.wav", 8000, 8, music([329.63, 392, 493.88, 392, 293.66, 349.23, 440, 349.23], [82.41, 82.41, 73.42, 73.42], seconds=4.0))
    write("BGM/Menu.wav", 8000, 8, music([261.63, 329.63, 392, 329.63, 349.23, 440, 523.25, 440], [65.41, 65.41, 87.31, 87.31], seconds=4.0))
    write("BGM/Gacha.wav", 8000, 8, music([523.25, 659.25, 783.99, 1046.5, 587.33, 739.99, 880, 1174.66], [130.81, 130.81, 146.83, 146.83], seconds=2.0))
    write("BGM/Victory.wav", 8000, 8, fanfare([392, 523.25, 659.25, 783.99]))
    write("UI/Click.wav", 8000, 8, tick(1800, 0.08, 60))
    write("UI/Confirm.wav", 8000, 8, tick(1200, 0.12, 35) + tick(1600, 0.12, 35))
    write("UI/Cancel.wav", 8000, 8, tick(900, 0.12, 35) + tick(600, 0.12, 35))
    write("UI/Timer.wav", 8000, 8, tick(2400, 0.05, 90))
    for k, (name, f0, formants) in enumerate(VOICES):
        for j, (line, contour, seconds) in enumerate(LINES):
            write("Voice/%s/%s.wav" % (name, line), 8000, 8,
                  voice(f0, contour, seconds, [(formants[0], 90), (formants[1], 120)], 100 + 7 * k + j))

    for k, (name, f0, formants) in enumerate(HOME_VOICES):
        for j, (line, contour, seconds) in enumerate(HOME_LINES):
            write("Voice/%s/%s.wav" % (name, line), 8000, 8,
                  voice(f0, contour, seconds, [(formants[0], 90), (formants[1], 120)], 300 + 11 * k + j))

    music_params = [{"name": "Intensity", "min": 0, "max": 1, "default": 0}]
    write_bank("Master", ["bus:/", "bus:/BGM", "bus:/SFX", "bus:/VO", "bus:/UI", "bus:/Reverb"], [
        event("event:/Combat/Slash", "bus:/SFX", ["audio/Combat/Slash.wav"], length=0.35),
        event("event:/Combat/BladeHum", "bus:/SFX", ["audio/Combat/BladeHum.wav"], loop=True, release=0.4),
        event("event:/BGM/Battle", "bus:/BGM", ["audio/BGM/Battle.wav"], loop=True, release=1.5, parameters=music_params),
        event("event:/BGM/Boss", "bus:/BGM", ["audio/BGM/Boss.wav"], loop=True, release=1.5, parameters=music_params),
        event("event:/Footstep/Grass", "bus:/SFX", ["audio/Footstep/Grass.wav"], length=0.25),
        event("event:/Footstep/Stone", "bus:/SFX", ["audio/Footstep/Stone.wav"], length=0.25),
        event("event:/Footstep/Water", "bus:/SFX", ["audio/Footstep/Water.wav"], length=0.3),
    ] + [event("event:/Combat/Voice/%sVoice/%s" % (name, line), "bus:/VO", ["audio/Voice/%s/%s.wav" % (name, line)],
               length=seconds)
         for name, _, _ in VOICES for line, _, seconds in LINES]
       + [event("event:/Voice/%s/%s" % (name, line), "bus:/VO", ["audio/Voice/%s/%s.wav" % (name, line)], length=seconds)
          for name, _, _ in HOME_VOICES for line, _, seconds in HOME_LINES])
    # The menus' music: "Intensity" lifts it (louder, a touch brighter); "Tempo" speeds it up.
    menu_params = [{"name": "Intensity", "min": 0, "max": 1, "default": 0, "volume": [0.6, 1.0]},
                   {"name": "Tempo", "min": 0, "max": 1, "default": 0, "pitch": [1.0, 1.25]}]
    write_bank("BGM", ["bus:/BGM"], [
        event("event:/BGM/Landing", "bus:/BGM", ["audio/BGM/Landing.wav"], loop=True, release=1.5),
        event("event:/BGM/Menu", "bus:/BGM", ["audio/BGM/Menu.wav"], loop=True, release=1.5, parameters=menu_params),
        event("event:/BGM/Gacha", "bus:/BGM", ["audio/BGM/Gacha.wav"], loop=True, release=1.0),
        event("event:/BGM/Victory", "bus:/BGM", ["audio/BGM/Victory.wav"], length=1.5, release=0.5),
        event("event:/BGM/DummyBGM", "bus:/BGM", ["audio/BGM/Menu.wav"], loop=True, release=1.5),
    ])
    write_bank("UI", ["bus:/UI"], [
        event("event:/UI/DefaultClickButton", "bus:/UI", ["audio/UI/Click.wav"], length=0.08),
        event("event:/UI/Confirm", "bus:/UI", ["audio/UI/Confirm.wav"], length=0.24),
        event("event:/UI/Cancel", "bus:/UI", ["audio/UI/Cancel.wav"], length=0.24),
        event("event:/UI/Dummy/DummyClick", "bus:/UI", ["audio/UI/Click.wav"], length=0.08),
        event("event:/UI/Dummy/DummyTimer", "bus:/UI", ["audio/UI/Timer.wav"], length=0.05),
    ])
    # The sample player's clips, each found by its resource path.
    write_bank("Clips", [], [
        event("Audio/SFX/OnClick", "bus:/UI", ["audio/UI/Click.wav"], length=0.08),
        event("Audio/SFX/OnConfirm", "bus:/UI", ["audio/UI/Confirm.wav"], length=0.24),
        event("Audio/SFX/OnCancel", "bus:/UI", ["audio/UI/Cancel.wav"], length=0.24),
    ])


if __name__ == "__main__":
    main()
