#!/usr/bin/env python3
"""Writes the rank badges (assets/art/ranks/*.svg), a big one and a small one per rank: a shield
whose colour says the tier (enlisted olive, officers navy, generals crimson, Elite Trooper black
and gold) with the rank's insignia on it — chevrons and rockers, bars, leaves, an eagle's wings,
stars. The small one has the same drawing with heavier lines so it reads at icon size.
Run from anywhere: python3 assets/art/ranks/generate_ranks.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#1d1a26"
GOLD, GOLD_DARK, SILVER, SILVER_DARK = "#ffc61a", "#d89400", "#e3e7ef", "#9aa2b4"
TIERS = {"enlisted": ("#5f7a3a", "#455a28"), "officer": ("#2d4f8a", "#1f3766"),
         "general": ("#a3303a", "#76212a"), "elite": ("#2b2b33", "#16161c")}


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def write(name, size, body):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as f:
        f.write(marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
                             f'viewBox="0 0 128 128">{body}</svg>\n'))


def chevrons(n, sw, y0=40, rockers=0):
    out = ""
    for i in range(n):
        y = y0 + i * 15
        out += (f'<path d="M30 {y + 14} L64 {y} L98 {y + 14} L98 {y + 24} L64 {y + 10} L30 {y + 24} Z" '
                f'fill="{GOLD}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>')
    for i in range(rockers):
        y = y0 + n * 15 + 8 + i * 11
        out += (f'<path d="M30 {y} Q64 {y + 16} 98 {y} L98 {y + 8} Q64 {y + 24} 30 {y + 8} Z" '
                f'fill="{GOLD}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>')
    return out


def bars(n, colour, sw):
    h, gap = 12, 8
    top = 64 - (n * h + (n - 1) * gap) / 2
    return "".join(f'<rect x="38" y="{top + i * (h + gap):.0f}" width="52" height="{h}" rx="3" fill="{colour}" '
                   f'stroke="{INK}" stroke-width="{sw}"/>' for i in range(n))


def leaf(colour, shade, sw):
    return (f'<path d="M64 32 Q86 44 84 64 Q82 82 64 96 Q46 82 44 64 Q42 44 64 32 Z" fill="{colour}" '
            f'stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'
            f'<path d="M64 40 L64 92 M64 56 L54 50 M64 56 L74 50 M64 70 L52 62 M64 70 L76 62" fill="none" '
            f'stroke="{shade}" stroke-width="3" stroke-linecap="round"/>')


def wings(sw):
    return (f'<path d="M64 52 Q44 36 24 44 Q34 50 30 56 Q40 58 38 64 Q50 64 64 72 Q78 64 90 64 Q88 58 98 56 '
            f'Q94 50 104 44 Q84 36 64 52 Z" fill="{SILVER}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'
            f'<circle cx="64" cy="50" r="8" fill="{SILVER}" stroke="{INK}" stroke-width="{sw}"/>'
            f'<path d="M56 74 L64 92 L72 74 Z" fill="{SILVER}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>')


def star(cx, cy, r, sw, colour=GOLD):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = -math.pi / 2 + i * math.pi / 5
        pts.append("%.1f,%.1f" % (cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return f'<polygon points="{" ".join(pts)}" fill="{colour}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'


def stars(n, sw, cy=62):
    r = 16 if n <= 2 else 12 if n <= 3 else 10
    step = 2.3 * r
    x0 = 64 - step * (n - 1) / 2
    return "".join(star(x0 + i * step, cy, r, sw) for i in range(n))


def wreath(sw):
    out = ""
    for side in (-1, 1):
        for i in range(5):
            a = math.radians(200 - i * 22) if side < 0 else math.radians(-20 + i * 22)
            x, y = 64 + 40 * math.cos(a), 64 + 40 * math.sin(a)
            out += (f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="8" ry="4" transform="rotate({math.degrees(a) + 90 * side:.0f} {x:.1f} {y:.1f})" '
                    f'fill="#6fb548" stroke="{INK}" stroke-width="{sw * 0.7:.1f}"/>')
    return out


def shield(tier, sw):
    face, edge = TIERS[tier]
    trim = GOLD if tier in ("general", "elite") else SILVER
    return (f'<path d="M64 6 L114 20 L110 72 Q104 104 64 122 Q24 104 18 72 L14 20 Z" fill="{edge}" '
            f'stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'
            f'<path d="M64 14 L106 26 L102 70 Q97 98 64 113 Q31 98 26 70 L22 26 Z" fill="{face}" '
            f'stroke="{trim}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M28 30 L64 20 L100 30 L98 44 Q64 34 30 44 Z" fill="#ffffff" fill-opacity="0.12"/>')


# rank id: (tier, insignia drawn at a stroke width)
RANKS = {
    "private": ("enlisted", lambda sw: chevrons(1, sw, y0=50)),
    "privateFirstClass": ("enlisted", lambda sw: chevrons(1, sw, y0=42, rockers=1)),
    "corporal": ("enlisted", lambda sw: chevrons(2, sw, y0=44)),
    "sergeant": ("enlisted", lambda sw: chevrons(3, sw, y0=36)),
    "staffSergeant": ("enlisted", lambda sw: chevrons(3, sw, y0=30, rockers=1)),
    "masterSergeant": ("enlisted", lambda sw: chevrons(3, sw, y0=26, rockers=2)),
    "warrantOfficer": ("officer", lambda sw: f'<rect x="40" y="54" width="48" height="20" rx="4" fill="{SILVER}" stroke="{INK}" stroke-width="{sw}"/>'
                       f'<rect x="52" y="58" width="8" height="12" fill="{INK}"/><rect x="68" y="58" width="8" height="12" fill="{INK}"/>'),
    "secondLieutenant": ("officer", lambda sw: bars(1, GOLD, sw)),
    "lieutenant": ("officer", lambda sw: bars(1, SILVER, sw)),
    "captain": ("officer", lambda sw: bars(2, SILVER, sw)),
    "major": ("officer", lambda sw: leaf(GOLD, GOLD_DARK, sw)),
    "lieutenantColonel": ("officer", lambda sw: leaf(SILVER, SILVER_DARK, sw)),
    "colonel": ("officer", wings),
    "brigadier": ("general", lambda sw: stars(1, sw)),
    "general": ("general", lambda sw: stars(3, sw)),
    "marshal": ("general", lambda sw: wreath(sw) + stars(3, sw, cy=54) + stars(2, sw, cy=80)),
    "eliteTrooper": ("elite", lambda sw: wreath(sw) + star(64, 48, 18, sw) + chevrons(1, sw, y0=70)),
}

for name, (tier, insignia) in RANKS.items():
    write(name, 128, shield(tier, 5) + insignia(3))
    write(name + "Small", 48, shield(tier, 9) + insignia(5))
