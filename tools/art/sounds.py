"""The two move sounds: a piece set down on a wooden board, a brighter knock after a
White move (997) and a deeper one after a Black move (998). 16-bit mono PCM."""

import io
import math
import random
import struct
import wave

RATE = 22050


def _knock(seed, modes, length, click):
    """A few damped resonances of a wooden body, struck by a short noise burst."""
    rnd = random.Random(seed)
    n = int(RATE * length)
    out = [0.0] * n
    for freq, decay, amp in modes:
        phase = rnd.random() * 2 * math.pi
        for i in range(n):
            t = i / RATE
            out[i] += amp * math.exp(-t / decay) * math.sin(2 * math.pi * freq * t + phase)
    # The contact itself: a few milliseconds of low-passed noise.
    lp = 0.0
    for i in range(int(RATE * 0.006)):
        lp += 0.35 * (rnd.uniform(-1, 1) - lp)
        out[i] += click * lp * (1 - i / (RATE * 0.006))
    # Soft attack (no click at the start) and a fade to silence at the end.
    for i in range(n):
        a = min(1.0, i / (RATE * 0.0015))
        f = min(1.0, (n - i) / (RATE * 0.02))
        out[i] *= a * f
    peak = max(abs(v) for v in out) or 1.0
    return [int(round(v / peak * 0.72 * 32767)) for v in out]


def _wav(samples):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))
    return buf.getvalue()


def make():
    white = _knock(997, [(1180, 0.022, 1.0), (2630, 0.012, 0.55), (4100, 0.006, 0.25),
                         (620, 0.035, 0.35)], 0.16, 0.9)
    black = _knock(998, [(760, 0.030, 1.0), (1710, 0.016, 0.5), (2950, 0.008, 0.22),
                         (380, 0.050, 0.45)], 0.22, 0.8)
    return {"997": _wav(white), "998": _wav(black)}
