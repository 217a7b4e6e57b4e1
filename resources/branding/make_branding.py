#!/usr/bin/python3
"""Draws Corvane's light branding artwork for Kelm's EQ panel.

Writes a 740 x 371 8-bit RGBA PNG: a ring emblem holding two response curves in
the channel colours, and the maker's name in stroke capitals, all in light tones
on a transparent ground so that it sits on the panel's dark background.

Usage: /usr/bin/python3 resources/branding/make_branding.py [OUTPUT]
OUTPUT defaults to resources/CorvaneLight740x371.png. Needs Debian's python3-pil.
The output is deterministic; the generated file is committed beside this script.
"""

import math
import os
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 740, 371
SCALE = 4  # drawn large, then reduced: the reduction smooths every edge

CREAM = (244, 238, 220)
TEAL = (160, 216, 208)  # channel A
GOLD = (232, 208, 144)  # channel B


def arc(cx, cy, rx, ry, start, end, steps=48):
    """Points on an elliptical arc, angles in degrees counter-clockwise, y down."""
    points = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        points.append((cx + rx * math.cos(a), cy - ry * math.sin(a)))
    return points


# Stroke capitals in a box of cap height 1 (y down, baseline at 1): advance width
# and a list of strokes, each a list of points.
LETTERS = {
    "A": (0.9, [[(0, 1), (0.45, 0), (0.9, 1)], [(0.18, 0.62), (0.72, 0.62)]]),
    "C": (0.9, [arc(0.48, 0.5, 0.48, 0.5, 42, 318)]),
    "D": (0.86, [[(0.36, 0), (0, 0), (0, 1), (0.36, 1)] + arc(0.36, 0.5, 0.5, 0.5, -90, 90)[1:]]),
    "E": (0.68, [[(0.68, 0), (0, 0), (0, 1), (0.68, 1)], [(0, 0.5), (0.58, 0.5)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "N": (0.8, [[(0, 1), (0, 0), (0.8, 1), (0.8, 0)]]),
    "O": (1.0, [arc(0.5, 0.5, 0.5, 0.5, 0, 360, 96)]),
    "R": (0.8, [[(0, 1), (0, 0), (0.52, 0)] + arc(0.52, 0.27, 0.27, 0.27, 90, -90)[1:] + [(0, 0.54)],
                [(0.42, 0.54), (0.8, 1)]]),
    "U": (0.8, [[(0, 0)] + arc(0.4, 0.6, 0.4, 0.4, 180, 360) + [(0.8, 0)]]),
    "V": (0.9, [[(0, 0), (0.45, 1), (0.9, 0)]]),
}


def polyline(draw, points, width, colour):
    draw.line(points, fill=colour, width=int(width), joint="curve")
    r = width / 2
    for x, y in (points[0], points[-1]):
        draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)


def text_width(text, cap, spacing):
    return sum(LETTERS[ch][0] * cap for ch in text) + spacing * (len(text) - 1)


def draw_text(draw, text, left, baseline, cap, spacing, stroke, colour):
    x = left
    for ch in text:
        advance, strokes = LETTERS[ch]
        for s in strokes:
            polyline(draw, [(x + px * cap, baseline - cap + py * cap) for px, py in s], stroke, colour)
        x += advance * cap + spacing


def layer():
    image = Image.new("RGBA", (WIDTH * SCALE, HEIGHT * SCALE), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def draw_emblem(cx, cy, radius):
    """A ring with a faint centre line and two response curves with their handles."""
    s = SCALE
    ring, d = layer()
    r = radius * s
    d.ellipse((cx * s - r, cy * s - r, cx * s + r, cy * s + r), outline=CREAM + (255,), width=9 * s)
    inner = radius - 26
    d.line(((cx - inner) * s, cy * s, (cx + inner) * s, cy * s), fill=CREAM + (70,), width=2 * s)
    for k in (-2, -1, 1, 2):
        x = cx + k * inner / 3
        half = math.sqrt(inner * inner - (x - cx) ** 2)
        d.line((x * s, (cy - half) * s, x * s, (cy + half) * s), fill=CREAM + (34,), width=2 * s)

    def curve(level):
        pts = []
        steps = 160
        for i in range(steps + 1):
            x = cx - inner + 2 * inner * i / steps
            pts.append((x * s, (cy - level((x - cx) / inner) * inner) * s))
        return pts

    def bell(t):  # a boost in the middle and a gentle cut towards the top end
        return 0.55 * math.exp(-((t + 0.12) / 0.28) ** 2) - 0.22 / (1 + math.exp(-(t - 0.55) / 0.08))

    def shelf(t):  # a low shelf cut rising to a high shelf lift
        return -0.32 + 0.58 / (1 + math.exp(-t / 0.18))

    curves, c = layer()
    polyline(c, curve(shelf), 7 * s, GOLD + (235,))
    polyline(c, curve(bell), 7 * s, TEAL + (255,))
    for level, t, colour in ((bell, -0.12, TEAL), (shelf, 0.0, GOLD)):
        hx, hy = cx + t * inner, cy - level(t) * inner
        for rad, fill in ((15, CREAM), (10, colour)):
            c.ellipse(((hx - rad) * s, (hy - rad) * s, (hx + rad) * s, (hy + rad) * s), fill=fill + (255,))
    return Image.alpha_composite(ring, curves)


def draw_wordmark(left, right, centre_y):
    """The maker's name fitted between left and right, a rule, and a small line under it."""
    s = SCALE
    words, d = layer()
    spacing_ratio = 0.24
    advance = sum(LETTERS[ch][0] for ch in "CORVANE")
    cap = (right - left) / (advance + spacing_ratio * 6)
    spacing, stroke = spacing_ratio * cap, 0.15 * cap
    small_cap, small_spacing = 0.36 * cap, 0.42 * cap
    rule_gap, small_gap = 0.42 * cap, 0.5 * cap
    block = cap + rule_gap + small_gap + small_cap
    baseline = centre_y - block / 2 + cap

    draw_text(d, "CORVANE", left * s, baseline * s, cap * s, spacing * s, stroke * s, CREAM + (255,))
    rule_y = baseline + rule_gap
    d.line((left * s, rule_y * s, right * s, rule_y * s), fill=GOLD + (210,), width=round(0.05 * cap * s))
    small_width = text_width("AUDIO", small_cap, small_spacing)
    draw_text(d, "AUDIO", (right - small_width) * s, (rule_y + small_gap + small_cap) * s, small_cap * s,
              small_spacing * s, 0.09 * cap * s, TEAL + (255,))
    return words


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "CorvaneLight740x371.png")
    big = Image.alpha_composite(draw_emblem(168, 185, 140), draw_wordmark(352, 712, 185))
    image = big.resize((WIDTH, HEIGHT), Image.LANCZOS)
    image.save(out, "PNG", optimize=True)


if __name__ == "__main__":
    main()
