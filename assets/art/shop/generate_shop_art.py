#!/usr/bin/env python3
"""Writes the meta-screen art (assets/art/shop/*.svg): coin piles and gem heaps in three sizes for
card tiles and shop packs, the white glow behind a chest, the burst rays, the sheen that sweeps an
openable chest, the calendar check mark and a day tile. Flat colours with the game's dark outline.
Run from anywhere: python3 assets/art/shop/generate_shop_art.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#1d1a26"

sys.path.insert(0, os.path.join(HERE, ".."))
import generated_note  # noqa: E402


def svg(name, w, h, body):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as f:
        f.write(generated_note.marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                                            f'viewBox="0 0 {w} {h}">{body}</svg>\n', __file__))


def coin(cx, cy, r):
    return (f'<ellipse cx="{cx}" cy="{cy + r * 0.18:.1f}" rx="{r}" ry="{r * 0.9:.1f}" fill="#d89400" stroke="{INK}" stroke-width="3"/>'
            f'<ellipse cx="{cx}" cy="{cy}" rx="{r}" ry="{r * 0.9:.1f}" fill="#ffc61a" stroke="{INK}" stroke-width="3"/>'
            f'<ellipse cx="{cx}" cy="{cy}" rx="{r * 0.6:.1f}" ry="{r * 0.54:.1f}" fill="none" stroke="#d89400" stroke-width="3"/>'
            f'<rect x="{cx - r * 0.1:.1f}" y="{cy - r * 0.4:.1f}" width="{r * 0.2:.1f}" height="{r * 0.8:.1f}" rx="2" fill="#fff3b0"/>')


def gem(cx, cy, s):
    return (f'<polygon points="{cx},{cy - s} {cx + s * 0.9:.1f},{cy - s * 0.3:.1f} {cx},{cy + s} {cx - s * 0.9:.1f},{cy - s * 0.3:.1f}" '
            f'fill="#36d1ff" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<polygon points="{cx},{cy - s} {cx + s * 0.42:.1f},{cy - s * 0.3:.1f} {cx},{cy + s} {cx - s * 0.42:.1f},{cy - s * 0.3:.1f}" fill="#8be6ff"/>'
            f'<line x1="{cx - s * 0.9:.1f}" y1="{cy - s * 0.3:.1f}" x2="{cx + s * 0.9:.1f}" y2="{cy - s * 0.3:.1f}" stroke="#1c8fc0" stroke-width="2"/>')


# Coin piles: a few coins, a stack and a heap. Drawn back to front.
PILES = {
    "coinsCommon": [(64, 78, 26), (92, 70, 22)],
    "coinsRare": [(40, 88, 22), (88, 88, 22), (64, 74, 24), (64, 54, 24), (96, 60, 20)],
    "coinsEpic": [(28, 96, 20), (60, 98, 22), (96, 96, 22), (44, 78, 22), (82, 78, 22), (64, 58, 24),
                  (30, 60, 18), (100, 58, 18), (64, 38, 22)],
}
for name, coins in PILES.items():
    svg(name, 128, 128, "".join(coin(*c) for c in coins))

HEAPS = {
    "gemsCommon": [(50, 72, 24), (82, 78, 20)],
    "gemsRare": [(40, 80, 22), (88, 80, 22), (64, 58, 26)],
    "gemsEpic": [(28, 92, 18), (100, 92, 18), (48, 80, 22), (80, 80, 22), (64, 56, 26), (34, 56, 16), (96, 52, 16)],
}
for name, gems in HEAPS.items():
    svg(name, 128, 128, "".join(gem(*g) for g in gems))

# The glow: translucent discs, each smaller one adding light (the loader draws no radial gradients).
svg("glow", 256, 256, "".join(f'<circle cx="128" cy="128" r="{r}" fill="#ffffff" fill-opacity="0.16"/>'
                               for r in (124, 104, 86, 70, 56, 44)))

# Burst rays around the middle, alternating long and short.
rays = []
for i in range(16):
    a0 = 2 * math.pi * i / 16
    a1 = a0 + 2 * math.pi / 40
    r = 250 if i % 2 == 0 else 190
    p = [(256, 256), (256 + r * math.cos(a0), 256 + r * math.sin(a0)), (256 + r * math.cos(a1), 256 + r * math.sin(a1))]
    rays.append('<polygon points="%s" fill="#ffffff" fill-opacity="0.55"/>' % " ".join("%.1f,%.1f" % q for q in p))
svg("rays", 512, 512, "".join(rays) + '<circle cx="256" cy="256" r="60" fill="#ffffff" fill-opacity="0.6"/>')

# A slanted band of light that sweeps across an openable chest.
svg("sheen", 80, 160, '<polygon points="30,0 60,0 40,160 10,160" fill="#ffffff" fill-opacity="0.55"/>'
    '<polygon points="62,0 70,0 50,160 42,160" fill="#ffffff" fill-opacity="0.35"/>')

svg("checkmark", 96, 96, f'<circle cx="48" cy="48" r="42" fill="#3fae4f" stroke="{INK}" stroke-width="5"/>'
    '<polyline points="26,50 42,66 72,32" fill="none" stroke="#ffffff" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>')

svg("dayTile", 150, 190, f'<rect x="4" y="4" width="142" height="182" rx="20" fill="#2f3650" stroke="{INK}" stroke-width="5"/>'
    '<rect x="14" y="14" width="122" height="40" rx="12" fill="#41496a"/>')
svg("dayTileToday", 150, 190, f'<rect x="4" y="4" width="142" height="182" rx="20" fill="#3f6fb8" stroke="{INK}" stroke-width="5"/>'
    '<rect x="14" y="14" width="122" height="40" rx="12" fill="#ffc43d"/>')
