#!/usr/bin/env python3
"""Writes the reward chests (assets/art/chests/*.svg): for each rarity a closed chest, one
opening (lid lifting, light spilling out) and one open (lid thrown back, rays). Wood for Common,
iron-bound for Rare, gold-bound for Epic, each trimmed in its rarity's colour.
Run from anywhere: python3 assets/art/chests/generate_chests.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#1d1a26"
# rarity: (wood, wood shade, band, band shade, trim, glow)
CHESTS = {"common": ("#b86b2c", "#8a4d1c", "#8c95a6", "#5f6778", "#3a7fdc", "#bfe0ff"),
          "rare": ("#7a4a2a", "#56321b", "#c9ccd6", "#8a8f9e", "#f08a2c", "#ffe3a8"),
          "epic": ("#5b2f86", "#3f1f60", "#ffc61a", "#d89400", "#8a55d6", "#f3e2ff")}
W, H = 160, 150


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def svg(name, body):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as f:
        f.write(marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
                             f'viewBox="0 0 {W} {H}">{body}</svg>\n'))


def base(c):
    wood, shade, band, bshade, trim, _ = c
    return (f'<ellipse cx="80" cy="140" rx="66" ry="7" fill="{INK}" fill-opacity="0.3"/>'
            f'<rect x="16" y="72" width="128" height="64" rx="8" fill="{wood}" stroke="{INK}" stroke-width="4"/>'
            f'<rect x="20" y="112" width="120" height="20" rx="5" fill="{shade}"/>'
            f'<line x1="20" y1="96" x2="140" y2="96" stroke="{shade}" stroke-width="3"/>'
            f'<rect x="30" y="72" width="14" height="64" fill="{band}" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="116" y="72" width="14" height="64" fill="{band}" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="16" y="72" width="128" height="8" fill="{trim}" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="37" cy="124" r="2.5" fill="{bshade}"/><circle cx="123" cy="124" r="2.5" fill="{bshade}"/>')


def lid(c, lift=0, angle=0):
    """The lid, raised by lift and tipped back by angle degrees about its right end."""
    wood, shade, band, bshade, trim, _ = c
    body = (f'<path d="M16 74 L16 56 Q80 22 144 56 L144 74 Z" fill="{wood}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M22 56 Q80 28 138 56" fill="none" stroke="#ffffff" stroke-opacity="0.25" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M30 74 L30 50 Q37 46 44 43 L44 74 Z" fill="{band}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M116 74 L116 43 Q123 46 130 50 L130 74 Z" fill="{band}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<rect x="16" y="66" width="128" height="8" fill="{trim}" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="68" y="62" width="24" height="26" rx="4" fill="{band}" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="80" cy="73" r="4" fill="{INK}"/><rect x="78.5" y="73" width="3" height="8" fill="{INK}"/>')
    if not lift and not angle:
        return body
    return f'<g transform="translate(0,{-lift}) translate(144,74) rotate({-angle}) translate(-144,-74)">{body}</g>'


def lid_thrown_back(c):
    """Open, the lid stands behind the chest showing its darker inside."""
    wood, shade, band, _, trim, _ = c
    return (f'<path d="M20 74 L24 30 Q80 6 136 30 L140 74 Z" fill="{shade}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M30 70 L33 36 Q80 16 127 36 L130 70 Z" fill="{INK}" fill-opacity="0.35"/>'
            f'<path d="M24 30 Q80 6 136 30" fill="none" stroke="{trim}" stroke-width="5" stroke-linecap="round"/>')


def glow(c, strength):
    glow_col = c[5]
    rays = ""
    for i in range(7):
        a = math.radians(-160 + i * 23.3)
        b = a + math.radians(9)
        r = 90 * strength
        rays += (f'<polygon points="80,76 {80 + r*math.cos(a):.1f},{76 + r*math.sin(a):.1f} '
                 f'{80 + r*math.cos(b):.1f},{76 + r*math.sin(b):.1f}" fill="{glow_col}" fill-opacity="0.55"/>')
    return rays + f'<ellipse cx="80" cy="76" rx="{60*strength:.0f}" ry="{14*strength:.0f}" fill="{glow_col}" fill-opacity="0.8"/>'


for name, c in CHESTS.items():
    svg(name, base(c) + lid(c))
    svg(name + "Opening", glow(c, 0.6) + base(c) + lid(c, lift=10, angle=14))
    svg(name + "Open", lid_thrown_back(c) + glow(c, 1.0) + base(c))
